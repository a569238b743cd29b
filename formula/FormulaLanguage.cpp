/*
 * Reads the text of formulas without computing anything: it tells what kind of operand or function
 * name a piece of text is, validates whole expressions, and finds the next piece to reduce. The
 * group and operator finders report 1-based positions and a finish or position of 0 when nothing
 * is left, so a caller can cut out a piece, put its result in place and search again. Channel
 * references can also be gathered per slot: CollectExprRefs stores them and ExprRefsOf hands out
 * copies, both under one lock. These slot lists are the state the functions share; the others work
 * on their arguments alone.
 */
#include "formula/FormulaLanguage.h"

#include <algorithm>
#include <array>

#include "model/SafeParse.h"
#include "model/TextFields.h"

namespace qor {

namespace {

// Entries must be lower case, because Listed lowers only the name it looks for. The array size has
// to follow the list: too small does not compile, and too large leaves empty entries that an empty
// name would match.
constexpr std::array<std::string_view, 51> kUnaryNames = {
    "abs",        "sqr",         "sqrt",       "cube",         "cbrt",
    "reciprocal", "random",      "exp",        "sign",         "trunc",
    "round",      "ln",          "log2",       "log10",        "sin",
    "cos",        "sec",         "csc",        "tan",          "cot",
    "arcsin",     "arccos",      "arcsec",     "arccsc",       "arctan",
    "arccot",     "dif",         "integral",   "radtodeg",     "radtograd",
    "radtocycle", "degtorad",    "degtograd",  "degtocycle",   "gradtorad",
    "gradtodeg",  "gradtocycle", "cycletorad", "cycletodeg",   "cycletograd",
    "fftamplmax", "fftampl",     "fftphase",   "fftfrequency", "risingedgeinterval",
    "maxpeak",    "thrill",      "on",         "delay",        "a2v",
    "thrillai"};
constexpr std::array<std::string_view, 27> kBinaryNames = {
    "intpower",     "power", "mod", "logn",   "max",     "min",      "shl", "shr",        "span",
    "fftphasediff", "lt",    "le",  "gt",     "ge",      "eq",       "ne",  "passnocalc", "difa",
    "bit",          "and",   "or",  "filter", "lowpass", "highpass", "rsa", "rif",        "getdecimaldigit"};
constexpr std::array<std::string_view, 11> kTernaryNames = {"limit",   "hold",    "bandpass",  "bandstop",
                                                            "sn",      "convert", "spana",     "timer",
                                                            "counter", "rsb",     "castoncalc"};

template <size_t N>
bool Listed(const std::array<std::string_view, N>& names, std::string_view name) {
    const std::string lower = LowerAscii(name);
    return std::find(names.begin(), names.end(), std::string_view(lower)) != names.end();
}

bool IsOperatorChar(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}
// Characters after which a "(" opens a bare group rather than a call.
bool IsGroupDelimiter(char c) {
    return IsOperatorChar(c) || c == '^' || c == '(' || c == ',';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An empty "from" would be found at every position and loop forever, hence the early return. The
// search resumes behind the inserted text, so a replacement that contains "from" is not replaced
// again.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// True for an empty text as well; callers that need at least one digit must check that themselves.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsDigit);
}

int FindOperator(std::string_view text, std::string_view ops, char& op, int& left, int& right) {
    op = ' ';
    left = 1;
    right = 1;
    const size_t p = text.find_first_of(ops);
    if (p == std::string_view::npos) return 0;
    op = text[p];
    left = 1;
    for (size_t i = p; i-- > 0;) {
        if (IsOperatorChar(text[i])) {
            left = static_cast<int>(i) + 2;
            break;
        }
    }
    right = static_cast<int>(text.size());
    for (size_t i = p + 1; i < text.size(); ++i) {
        if (IsOperatorChar(text[i])) {
            right = static_cast<int>(i);
            break;
        }
    }
    return static_cast<int>(p) + 1;
}

// A function-local static is built on first use, so the lock is ready even for calls made during
// the start-up of other files.
std::mutex& RefsLock() {
    static std::mutex lock;
    return lock;
}
std::vector<std::vector<std::string>>& RefLists() {
    static std::vector<std::vector<std::string>> lists;
    return lists;
}

}  // namespace

bool IsUnaryFunctionName(std::string_view name) {
    return Listed(kUnaryNames, name);
}
bool IsBinaryFunctionName(std::string_view name) {
    return Listed(kBinaryNames, name);
}
bool IsTernaryFunctionName(std::string_view name) {
    return Listed(kTernaryNames, name);
}
bool IsQuaternaryFunctionName(std::string_view name) {
    return LowerAscii(name) == "castidcalc";
}
bool IsStringSwitchFunctionName(std::string_view name) {
    return LowerAscii(name) == "nsw6string";
}

// 0 means unknown, but the string switch function also gets 0 since it is in none of the four
// groups; test for it with IsStringSwitchFunctionName.
int FunctionArity(std::string_view name) {
    if (IsUnaryFunctionName(name)) return 1;
    if (IsBinaryFunctionName(name)) return 2;
    if (IsTernaryFunctionName(name)) return 3;
    if (IsQuaternaryFunctionName(name)) return 4;
    return 0;
}

// Accepts "[source:channel]" with at least one character before the colon and a channel from 1 to
// 30000. The "ai" and "di" prefixes are removed in lower case only, so "[3:ai12]" is read as
// channel 12, and callers lower the text first.
bool IsSignalRef(std::string_view text) {
    if (text.empty()) return false;
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    std::string channel = GetDelimitedField(text, 2, ":");
    channel = ReplaceAll(ReplaceAll(ReplaceAll(channel, "ai", ""), "di", ""), "]", "");
    const auto number = static_cast<int16_t>(SafeStrToInt(channel));
    if (number < 1 || number > 30000) return false;
    if (LowerAscii(text.substr(0, std::min<size_t>(4, text.size()))) == "[ym:") return false;
    return text.front() == '[' && text.back() == ']';
}

// The shortest valid form, "[ym:1]", has six characters; "[ym:]" with no number is refused.
bool IsIntermediateRef(std::string_view text) {
    return text.size() > 5 && text.substr(0, 4) == "[ym:" && text.back() == ']';
}

bool IsNumberOperand(std::string_view text) {
    if (text.empty()) return false;
    if (text == "pi" || text == "e") return true;
    if (text.front() == '[') return false;
    double value = 0;
    return StrictStrToDouble(text, value);
}

// Works on a lowered copy without the "ai" and "di" prefixes, so that every channel part must be
// plain digits. Function names are checked, but not how many arguments they are given.
bool CheckExpressionSyntax(std::string_view expression) {
    std::string s = ReplaceAll(ReplaceAll(LowerAscii(expression), ":ai", ":"), ":di", ":");
    if (s.empty()) return false;
    // The "~" that marks signed operands inside the engine is absent here, so an expression that
    // contains it is refused.
    static constexpr std::string_view kAllowed = " ()*+,-./:[]^";
    for (const char c : s)
        if (kAllowed.find(c) == std::string_view::npos && !IsDigit(c) && !IsLetter(c)) return false;
    // A leading "-" is let through as a sign, while no operator may stand at the end.
    if (std::string_view("+*/^").find(s.front()) != std::string_view::npos) return false;
    if (std::string_view("+-*/^").find(s.back()) != std::string_view::npos) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != ':') continue;
        const size_t open = s.rfind('[', i);
        if (open == std::string::npos) return false;
        const std::string_view before = std::string_view(s).substr(open + 1, i - open - 1);
        // An empty part counts as all digits, so front() is reached only when there is a character
        // to read. "[:5]" therefore passes here and is refused by IsSignalRef further down.
        if (!AllDigits(before) && before.front() != '-') return false;
        const size_t close = s.find(']', i);
        if (close == std::string::npos || !AllDigits(std::string_view(s).substr(i + 1, close - i - 1)))
            return false;
    }
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const char next = s[i + 1];
        if ((s[i] == ')' || s[i] == ']') && (next == '.' || IsDigit(next))) return false;
        if ((next == '(' || next == '[') && (s[i] == '.' || IsDigit(s[i]))) return false;
    }
    if (std::count(s.begin(), s.end(), '[') != std::count(s.begin(), s.end(), ']')) return false;
    if (std::count(s.begin(), s.end(), '(') != std::count(s.begin(), s.end(), ')')) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '[') continue;
        const size_t close = s.find(']', i);
        if (close == std::string::npos || !IsSignalRef(std::string_view(s).substr(i, close - i + 1)))
            return false;
    }
    for (const std::string_view pair : {"()", ")(", "][", ")["})
        if (s.find(pair) != std::string::npos) return false;
    // Equal counts do not prove the right order, as ")1+2(" shows. Innermost pairs are erased
    // until none can be formed; any parenthesis left over has no partner.
    std::string nesting = s;
    for (;;) {
        const size_t open = nesting.rfind('(');
        if (open == std::string::npos) break;
        const size_t close = nesting.find(')', open);
        if (close == std::string::npos) break;
        nesting.erase(open, close - open + 1);
    }
    if (nesting.find_first_of("()") != std::string::npos) return false;
    // Starts at 1 because a "(" at the very beginning can only open a bare group.
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] != '(' || IsGroupDelimiter(s[i - 1])) continue;
        size_t begin = i;
        while (begin > 0 && !IsGroupDelimiter(s[begin - 1])) --begin;
        const std::string_view name = std::string_view(s).substr(begin, i - begin);
        if (!IsUnaryFunctionName(name) && !IsBinaryFunctionName(name) && !IsTernaryFunctionName(name) &&
            !IsQuaternaryFunctionName(name) && !IsStringSwitchFunctionName(name))
            return false;
    }
    return true;
}

// The last "(" and the first ")" after it enclose no further parentheses, so repeated calls work
// from the inside out. For the bare group in "2*(3+4)", group is "3+4" and start and finish are
// the parentheses, 3 and 7. For a call, group includes the name and start is one less than the
// delimiter's position: "1+sin(2)" gives "sin(2)", 1 and 8, and a call at the very start gives -1.
void FindInnermostGroup(std::string_view text, std::string& group, int& start, int& finish, bool& isCall) {
    group.clear();
    start = 0;
    finish = 0;
    isCall = false;
    const size_t open = text.rfind('(');
    if (open == std::string_view::npos) return;
    const size_t close = text.find(')', open);
    if (close == std::string_view::npos) return;
    const int a = static_cast<int>(open) + 1;
    const int c = static_cast<int>(close) + 1;
    isCall = a != 1 && !IsGroupDelimiter(text[open - 1]);
    if (isCall) {
        size_t b = open;  // 0-based index after the delimiter
        while (b > 0 && !IsGroupDelimiter(text[b - 1])) --b;
        const int delimiter = static_cast<int>(b);  // 1-based position of the delimiter; 0 at the start
        group = std::string(text.substr(b, close - b + 1));
        start = delimiter - 1;
        finish = c;
    } else {
        group = std::string(text.substr(open + 1, close - open - 1));
        start = a;
        finish = c;
    }
}

int FindPowerOperator(std::string_view text, char& op, int& left, int& right) {
    return FindOperator(text, "^", op, left, right);
}
// Takes whichever of the two comes first, so operators of equal rank are reduced from left to
// right: "8/4*2" yields the "/" first.
int FindMulDivOperator(std::string_view text, char& op, int& left, int& right) {
    return FindOperator(text, "*/", op, left, right);
}
// Meant for text whose "*" and "/" are already reduced. On "2+3*4" it would report the operands 2
// and 3, and replacing them would break the precedence.
int FindAddSubOperator(std::string_view text, char& op, int& left, int& right) {
    return FindOperator(text, "+-", op, left, right);
}

std::string FindLogicalRef(std::string_view text) {
    const size_t at = text.find("[-1:");
    if (at == std::string_view::npos) return {};
    const size_t close = text.find(']', at);
    if (close == std::string_view::npos) return {};
    return std::string(text.substr(at, close - at + 1));
}

// Lists each distinct spelling once, in order of first appearance: "[3:1]+[3:2]*[3:1]" gives
// "[3:1]" and "[3:2]". The scan ends at the first bracket that is no channel reference, such as
// "[ym:1]", and whatever follows it is not listed.
std::vector<std::string> ListExprRefs(std::string_view expression) {
    std::vector<std::string> refs;
    std::string work(expression);
    for (;;) {
        const size_t open = work.find('[');
        std::string candidate;
        if (open == std::string::npos) {
            // With no bracket left, the first character or an empty text fails the test below and
            // ends the loop.
            candidate = work.substr(0, 1);
        } else {
            const size_t close = work.find(']', open);
            candidate = close == std::string::npos ? work.substr(open) : work.substr(open, close - open + 1);
        }
        if (!IsSignalRef(LowerAscii(candidate))) break;
        refs.push_back(candidate);
        // Removing every occurrence prevents duplicates and shortens the text each round, so the
        // loop must end.
        work = ReplaceAll(std::move(work), candidate, "");
    }
    return refs;
}

// A negative slot only counts. Otherwise the references are stored from index 1 and index 0 stays
// empty.
int CollectExprRefs(std::string_view expression, int slot) {
    std::vector<std::string> refs = ListExprRefs(expression);
    if (slot < 0) return static_cast<int>(refs.size());
    std::lock_guard guard(RefsLock());
    auto& lists = RefLists();
    if (lists.size() < static_cast<size_t>(slot) + 1) lists.resize(static_cast<size_t>(slot) + 1);
    std::vector<std::string>& list = lists[static_cast<size_t>(slot)];
    // The list grows but never shrinks, so after a shorter expression the entries beyond the
    // returned count still belong to an earlier one. Readers need that count.
    if (list.size() < refs.size() + 1) list.resize(refs.size() + 1);
    for (size_t i = 0; i < refs.size(); ++i) list[i + 1] = refs[i];
    return static_cast<int>(refs.size());
}

// Returns a copy, since a reference could be invalidated by a later resize once the lock is
// released. A slot that was never reached gives an empty list.
std::vector<std::string> ExprRefsOf(int slot) {
    std::lock_guard guard(RefsLock());
    const auto& lists = RefLists();
    if (slot < 0 || static_cast<size_t>(slot) >= lists.size()) return {};
    return lists[static_cast<size_t>(slot)];
}

}  // namespace qor
