#pragma once
// One configured connection whose channels cover the value kinds the mimic screen reads and writes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/Systems.h"

namespace qor::mimic_test {

enum Channel : int16_t { kReal = 1, kBit = 2, kBitB = 3, kText = 4, kByte = 5, kInt64 = 6, kDouble = 7 };

inline void ConfigureConnection(int32_t number = 7) {
    Connections.assign(2, TConnection{});
    ConnectionCount = 1;
    TConnection& c = Connections[1];
    c.Number = number;
    c.Kind = 21;
    c.PeriodMs = 1;
    c.ChannelCount = 7;
    c.Channels.resize(8);
    const char* types[] = {"", "REAL", "BIT", "BIT", "STRING", "BYTE", "INT64", "DOUBLE"};
    for (int n = 1; n <= 7; ++n) c.Channels[n].Type = types[n];
    c.Channels[kText].Len = 8;
    ASSERT_TRUE(FinishConnectionSetup().allAccepted());
}

// Position of a channel's value in the combined-frame image.
inline size_t ImagePosition(int16_t channel) {
    return static_cast<size_t>(Connections[1].FrameOffset) + Connections[1].Channels[channel].FramePosition;
}

inline void PutFloat(std::vector<uint8_t>& image, int16_t channel, float value) {
    std::memcpy(image.data() + ImagePosition(channel), &value, 4);
}

}  // namespace qor::mimic_test
