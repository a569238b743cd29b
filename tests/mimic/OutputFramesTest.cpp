/*
 * Checks how a value given as text becomes bytes in the raw output frame of a connection. Each
 * test starts from one configured connection with seven channels and from cleared global
 * OutputFrames, writes through WriteChannelValueToFrame and reads the bytes back at the channel's
 * RawOffset. Since a write may enlarge the frame, pointers into it have to be taken after the
 * write.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "MimicTestSupport.h"
#include "mimic/OutputFrames.h"

namespace qor {
namespace {

using namespace mimic_test;

class OutputFrameWrites : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigureConnection();
        for (auto& frame : OutputFrames) frame.clear();
    }
};

TEST_F(OutputFrameWrites, WritesAtTheTargetWidth) {
    const TChannelRecord* channels = Connections[1].Channels.data();
    // Calls data() anew each time, because a write that grows the vector may move its storage.
    auto at = [&](int16_t channel) { return OutputFrames[1].data() + channels[channel].RawOffset; };

    // 300 is 0x12C, and a one-byte channel keeps the low byte, 0x2C.
    WriteChannelValueToFrame(1, kByte, "300");
    EXPECT_EQ(*at(kByte), 0x2C);

    WriteChannelValueToFrame(1, kInt64, "-1");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(at(kInt64)[i], 0xFF) << i;
    // Parsed at 64 bits, not clamped to 32.
    WriteChannelValueToFrame(1, kInt64, "5000000000");
    int64_t wide = 0;
    std::memcpy(&wide, at(kInt64), 8);
    EXPECT_EQ(wide, 5000000000LL);

    WriteChannelValueToFrame(1, kDouble, "0.1");
    double d = 0;
    std::memcpy(&d, at(kDouble), 8);
    EXPECT_EQ(d, 0.1);  // double precision, not a widened single
    EXPECT_GE(OutputFrames[1].size(), static_cast<size_t>(channels[kDouble].RawOffset) + 8);

    // The text channel has Len 8, so the ten characters are cut to the first eight.
    WriteChannelValueToFrame(1, kText, "ABCDEFGHIJ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(at(kText)), 8), "ABCDEFGH");
}

TEST_F(OutputFrameWrites, BitWritesTouchOnlyTheirBit) {
    const TChannelRecord& bit = Connections[1].Channels[kBitB];
    ASSERT_EQ(bit.RawOffset, Connections[1].Channels[kBit].RawOffset) << "bits share a byte";
    WriteChannelValueToFrame(1, kBit, "1");
    // Of these texts only "1" sets the bit; the empty text and "-3" clear it. The last "1" sets it
    // again after a clear.
    for (const char* text : {"1", "0", "", "-3", "1"}) {
        WriteChannelValueToFrame(1, kBitB, text);
        const uint8_t byte = OutputFrames[1][bit.RawOffset];
        EXPECT_EQ((byte >> bit.BitNumber) & 1, std::string(text) == "1" ? 1 : 0) << text;
        EXPECT_EQ(byte & (1u << Connections[1].Channels[kBit].BitNumber),
                  1u << Connections[1].Channels[kBit].BitNumber);
    }
}

TEST_F(OutputFrameWrites, GrowsTheFrameWithZerosAndIgnoresUnconfiguredConnections) {
    WriteChannelValueToFrame(1, kDouble, "2");
    const std::vector<uint8_t>& frame = OutputFrames[1];
    for (int i = 0; i < Connections[1].Channels[kDouble].RawOffset; ++i) EXPECT_EQ(frame[i], 0) << i;
    // Only index 1 is configured, so neither call has a channel to write to.
    WriteChannelValueToFrame(0, kReal, "1");
    WriteChannelValueToFrame(101, kReal, "1");
    EXPECT_TRUE(OutputFrames[0].empty());
}

}  // namespace
}  // namespace qor
