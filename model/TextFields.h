#pragma once
// Cutting texts into fields, channel references of expressions ("[" connection ":" channel "]", the channel
// optionally led by "ai" or "di"; "[ym:" n "]" for intermediate results) and the small value helpers that the configuration readers, the formula engine and the windows share.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Sort direction of the file pickers' list views; they flip it after every column sort (GUI thread only).
extern bool ListSortAscending;

// Field n (counted from 1) of a text split at the first character of the delimiter, trimmed of characters
// of code 32 and below. Empty fields count; fewer than n - 1 delimiters, n below 1, an empty text or an
// empty delimiter give an empty result.
std::string GetDelimitedField(std::string_view text, int fieldNumber, std::string_view delimiter);
size_t CountCommas(std::string_view text);
// The part after the last path separator ("\" or "/"); the whole text when there is none.
std::string GetFileNamePart(std::string_view path);
// A text beginning with "[" gets that bracket and its last "]" replaced by blanks (not trimmed).
std::string StripOuterBrackets(std::string_view text);
// Removes every blank (space only) and lower-cases A..Z.
std::string RemoveBlanksLower(std::string_view text);

// Connection number of a channel reference: the text before the first ":" without "[ym" and "[".
int32_t GetRefConnectionNumber(std::string_view reference);
// Channel number of a reference: "[3:ai12]", "[3:di12]" and "[3:12]" all give 12.
int32_t GetRefChannelNumber(std::string_view reference);
// Number n of an intermediate-result reference "[ym:" n "]". Throws ConversionError when the text between
// "[ym:" and the closing bracket is not a number.
int32_t GetYmRefNumber(std::string_view reference);

// Channel id as shown in messages: "3:CH12".
std::string FormatChannelId(int32_t connectionNumber, int channelNumber);

// A text of the text table with each "%d" in turn replaced by the next number (the text is never used as a
// format); "%d" beyond the numbers stay as they are.
std::string FillNumberFields(std::string_view text, std::initializer_list<int64_t> numbers);

// The text with %1, %2, ... replaced by the arguments in order (a placeholder without an argument stays).
std::string FillTextArgs(std::string text, std::initializer_list<std::string> args);

inline int IfThenInt(bool condition, int a, int b) {
    return condition ? a : b;
}
inline std::string IfThenStr(bool condition, const std::string& a, const std::string& b) {
    return condition ? a : b;
}
// A value below low gives low, a value above high gives high; both tests look at the given value, the high
// one last (so with low above high: ClampInt(7, 10, 5) is 5, ClampInt(3, 10, 5) is 10).
int ClampInt(int value, int low, int high);
// As ClampInt; a NaN value gives low.
float ClampSingle(float value, float low, float high);
uint32_t SwapBytes32(uint32_t value);
// Euclid with the remainder taking the sign of the dividend; a negative input can give a negative result.
int32_t Gcd(int32_t a, int32_t b);

// Hook of the curve loader, called for every channel before its index goes to a sample reader; it hands
// the index back unchanged.
int PassChannelIndex(int dataFileRow, int connectionNumber, int channelIndex, const std::string& channelName);

// Texts of one list-view row: the caption (column 0) and the sub-items (columns 1, 2, ...).
struct TListItemTexts {
    std::string caption;
    std::vector<std::string> subItems;
};
// Sort compare of list views: column 1 compares the first sub-item as integers, column 0 the captions and
// other columns sub-item (column - 1) by character codes; descending unless ListSortAscending is set.
// Returns a negative number, 0 or a positive number.
int CompareListViewItems(const TListItemTexts& item1, const TListItemTexts& item2, int column);

}  // namespace qor
