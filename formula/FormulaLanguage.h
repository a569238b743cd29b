#pragma once
// The formula language of logical signals as the engine sees it: the function vocabulary by number of
// arguments, the syntax check every expression passes before it is stored or evaluated, and the scanners
// that find the innermost group, the next operator and the channel references of an expression.
//
// Lexical forms: "[" connection ":" channel "]" (channel 1..30000, optionally led by "ai" or "di"); "[-1:" n
// "]" names logical signal n; "[ym:" n "]" names an intermediate result (made by the evaluator only);
// numbers, "pi" and "e"; the operators + - * / ^; parentheses and calls name(a,b,...).
//
// Positions passed in and out of the scanners are 1-based character positions, 0 meaning "none".
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Vocabulary (names compared in lower case).
bool IsUnaryFunctionName(std::string_view name);
bool IsBinaryFunctionName(std::string_view name);
bool IsTernaryFunctionName(std::string_view name);
bool IsQuaternaryFunctionName(std::string_view name);
bool IsStringSwitchFunctionName(std::string_view name);
// Number of arguments of a vocabulary name (1..4); 0 for the string switch and for unknown names.
int FunctionArity(std::string_view name);

// Operand tests.
bool IsSignalRef(std::string_view text);
bool IsIntermediateRef(std::string_view text);
bool IsNumberOperand(std::string_view text);

// True for a well-formed expression (blanks allowed; compared in lower case).
bool CheckExpressionSyntax(std::string_view expression);

// The innermost group: the last "(" and the first ")" after it. A group whose "(" follows a name is a call:
// Group is then name(arguments), Start the position before the delimiter that precedes the name (-1 when
// the name begins the text) and Finish the ")". Otherwise Group is the text between the parentheses, Start
// the "(" and Finish the ")". Without such a pair Group is empty and Start and Finish are 0.
// A call is spliced back as text[1 .. Start+1] + result + text[Finish+1 ..], a bare group as
// text[1 .. Start-1] + result + text[Finish+1 ..].
void FindInnermostGroup(std::string_view text, std::string& group, int& start, int& finish, bool& isCall);

// The first "^" / the first "*" or "/" / the first "+" or "-": its position (0 when none), the operator,
// the first position of its left operand and the last of its right operand. Only + - * / bound operands.
int FindPowerOperator(std::string_view text, char& op, int& left, int& right);
int FindMulDivOperator(std::string_view text, char& op, int& left, int& right);
int FindAddSubOperator(std::string_view text, char& op, int& left, int& right);

// The text from the first "[-1:" to the first "]" after it; empty when there is none.
std::string FindLogicalRef(std::string_view text);

// Reference lists by use: 1 curve loading, 2 monitor request file, 3 online refresh, 4 adding a logical
// signal to an area. Entry 0 of each list is unused; entries beyond the last count are stale.
inline constexpr int kRefsCurveLoading = 1;
inline constexpr int kRefsMonitorRequest = 2;
inline constexpr int kRefsOnline = 3;
inline constexpr int kRefsAddToArea = 4;
// The distinct channel references of the expression, in order of first appearance, stored into
// ExprRefs[slot][1..n]; returns n. The scan stops at the first bracket that is not a channel reference.
int CollectExprRefs(std::string_view expression, int slot);
// The same references without touching ExprRefs.
std::vector<std::string> ListExprRefs(std::string_view expression);
// A copy of a slot's list (entry 0 empty). The lists are shared between threads under ExprRefsLock.
std::vector<std::string> ExprRefsOf(int slot);

}  // namespace qor
