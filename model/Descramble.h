#pragma once
// Scrambling of data-file blocks: a plain XOR with a fixed 20,000-byte key table, restarted at every
// 20,000-byte boundary of the buffer. The same call scrambles plain bytes and descrambles scrambled ones.
#include <array>
#include <cstdint>

namespace qor {

inline constexpr int32_t DescrambleBlockSize = 20000;

// The key table; every reader and writer of scrambled blocks uses this one (see docs/descramble-table.md).
extern const std::array<uint8_t, DescrambleBlockSize> DescrambleKeyTable;

// XORs byte i of the buffer with key byte (i mod 20,000), in place. A length of 0 or less does nothing; the
// buffer must hold at least length bytes. Safe on any thread: it only reads the constant table.
void XorDescramble(uint8_t* buffer, int32_t length);

}  // namespace qor
