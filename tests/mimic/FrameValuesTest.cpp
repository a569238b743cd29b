#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "MimicTestSupport.h"
#include "mimic/FrameValues.h"
#include "model/ConfigurationSnapshot.h"

namespace qor {
namespace {

using namespace mimic_test;

constexpr int32_t kNumber = 7;  // the connection's number

class FrameValues : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigureConnection();
        image.assign(AllFramesSize + 100, 0);
    }
    std::string read(int16_t channel, float& value, uint8_t decimals = 3) {
        return FormatChannelValueFromFrame(image.data(), image.size(), kNumber, channel, decimals, value);
    }
    std::vector<uint8_t> image;
};

TEST_F(FrameValues, ReadsBitsTextsAndScaledNumbers) {
    float value = -1;
    image[ImagePosition(kBit)] = 0xFF;  // every bit set: only the channel's own bit counts
    EXPECT_EQ(read(kBit, value), "True");
    EXPECT_EQ(value, 1.0f);
    image[ImagePosition(kBit)] = 0;
    EXPECT_EQ(read(kBit, value), "False");
    EXPECT_EQ(value, 0.0f);

    std::memcpy(image.data() + ImagePosition(kText), "AB\0\0\0\0\0\0", 8);
    EXPECT_EQ(read(kText, value), "AB");
    EXPECT_EQ(value, 0.0f);

    Connections[1].Channels[kReal].Offset = 2.5f;
    Connections[1].Channels[kReal].Gain = 2.0f;
    FinishConnectionEdit();
    PutFloat(image, kReal, 12.5f);
    EXPECT_EQ(read(kReal, value, 0), "20");
    EXPECT_EQ(value, 20.0f);
}

TEST_F(FrameValues, RefusesInvalidBindingsAndValuesPastTheImage) {
    Connections[1].Channels[kReal].Gain = 1.0f;
    FinishConnectionEdit();
    PutFloat(image, kReal, 3.0f);
    float value = -1;
    // No connection numbered 0 or 1 (1 is the connection's place, not its number), no channel 0 or 99.
    for (auto [connection, channel] :
         {std::pair<int32_t, int16_t>{0, kReal}, {1, kReal}, {kNumber, 0}, {kNumber, 99}}) {
        EXPECT_EQ(FormatChannelValueFromFrame(image.data(), image.size(), connection, channel, 3, value), "");
        EXPECT_EQ(value, 0.0f);
    }
    const size_t end = ImagePosition(kReal) + 4;
    EXPECT_EQ(FormatChannelValueFromFrame(image.data(), end, kNumber, kReal, 0, value), "3");
    EXPECT_EQ(FormatChannelValueFromFrame(image.data(), end - 1, kNumber, kReal, 0, value), "");
    EXPECT_EQ(value, 0.0f);
}

// While the server's table is held (monitoring), the image is filled by it: an edit that inserts a connection
// before the shown one, or deletes one before it, moves the shown connection in the edited table alone, and
// its value is still read at its place in the server's table. Once the hold ends, at its new place.
TEST_F(FrameValues, AValueIsReadByTheServersTableWhileItIsHeld) {
    Connections[1].Channels[kReal].Gain = 1.0f;
    Connections.insert(Connections.begin() + 1, Connections[1]);
    Connections[1].Number = 3;  // a connection before the shown one
    ConnectionCount = 2;
    ASSERT_TRUE(FinishConnectionSetup().allAccepted());
    const int32_t serverPlace = Connections[2].FrameOffset + Connections[2].Channels[kReal].FramePosition;
    PublishServerConfiguration();
    image.assign(static_cast<size_t>(AllFramesSize) + 100, 0);
    float put = 4.0f;
    std::memcpy(image.data() + serverPlace, &put, 4);

    float value = 0;
    Connections.erase(Connections.begin() + 1);  // the connection before it deleted
    ConnectionCount = 1;
    FinishConnectionEdit();
    EXPECT_EQ(read(kReal, value, 0), "4") << "after a delete";
    Connections.insert(Connections.begin() + 1, Connections[1]);
    Connections.insert(Connections.begin() + 1, Connections[1]);
    Connections[1].Number = 4;  // two connections inserted before it
    Connections[2].Number = 5;
    ConnectionCount = 3;
    FinishConnectionEdit();
    EXPECT_EQ(read(kReal, value, 0), "4") << "after two inserts";

    ReleaseServerConfiguration();
    const int32_t editedPlace = Connections[3].FrameOffset + Connections[3].Channels[kReal].FramePosition;
    ASSERT_NE(editedPlace, serverPlace);
    image.assign(static_cast<size_t>(AllFramesSize) + 100, 0);
    put = 6.0f;
    std::memcpy(image.data() + editedPlace, &put, 4);
    EXPECT_EQ(read(kReal, value, 0), "6") << "the edited table in force";
}

}  // namespace
}  // namespace qor
