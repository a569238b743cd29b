#pragma once
// Logical signals in Logicals.ini (program folder, one section per signal) and in LogicalSignals:
// reading the file, normalising expressions (channel names to numbers), fetching and expanding references
// to other logical signals, writing one signal's section and exporting all of them to a chosen file.
// Everything here runs on the GUI thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "datasources/LogicalSignalList.h"
#include "datasources/MessageBoxHook.h"
#include "formula/LogicalNumbering.h"

namespace qor {

// The longest expansion of an expression; a longer one (or a reference cycle) fails.
inline constexpr size_t kMaxExpandedLength = 5000;

// The keys of a section, in the order the writer puts them (so a new section lists them in this order).
inline constexpr size_t kLogicalValueKeys = 34;  // "Expr" .. "DataFileNo"
inline constexpr std::array<const char*, 43> kLogicalIniKeys = {
    "Expr",  "Note",    "Unit",    "Style",   "Len",     "Group", "GFlag",      "TBase",     "Alarm",
    "Max",   "HH",      "HI",      "LO",      "LL",      "Min",   "Opr",        "FFS",       "Area",
    "jPort", "jCH",     "jOp",     "jValue",  "vPort",   "vCH",   "tPort",      "tCH",       "Reverse",
    "Syn",   "Head(s)", "Tail(s)", "Head(m)", "Tail(m)", "Dec",   "DataFileNo", "TableName", "TableNote",
    "CodeA", "NameA",   "CodeB",   "NameB",   "CodeC",   "NameC", "Id"};
// The texts of keys "Expr" .. "DataFileNo", in the order above.
using TLogicalIniValues = std::array<std::string, kLogicalValueKeys>;
// Keys "Expr" .. "DataFileNo" whose lines a section written again keeps as they are (true).
using TLogicalKeptKeys = std::array<bool, kLogicalValueKeys>;

// Logicals.ini of the program folder.
std::string LogicalsIniPath();

// Rebuilds LogicalSignals and LogicalSignalCount from Logicals.ini: one record per section line, in file
// order, named by the trimmed line without its first and last character; values are read whole and a key
// given twice takes its later value. The array is grown to n + 1000 elements whenever signal n does not
// fit. A missing file gives an empty list. Both the writer's "Head(s)".."Tail(m)" keys and
// "shead".."mtail" are read. Names that more than one section carries are told to the user once (again
// only when they change).
void LoadLogicalsIni();
// LoadLogicalsIni after the user changed the file, with every logical curve kept on its logical (its
// position in the list may have moved).
void ReloadLogicalsIni();
// The expression with blanks next to operators removed and channel names replaced by channel numbers
// (names after "[-1:" are looked up among the logical signals).
std::string NormalizeLogicalExpr(std::string_view expression);
bool IsAllDigits(std::string_view text);
// The expression of logical signal n: "0" beyond the array; loads Logicals.ini first when the list is
// empty.
std::string GetLogicalExpr(int32_t n);
// Every "[-1:" n "]" replaced by "(" + its expression + ")" until none is left; the empty text when the
// text grows beyond kMaxExpandedLength (a reference cycle), a "[-1:" has no "]", n names no logical of
// the list (a reference to a deleted logical), or the result fails the syntax check.
std::string ExpandLogicalRefs(std::string_view expression);

// Writes logical signal `at` of the list (the one the user loaded; its section in the file, never another
// of its name, and under its own name as the file holds it, brackets included) or, with at 0, a new one as
// a section at the end ("[" and "]" in the name become "(" and ")"), with the 43 keys, the last nine empty.
// A section written again keeps the lines of the keys `kept` names, and its last nine keys (the table and
// code fields, which no caller edits), as they stand. Refused with a message owned by the owner: an empty name
// ("Please input the logic signal name!"), a name another logical carries, a file that no longer holds
// the list shown (it is read again), a file that cannot be written. The number of the written logical,
// 0 when nothing was written.
int32_t WriteLogicalToIni(TOwnerWindow owner, int32_t at, const std::string& name,
                          const TLogicalIniValues& values, const TLogicalKeptKeys& kept = {});

// Deletes and reorders logical signals in Logicals.ini and in memory alike (RenumberLogicals), every
// reference in every logical following its logical. Refused with a message when the file no longer
// holds the list shown (it is then read again) or cannot be written; false then, nothing changed.
bool MoveLogicals(TOwnerWindow owner, const TLogicalMoves& moves);
// MoveLogicals deleting logical n, which must still carry the name the user chose it by.
bool DeleteLogical(TOwnerWindow owner, int32_t n, const std::string& name);
// The texts the export writes for a record: numbers with fractions "%.3f", integers in decimal, "jOp" as
// its comparison text.
TLogicalIniValues LogicalToIniValues(const TLogical& logical);
// Writes signals 1..LogicalSignalCount into the file, one section each (the trimmed name, or the number
// when it is empty; a section of that name the file holds is written in place, the k-th logical of a name
// into the k-th section of it), keys "Expr" .. "DataFileNo"; Logicals.ini is loaded first when the list
// is empty. The file is written also when there is no signal. False, with the reason, when the file cannot be
// written or a value cannot be stored in it (the others are written all the same).
bool ExportLogicalsIni(const std::string& fileName, std::string* errorText = nullptr);
// The export command once a file name was chosen: refused while curve data are loading (CurveLoadBusy,
// which it holds while it writes); ".ini" is appended unless the name ends in it. Shows a box owned by
// the owner when the file cannot be written.
bool ExportLogicalsCommand(TOwnerWindow owner, std::string fileName);

// Numbers as the writers put them: "%.3f" with "." whatever the locale; a value that three decimals would
// change in single precision (0.0001) in the shortest fixed form that keeps it.
std::string FormatFixed3(double value);

}  // namespace qor
