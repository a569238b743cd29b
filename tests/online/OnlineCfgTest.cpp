/*
 * Builds online.cfg images in memory, writes them to a scratch file and checks what LoadOnlineCfg
 * makes of them. One helper fills a connection with predictable values, another serialises
 * connections in a chosen channel format, and the fixture saves the bytes and runs the loader. The
 * results are read from the global configuration table and from the published snapshot. That table
 * outlives a single load, and some checks depend on what an earlier load left in it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "model/ConfigTextBuffer.h"
#include "model/ConnectionImage.h"
#include "online/OnlineCfg.h"
#include "platform/ByteLayout.h"

namespace qor {
namespace {

// An online.cfg of the given connections in the given channel-record format.
std::vector<uint8_t> OnlineCfgFile(const std::vector<TConnection>& connections, uint8_t format,
                                   const std::string& remainder, std::optional<int16_t> count = {}) {
    // The header starts as zeros and only the count, period and format are filled in. Passing
    // count makes the header disagree with the blocks that follow, which is how damaged files are
    // made.
    std::vector<uint8_t> bytes(kOnlineCfgBlocksOffset);
    putLE<int16_t>(bytes.data(), kOnlineCfgCountOffset,
                   count ? *count : static_cast<int16_t>(connections.size()));
    putLE<double>(bytes.data(), kOnlineCfgPeriodOffset, 0.5);
    bytes[kOnlineCfgFormatOffset] = format;
    for (const TConnection& connection : connections) {
        const std::vector<uint8_t> image = ConnectionImage(connection);
        bytes.insert(bytes.end(), image.begin(), image.end());
        // Channels are numbered from 1, so slot 0 is never written, and a connection whose
        // Channels holds only that slot contributes just its own image.
        for (size_t c = 1; c < connection.Channels.size(); ++c) {
            std::vector<uint8_t> channel = ChannelImage(connection.Channels[c]);
            if (format == kChannelFormatPieces) {
                std::vector<uint8_t> pieces;
                // Offset and size of each stretch kept from the whole image, packed in this order
                // without gaps. Bytes between stretches are dropped, for example 665 to 820. The
                // last stretch ends at 1321, so the channel image must be at least that long.
                for (auto [offset, size] : std::vector<std::pair<size_t, size_t>>{{0, 565},
                                                                                  {565, 100},
                                                                                  {821, 27},
                                                                                  {950, 31},
                                                                                  {1079, 16},
                                                                                  {1095, 51},
                                                                                  {1146, 16},
                                                                                  {1162, 51},
                                                                                  {1213, 16},
                                                                                  {1229, 81},
                                                                                  {1310, 11}})
                    pieces.insert(pieces.end(), channel.begin() + offset, channel.begin() + offset + size);
                channel = pieces;
            } else if (format != kChannelFormatWhole) {
                // Any other format value keeps only the front of the image.
                channel.resize(kChannelHeadImageBytes);
            }
            bytes.insert(bytes.end(), channel.begin(), channel.end());
        }
    }
    bytes.insert(bytes.end(), remainder.begin(), remainder.end());
    return bytes;
}

TConnection Connection(int32_t number, int channels) {
    TConnection connection;
    connection.Number = number;
    connection.ChannelCount = static_cast<int16_t>(channels);
    // Each channel takes 4 bytes after the first 14, so three channels give 26 bytes and a share
    // of 30.
    connection.RingFrameBytes = static_cast<uint16_t>(14 + 4 * channels);
    connection.FrameShare = static_cast<uint16_t>(connection.RingFrameBytes + 4);
    connection.Channels.resize(channels + 1);
    for (int c = 1; c <= channels; ++c) {
        connection.Channels[c].Name = "ch" + std::to_string(c);
        connection.Channels[c].Type = "REAL";
        connection.Channels[c].FramePosition = 14 + 4 * (c - 1);
        // Longer than the 99 characters the pieces format can hold, so that a cut shows up there
        // while whole records return all 150.
        connection.Channels[c].Expressions = std::string(150, 'e');
        connection.Channels[c].NameC = "level c";
    }
    return connection;
}

// Every Load overwrites the same scratch file, but the loaded configuration stays in place between
// calls within a test.
class OnlineCfg : public qortest::OnlineTest {
protected:
    bool Load(const std::vector<uint8_t>& bytes) {
        qortest::writeBytes(scratch.file("online.cfg"), bytes);
        return LoadOnlineCfg(scratch.file("online.cfg"));
    }
};

TEST_F(OnlineCfg, WholeRecordsAndTheRemainderDecide) {
    const std::vector<TConnection> connections = {Connection(7, 3), Connection(9, 0)};
    ASSERT_TRUE(Load(OnlineCfgFile(connections, kChannelFormatWhole, "R")));
    EXPECT_EQ(ConnectionCount, 2);
    EXPECT_DOUBLE_EQ(BasePeriodMs, 0.5);
    EXPECT_EQ(Connections[1].Number, 7);
    EXPECT_EQ(Connections[1].RingFrameBytes, 26);  // derived fields come from the file
    EXPECT_EQ(Connections[1].Channels[3].Name, "ch3");
    EXPECT_EQ(Connections[1].Channels[3].FramePosition, 22);
    EXPECT_EQ(Connections[1].Channels[3].Expressions, std::string(150, 'e'));
    EXPECT_EQ(Connections[2].Number, 9);
    EXPECT_EQ(ConfigTextBuffer, "R");
    // Published whole, with the ring length for the file's base period (two seconds of frames).
    const TConfigurationSnapshot published = PublishedConfiguration();
    EXPECT_EQ(published->Connections[1].Channels[3].FramePosition, 22);
    // 2000 ms divided by the 0.5 ms period gives 4000.
    EXPECT_EQ(published->SamplesPerMap, 4000);
    // And the combined frame the file's shares make up, whatever the table before it held (the mimic
    // screens' image is that long: a shorter one leaves the values of later connections blank).
    EXPECT_EQ(published->AllFramesSize, 8 + (26 + 4) + (14 + 4));

    // The same intact records are refused once nothing follows them.
    EXPECT_FALSE(Load(OnlineCfgFile(connections, kChannelFormatWhole, "")));
}

TEST_F(OnlineCfg, PiecesKeepWhatTheirBytesHold) {
    ASSERT_TRUE(Load(OnlineCfgFile({Connection(7, 2)}, kChannelFormatPieces, "R")));
    // The stored length (150) exceeds the 99 characters the piece holds: only those are read.
    EXPECT_EQ(Connections[1].Channels[2].Expressions, std::string(99, 'e'));
    EXPECT_EQ(Connections[1].Channels[2].NameC, "level c");

    // Marks the table in memory, not the file. The short record ends before NameC, so the mark
    // must survive the next load.
    Connections[1].Channels[1].NameC = "kept";
    ASSERT_TRUE(Load(OnlineCfgFile({Connection(7, 2)}, 0, "R")));  // short records
    EXPECT_EQ(Connections[1].Channels[1].NameC, "kept");
    EXPECT_EQ(Connections[1].Channels[1].Name, "ch1");
}

TEST_F(OnlineCfg, DamagedCountsAndShortFilesAreRefused) {
    // The baseline uses number 9 with two channels, while the refused files that carry a
    // connection use 7, so a partial load would be noticed below.
    ASSERT_TRUE(Load(OnlineCfgFile({Connection(9, 2)}, kChannelFormatWhole, "R")));
    const TConfigurationSnapshot loaded = PublishedConfiguration();
    EXPECT_FALSE(LoadOnlineCfg(scratch.file("absent.cfg")));
    EXPECT_FALSE(Load(OnlineCfgFile({}, kChannelFormatWhole, "R", 101)));
    EXPECT_FALSE(Load(OnlineCfgFile({}, kChannelFormatWhole, "R", int16_t{-1})));
    TConnection tooMany = Connection(7, 0);
    // Only the stored count is raised; no channel records follow the connection image.
    tooMany.ChannelCount = 30001;
    EXPECT_FALSE(Load(OnlineCfgFile({tooMany}, kChannelFormatWhole, "R")));
    std::vector<uint8_t> cut = OnlineCfgFile({Connection(7, 3)}, kChannelFormatWhole, "R");
    // Removes the one-byte remainder and the last 99 bytes of the third channel's record.
    cut.resize(cut.size() - 100);
    EXPECT_FALSE(Load(cut));
    // A refused file leaves the configuration of the last load, in the GUI's table and the published one.
    EXPECT_EQ(ConnectionCount, 1);
    EXPECT_EQ(Connections[1].Number, 9);
    EXPECT_EQ(Connections[1].ChannelCount, 2);
    EXPECT_EQ(PublishedConfiguration(), loaded);
}

}  // namespace
}  // namespace qor
