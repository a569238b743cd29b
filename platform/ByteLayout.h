#pragma once
// Little-endian field access at fixed byte positions, for the records that are stored byte for byte in files
// (connections, channels, curve model images, data-file headers). Records are never copied to or from disk
// as C++ structs: every field is read and written here, at its documented offset.
//
// Short strings are a length byte followed by that many characters, padded to their declared capacity; the
// field occupies capacity + 1 bytes. A stored length above the capacity is cut to the capacity on read; a
// longer text is cut between two characters on write (CharBoundary.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/CharBoundary.h"

namespace qor {

template <typename T>
T getLE(const uint8_t* base, size_t offset) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, base + offset, sizeof(T));  // x86-64 and ARM Linux are little-endian
    return value;
}

template <typename T>
void putLE(uint8_t* base, size_t offset, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(base + offset, &value, sizeof(T));
}

inline std::string getShortString(const uint8_t* base, size_t offset, size_t capacity) {
    size_t length = base[offset];
    if (length > capacity) length = capacity;
    return std::string(reinterpret_cast<const char*>(base + offset + 1), length);
}

// Writes the text cut to the capacity; the unused rest of the field is zero-filled so images are reproducible.
inline void putShortString(uint8_t* base, size_t offset, size_t capacity, const std::string& text) {
    const size_t length = CharBoundaryLength(text, capacity);
    base[offset] = static_cast<uint8_t>(length);
    std::memcpy(base + offset + 1, text.data(), length);
    std::memset(base + offset + 1 + length, 0, capacity - length);
}

// A bounds-checked reader over a byte buffer: every read past the end fails instead of touching memory
// beyond it. Used for data read from files, where no length or offset can be trusted.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t size() const { return size_; }
    size_t position() const { return position_; }
    size_t remaining() const { return size_ - position_; }
    bool seek(size_t position) {
        if (position > size_) return false;
        position_ = position;
        return true;
    }
    bool skip(size_t count) { return count <= remaining() ? (position_ += count, true) : false; }
    const uint8_t* current() const { return data_ + position_; }

    template <typename T>
    bool read(T& value) {
        if (remaining() < sizeof(T)) return false;
        value = getLE<T>(data_, position_);
        position_ += sizeof(T);
        return true;
    }
    bool readBytes(void* out, size_t count) {
        if (remaining() < count) return false;
        std::memcpy(out, data_ + position_, count);
        position_ += count;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace qor
