#pragma once
// A fixed-capacity 8-bit short string held as its stored bytes: one length byte followed by Capacity
// characters. Records that are stored byte for byte (the curve model images) keep their texts this way, so
// that characters beyond the length, which the original writer left as they were, survive a read and a
// write unchanged.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/CharBoundary.h"

namespace qor {

template <size_t Capacity>
struct TShortString {
    static_assert(Capacity >= 1 && Capacity <= 255, "a short string holds 1 to 255 characters");
    static constexpr size_t kCapacity = Capacity;
    static constexpr size_t kStoredSize = Capacity + 1;

    std::array<uint8_t, Capacity + 1> Bytes{};

    // A stored length above the capacity reads as the capacity.
    size_t length() const { return std::min<size_t>(Bytes[0], Capacity); }
    bool empty() const { return length() == 0; }
    std::string str() const { return std::string(reinterpret_cast<const char*>(Bytes.data() + 1), length()); }

    // Takes at most Capacity characters; the bytes after them keep what they held.
    void assign(std::string_view text) {
        const size_t count = CharBoundaryLength(text, Capacity);
        Bytes[0] = static_cast<uint8_t>(count);
        if (count > 0) std::memcpy(Bytes.data() + 1, text.data(), count);
    }
    void clear() { Bytes[0] = 0; }

    bool operator==(const TShortString&) const = default;
};

}  // namespace qor
