/*
 * Tests whether a channel's address fits the notation of its connection kind and the channel's
 * data type. CheckChannelAddress picks the check by the kind's number, and the checks for the
 * three PLC notations reduce the address to a prefix followed by a decimal number, using the small
 * helpers at the top. The S7 check first splits the address at its dots, while the tag name check
 * looks only at brackets, type and string length. Nothing is kept between calls.
 */
#include "signals/config/PlcAddressChecks.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "model/SafeParse.h"
#include "model/TextFields.h"

namespace qor {

namespace {

constexpr int64_t kAddressNumberLimit = 2147483647;

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

// "prefix"+n: the text begins with the prefix and at least one decimal digit, and nothing else, follows.
bool IsPrefixNumber(std::string_view text, std::string_view prefix) {
    // Positions count from 1, so for "%MW12" with the prefix "%MW" the digits are looked for at
    // positions 4 to 5.
    return text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix &&
           IsDigitSpan(text, static_cast<int>(prefix.size()) + 1, static_cast<int>(text.size()));
}

// The digits after the prefix as a number; at most 2147483647, so that a long number fails every bound.
int64_t NumberAfter(std::string_view text, std::string_view prefix) {
    int64_t value = 0;
    // Capping after each digit keeps the product far below the int64_t limit however long the text
    // is. The characters are not tested here, so callers make sure first that they are digits.
    for (char c : text.substr(prefix.size())) value = std::min(value * 10 + (c - '0'), kAddressNumberLimit);
    return value;
}

// The address is one of the forms, with a number in low..high.
bool IsNumberedForm(std::string_view address, std::initializer_list<std::string_view> prefixes, int64_t low,
                    int64_t high) {
    for (std::string_view prefix : prefixes) {
        // The digits must follow the prefix directly, so "%SA5" does not match "%S" and the order
        // of the prefixes does not matter.
        if (!IsPrefixNumber(address, prefix)) continue;
        const int64_t number = NumberAfter(address, prefix);
        return number >= low && number <= high;
    }
    return false;
}

bool IsAnyPrefixNumber(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [text](std::string_view prefix) { return IsPrefixNumber(text, prefix); });
}

bool IsBitPart(std::string_view text) {
    // The value is limited, not the length: "7" and "07" pass, "8" does not.
    return !text.empty() && IsDigitSpan(text, 1, static_cast<int>(text.size())) && NumberAfter(text, "") <= 7;
}

// A data-block operand "DBn.<operand>m" with exactly one dot.
bool IsDataBlockOperand(std::string_view address, std::string_view p1, std::string_view p2, int dots,
                        std::initializer_list<std::string_view> operands) {
    // "DB5.DBW10" arrives as "DB5" and "DBW10" with one dot. The dot count turns away
    // "DB5.DBW10.3", whose first two parts look right.
    return address.substr(0, 2) == "DB" && IsPrefixNumber(p1, "DB") && IsAnyPrefixNumber(p2, operands) &&
           dots == 1;
}

}  // namespace

bool IsDigitSpan(std::string_view text, int first, int last) {
    if (static_cast<int>(text.size()) < first) return false;
    if (last < first) return true;
    // Keeps the index in the loop below inside the text.
    if (first < 1 || static_cast<int>(text.size()) < last) return false;
    for (int i = first; i <= last; ++i)
        if (text[i - 1] < '0' || text[i - 1] > '9') return false;
    return true;
}

int CountChar(std::string_view text, std::string_view character) {
    if (character.empty()) return 0;
    return static_cast<int>(std::count(text.begin(), text.end(), character.front()));
}

bool ValidateModiconAddress(std::string_view dataType, std::string_view address) {
    if (address.empty()) return true;
    // Only the address is folded to upper case: "%mw10" passes for "INT" but not for "int". An
    // address with spaces around it fails, as nothing is trimmed here.
    const std::string upper = UpperAscii(address);
    if (IsOneOf(dataType, {"INT", "DINT", "WORD", "DWORD", "REAL", "LSTRING", "STRING", "CHAR", "BYTE",
                           "SINT", "DOUBLE"}))
        return IsNumberedForm(upper, {"%MW", "%IW"}, 1, 64968);
    if (dataType == "BIT") return IsNumberedForm(upper, {"%M", "%I"}, 1, 65408);
    return false;
}

bool ValidateGeAddress(std::string_view dataType, std::string_view address) {
    const std::string type = UpperAscii(TrimText(dataType));
    // Comes before the test for an empty address, which would otherwise let the string types
    // through.
    if (type == "STRING" || type == "LSTRING") return false;
    const std::string upper = UpperAscii(TrimText(address));
    if (upper.empty()) return true;
    // Any type text other than exactly "BIT" takes the word forms, so "%R100" passes for INT and
    // "%M100" does not.
    if (dataType != "BIT")
        return IsNumberedForm(upper, {"%AI", "%AQ", "%R"}, 1, 32640) ||
               IsNumberedForm(upper, {"%W"}, 1, 33554432);
    return IsNumberedForm(upper, {"%I", "%Q", "%M"}, 1, 32768) ||
           IsNumberedForm(upper, {"%SA", "%SB", "%SC", "%S"}, 1, 128) ||
           IsNumberedForm(upper, {"%T"}, 1, 1024) || IsNumberedForm(upper, {"%G"}, 1, 7680);
}

bool ValidateS7Address(uint8_t connectionKind, std::string_view dataType, std::string_view address) {
    std::string a = UpperAscii(address);
    // Inner spaces go too, so "db10. dbw 4" is checked as "DB10.DBW4".
    a.erase(std::remove(a.begin(), a.end(), ' '), a.end());
    const std::string p1 = GetDelimitedField(a, 1, ".");
    const std::string p2 = GetDelimitedField(a, 2, ".");
    const std::string p3 = GetDelimitedField(a, 3, ".");
    // The three parts alone would not show a surplus dot, so the forms with parts also compare
    // this count.
    const int dots = CountChar(a, ".");
    const bool periphery = connectionKind == 21 || connectionKind == 27;

    // An empty address is accepted for the listed types only; DATETIME and DATETIM are not among
    // them and need an address.
    if (a.empty())
        return IsOneOf(dataType, {"SINT", "BYTE", "DOUBLE", "INT", "WORD", "DINT", "DWORD", "REAL", "CHAR",
                                  "STRING", "LSTRING", "BIT"});
    if (IsOneOf(dataType, {"SINT", "BYTE", "DOUBLE", "DATETIME", "DATETIM"}))
        return (periphery && IsPrefixNumber(a, "PIB")) || IsAnyPrefixNumber(a, {"IB", "QB", "MB"}) ||
               IsDataBlockOperand(a, p1, p2, dots, {"DBB"});
    if (IsOneOf(dataType, {"INT", "WORD"}))
        return (periphery && IsPrefixNumber(a, "PIW")) || IsAnyPrefixNumber(a, {"IW", "QW", "MW"}) ||
               IsDataBlockOperand(a, p1, p2, dots, {"DBW"});
    if (IsOneOf(dataType, {"DINT", "DWORD", "REAL"}))
        return (periphery && IsPrefixNumber(a, "PID")) || IsAnyPrefixNumber(a, {"ID", "QD", "MD"}) ||
               IsDataBlockOperand(a, p1, p2, dots, {"DBD"});
    // "M10.7" splits into "M10" and bit "7" with one dot, "DB10.DBX4.3" into three parts with two
    // dots; "M10.8" fails on the bit number.
    if (dataType == "BIT")
        return (IsAnyPrefixNumber(p1, {"I", "Q", "M"}) && IsBitPart(p2) && dots == 1) ||
               (IsPrefixNumber(p1, "DB") && IsPrefixNumber(p2, "DBX") && IsBitPart(p3) && dots == 2);
    // Text may start at an operand of any width, so byte, word and double-word prefixes all count.
    // The periphery prefixes are taken here without a look at the connection kind.
    if (IsOneOf(dataType, {"STRING", "LSTRING", "CHAR"}))
        return IsAnyPrefixNumber(
                   a, {"PIB", "PIW", "PID", "IB", "IW", "ID", "QB", "QW", "QD", "MB", "MW", "MD"}) ||
               IsDataBlockOperand(a, p1, p2, dots, {"DBB", "DBW", "DBD"});
    return false;
}

bool ValidateStringAddress(std::string_view dataType, std::string_view address, int16_t stringLength) {
    const std::string text = TrimText(address);
    // Decided before the type is looked at, so an empty address passes for every type.
    if (text.empty()) return true;
    const int opens = CountChar(text, "[");
    const int closes = CountChar(text, "]");
    // "Tag[3]" passes; "Tag[3].x" fails because the bracket must close the name. What stands
    // between the brackets is not examined.
    if (opens != closes || opens > 1 || (opens == 1 && text.back() != ']')) return false;
    // The length counts for the two string types only, and 82 itself still passes.
    if ((dataType == "STRING" || dataType == "LSTRING") && (opens > 0 || stringLength > 82)) return false;
    return dataType != "CHAR";
}

bool KindHasAddressCheck(int connectionKind) {
    // These kinds must match the cases in CheckChannelAddress; a kind added to only one of the two
    // switches would be reported wrongly as checked or unchecked.
    switch (connectionKind) {
        case 1:
        case 3:
        case 18:
        case 21:
        case 23:
        case 27:
        case 29:
        case 31:
            return true;
        default:
            return false;
    }
}

bool CheckChannelAddress(int connectionKind, std::string_view dataType, std::string_view address,
                         int16_t stringLength, bool* checked) {
    // Tells the caller whether a true result comes from a check that passed or from a kind that
    // has none.
    if (checked != nullptr) *checked = KindHasAddressCheck(connectionKind);
    switch (connectionKind) {
        case 1:
        case 3:
        case 21:
        case 27:
            return ValidateS7Address(static_cast<uint8_t>(connectionKind), dataType, address);
        case 23:
        case 31:
            return ValidateModiconAddress(dataType, address);
        case 18:
            return ValidateGeAddress(dataType, address);
        case 29:
            return ValidateStringAddress(dataType, address, stringLength);
        default:
            return true;
    }
}

}  // namespace qor
