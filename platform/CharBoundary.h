#pragma once
// Cutting a text to a field of a fixed number of bytes without splitting a character. Texts are 8-bit as
// the files hold them: UTF-8, GBK (a lead byte 0x81..0xFE and a trail byte) or Windows-1252 (one byte a
// character). A text that reads whole as UTF-8 is cut between UTF-8 characters; else one that reads whole
// as GBK is cut between its characters; any other text is taken one byte a character. Every field of a
// byte limit (record images, short strings, configuration and header fields) is cut here.
#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

// The number of bytes of the longest start of `text` that has at most maxBytes bytes and ends between two
// characters.
size_t CharBoundaryLength(std::string_view text, size_t maxBytes);

// The text cut to at most maxBytes bytes at a character boundary.
std::string CutAtCharBoundary(std::string_view text, size_t maxBytes);

// The bytes of the whole UTF-8 character that starts at `at` (1 for ASCII); 0 where none starts there.
size_t Utf8At(std::string_view text, size_t at);

}  // namespace qor
