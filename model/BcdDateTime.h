#pragma once
// The 8-byte BCD date-time of PLC frames and data files (two decimal digits a byte, tens in the high
// nibble): year (00..89 = 2000..2089, 90..99 = 1990..1999), month, day, hour, minute, second, then the
// milliseconds' hundreds and tens, and in the last byte their units (high nibble) with the weekday
// (low nibble, 1 = Sunday .. 7 = Saturday).
#include <array>
#include <cstdint>

namespace qor {

using TBcdDateTime = std::array<uint8_t, 8>;

// Nibbles are read without checking that they are decimal digits, and the weekday is ignored. A year byte
// above 99, or fields that form no date-time, give 1991-01-01 01:01:01.001.
double BcdToDateTime(const uint8_t* bytes);
inline double BcdToDateTime(const TBcdDateTime& bytes) {
    return BcdToDateTime(bytes.data());
}
// The year is written modulo 100; a value that decodes to no date gives zero fields.
TBcdDateTime DateTimeToBcd(double value);

}  // namespace qor
