#pragma once
// Tolerant text-to-number parsers. They never fail: a text that is not a number still yields a number, by
// fixed rules that configuration files, grids and edits rely on (a stray character in a configuration line
// still loads; 12.7 read as an integer is 12; "pi" is accepted in a value edit).
//
// Numbers in texts always use "." as the decimal separator, whatever the user's locale: the files shared
// with the recording server are written that way, so nothing here looks at the locale.
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// Value kinds of channels and formula values.
constexpr int kValueKindNumber = 5;
constexpr int kValueKindText = 7;
constexpr int kValueKindBit = 9;

// Comparison codes of judge conditions and formula comparisons.
constexpr uint8_t kCompareGreater = 0;
constexpr uint8_t kCompareLess = 1;
constexpr uint8_t kCompareEqual = 2;
constexpr uint8_t kCompareGreaterEqual = 3;
constexpr uint8_t kCompareLessEqual = 4;
constexpr uint8_t kCompareNotEqual = 5;

// Strict conversions: they accept exactly a number and nothing else.
// Integers: optional leading blanks, optional "+" or "-", then decimal digits that fit the signed range,
// or a hexadecimal prefix ("$", "x", "X", "0x", "0X") and hexadecimal digits taken as the bit pattern of the
// width (so "$FFFFFFFF" is -1 as a 32-bit value).
bool StrictStrToInt32(std::string_view text, int32_t& value);
bool StrictStrToInt64(std::string_view text, int64_t& value);
// Floats: optional blanks, optional sign, digits with at most one ".", an optional exponent ("E" or "e",
// optional sign, digits) and optional trailing blanks. Magnitudes beyond the double range give infinity
// or zero.
bool StrictStrToDouble(std::string_view text, double& value);

// Never fails; see the rules in the implementation. A text without digits gives 0; junk with more than 12
// number characters (8 hexadecimal digits) or nothing but a "-" gives 2147483647.
int64_t ParseIntLoose(std::string_view text);
// 32-bit integer, clamped to -2147483647 .. 2147483647 when the text is not a plain 32-bit number.
int32_t SafeStrToInt(std::string_view text);
// Magnitude of the integer; a magnitude above 4294967290 gives 0.
uint32_t SafeStrToUInt(std::string_view text);
// Single-precision value; "pi" and "e" are accepted; stray characters are dropped before a second try;
// what still does not convert gives 0.
float SafeStrToFloat(std::string_view text);
float SafeStrToFloatAbs(std::string_view text);

// Value kind of a PLC type name ("REAL", "STRING", "BIT", ...); unknown names are numbers.
int TypeNameToKind(std::string_view typeName);

// Duration text "[-][days ]hh:mm:ss.mmm" in milliseconds. The part after "." is a count of milliseconds,
// not a fraction of a second ("01.5" is 1 s + 5 ms); days, hours and minutes may carry a fraction
// ("0.5:00:00" is half an hour).
double ParseDurationMs(std::string_view text);

// Comparison code of the first of ">=", "<=", "<>", ">", "<", "=" that occurs anywhere in the text
// (tested in that order); kCompareGreater when none occurs.
uint8_t TextToCompareOp(std::string_view text);
// Text of a comparison code; codes outside 1..5 give ">".
std::string CompareOpToText(uint8_t code);

// Trims characters of code 32 and below at both ends.
std::string TrimText(std::string_view text);
// Lower- and upper-casing of the letters A..Z only (other bytes, e.g. GBK, are left as they are).
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);

}  // namespace qor
