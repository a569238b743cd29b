#pragma once
// The known signals of the recording-server simulator, shared with the tests that read them back. Channel
// k of every connection carries, for the frame with sequence number s (counted from the simulator's start):
//   k mod 4 = 1  REAL counter       s mod 2^24 (exact in a single)
//   k mod 4 = 2  REAL sawtooth      (s mod 100) / 4
//   k mod 4 = 3  REAL sine          k x sin(2 pi s / 1000)
//   k mod 4 = 0  BIT                bit (k / 4 - 1) mod 8 of s
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace qorsim {

inline bool IsBitChannel(int channel) {
    return channel % 4 == 0;
}

inline std::string ChannelType(int channel) {
    return IsBitChannel(channel) ? "BIT" : "REAL";
}

inline float RealValue(int channel, uint64_t sequence) {
    switch (channel % 4) {
        case 1:
            return static_cast<float>(sequence % 16777216u);
        case 2:
            return static_cast<float>(sequence % 100u) / 4.0f;
        default:
            return static_cast<float>(
                channel * std::sin(2.0 * std::numbers::pi * static_cast<double>(sequence % 1000u) / 1000.0));
    }
}

inline bool BitValue(int channel, uint64_t sequence) {
    return ((sequence >> ((channel / 4 - 1) % 8)) & 1u) != 0;
}

// The sample a client shows for channel k of frame s: the REAL value, or 1 and 0 for a BIT channel.
inline float SampleValue(int channel, uint64_t sequence) {
    if (IsBitChannel(channel)) return BitValue(channel, sequence) ? 1.0f : 0.0f;
    return RealValue(channel, sequence);
}

// Time stamp of frame s: start + s base periods, in days.
inline double FrameTime(double startDays, double basePeriodMs, uint64_t sequence) {
    return startDays + static_cast<double>(sequence) * basePeriodMs / 86400000.0;
}

}  // namespace qorsim
