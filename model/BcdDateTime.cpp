/*
 * Converts between 8 BCD bytes and a date-time value. Unusable input gives a fixed date instead of
 * an error.
 */
#include "model/BcdDateTime.h"

#include "model/DateTime.h"

namespace qor {

namespace {

int bcdValue(uint8_t byte) {
    // 0x59 gives 5 * 10 + 9 = 59. Unchecked nibbles can reach 165, from 0xFF.
    return (byte >> 4) * 10 + (byte & 0x0F);
}

uint8_t toBcd(int value) {
    return static_cast<uint8_t>(((value / 10) % 10) << 4 | (value % 10));
}

}  // namespace

double BcdToDateTime(const uint8_t* bytes) {
    const int twoDigitYear = bcdValue(bytes[0]);
    const int year = twoDigitYear + (twoDigitYear <= 89 ? 2000 : 1900);
    // Bytes 0x12 and 0x34 give 100 + 20 + 3 = 123 ms; the 4 is the weekday.
    const int millisecond = (bytes[6] >> 4) * 100 + (bytes[6] & 0x0F) * 10 + (bytes[7] >> 4);
    double value = 0;
    // Without this test a year byte of 0xFF would pass as 1900 + 165 = 2065.
    if (twoDigitYear <= 99 &&
        TryEncodeDateTime(year, bcdValue(bytes[1]), bcdValue(bytes[2]), bcdValue(bytes[3]),
                          bcdValue(bytes[4]), bcdValue(bytes[5]), millisecond, value)) {
        return value;
    }
    return EncodeDateTime(1991, 1, 1, 1, 1, 1, 1);
}

TBcdDateTime DateTimeToBcd(double value) {
    const TDateTimeParts parts = DecodeDateTime(value);
    const int ms = parts.millisecond;
    return {toBcd(parts.year % 100),
            toBcd(parts.month),
            toBcd(parts.day),
            toBcd(parts.hour),
            toBcd(parts.minute),
            toBcd(parts.second),
            static_cast<uint8_t>((ms / 100) * 16 + (ms / 10) % 10),
            static_cast<uint8_t>((ms % 10) * 16 + DayOfWeek(value))};
}

}  // namespace qor
