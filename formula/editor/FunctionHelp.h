#pragma once
// The vocabulary of the formula language as the logical-signal editor lists it (operators and constants,
// then the functions) and the help text of each entry, in English only.
#include <string>
#include <vector>

namespace qor {

// The 100 entries in their fixed order, from "+" to "CastIdCalc".
const std::vector<std::string>& LogicalFunctionNames();
// The help of an entry, found by its exact text; its lines joined by CR LF. Empty for an entry without
// one.
std::string FunctionHelpText(const std::string& entry);

}  // namespace qor
