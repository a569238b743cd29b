#include "platform/CharBoundary.h"

#include <cstdint>

namespace qor {

namespace {

// The byte length of the UTF-8 character that starts with `lead`; 0 for a byte that cannot start one.
size_t Utf8CharBytes(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool IsUtf8Continuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// Walks the text one character at a time by `charBytes` (0: the text is not of that encoding); false
// when the text is not whole in that encoding. `fits` is the longest start within maxBytes.
template <typename CharBytes>
bool WalkCharacters(std::string_view text, size_t maxBytes, CharBytes charBytes, size_t& fits) {
    fits = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t bytes = charBytes(text, at);
        if (bytes == 0 || at + bytes > text.size()) return false;
        at += bytes;
        if (at <= maxBytes) fits = at;
    }
    return true;
}

size_t GbkAt(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) return 1;
    if (lead == 0x80 || lead == 0xFF || at + 1 >= text.size()) return 0;
    const auto trail = static_cast<uint8_t>(text[at + 1]);
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 0;
}

}  // namespace

size_t Utf8At(std::string_view text, size_t at) {
    const size_t bytes = Utf8CharBytes(static_cast<uint8_t>(text[at]));
    if (bytes == 0 || at + bytes > text.size()) return 0;
    for (size_t k = 1; k < bytes; ++k)
        if (!IsUtf8Continuation(static_cast<uint8_t>(text[at + k]))) return 0;
    return bytes;
}

size_t CharBoundaryLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    size_t fits = 0;
    if (WalkCharacters(text, maxBytes, Utf8At, fits)) return fits;
    if (WalkCharacters(text, maxBytes, GbkAt, fits)) return fits;
    return maxBytes;
}

std::string CutAtCharBoundary(std::string_view text, size_t maxBytes) {
    return std::string(text.substr(0, CharBoundaryLength(text, maxBytes)));
}

}  // namespace qor
