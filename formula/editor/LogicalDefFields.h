#pragma once
// The fields of one logical signal in the logical-signal editor, apart from the window: their start and
// "New" contents, the property lines under a logical's node in the logicals tree, loading a logical's
// lines into the fields, and what Save writes to Logicals.ini.
#include <array>
#include <string>
#include <vector>

#include "datasources/LogicalSignalList.h"
#include "datasources/MessageBoxHook.h"
#include "formula/LogicalsIni.h"
#include "model/ChannelStyleItems.h"
#include "model/NumberFieldChecks.h"

namespace qor {

// The items of the editor's combo boxes.
inline constexpr std::array<const char*, 3> kOprItems = {"0:No", "1:Desktop or box", "2:HMI"};
inline constexpr std::array<const char*, 3> kAlarmItems = {"0:No", "1:Normal Alarm", "2:Trend Alarm"};
inline constexpr std::array<const char*, 2> kReverseItems = {"0:None", "1:Reverse"};
inline constexpr std::array<const char*, 2> kSynItems = {"0:None", "1:Syn"};
inline constexpr std::array<const char*, 6> kJudgeOpItems = {">", "<", "=", ">=", "<=", "<>"};

struct TLogicalDefFields {
    std::string Name = "Logical_00";
    std::string Expr;
    std::string Note, Unit;
    std::string Style = "REAL";
    std::string Len;
    int Opr = 0;    // item index
    int Alarm = 0;  // item index
    std::string FFS, TBase, Group, GFlag;
    std::string HH = "0.000", HI = "0.000", LO = "0.000", LL = "0.000";
    std::string Max = "0.000", Min = "0.000";
    int Reverse = 0;
    int Syn = 0;
    std::string HeadS = "0.000", TailS = "0.000", HeadM = "0.000", TailM = "0.000";
    std::string Dec = "0", Area = "0", DataFileNo = "0";
    std::string JPort = "0", JCH = "0";
    int JOp = 0;  // item index; Save writes the first item (">") for none chosen
    std::string JValue = "0.000";
    std::string VPort = "0", VCH = "0", TPort = "0", TCH = "0";
};

// "New": the expression, texts and numbers reset; Style, length, Max, Min, Dec and DataFileNo kept.
void BlankFields(TLogicalDefFields& fields);

// The text of logical n's node ("n:name") and its state image (4 bit, 9 text, 3 any other style).
std::string LogicalNodeText(int32_t n, const std::string& name);
int LogicalStateImage(const std::string& style);
// The 34 property lines of a logical: "Expr:" ... "DataFileNo:" with their values.
std::vector<std::string> LogicalPropertyLines(const TLogical& logical);
// Loads a logical's node text and property lines into the fields. Each value is everything after the
// line's key, so a value holding ":" comes back whole.
void FieldsFromPropertyLines(TLogicalDefFields& fields, const std::string& nodeText,
                             const std::vector<std::string>& lines);

// Save's rewrite of the time base, limit, judge-value and head/tail fields as "%.3f", where the field's rule
// holds that form and it keeps the value typed; a text it would not hold so stays as typed.
void NormalizeNumberFields(TLogicalDefFields& fields);
// The 34 values Save writes, from fields already normalised: the number fields of "%.3f" in that form (more
// decimals where three would show another single), whatever form the field holds.
TLogicalIniValues FieldsToIniValues(const TLogicalDefFields& fields);
// The keys whose fields are left as the window showed them (the text trimmed the same, an empty one too; a
// list's item unchanged): saved to the logical they were shown from, those keys keep what its section holds.
TLogicalKeptKeys LeftAsShownKeys(const TLogicalDefFields& fields, const TLogicalDefFields& shown);

// The number fields of the editor: the field, the Label keys of its caption (a second key names the column
// of the judge, velocity and target rows: "judge Port") and the rule of what Logicals.ini keeps there.
struct TLogicalNumberField {
    std::string TLogicalDefFields::*Field;
    int LabelKey;
    int ColumnKey;  // 0: none
    TNumberRule Rule;
};
const std::vector<TLogicalNumberField>& LogicalNumberFields();
// The caption that names a number field in a refusal, in the chosen language.
std::string LogicalFieldLabel(const TLogicalNumberField& field);
// True when the field's rule refuses the text: the field is framed red while it holds what its save refuses
// (an empty field, no value yet, is accepted).
bool LogicalFieldRefuses(std::string TLogicalDefFields::*field, const std::string& text);
// The first number field whose text its rule refuses, with the message naming it. A field still showing
// what `shown` holds (the fields as the window showed them) is not refused: a value held before is kept.
TTypedRefusal LogicalFieldRefusal(const TLogicalDefFields& fields, const TLogicalDefFields* shown = nullptr);

enum class TSaveOutcome { Saved, InvalidExpression, NumberRefused, ValueTooLong, Refused };
// Save: the expression checked (an invalid one stops it silently), every number field checked by its rule
// (the first refused one named in a message, nothing written: *refused names it), the number fields rewritten, a value
// that Logicals.ini cannot hold refused with a message, the logical written and Logicals.ini read again
// (also when the writer refused). *loaded names the logical loaded into the fields (0: none, after New):
// saved under that logical's name, it is that logical that is written; under another name a new logical
// is added, which a name in use refuses (WriteLogicalToIni). Afterwards *loaded names the logical saved.
// `shown` holds the fields as the window showed them (loaded from *loaded, or as the last Save left them):
// a field still showing that is not refused, and written to the logical it was shown from it keeps what
// that logical's section holds (an empty "Len=" shown as 0 stays empty).
TSaveOutcome SaveLogicalFields(TOwnerWindow owner, TLogicalDefFields& fields, int32_t* loaded = nullptr,
                               std::string TLogicalDefFields::**refused = nullptr,
                               const TLogicalDefFields* shown = nullptr);

// The fields' references to other logicals ("[-1:n]", typed or loaded, saved or not) carried along when
// logicals were deleted or reordered, as every stored logical's are: a later Save writes what they named.
void RenumberFieldRefs(TLogicalDefFields& fields, const TLogicalMoves& moves);

// Logical signals 1..LogicalSignalCount, other than n, whose expressions name logical n ("[-1:n]"; the
// pass selector names a place, not logical 1).
std::vector<int32_t> LogicalsReferringTo(int32_t n);
// Logical signals 1..LogicalSignalCount, other than n, whose pass selector ("hold(x,[-1:1],k)", the first
// logical of the list by its place) names another logical once logical n is deleted: every one that has a
// pass selector when n is 1, none otherwise.
std::vector<int32_t> LogicalsWhosePassSelectorChanges(int32_t n);

}  // namespace qor
