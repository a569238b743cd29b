#pragma once
// The vocabulary of the formula language as the logical-signal editor lists it (operators and constants,
// then the functions) and the help text of each entry. The help texts belong to the interface text table:
// the entry at place n of the list has the Label key FunctionHelpFirstKey + n in every language.
#include <string>
#include <vector>

namespace qor {

inline constexpr int LogicalFunctionCount = 100;
inline constexpr int FunctionHelpFirstKey = 1300;

// The 100 entries in their fixed order, from "+" to "CastIdCalc".
const std::vector<std::string>& LogicalFunctionNames();
// The Label key of an entry's help, found by the entry's exact text; -1 for a text that is no entry.
int FunctionHelpKey(const std::string& entry);
// The help of an entry in a language of the text table (8-bit, in that language's code page), its lines
// joined by CR LF. Empty for an entry without one (the FFT entries) and for a text that is no entry.
std::string FunctionHelpText(const std::string& entry, int language);

}  // namespace qor
