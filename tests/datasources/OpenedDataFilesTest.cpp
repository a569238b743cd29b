/*
 * Checks how records are looked up in the configured connections and in the tables of opened data
 * files, and how those files are closed and copied. The tests fill global tables and their counts,
 * call one function, then read the globals back. Connections and channels are addressed by
 * position from 1, so a lookup can use 0 for "not found". Tables may be longer or shorter than
 * their counts, and several tests set the two apart on purpose to show which one bounds the
 * access.
 */
#include "datasources/OpenedDataFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "DataSourceTables.h"
#include "main/TestSupport.h"

namespace qor {
namespace {

using testing_tables::addOpenedFile;
using testing_tables::makeConnection;
using testing_tables::setConnections;

class OpenedDataFilesTest : public testing_tables::DataSourceTablesTest {
protected:
    // Returns an open descriptor that the helper does not close: the test hands it to a table row,
    // and the close function under test has to release it. It must be above 0 because a cleared
    // row holds 0 as its handle.
    int openScratchFile(const std::string& name) {
        const std::string path = scratch.file(name);
        qortest::writeText(path, "data");
        const int fd = ::open(path.c_str(), O_RDONLY);
        EXPECT_GT(fd, 0);
        return fd;
    }
    // fcntl fails on a descriptor that is not open. The system may give a closed number out again,
    // so ask before opening anything else.
    static bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

    qortest::ScratchDir scratch;
};

TEST_F(OpenedDataFilesTest, GetChannelRecordLooksInTheTableOfTheDataSource) {
    setConnections({makeConnection(5, {"a", "b"}), makeConnection(6, {"c"})});
    addOpenedFile({makeConnection(5, {"x", "y", "z"})});
    addOpenedFile({makeConnection(8, {"p"}), makeConnection(5, {"q"})});
    addOpenedFile({makeConnection(9, {"stale"})});
    OpenedDataFileCount = 2;  // row 2 is left over from an earlier opening

    // The connection is a position, not a connection number: {3, 1, 2, 1} takes the second
    // connection of row 1, which has number 5, and finds "q". Mode 2 ignores the row, so -1 and 7
    // still succeed, while mode 3 refuses -1, and also 2 and 3, which are not below the count of
    // 2.
    struct Case {
        int16_t mode;
        int row, connection, channel;
        const char* name;  // expected channel name, or null for false
    } cases[] = {
        {2, -1, 1, 2, "b"},    {2, 7, 2, 1, "c"},      {2, 0, 3, 1, nullptr},  {2, 0, 1, 3, nullptr},
        {2, 0, 0, 1, nullptr}, {2, 0, 1, 0, nullptr},  {1, 0, 1, 1, "a"},      {3, 0, 1, 3, "z"},
        {3, 1, 2, 1, "q"},     {3, 1, 1, 1, "p"},      {3, -1, 1, 1, nullptr}, {3, 0, 0, 1, nullptr},
        {3, 0, 1, 0, nullptr}, {3, 0, 2, 1, nullptr},  {3, 0, 1, 4, nullptr},  {3, 2, 1, 1, nullptr},
        {3, 3, 1, 1, nullptr}, {3, 0, -5, 1, nullptr}, {3, 0, 1, -2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " row " << c.row << " [" << c.connection
                                        << ":" << c.channel << "]");
        DataSourceMode = c.mode;
        // Reset for each case, so that the null check after a failed lookup cannot see a pointer
        // from the case before.
        TChannelRecord* channel = nullptr;
        TConnection* connection = nullptr;
        const bool found = GetChannelRecord(c.row, c.connection, c.channel, &channel, &connection);
        // Ends the test on a mismatch, before a null pointer or a null name could be used below.
        ASSERT_EQ(found, c.name != nullptr);
        if (!found) {
            EXPECT_EQ(channel, nullptr);
            continue;
        }
        EXPECT_EQ(channel->Name, c.name);
        EXPECT_EQ(channel, &connection->Channels[c.channel]);
    }
    // Mode 3 is still set from the last case, so this finds "x" in row 0.
    EXPECT_TRUE(GetChannelRecord(0, 1, 1)) << "the out references are optional";
}

TEST_F(OpenedDataFilesTest, GetChannelRecordGivesTheLiveRecordsAndArrayBounds) {
    setConnections({makeConnection(5, {"a"})});
    Connections[1].Channels.resize(5);  // the channel array can be longer than the channel count
    DataSourceMode = kDataSourceOnlineCfg;
    TChannelRecord* channel = nullptr;
    TConnection* connection = nullptr;
    // Position 4 is the last of the five elements, though only one channel was named: the array's
    // size is the limit here.
    ASSERT_TRUE(GetChannelRecord(0, 1, 4, &channel, &connection));
    // Writing through the returned pointer must change the global table itself, which a pointer to
    // a copy would not do.
    channel->Unit = "bar";
    EXPECT_EQ(Connections[1].Channels[4].Unit, "bar");
    EXPECT_EQ(connection, &Connections[1]);
}

TEST_F(OpenedDataFilesTest, FindFileConnectionIndexSearchesOnlyTheOpenedRowsAndItsCount) {
    addOpenedFile({makeConnection(3, {"a"}), makeConnection(5, {"b"}), makeConnection(5, {"c"})});
    TOpenedDataFile& second = addOpenedFile({makeConnection(7, {"d"}), makeConnection(9, {"e"})});
    // Set before the next row is added, since adding one may move the table and leave this
    // reference dangling.
    second.FileConnectionCount = 1;  // connection 9 lies beyond the file's count
    TOpenedDataFile& empty = addOpenedFile({});
    empty.FileConnections.clear();
    empty.FileConnectionCount = 4;  // a count larger than the table

    EXPECT_EQ(FindFileConnectionIndex(0, 5), 2) << "the first match";
    EXPECT_EQ(FindFileConnectionIndex(0, 3), 1);
    EXPECT_EQ(FindFileConnectionIndex(0, 4), 0);
    EXPECT_EQ(FindFileConnectionIndex(1, 7), 1);
    EXPECT_EQ(FindFileConnectionIndex(1, 9), 0);
    // With no connections in the table, a search trusting the count of 4 would read past its end.
    EXPECT_EQ(FindFileConnectionIndex(2, 0), 0);
    EXPECT_EQ(FindFileConnectionIndex(-1, 3), 0);
    EXPECT_EQ(FindFileConnectionIndex(3, 3), 0);
    // Row 1 is still in memory and matched 7 above; lowering the count alone hides it.
    OpenedDataFileCount = 1;
    EXPECT_EQ(FindFileConnectionIndex(1, 7), 0) << "rows beyond the opened files mean nothing";
}

TEST_F(OpenedDataFilesTest, ClosingOpenedFilesClosesHandlesAndKeepsTheTables) {
    addOpenedFile({makeConnection(5, {"a"})});
    addOpenedFile({});
    // Take the references only after both rows exist: adding a row may move the table.
    TOpenedDataFile& first = OpenedDataFiles[0];
    TOpenedDataFile& second = OpenedDataFiles[1];
    first.Handle = openScratchFile("a.dat");
    first.FileName = "a.dat";
    first.StartTime = 45000;
    first.Format = 80;
    first.GroupCounts[3] = 2;
    // A row without a valid descriptor, with the value open returns on failure, must end at 0 as
    // well.
    second.Handle = -1;
    second.FileName = "b.dat";
    // Closing sets the row's handle to 0, so the number is kept here for the check afterwards.
    const int fd = first.Handle;

    CloseOpenedDataFiles();
    EXPECT_FALSE(isOpen(fd));
    EXPECT_EQ(OpenedDataFileCount, 0);
    EXPECT_EQ(OpenedDataFiles[0].Handle, 0);
    EXPECT_TRUE(OpenedDataFiles[0].FileName.empty());
    EXPECT_EQ(OpenedDataFiles[0].StartTime, 0);
    EXPECT_EQ(OpenedDataFiles[0].Format, 0);
    EXPECT_EQ(OpenedDataFiles[0].FileConnectionCount, 0);
    EXPECT_EQ(OpenedDataFiles[0].GroupCounts[3], 0);
    // Two elements for one connection, because element 0 is not used for a connection.
    EXPECT_EQ(OpenedDataFiles[0].FileConnections.size(), 2u) << "kept for reuse";
    EXPECT_EQ(OpenedDataFiles[1].Handle, 0);
}

TEST_F(OpenedDataFilesTest, ClosingCandidatesClearsTheWholeArrayOnlyWhileAListIsOpened) {
    CandidateDataFiles.resize(3);
    const int first = openScratchFile("1.dat");
    const int third = openScratchFile("3.dat");
    CandidateDataFiles[0].Handle = first;
    CandidateDataFiles[2].Handle = third;  // beyond the count: cleared as well
    CandidateDataFiles[2].FileName = "3.dat";

    // A count of 0 means no list, so even a row holding an open handle is left alone.
    CandidateDataFileCount = 0;
    CloseCandidateDataFiles();
    EXPECT_TRUE(isOpen(first)) << "nothing happens without a list";

    // The count only switches the clearing on and does not limit it: with 1, the row at index 2 is
    // closed and emptied too.
    CandidateDataFileCount = 1;
    CloseCandidateDataFiles();
    EXPECT_FALSE(isOpen(first));
    EXPECT_FALSE(isOpen(third));
    EXPECT_EQ(CandidateDataFiles[2].Handle, 0);
    EXPECT_TRUE(CandidateDataFiles[2].FileName.empty());
    EXPECT_EQ(CandidateDataFileCount, 0);
}

TEST_F(OpenedDataFilesTest, IdentityCopyLeavesThePerFileTablesWhereTheyAre) {
    TOpenedDataFile from;
    // Just a number to recognise in the copy; this test opens no file.
    from.Handle = 12;
    from.FileName = "x.dat";
    from.StartTime = 45001.5;
    from.Format = 86;
    from.FileConnectionCount = 2;
    from.ListIndex = 3;
    from.FrameCount = 999;
    from.HeaderStart = 17;
    from.Clock = 2.5;
    from.RealtimeClock = true;
    // Gives the source a table that is not empty; otherwise the final check would hold even if the
    // copy took the table along.
    from.FileConnections.resize(3);
    TOpenedDataFile to;
    CopyDataFileIdentity(from, to);
    EXPECT_EQ(to.Handle, 12);
    EXPECT_EQ(to.FileName, "x.dat");
    EXPECT_EQ(to.StartTime, 45001.5);
    EXPECT_EQ(to.Format, 86);
    EXPECT_EQ(to.FileConnectionCount, 2);
    EXPECT_EQ(to.ListIndex, 3);
    EXPECT_EQ(to.FrameCount, 999);
    EXPECT_EQ(to.HeaderStart, 17);
    EXPECT_EQ(to.Clock, 2.5);
    EXPECT_TRUE(to.RealtimeClock);
    EXPECT_TRUE(to.FileConnections.empty());
}

}  // namespace
}  // namespace qor
