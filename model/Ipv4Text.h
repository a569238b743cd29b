#pragma once
// The test that the server's configuration files apply to IPv4 address texts.
#include <string_view>

namespace qor {

// True when the text holds exactly three "." and its four fields (a "-" also separates fields) read as
// integers 0..255 that are not all 255. Empty fields count 0, so "..." passes; the empty text fails.
bool IsValidIPv4(std::string_view text);

}  // namespace qor
