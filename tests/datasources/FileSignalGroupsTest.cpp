// The signal groups of one opened data file: channels gather under their group text, a group without a
// text is no group, and a group text is kept to the 63 characters of a note.
#include "datasources/FileSignalGroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datasources/OpenedDataFiles.h"

namespace {

struct TGroupedChannel {
    std::string Group;
    uint16_t GFlag = 0;
};

class FileSignalGroups : public ::testing::Test {
protected:
    void TearDown() override { qor::OpenedDataFiles.clear(); }

    // One opened file with one connection of the channels.
    static void openFile(const std::vector<TGroupedChannel>& channels) {
        qor::OpenedDataFiles.assign(1, qor::TOpenedDataFile{});
        qor::TOpenedDataFile& file = qor::OpenedDataFiles[0];
        qor::TConnection connection;
        connection.Number = 7;
        connection.ChannelCount = static_cast<int16_t>(channels.size());
        connection.Channels.resize(channels.size() + 1);
        for (size_t k = 0; k < channels.size(); ++k) {
            connection.Channels[k + 1].Name = "S" + std::to_string(k + 1);
            connection.Channels[k + 1].Group = channels[k].Group;
            connection.Channels[k + 1].GFlag = channels[k].GFlag;
        }
        file.FileConnectionCount = 1;
        file.FileConnections = {qor::TConnection{}, connection};
    }
};

TEST_F(FileSignalGroups, EmptyGroupTextsMakeNoGroupAndLongOnesAreCutToANote) {
    const std::string longText(70, 'L');
    openFile({{"", 0x3}, {longText}, {"A", 0x2}, {longText}, {"", 0x2}});
    for (const int kind : {0, 1}) qor::BuildFileSignalGroups(0, kind);
    const qor::TOpenedDataFile& file = qor::OpenedDataFiles[0];

    // Kind 0: the channels with a group text; channel 1's preset bit without a text joins nothing.
    ASSERT_EQ(file.GroupCounts[0], 2);
    EXPECT_EQ(file.FileGroups[0][1].Note, std::string(63, 'L'));
    ASSERT_EQ(file.FileGroups[0][1].ChannelCount, 2);
    EXPECT_EQ(file.FileGroups[0][1].Channels[1].jCH, 2);
    EXPECT_EQ(file.FileGroups[0][1].Channels[2].jCH, 4);
    EXPECT_EQ(file.FileGroups[0][2].Note, "A");
    // Kind 1: only channel 3 has the bit and a text.
    ASSERT_EQ(file.GroupCounts[1], 1);
    EXPECT_EQ(file.FileGroups[1][1].Note, "A");
    EXPECT_EQ(file.FileGroups[1][1].ChannelCount, 1);
}

}  // namespace
