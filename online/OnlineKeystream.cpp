#include "online/OnlineKeystream.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <random>

namespace qor {

namespace {

// 32-bit xorshift (shifts 13, 17, 5) seeded with "MONI"; each step gives the state's top byte.
std::array<uint8_t, kOnlineKeystreamBytes> BuildKeystream() {
    std::array<uint8_t, kOnlineKeystreamBytes> table{};
    uint32_t state = 0x4D4F4E49;
    for (uint8_t& byte : table) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return table;
}

}  // namespace

const uint8_t* OnlineKeystream() {
    static const std::array<uint8_t, kOnlineKeystreamBytes> table = BuildKeystream();
    return table.data();
}

void ScrambleOnline(uint8_t* data, size_t length, uint32_t keyCounter) {
    const uint8_t* key = OnlineKeystream();
    size_t position = keyCounter % kOnlineKeystreamBytes;
    // Runs up to the table's end, each a plain loop over two arrays that the compiler vectorises.
    while (length > 0) {
        const size_t run = std::min<size_t>(length, kOnlineKeystreamBytes - position);
        const uint8_t* source = key + position;
        for (size_t i = 0; i < run; ++i) data[i] ^= source[i];
        data += run;
        length -= run;
        position = 0;
    }
}

uint32_t NewOnlineKeyCounter() {
    const auto sinceStart = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    const uint32_t ticks = static_cast<uint32_t>(sinceStart.count());
    if (ticks == 0) return 0;
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<uint32_t>(0, ticks - 1)(generator);
}

}  // namespace qor
