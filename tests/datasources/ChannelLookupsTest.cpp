/*
 * Checks how connections, channels and logical signals are found by number or name, and when a
 * connection type counts as enabled. The tests fill global tables and set DataSourceMode, which
 * decides where the lookups search: side by side they take the connections of the opened file in
 * the given row, in the other modes used here the global Connections. Rows of opened files count
 * from 0, while connections, channels and logical signals count from 1, so a result of 0 means
 * nothing was found. Name lookups compare normalized names, whose rules the last test pins down.
 */
#include "datasources/ChannelLookups.h"

#include <gtest/gtest.h>

#include "DataSourceTables.h"

namespace qor {
namespace {

using testing_tables::addOpenedFile;
using testing_tables::makeConnection;
using testing_tables::setConnections;

class ChannelLookupsTest : public testing_tables::DataSourceTablesTest {};

TEST_F(ChannelLookupsTest, GetConnectionByNumberTakesTheRecordOfTheNamedFileSideBySide) {
    setConnections({makeConnection(4, {"g"}), makeConnection(5, {"global"})});
    addOpenedFile({makeConnection(5, {"first"})});
    addOpenedFile({makeConnection(2, {"x"}), makeConnection(5, {"second"})});

    // Number 5 stands in the global table and in both files, at position 2 in all but the first
    // file, so the pointer and the channel name are needed to tell which table answered.
    DataSourceMode = kDataSourceSideBySide;
    TConnection* connection = nullptr;
    EXPECT_EQ(GetConnectionByNumber(1, 5, &connection), 2);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection, &OpenedDataFiles[1].FileConnections[2]);
    EXPECT_EQ(connection->Channels[1].Name, "second");
    EXPECT_EQ(GetConnectionByNumber(0, 5), 1);
    // Cleared first, since the pointer still holds the earlier hit and could not show that a
    // failed lookup leaves it alone.
    connection = nullptr;
    EXPECT_EQ(GetConnectionByNumber(0, 4, &connection), 0);
    EXPECT_EQ(connection, nullptr) << "nothing is given for an absent connection";
    EXPECT_EQ(GetConnectionByNumber(2, 5), 0);
    EXPECT_EQ(GetConnectionByNumber(-1, 5), 0);

    // The same arguments now lead to the global table: row 1 no longer matters.
    DataSourceMode = kDataSourceOnlineCfg;
    EXPECT_EQ(GetConnectionByNumber(1, 5, &connection), 2);
    EXPECT_EQ(connection, &Connections[2]);
    EXPECT_EQ(GetConnectionByNumber(0, 9), 0);
}

TEST_F(ChannelLookupsTest, ConnectionTypeIsEnabledOnlyWithOpenFilesAndTheRealtimeOption) {
    // The entries differ in the last argument; of these values only 1 can be enabled.
    setConnections({makeConnection(1, {"a"}, 1), makeConnection(2, {"b"}, 0), makeConnection(3, {"c"}, 6),
                    makeConnection(4, {"d"}, 50), makeConnection(5, {"e"}, 51), makeConnection(6, {"f"}, 52),
                    makeConnection(7, {"g"}, 300)});
    UseRealtimeClock = true;
    EXPECT_FALSE(IsConnectionTypeEnabled(1)) << "no data file is open";

    // A file without any connections is enough to count as open.
    addOpenedFile({});
    EXPECT_TRUE(IsConnectionTypeEnabled(1));
    for (int index = 2; index <= 7; ++index) EXPECT_FALSE(IsConnectionTypeEnabled(index)) << index;
    for (int index : {-1, 8, 1000}) EXPECT_FALSE(IsConnectionTypeEnabled(index)) << index;

    // The file stays open, so the option alone turns the answer.
    UseRealtimeClock = false;
    EXPECT_FALSE(IsConnectionTypeEnabled(1));
}

TEST_F(ChannelLookupsTest, NameWithSuffixIsFoundOnlyInSideBySideFiles) {
    setConnections({makeConnection(5, {"Torque", "Speed_1"})});
    addOpenedFile({makeConnection(5, {"Torque", "Speed_1", "speedy"})});

    // "speed" takes channel 2 because "Speed_1" goes on with "_" right after it; "speedy" does not
    // qualify.
    DataSourceMode = kDataSourceSideBySide;
    EXPECT_EQ(FindChannelByName(0, 5, "speed"), 2);
    EXPECT_EQ(FindChannelByName(0, 5, " SPEED_1 "), 2);
    EXPECT_EQ(FindChannelByName(0, 5, "spee"), 0) << "the name must be followed by \"_\"";
    EXPECT_EQ(FindChannelByName(1, 5, "speed"), 0) << "a row beyond the opened files";
    EXPECT_EQ(FindChannelByName(-1, 5, "speed"), 0);

    // The global table holds "Speed_1" too, but outside side-by-side mode only the equal name
    // finds it.
    DataSourceMode = kDataSourceOnlineCfg;
    EXPECT_EQ(FindChannelByName(0, 5, "speed"), 0);
    EXPECT_EQ(FindChannelByName(7, 5, "speed_1"), 2) << "the row is not looked at";
}

// Both wrong answers would give 1: channel 1 of the first connection is the suffixed name, and
// channel 1 of the second is an equal name that comes later in the table.
TEST_F(ChannelLookupsTest, AnEqualNameWinsOverAnEarlierSuffixedOne) {
    addOpenedFile({makeConnection(5, {"Speed_1", "Speed"}), makeConnection(5, {"speed"})});
    DataSourceMode = kDataSourceSideBySide;
    EXPECT_EQ(FindChannelByName(0, 5, "speed"), 2);
}

// The first connection 5 lacks the name, so the search goes on to the third entry, passing over
// connection 6, and stops at the first of its two equal names: channel 2.
TEST_F(ChannelLookupsTest, ConnectionsWithTheNumberAreSearchedInTableOrder) {
    setConnections({makeConnection(5, {"a", "b"}), makeConnection(6, {"Pressure"}),
                    makeConnection(5, {"x", "Pressure", "Pressure"})});
    DataSourceMode = kDataSourceConfigCsv;
    EXPECT_EQ(FindChannelByName(0, 5, "pressure"), 2);
    EXPECT_EQ(FindChannelByName(0, 6, "Pressure"), 1);
    EXPECT_EQ(FindChannelByName(0, 7, "Pressure"), 0);
    Connections[3].ChannelCount = 1;  // the channel count limits the search
    EXPECT_EQ(FindChannelByName(0, 5, "pressure"), 0);
}

// An empty name would otherwise equal the spare channel and give 1; blanks alone are trimmed to
// the same empty name. Channel "a" exists, so only the number -2 makes the last lookup fail.
TEST_F(ChannelLookupsTest, EmptyNamesAndNumbersBelowMinusOneFindNothing) {
    setConnections({makeConnection(5, {"", "a"})});  // channel 1 is a spare channel without a name
    DataSourceMode = kDataSourceOnlineCfg;
    EXPECT_EQ(FindChannelByName(0, 5, ""), 0);
    EXPECT_EQ(FindChannelByName(0, 5, "   "), 0);
    EXPECT_EQ(FindChannelByName(0, -2, "a"), 0);
}

TEST_F(ChannelLookupsTest, NumberMinusOneSearchesTheLogicalSignals) {
    auto logical = [](const char* name, const char* expression) {
        qor::TLogical signal;
        signal.Name = name;
        signal.Expression = expression;
        return signal;
    };
    // Slot 0 is a filler, as signals count from 1. "Motor:Torque" answers to "motor torque"
    // because the colon is folded to a blank.
    LogicalSignals = {
        {}, logical("Power", "[1:1]*[1:2]"), logical("Motor:Torque", "[2:1]"), logical("Spare", "0")};
    LogicalSignalCount = 2;
    EXPECT_EQ(FindChannelByName(0, -1, "motor torque"), 2);
    EXPECT_EQ(FindChannelByName(0, -1, "POWER"), 1);
    EXPECT_EQ(FindChannelByName(0, -1, "spare"), 0) << "beyond LogicalSignalCount";
    LogicalSignalCount = 10;  // a count beyond the list is limited to it
    EXPECT_EQ(FindChannelByName(0, -1, "spare"), 3);
    EXPECT_EQ(FindChannelByName(0, -1, "none"), 0);
}

// The expected texts fix the order of steps: the ends are trimmed first, then colons become
// blanks, then runs of blanks shrink. A blank that comes from a colon at the end therefore stays.
TEST(NormalizeSignalName, LowerCasesTrimsAndFoldsColonsAndBlanks) {
    struct Case {
        const char* text;
        const char* normal;
    } cases[] = {
        {"  Speed:Main \t", "speed main"},
        {"A    B", "a b"},
        {"x:: y", "x y"},
        {"\xC4Q", "\xC4q"},  // only A..Z change case
        {"Motor : Torque", "motor torque"},
        {"Speed:", "speed "},  // trimmed before the colon becomes a blank
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeSignalName(c.text), c.normal) << c.text;
    // Each round turns every pair of blanks into one, so 64 shrink to 32, 16, 8, 4, 2 and 1 in six
    // rounds, while 65 go to 33, 17, 9, 5, 3 and still leave 2.
    EXPECT_EQ(NormalizeSignalName("a" + std::string(64, ' ') + "b"), "a b");
    EXPECT_EQ(NormalizeSignalName("a" + std::string(65, ' ') + "b"), "a  b") << "six rounds only";
}

}  // namespace
}  // namespace qor
