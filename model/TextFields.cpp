/*
 * Small text and number helpers that cut fields out of strings, read channel references, fill
 * placeholders and order list rows. The reference readers work on their own copy or a view of the
 * text, strip or cut off the bracket syntax, and pass what remains to the integer parsers; the
 * channel reader goes through the field cutter first. Apart from the sort direction, which the row
 * compare reads on each call, the functions keep no changeable state, so the order of calls does
 * not matter. That flag has to stand still while a sort is running, or the compare contradicts
 * itself.
 */
#include "model/TextFields.h"

#include "model/ConversionError.h"
#include "model/SafeParse.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qor {

bool ListSortAscending = false;

namespace {

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty: find would then match at every position and the
// loop would not end.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        position += to.size();
    }
}

int signOf(int64_t value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The static empty string keeps the returned reference valid after the call; a row with too few
// sub-items therefore compares as if it held an empty text there.
const std::string& subItemOrEmpty(const TListItemTexts& item, size_t index) {
    static const std::string kEmpty;
    return index < item.subItems.size() ? item.subItems[index] : kEmpty;
}

}  // namespace

std::string GetDelimitedField(std::string_view text, int fieldNumber, std::string_view delimiter) {
    if (text.empty() || delimiter.empty() || fieldNumber < 1) return {};
    const char separator = delimiter[0];
    size_t start = 0;
    // Each pass moves start behind one more separator: for field 3 of "a;b;c" it goes 0, 2, 4.
    for (int skipped = 1; skipped < fieldNumber; ++skipped) {
        const size_t found = text.find(separator, start);
        if (found == std::string_view::npos) return {};
        start = found + 1;
    }
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    return TrimText(text.substr(start, end - start));
}

size_t CountCommas(std::string_view text) {
    size_t count = 0;
    for (char c : text) count += c == ',' ? 1 : 0;
    return count;
}

std::string GetFileNamePart(std::string_view path) {
    const size_t separator = path.find_last_of("\\/");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string StripOuterBrackets(std::string_view text) {
    std::string result(text);
    if (result.empty() || result[0] != '[') return result;
    // Overwriting instead of erasing keeps the length, so the other characters stay at their
    // positions.
    result[0] = ' ';
    const size_t closing = result.rfind(']');
    if (closing != std::string::npos) result[closing] = ' ';
    return result;
}

std::string RemoveBlanksLower(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != ' ') result += c;
    }
    return LowerAscii(result);
}

int32_t GetRefConnectionNumber(std::string_view reference) {
    std::string text(reference);
    // "[ym" has to go before "[": the other way round, the bracket would be gone and "ym" would
    // stay in front of the number.
    replaceAll(text, "[ym", "");
    replaceAll(text, "[", "");
    return SafeStrToInt(std::string_view(text).substr(0, text.find(':')));  // the whole text without ":"
}

int32_t GetRefChannelNumber(std::string_view reference) {
    std::string text(reference);
    replaceAll(text, "ai", "");
    replaceAll(text, "di", "");
    // The opening bracket may stay, since it belongs to field 1: "[3:ai12]" becomes "[3:12", whose
    // field 2 is "12".
    replaceAll(text, "]", "");
    return SafeStrToInt(GetDelimitedField(text, 2, ":"));
}

int32_t GetYmRefNumber(std::string_view reference) {
    constexpr size_t kHeadLength = 4;  // "[ym:"
    // Cut by position alone, without checking the head or the closing character: "[ym:7]" has 6
    // characters, so one character from index 4 is taken, "7".
    const std::string_view number = reference.size() > kHeadLength + 1
                                        ? reference.substr(kHeadLength, reference.size() - kHeadLength - 1)
                                        : std::string_view{};
    int32_t value = 0;
    if (!StrictStrToInt32(number, value)) {
        throw ConversionError("'" + std::string(number) + "' is not a valid integer value");
    }
    return value;
}

std::string FillNumberFields(std::string_view text, std::initializer_list<int64_t> numbers) {
    std::string filled;
    auto next = numbers.begin();
    size_t from = 0;
    // The search runs over the original text, not over the result. "a%d-%d" with the single number
    // 3 stops after one round, and the rest is appended as it is: "a3-%d".
    for (size_t at = text.find("%d"); at != std::string_view::npos && next != numbers.end();
         at = text.find("%d", from)) {
        filled.append(text.substr(from, at - from)).append(std::to_string(*next++));
        from = at + 2;
    }
    return filled.append(text.substr(from));
}

std::string FormatChannelId(int32_t connectionNumber, int channelNumber) {
    return std::to_string(connectionNumber) + ":CH" + std::to_string(channelNumber);
}

std::string FillTextArgs(std::string text, std::initializer_list<std::string> args) {
    // One pass, so that an argument that itself holds "%1" is left as it stands.
    std::string filled;
    for (size_t at = 0; at < text.size(); ++at) {
        const bool digit = at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9';
        // args.size() stands for "no argument" and fails the test below. Only one digit is read,
        // so "%12" is argument 1 followed by "2".
        const size_t k = digit ? static_cast<size_t>(text[at + 1] - '1') : args.size();
        if (text[at] == '%' && k < args.size()) {
            filled += *(args.begin() + k);
            ++at;
        } else {
            filled += text[at];
        }
    }
    return filled;
}

// Both tests look at the given value; when low exceeds high, a value above high gives high and any other
// value below low gives low.
int ClampInt(int value, int low, int high) {
    int result = value;
    if (value < low) result = low;
    if (value > high) result = high;
    return result;
}

float ClampSingle(float value, float low, float high) {
    // Both comparisons below are false for NaN, which would otherwise pass through unclamped.
    if (std::isnan(value)) return low;
    float result = value;
    if (value < low) result = low;
    if (value > high) result = high;
    return result;
}

uint32_t SwapBytes32(uint32_t value) {
    // 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

int32_t Gcd(int32_t a, int32_t b) {
    // The remainder is taken in 64 bits: -2147483648 mod -1 would trap in 32 bits.
    int64_t x = a;
    int64_t y = b;
    // For 12 and 18 the pair runs (18, 12), (12, 6), (6, 0) and gives 6; two zeros skip the loop
    // and give 0.
    while (y != 0) {
        const int64_t remainder = x % y;
        x = y;
        y = remainder;
    }
    // Only Gcd(-2147483648, 0) and Gcd(0, -2147483648) end at that value; every other result fits as well.
    return static_cast<int32_t>(x);
}

int PassChannelIndex(int /*dataFileRow*/, int /*connectionNumber*/, int channelIndex,
                     const std::string& /*channelName*/) {
    return channelIndex;
}

int CompareListViewItems(const TListItemTexts& item1, const TListItemTexts& item2, int column) {
    if (column == 1) {
        // Subtracted in 64 bits, because the difference of two 32-bit numbers can overflow 32 bits
        // and turn the order round.
        const int64_t difference = static_cast<int64_t>(SafeStrToInt(subItemOrEmpty(item1, 0))) -
                                   static_cast<int64_t>(SafeStrToInt(subItemOrEmpty(item2, 0)));
        return ListSortAscending ? signOf(difference) : -signOf(difference);
    }
    int order = 0;
    if (column == 0) {
        order = item1.caption.compare(item2.caption);
    } else if (column > 1) {
        const size_t index = static_cast<size_t>(column - 1);
        order = subItemOrEmpty(item1, index).compare(subItemOrEmpty(item2, index));
    }
    // compare may return any int; reduced to -1, 0 or 1 it can be negated without overflow. A
    // negative column leaves 0, so all rows tie.
    order = signOf(order);
    return ListSortAscending ? order : -order;
}

}  // namespace qor
