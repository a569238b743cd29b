/*
 * Carries a logical signal between its record, the property lines of the tree, the text fields of
 * the editor and the values written to Logicals.ini. Two tables steer this: one gives the number
 * fields their captions and rules, the other gives each key its field and written form. Saving
 * checks the expression, then the numbers, then the lengths, and writes only when all pass, after
 * which the shared LogicalSignals list is reloaded. The last functions search that list for
 * logicals whose expressions refer to a given one.
 */
#include "formula/editor/LogicalDefFields.h"

#include <cstdio>
#include <functional>

#include "datasources/LogicalRefs.h"
#include "formula/editor/ExpressionComposer.h"
#include "model/ConnectionNumberBound.h"
#include "model/SafeParse.h"
#include "model/SystemInformationKey.h"
#include "model/TextFields.h"
#include "platform/IniFile.h"

namespace qor {

namespace {

// Image numbers LogicalStateImage chooses from by the signal's style.
constexpr int kImageNumber = 3;
constexpr int kImageBit = 4;
constexpr int kImageText = 9;
constexpr int kTooLongMessageKey = 868;  // Label: an expression or value longer than Logicals.ini holds

constexpr double kMaxTBaseMs = 86400000;      // a day between two samples
constexpr double kMaxLogicalArea = 32;         // the areas of the panel
// The readouts show a value with at most 8 decimals: a larger count would be taken and shown as 8.
constexpr double kMaxLogicalDecimals = 8;
// A strip's head and tail, cut off before it is measured: at most a day of rolling, or the longest coil.
constexpr double kMaxStripEndSeconds = 86400;
constexpr double kMaxStripEndMetres = 100000;
constexpr int kNumberRefusedCaptionKey = 0;          // Message 0 "System information"

// A real field's text in the form Logicals.ini keeps it: "%.3f", with more decimals where three would show
// another single. The text is one its rule accepted, or one left as the window showed it (a value held
// before, which the rule may refuse: a form whose padding zeros claim digits the single lacks); either keeps
// the value it shows. An empty field keeps 0.
std::string Fixed3Of(const std::string& text, const TNumberRule& rule) {
    // Goes through a single-precision value, so the decimals are chosen by what a float can tell
    // apart and not by the double that was read.
    return FormatFixed3(static_cast<float>(TypedNumber(text, rule)));
}

std::string IntegerOf(const std::string& text) {
    double value = 0;
    // The value starts at 0, and the cast below drops a fraction; writing the number anew also
    // removes leading zeros, so "007" becomes "7".
    StrictStrToDouble(TrimText(text), value);
    return std::to_string(static_cast<long long>(value));
}

// A whole-number field as Logicals.ini keeps it ("-0" as 0, "+5" as 5); an empty field stays empty.
std::string WholeOrEmptyOf(const std::string& text) {
    return TrimText(text).empty() ? std::string() : IntegerOf(text);
}

// Everything after the line's first ":", trimmed.
std::string LineValue(const std::string& line) {
    // Only the first colon parts label and value, so "Note:a:b" gives "a:b".
    const size_t colon = line.find(':');
    return colon == std::string::npos ? std::string() : TrimText(line.substr(colon + 1));
}

}  // namespace

// The one list of number fields, used for captions, for checking and for the rule of the "%.3f"
// form. Its order matters: a refusal reports a place in this list, and SaveLogicalFields turns
// that place back into the field.
const std::vector<TLogicalNumberField>& LogicalNumberFields() {
    using F = TLogicalDefFields;
    // Built once and never changed, so RuleOf can hand out references to the rules in it.
    static const std::vector<TLogicalNumberField> fields = [] {
        const TNumberRule real = Optional(SingleRule());
        const auto whole = [](double min, double max) { return Optional(WholeRule(min, max)); };
        const TNumberRule tbase = Optional(SingleRule(0, kMaxTBaseMs));
        const TNumberRule endSeconds = Optional(SingleRule(0, kMaxStripEndSeconds));
        const TNumberRule endMetres = Optional(SingleRule(0, kMaxStripEndMetres));
        TNumberRule gflag = whole(0, 65535);
        gflag.Hex = true;  // shown "0x0000"
        // Caption keys of the three reference rows and of their columns. Port, channel and value
        // fields need both parts, as the column caption alone would not tell which row is meant.
        constexpr int judge = 912, velocity = 913, target = 914, port = 699, ch = 909, value = 911;
        return std::vector<TLogicalNumberField>{
            {&F::Len, 74, 0, whole(0, 255)},
            {&F::TBase, 12, 0, tbase},
            {&F::GFlag, 901, 0, gflag},
            {&F::HH, 15, 0, real},
            {&F::HI, 16, 0, real},
            {&F::LO, 17, 0, real},
            {&F::LL, 18, 0, real},
            {&F::Max, 681, 0, real},
            {&F::Min, 682, 0, real},
            {&F::HeadS, 903, 0, endSeconds},
            {&F::TailS, 904, 0, endSeconds},
            {&F::HeadM, 905, 0, endMetres},
            {&F::TailM, 906, 0, endMetres},
            {&F::Dec, 907, 0, whole(0, kMaxLogicalDecimals)},
            {&F::DataFileNo, 908, 0, whole(0, 32767)},
            {&F::Area, 482, 0, whole(0, kMaxLogicalArea)},
            {&F::JPort, judge, port, whole(-1, kMaxConnectionNumber)},
            {&F::JCH, judge, ch, whole(0, 32767)},
            {&F::JValue, judge, value, real},
            {&F::VPort, velocity, port, whole(-1, kMaxConnectionNumber)},
            {&F::VCH, velocity, ch, whole(0, 32767)},
            {&F::TPort, target, port, whole(-1, kMaxConnectionNumber)},
            {&F::TCH, target, ch, whole(0, 32767)},
        };
    }();
    return fields;
}

// Captions may end in a colon for the window, which is taken off here so that the parts can be
// joined: "X:" and "Y:" become "X Y". A column key of 0 means that the field has one caption only.
std::string LogicalFieldLabel(const TLogicalNumberField& field) {
    const auto caption = [](int key) {
        std::string text = TrimText(MessageBoxText(LangSection::Label, key));
        while (!text.empty() && text.back() == ':') text.pop_back();
        return text;
    };
    return field.ColumnKey == 0 ? caption(field.LabelKey)
                                : caption(field.LabelKey) + " " + caption(field.ColumnKey);
}

// Lets a single field be judged on its own. A field that is not in the number list, such as the
// name, is never refused.
bool LogicalFieldRefuses(std::string TLogicalDefFields::*field, const std::string& text) {
    double value = 0;
    for (const TLogicalNumberField& number : LogicalNumberFields())
        if (number.Field == field) return !ReadNumberField(text, number.Rule, value);
    return false;
}

// The numbers are collected in the order of LogicalNumberFields, which makes the place in the
// refusal valid for that list too. Where the texts first shown are given, each goes along with its
// field, so that a value left untouched can be told from a typed one.
TTypedRefusal LogicalFieldRefusal(const TLogicalDefFields& fields, const TLogicalDefFields* shown) {
    std::vector<TTypedNumber> typed;
    for (const TLogicalNumberField& field : LogicalNumberFields()) {
        typed.push_back({LogicalFieldLabel(field), fields.*field.Field, field.Rule});
        if (shown != nullptr) typed.back().Shown = shown->*field.Field;
    }
    return FirstNumberRefusal(typed);
}

// Starts from a new record and carries over only style, length, range, decimals and data file
// number; name, expression and the rest return to their defaults or to the texts set here. The
// result is assigned last because the old values are still read until then.
void BlankFields(TLogicalDefFields& fields) {
    TLogicalDefFields fresh;
    fresh.Style = fields.Style;
    fresh.Len = fields.Len;
    fresh.Max = fields.Max;
    fresh.Min = fields.Min;
    fresh.Dec = fields.Dec;
    fresh.DataFileNo = fields.DataFileNo;
    fresh.TBase = "0.000";
    fresh.GFlag = "0";
    fresh.JOp = 0;
    fresh.JValue = "0.0";
    fresh.HeadS = fresh.TailS = fresh.HeadM = fresh.TailM = "0.0";
    fields = fresh;
}

// FieldsFromPropertyLines takes the name back from behind the first colon, so a name may contain
// colons itself.
std::string LogicalNodeText(int32_t n, const std::string& name) {
    return std::to_string(n) + ":" + name;
}

// Case does not count, but blanks do: the style is compared untrimmed, and anything not listed
// gets the number image.
int LogicalStateImage(const std::string& style) {
    const std::string upper = UpperAscii(style);
    if (upper == "BIT") return kImageBit;
    if (upper == "CHAR" || upper == "STRING" || upper == "LSTRING") return kImageText;
    return kImageNumber;
}

// The order is a contract with FieldsFromPropertyLines, which reads the lines back by position and
// ignores their labels. A line added, removed or moved here needs the same change there.
std::vector<std::string> LogicalPropertyLines(const TLogical& l) {
    char flags[16];
    // The width 4 pads with blanks, which the loop turns into zeros: 31 is printed as "0x  1F" and
    // becomes "0x001F".
    std::snprintf(flags, sizeof flags, "0x%4X", static_cast<unsigned>(l.GFlag));
    std::string gflag = flags;
    for (char& c : gflag)
        if (c == ' ') c = '0';
    const auto d = [](auto v) { return std::to_string(v); };
    return {"Expr:" + l.Expression,
            "Note:" + l.Note,
            "Unit:" + l.Unit,
            "Style:" + l.Style,
            "Len:" + d(unsigned(l.Len)),
            "Group:" + l.Group,
            "GFlag:" + gflag,
            "TBase:" + FormatFixed3(l.TBase),
            "Alarm:" + l.Alarm,
            "HH:" + FormatFixed3(l.HH),
            "HI:" + FormatFixed3(l.HI),
            "LO:" + FormatFixed3(l.LO),
            "LL:" + FormatFixed3(l.LL),
            "Max:" + FormatFixed3(l.Max),
            "Min:" + FormatFixed3(l.Min),
            "Opr:" + l.Opr,
            "FFS:" + l.FFS,
            "Area:" + d(unsigned(l.Area)),
            "jPort:" + d(l.jPort),
            "jCH:" + d(l.jCH),
            "jOp:" + CompareOpToText(l.jOp),
            "jValue:" + FormatFixed3(l.jValue),
            "vPort:" + d(l.vPort),
            "vCH:" + d(l.vCH),
            "tPort:" + d(l.tPort),
            "tCH:" + d(l.tCH),
            "Reverse:" + d(l.Reverse),
            "Syn:" + d(unsigned(l.Syn)),
            "Head(s):" + FormatFixed3(l.SHead),
            "Tail(s):" + FormatFixed3(l.STail),
            "Head(m):" + FormatFixed3(l.MHead),
            "Tail(m):" + FormatFixed3(l.MTail),
            "Dec:" + d(int(l.Dec)),
            "DataFileNo:" + d(l.DataFileNo)};
}

// Reads the lines by position, in the order LogicalPropertyLines writes them. Lines missing at the
// end give empty texts, so a short list does not leave values of the signal shown before. With no
// lines at all only the name is set.
void FieldsFromPropertyLines(TLogicalDefFields& f, const std::string& nodeText,
                             const std::vector<std::string>& lines) {
    const size_t colon = nodeText.find(':');
    f.Name = colon == std::string::npos ? std::string() : nodeText.substr(colon + 1);
    if (lines.empty()) return;
    // The 5 characters are the label "Expr:". The expression is taken as it stands, without the
    // trimming the other lines get.
    f.Expr = lines[0].size() > 5 ? lines[0].substr(5) : std::string();
    std::string* texts[] = {&f.Note, &f.Unit, &f.Style, &f.Len, &f.Group, &f.GFlag, &f.TBase};
    size_t i = 1;
    // Every call moves on by one line, so the groups of fields below must be read in exactly this
    // sequence.
    const auto next = [&]() { return i < lines.size() ? LineValue(lines[i++]) : std::string(); };
    for (std::string* text : texts) *text = next();
    f.Alarm = SafeStrToInt(next());
    for (std::string* text : {&f.HH, &f.HI, &f.LO, &f.LL, &f.Max, &f.Min}) *text = next();
    f.Opr = SafeStrToInt(next());
    for (std::string* text : {&f.FFS, &f.Area, &f.JPort, &f.JCH}) *text = next();
    // This line is handed over whole, with its label, so it does not go through next() and has to
    // advance the index itself.
    f.JOp = i < lines.size() ? TextToCompareOp(lines[i++]) : 0;
    for (std::string* text : {&f.JValue, &f.VPort, &f.VCH, &f.TPort, &f.TCH}) *text = next();
    f.Reverse = SafeStrToInt(next());
    f.Syn = SafeStrToInt(next());
    for (std::string* text : {&f.HeadS, &f.TailS, &f.HeadM, &f.TailM, &f.Dec, &f.DataFileNo}) *text = next();
}

namespace {

// The form a field is written to its key in.
enum class TKeyForm : unsigned char {
    Trimmed,       // the text trimmed
    Fixed3,        // Fixed3Of
    Whole,         // IntegerOf
    WholeOrEmpty,  // WholeOrEmptyOf
    AlarmItem,     // the English item of the alarm list, empty for none
    OprItem,       // the English item of the operation list, empty for none
    Comparison,    // the comparison's text, ">" for none
    ItemIndex,     // the item's index
};

// The field a key of Logicals.ini is written from: a text, or the item chosen in a list.
struct TKeyField {
    // Just one of the two member pointers is set, by TextKey or ItemKey, and it must suit the
    // form: the item and comparison forms read Item, the others Text.
    std::string TLogicalDefFields::*Text;
    int TLogicalDefFields::*Item;
    TKeyForm Form;
};

// Together with ItemKey this keeps the unused pointer null, which LeftAsShownKeys relies on to
// tell the two kinds apart.
constexpr TKeyField TextKey(std::string TLogicalDefFields::*text, TKeyForm form) {
    return {text, nullptr, form};
}
constexpr TKeyField ItemKey(int TLogicalDefFields::*item, TKeyForm form) {
    return {nullptr, item, form};
}

// The fields of keys "Expr" .. "DataFileNo", in the order of kLogicalIniKeys.
using F = TLogicalDefFields;
using K = TKeyForm;
// The place in this table is the place of the key, so the order must follow the key list and not
// the property lines: here Max stands before HH, there after LL. An entry left out would still
// compile, but it would shift the later fields and leave null pointers at the end.
constexpr std::array<TKeyField, kLogicalValueKeys> kKeyFields = {
    TextKey(&F::Expr, K::Trimmed),        TextKey(&F::Note, K::Trimmed),        TextKey(&F::Unit, K::Trimmed),
    TextKey(&F::Style, K::Trimmed),       TextKey(&F::Len, K::WholeOrEmpty),    TextKey(&F::Group, K::Trimmed),
    TextKey(&F::GFlag, K::Trimmed),       TextKey(&F::TBase, K::Fixed3),        ItemKey(&F::Alarm, K::AlarmItem),
    TextKey(&F::Max, K::Trimmed),         TextKey(&F::HH, K::Fixed3),           TextKey(&F::HI, K::Fixed3),
    TextKey(&F::LO, K::Fixed3),           TextKey(&F::LL, K::Fixed3),           TextKey(&F::Min, K::Trimmed),
    ItemKey(&F::Opr, K::OprItem),         TextKey(&F::FFS, K::Trimmed),         TextKey(&F::Area, K::Whole),
    TextKey(&F::JPort, K::Whole),         TextKey(&F::JCH, K::Whole),           ItemKey(&F::JOp, K::Comparison),
    TextKey(&F::JValue, K::Fixed3),       TextKey(&F::VPort, K::Whole),         TextKey(&F::VCH, K::Whole),
    TextKey(&F::TPort, K::Whole),         TextKey(&F::TCH, K::Whole),           ItemKey(&F::Reverse, K::ItemIndex),
    ItemKey(&F::Syn, K::ItemIndex),       TextKey(&F::HeadS, K::Fixed3),        TextKey(&F::TailS, K::Fixed3),
    TextKey(&F::HeadM, K::Fixed3),        TextKey(&F::TailM, K::Fixed3),        TextKey(&F::Dec, K::WholeOrEmpty),
    TextKey(&F::DataFileNo, K::WholeOrEmpty),
};

// An index of -1, nothing chosen, or one past the list gives an empty text.
template <size_t N>
std::string ItemText(const std::array<const char*, N>& items, int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? std::string(items[static_cast<size_t>(index)])
                                                        : std::string();
}

// The rule of a number field (every field written "%.3f" has one).
const TNumberRule& RuleOf(std::string TLogicalDefFields::*field) {
    // Stands in for a field without a rule of its own; static, because a reference to it is
    // returned.
    static const TNumberRule none = Optional(SingleRule());
    for (const TLogicalNumberField& number : LogicalNumberFields())
        if (number.Field == field) return number.Rule;
    return none;
}

// Turns one field into the text for its key according to the form. The number forms expect texts
// that have passed the checks, which SaveLogicalFields makes sure of by checking first.
std::string WrittenValue(const TLogicalDefFields& f, const TKeyField& key) {
    switch (key.Form) {
        case K::Trimmed: return TrimText(f.*key.Text);
        case K::Fixed3: return Fixed3Of(f.*key.Text, RuleOf(key.Text));
        case K::Whole: return IntegerOf(f.*key.Text);
        case K::WholeOrEmpty: return WholeOrEmptyOf(f.*key.Text);
        case K::AlarmItem: return ItemText(kAlarmItems, f.*key.Item);
        case K::OprItem: return ItemText(kOprItems, f.*key.Item);
        // Nothing chosen counts as comparison 0; without the test, -1 would turn into 255 in the
        // cast.
        case K::Comparison: return CompareOpToText(f.*key.Item < 0 ? 0 : static_cast<uint8_t>(f.*key.Item));
        case K::ItemIndex: return std::to_string(f.*key.Item);
    }
    return {};
}

}  // namespace

void NormalizeNumberFields(TLogicalDefFields& f) {
    // Only where the rule holds the form and the form keeps the value typed: "100000.1" stays as typed, as its
    // "%.3f" form would claim digits the single lacks (the file keeps that form all the same).
    for (const TKeyField& key : kKeyFields) {
        // Max and Min are number fields too, but they are written as typed, so they are not
        // brought into the three-decimal form here.
        if (key.Form != K::Fixed3) continue;
        const TNumberRule& rule = RuleOf(key.Text);
        // The helper gets both the typed text and the form, and decides by the rule which of them
        // the field shows.
        f.*key.Text = EnterFieldText(f.*key.Text, Fixed3Of(f.*key.Text, rule), rule);
    }
}

// Value k belongs to key k of the key list, as the table above is in that order.
TLogicalIniValues FieldsToIniValues(const TLogicalDefFields& f) {
    TLogicalIniValues values;
    for (size_t k = 0; k < kKeyFields.size(); ++k) values[k] = WrittenValue(f, kKeyFields[k]);
    return values;
}

// Marks the keys whose field still holds what the window showed at first, so that the writer can
// tell them from edited ones. Texts are compared without surrounding blanks, list items by index.
TLogicalKeptKeys LeftAsShownKeys(const TLogicalDefFields& fields, const TLogicalDefFields& shown) {
    TLogicalKeptKeys kept{};
    for (size_t k = 0; k < kKeyFields.size(); ++k) {
        const TKeyField& key = kKeyFields[k];
        kept[k] = key.Text != nullptr ? TrimText(fields.*key.Text) == TrimText(shown.*key.Text)
                                      : fields.*key.Item == shown.*key.Item;
    }
    return kept;
}

// Checks, writes and reloads in one go, and reports the first obstacle as its outcome. The
// pointers are optional: loaded is the number of the logical being edited and receives the number
// written, refused receives the field at fault, and shown holds the texts as first displayed. Once
// the number check is passed the fields are normalised, and they stay so even when the save then
// ends without success.
TSaveOutcome SaveLogicalFields(TOwnerWindow owner, TLogicalDefFields& fields, int32_t* loaded,
                               std::string TLogicalDefFields::**refused, const TLogicalDefFields* shown) {
    if (!ExpressionPasses(fields.Expr)) return TSaveOutcome::InvalidExpression;
    if (const TTypedRefusal refusal = LogicalFieldRefusal(fields, shown)) {
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kNumberRefusedCaptionKey), refusal.Message,
                       TMessageIcon::Warning);
        // The place in the refusal counts within LogicalNumberFields, since the check built its
        // list in that order.
        if (refused != nullptr) *refused = LogicalNumberFields()[refusal.Field].Field;
        return TSaveOutcome::NumberRefused;
    }
    TLogicalKeptKeys kept{};
    // Compared before the fields are normalised: a shown "1" rewritten as "1.000" would otherwise
    // count as edited.
    if (shown != nullptr) kept = LeftAsShownKeys(fields, *shown);
    NormalizeNumberFields(fields);
    const TLogicalIniValues values = FieldsToIniValues(fields);
    const std::string name = TrimText(fields.Name);
    bool fits = name.size() <= IniFile::MaxValueLength;
    // Measured on the texts as they will be written, not as typed, since the written form can be
    // longer.
    for (const std::string& value : values) fits = fits && value.size() <= IniFile::MaxValueLength;
    if (!fits) {
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kSystemInformationKey),
                       MessageBoxText(LangSection::Label, kTooLongMessageKey), TMessageIcon::Warning);
        return TSaveOutcome::ValueTooLong;
    }
    int32_t at = loaded != nullptr ? *loaded : 0;
    // The number may be out of date after the list was changed elsewhere, so it is tested against
    // the list before it is used as an index.
    const bool listed = at >= 1 && at <= LogicalSignalCount && static_cast<size_t>(at) < LogicalSignals.size();
    // A change of case or of outer blanks still means the same logical and overwrites it.
    if (!listed || LowerAscii(TrimText(LogicalSignals[static_cast<size_t>(at)].Name)) != LowerAscii(name))
        at = 0;  // another name: a new logical
    const int32_t written = WriteLogicalToIni(owner, at, name, values, kept);
    // Done before the result is looked at, so the list in memory follows the file after a refused
    // write as well.
    ReloadLogicalsIni();
    if (written == 0) return TSaveOutcome::Refused;
    // The caller then holds the number of the record just written, and a second save goes to that
    // record instead of adding another.
    if (loaded != nullptr) *loaded = written;
    return TSaveOutcome::Saved;
}

// Keeps an expression open in the editor in step when logicals change their numbers; the other
// fields are left alone.
void RenumberFieldRefs(TLogicalDefFields& fields, const TLogicalMoves& moves) {
    fields.Expr = RenumberLogicalRefs(fields.Expr, moves);
}

namespace {

// Logicals 1..LogicalSignalCount other than n with a reference that `matches`.
std::vector<int32_t> logicalsWithRef(int32_t n, const std::function<bool(const TLogicalRef&)>& matches) {
    std::vector<int32_t> found;
    for (int32_t i = 1; i <= LogicalSignalCount && static_cast<size_t>(i) < LogicalSignals.size(); ++i) {
        if (i == n) continue;
        const TLogical& l = LogicalSignals[static_cast<size_t>(i)];
        bool refers = false;
        // A logical can hold expressions in several members, and a match in one of them is enough.
        for (std::string TLogical::*text : kLogicalExpressionMembers)
            for (const TLogicalRef& ref : FindLogicalRefs(l.*text)) refers = refers || matches(ref);
        if (refers) found.push_back(i);
    }
    return found;
}

}  // namespace

// A reference that serves as pass selector is left out here, as LogicalsWhosePassSelectorChanges
// reports those separately.
std::vector<int32_t> LogicalsReferringTo(int32_t n) {
    return logicalsWithRef(n, [n](const TLogicalRef& ref) { return ref.Number == n && !ref.PassSelector; });
}

// The pass selector is logical 1, as in "Hold([2:5],[-1:1],3)", so a change to another logical
// affects none and gives an empty list.
std::vector<int32_t> LogicalsWhosePassSelectorChanges(int32_t n) {
    if (n != 1) return {};
    return logicalsWithRef(n, [](const TLogicalRef& ref) { return ref.PassSelector; });
}

}  // namespace qor
