#pragma once
// The keystream that scrambles the monitor request files and the monitor data files that the client and the
// recording server exchange. Both sides must use the same 230,400 bytes: the table is this program's own,
// made once by a fixed generator (docs/online-monitor-files.md), and never changes.
#include <cstddef>
#include <cstdint>

namespace qor {

inline constexpr uint32_t kOnlineKeystreamBytes = 230400;

// The table, built on first use (thread-safe).
const uint8_t* OnlineKeystream();

// Byte i of the region is XORed with keystream byte (keyCounter mod 230400 + i) mod 230400. The same call
// scrambles and descrambles.
void ScrambleOnline(uint8_t* data, size_t length, uint32_t keyCounter);

// A new key counter: a pseudo-random number in 0 .. (milliseconds since the system started - 1).
uint32_t NewOnlineKeyCounter();

}  // namespace qor
