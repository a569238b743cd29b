/*
 * Scans an expression from left to right for numbered references to logical signals and returns
 * their places and numbers. FindLogicalRefs tries each "[" with ReadLogicalRef; for a reference to
 * number 1 it then has IsSecondHoldArgument look backwards from the bracket for the call around
 * it. Everything works on offsets into the caller's text, which stays unchanged.
 */
#include "datasources/LogicalRefs.h"

#include <cctype>
#include <charconv>
#include <string>

namespace qor {

namespace {

constexpr std::string_view kPassSelectorFunction = "hold";

size_t SkipRefBlanks(std::string_view text, size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    return at;
}

// The reference that begins with the "[" at `open`, if there is one.
bool ReadLogicalRef(std::string_view text, size_t open, TLogicalRef& ref) {
    size_t at = SkipRefBlanks(text, open + 1);
    // Blanks may stand around these characters but not between the digits: "[ -1 : 7 ]" reads as
    // 7.
    for (const char expected : {'-', '1', ':'}) {
        if (at >= text.size() || text[at] != expected) return false;
        at = SkipRefBlanks(text, at + 1);
    }
    const size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digits) return false;
    const size_t close = SkipRefBlanks(text, at);
    if (close >= text.size() || text[close] != ']') return false;
    int32_t number = 0;
    // Only an overflow can fail here, since the digits were checked; the reference is still
    // reported, with number 0.
    if (std::from_chars(text.data() + digits, text.data() + at, number).ec != std::errc()) number = 0;
    ref.Begin = open;
    ref.End = close + 1;
    ref.Number = number;
    return true;
}

// True when the text before `at` ends in "hold(" + one argument + ",": the reference is Hold's second
// argument.
bool IsSecondHoldArgument(std::string_view text, size_t at) {
    size_t i = at;
    while (i > 0 && text[i - 1] == ' ') --i;
    if (i == 0 || text[i - 1] != ',') return false;
    int depth = 0;
    // Walks back over the first argument to the "(" of its call. Nested pairs are skipped by
    // depth: in "hold(f(a,b),[-1:1],k)" the comma inside f is met at depth 1 and does not count.
    for (--i; i > 0; --i) {
        const char c = text[i - 1];
        if (c == ')') {
            ++depth;
        } else if (c == '(') {
            if (depth == 0) break;
            --depth;
        } else if (c == ',' && depth == 0) {
            return false;  // a later argument
        }
    }
    if (i == 0) return false;
    size_t end = i - 1;  // the "(" of the call
    while (end > 0 && text[end - 1] == ' ') --end;
    size_t begin = end;
    while (begin > 0 && std::isalnum(static_cast<unsigned char>(text[begin - 1]))) --begin;
    // The whole name has to match, so "xhold(" is no Hold call.
    if (end - begin != kPassSelectorFunction.size()) return false;
    for (size_t k = 0; k < kPassSelectorFunction.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[begin + k])) != kPassSelectorFunction[k]) return false;
    return true;
}

}  // namespace

std::vector<TLogicalRef> FindLogicalRefs(std::string_view text) {
    std::vector<TLogicalRef> refs;
    for (size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', open + 1)) {
        TLogicalRef ref;
        if (!ReadLogicalRef(text, open, ref)) continue;
        ref.PassSelector = ref.Number == 1 && IsSecondHoldArgument(text, open);
        refs.push_back(ref);
        open = ref.End - 1;
    }
    return refs;
}

}  // namespace qor
