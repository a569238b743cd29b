#pragma once
// Checks of the PLC addresses that channels carry in their Adr/note field, one per address notation
// family. They keep no state and never fail: every input gives true (valid) or false (invalid). Data type
// names are the channel editor's style texts and are compared exactly unless a check says otherwise.
#include <cstdint>
#include <string_view>

namespace qor {

// True when every character from position `first` to position `last` (counted from 1) is a decimal digit.
// False when the text has fewer than `first` characters (or fewer than `last`); true when last < first.
bool IsDigitSpan(std::string_view text, int first, int last);
// Occurrences of the character (the first of `character`) in the text.
int CountChar(std::string_view text, std::string_view character);

// Modbus notation (connection kinds 23 and 31): "%MW"/"%IW" 1..64968 for word types, "%M"/"%I" 1..65408
// for BIT; an empty address is valid.
bool ValidateModiconAddress(std::string_view dataType, std::string_view address);
// SRTP notation (kind 18): "%R", "%AI", "%AQ" 1..32640 and "%W" 1..33554432 for word types; "%I", "%Q",
// "%M" 1..32768, "%S", "%SA", "%SB", "%SC" 1..128, "%T" 1..1024 and "%G" 1..7680 for BIT. String types
// are never valid, not even with an empty address.
bool ValidateGeAddress(std::string_view dataType, std::string_view address);
// S7 notation (kinds 1, 3, 21, 27): byte, word and double-word operands of the inputs, outputs, markers
// and data blocks by type; kinds 21 and 27 also know the periphery inputs "PIB", "PIW", "PID".
bool ValidateS7Address(uint8_t connectionKind, std::string_view dataType, std::string_view address);
// Tag names (kind 29): a name with at most one bracketed part at its end; string tags take no bracket
// and at most 82 characters; CHAR is never valid.
bool ValidateStringAddress(std::string_view dataType, std::string_view address, int16_t stringLength);

// The check of the connection kind, with the editor's arguments (the address trimmed and upper-cased,
// the type as shown); kinds without a check give true and set `checked` to false when given.
bool CheckChannelAddress(int connectionKind, std::string_view dataType, std::string_view address,
                         int16_t stringLength, bool* checked = nullptr);
bool KindHasAddressCheck(int connectionKind);

}  // namespace qor
