/*
 * Turns text into numbers, value kinds and comparison codes in two layers. The strict conversions
 * check the whole text against a fixed grammar and report failure; the loose ones try them first,
 * then strip the text to its number characters and convert again, falling back to a fixed value.
 * Durations are split into fields that each go through the loose float reader. The functions share
 * no state and depend only on their arguments.
 */
#include "model/SafeParse.h"

#include "model/TextFields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

namespace qor {

namespace {

// Equal to the 32-bit maximum, so SafeStrToInt's clamp and SafeStrToUInt's limit both let it
// through unchanged.
constexpr int64_t kJunkInteger = 2147483647;

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strict integer conversion of one width. Hexadecimal digits are the bit pattern of the width; a sign in
// front of them negates that pattern (two's complement wrap).
template <typename T>
bool strictInteger(std::string_view s, T& out) {
    using U = std::make_unsigned_t<T>;
    // 32 or 64 value bits; at four bits a digit this allows 8 or 16 hexadecimal digits.
    constexpr int kBits = std::numeric_limits<U>::digits;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    // The index moves past either sign, but only "-" sets the flag. A blank after the sign is
    // refused later as a non-digit.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Refuses a text that ends before its digits: empty, blank, a lone sign or a bare prefix such
    // as "0x".
    if (i == s.size()) return false;
    U value = 0;
    if (hex) {
        // The digits are counted, not the value's bits: "$0FFFFFFFF" is nine digits and no 32-bit pattern.
        if (s.size() - i > static_cast<size_t>(kBits / 4)) return false;
        for (; i < s.size(); ++i) {
            int digit = hexDigitValue(s[i]);
            if (digit < 0) return false;
            value = static_cast<U>((value << 4) | static_cast<U>(digit));
        }
    } else {
        // The negative range reaches one further, so "-2147483648" fits 32 bits while "2147483648"
        // does not.
        const U limit = static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1u : 0u);
        for (; i < s.size(); ++i) {
            if (!isDecimalDigit(s[i])) return false;
            U digit = static_cast<U>(s[i] - '0');
            // Tested before multiplying, since unsigned arithmetic would wrap unnoticed. With
            // limit 2147483647 and value 214748364, digit 7 gives 214748364 and passes; digit 8
            // gives 214748363 and is refused.
            if (value > (limit - digit) / 10) return false;
            value = static_cast<U>(value * 10 + digit);
        }
    }
    // Negated while unsigned, where wrapping is defined: the lowest signed value needs no special
    // case, and "-$1" becomes -1. The output is written only on success.
    out = static_cast<T>(negative ? static_cast<U>(U{0} - value) : value);
    return true;
}

// Rounds to single precision; magnitudes that round beyond the float range become infinity.
float toSingle(double value) {
    constexpr double kSingleOverflow = 0x1.ffffffp127;  // halfway between FLT_MAX and 2^128
    // The halfway value itself counts as overflow, because rounding to even takes it up to 2^128.
    // Converting a double beyond the float range with a plain cast would be undefined.
    if (std::isfinite(value) && std::fabs(value) >= kSingleOverflow) {
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

}  // namespace

bool StrictStrToInt32(std::string_view text, int32_t& value) {
    return strictInteger(text, value);
}

bool StrictStrToInt64(std::string_view text, int64_t& value) {
    return strictInteger(text, value);
}

// The scan enforces the grammar itself, because std::from_chars would also take words such as
// "inf" and "nan". It also works out the order of magnitude that the conversion does not report
// when it overflows or underflows.
bool StrictStrToDouble(std::string_view s, double& value) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Starts after the sign, as std::from_chars accepts no "+"; the minus is applied at the end.
    const size_t numberStart = i;
    // Decimal order of the first significant digit, for values beyond the double range.
    long long order = 0;
    bool significantSeen = false;
    size_t digitCount = 0;
    long long integerDigitsAfterFirst = 0;
    for (; i < s.size() && isDecimalDigit(s[i]); ++i, ++digitCount) {
        // Counted before the flag is set, so the first significant digit itself is left out:
        // "00120" gives order 2.
        if (significantSeen) ++integerDigitsAfterFirst;
        if (s[i] != '0') significantSeen = true;
    }
    order = integerDigitsAfterFirst;
    if (i < s.size() && s[i] == '.') {
        long long position = 0;
        for (++i; i < s.size() && isDecimalDigit(s[i]); ++i, ++digitCount) {
            ++position;
            if (!significantSeen && s[i] != '0') {
                significantSeen = true;
                // The first nonzero digit after the point sets a negative order: "0.001" gives -3.
                order = -position;
            }
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (digitCount == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool exponentNegative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponentNegative = s[i++] == '-';
        long long exponent = 0;
        size_t exponentDigits = 0;
        for (; i < s.size() && isDecimalDigit(s[i]); ++i, ++exponentDigits) {
            // Stops growing once it reaches a million, so a long exponent cannot overflow; its
            // remaining digits are still consumed and counted.
            if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (exponentDigits == 0) return false;
        order += exponentNegative ? -exponent : exponent;
    }
    const size_t numberEnd = i;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i != s.size()) return false;

    double magnitude = 0;
    auto [end, error] = std::from_chars(s.data() + numberStart, s.data() + numberEnd, magnitude);
    // On this error std::from_chars leaves the result untouched and does not say which end was
    // passed. The order decides: "1e400" has 400 and gives infinity, "1e-400" has -400 and gives
    // 0.
    if (error == std::errc::result_out_of_range) {
        magnitude = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != s.data() + numberEnd) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// 1. Empty text gives 0; a strict 64-bit number is taken as it is.
// 2. Otherwise the number characters are collected: after a "0x"/"0X" start the hexadecimal digits, else
//    the digits, "." and "-". The collected text is cut at its first ".", and a "-" is kept only as its
//    first character.
// 3. More than 8 hexadecimal digits or more than 12 decimal characters give 2147483647, as does a
//    collected text that still does not convert (a lone "-"); nothing collected reads as 0.
int64_t ParseIntLoose(std::string_view text) {
    if (text.empty()) return 0;
    int64_t value = 0;
    // A well-formed number returns here, so the length limits below apply only to junk:
    // "0x1FFFFFFFFF" is taken in full despite its ten digits.
    if (StrictStrToInt64(text, value)) return value;

    const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string cleaned;
    if (hex) {
        for (size_t i = 2; i < text.size(); ++i) {
            if (hexDigitValue(text[i]) >= 0) cleaned += text[i];
        }
        if (cleaned.size() > 8) return kJunkInteger;
    } else {
        bool stopped = false;
        bool firstRetained = true;
        for (char c : text) {
            if (!(isDecimalDigit(c) || c == '.' || c == '-')) continue;
            if (c == '.') stopped = true;
            if (!stopped && (c != '-' || firstRetained)) cleaned += c;
            // Cleared by any number character, even one not kept, so a later "-" is dropped:
            // "a-5b" gives "-5", but "5-3" gives "53".
            firstRetained = false;
        }
        if (cleaned.size() > 12) return kJunkInteger;
    }
    if (cleaned.empty()) cleaned = "0";
    // The "$" marks the collected digits as hexadecimal again. Eight of them cannot reach the sign
    // bit of 64 bits, so the result is not negative.
    if (StrictStrToInt64(hex ? "$" + cleaned : cleaned, value)) return value;
    return kJunkInteger;
}

int32_t SafeStrToInt(std::string_view text) {
    if (text.empty() || text == "0.000") return 0;
    int32_t value = 0;
    // Tried before the 64-bit route, which would read "$FFFFFFFF" as 4294967295 and clamp it; here
    // it is -1. A plain "-2147483648" also returns here, below the clamp's lower end.
    if (StrictStrToInt32(text, value)) return value;
    const int64_t loose = ParseIntLoose(text);
    if (loose > 2147483647) return 2147483647;
    if (loose < -2147483647) return -2147483647;
    return static_cast<int32_t>(loose);
}

uint32_t SafeStrToUInt(std::string_view text) {
    const int64_t value = ParseIntLoose(text);
    // This value has no positive counterpart in 64 bits, so negating it below would overflow.
    if (value == std::numeric_limits<int64_t>::min()) return 0;
    const uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -value : value);
    return magnitude > 4294967290u ? 0 : static_cast<uint32_t>(magnitude);
}

float SafeStrToFloat(std::string_view text) {
    if (text.empty()) return 0;
    if (text == "pi") return std::numbers::pi_v<float>;
    if (text == "e") return std::numbers::e_v<float>;
    double value = 0;
    if (StrictStrToDouble(text, value)) return toSingle(value);

    // Keep digits, the first "." and a leading "-"; everything else is dropped.
    std::string cleaned;
    bool pointSeen = false;
    for (char c : text) {
        if (!(isDecimalDigit(c) || c == '.' || c == '-')) continue;
        if (c == '.') {
            // A second point ends the number: "1.2.3" is read as 1.2.
            if (pointSeen) break;
            pointSeen = true;
        }
        // A "-" counts only before anything is kept. Exponent letters are dropped too, so "1e5x"
        // becomes "15".
        if (c == '-' && !cleaned.empty()) continue;
        cleaned += c;
    }
    if (cleaned.empty()) cleaned = "0";
    return StrictStrToDouble(cleaned, value) ? toSingle(value) : 0.0f;
}

float SafeStrToFloatAbs(std::string_view text) {
    return std::fabs(SafeStrToFloat(text));
}

int TypeNameToKind(std::string_view typeName) {
    // Blanks and case are evened out first, but the whole name must then match: "STRING[20]" is a
    // number kind.
    const std::string name = UpperAscii(TrimText(typeName));
    if (name == "STRING" || name == "LSTRING" || name == "CHAR") return kValueKindText;
    if (name == "BIT") return kValueKindBit;
    return kValueKindNumber;  // SINT, BYTE, INT, DINT, WORD, DWORD, REAL, INT64, UINT64, DOUBLE and unknown
}

double ParseDurationMs(std::string_view text) {
    std::string rest = TrimText(text);
    if (rest.empty()) return 0;
    const bool negative = rest[0] == '-';
    // Every "-" goes, not just the first, so the sign applies once to the whole sum and no field
    // can subtract from it.
    if (negative) std::erase(rest, '-');

    // Stays empty when the text has no blank, and an empty field adds 0.
    std::string days;
    std::string timePart = rest;
    if (rest.find(' ') != std::string::npos) {
        days = GetDelimitedField(rest, 1, " ");
        timePart = GetDelimitedField(rest, 2, " ");
    }
    const std::string secondsPart = GetDelimitedField(timePart, 3, ":");
    // "1 02:03:04.5" gives 86400000 + 7200000 + 180000 + 4000 + 5 = 93784005. Each field is read
    // in single precision and widened before it is multiplied.
    const double result =
        static_cast<double>(SafeStrToFloat(days)) * 86400000.0 +
        static_cast<double>(SafeStrToFloat(GetDelimitedField(timePart, 1, ":"))) * 3600000.0 +
        static_cast<double>(SafeStrToFloat(GetDelimitedField(timePart, 2, ":"))) * 60000.0 +
        static_cast<double>(SafeStrToFloat(GetDelimitedField(secondsPart, 1, "."))) * 1000.0 +
        static_cast<double>(SafeStrToFloat(GetDelimitedField(secondsPart, 2, ".")));
    return negative ? -result : result;
}

uint8_t TextToCompareOp(std::string_view text) {
    struct Operator {
        std::string_view text;
        uint8_t code;
    };
    // Two-character operators first, so that ">=" is not taken for ">".
    static constexpr Operator kOperators[] = {
        {">=", kCompareGreaterEqual}, {"<=", kCompareLessEqual}, {"<>", kCompareNotEqual},
        {">", kCompareGreater},       {"<", kCompareLess},       {"=", kCompareEqual},
    };
    // The list order decides, not the place in the text: "=>" contains no two-character operator
    // and gives the code of ">".
    for (const Operator& op : kOperators) {
        if (text.find(op.text) != std::string_view::npos) return op.code;
    }
    return kCompareGreater;
}

// The inverse of TextToCompareOp: each text returned here reads back as its code, with code 0
// served by the default. A new operator needs an entry in both.
std::string CompareOpToText(uint8_t code) {
    switch (code) {
        case kCompareLess:
            return "<";
        case kCompareEqual:
            return "=";
        case kCompareGreaterEqual:
            return ">=";
        case kCompareLessEqual:
            return "<=";
        case kCompareNotEqual:
            return "<>";
        default:
            return ">";
    }
}

std::string TrimText(std::string_view text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative, compare below
    // the blank and be trimmed from GBK text.
    auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isTrimmed(text[first])) ++first;
    while (last > first && isTrimmed(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

std::string LowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // Plain range tests keep the result independent of the C locale, unlike tolower.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string UpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

}  // namespace qor
