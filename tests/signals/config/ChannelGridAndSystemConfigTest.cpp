// The channel grid's table and the System.ini editor's normal forms.
#include <gtest/gtest.h>

#include <tuple>

#include "../SignalTreeTestSupport.h"
#include "signals/config/ChannelGridModel.h"
#include "signals/config/SystemConfigModel.h"

namespace qortest::tree {
namespace {

// Checks the channel table that is edited as a grid of texts, then the small text rules of the
// System.ini editor. The grid tests take the cells of a connection, change a copy and store it
// together with the cells first shown, so that the difference tells what was typed. Row 0 is the
// heading and row n belongs to channel n. The SystemConfigRules tests call plain functions on
// texts and codes and need no fixture, while the Modbus test works on the global connection list.
class ChannelGrid : public SignalTreeTest {};

TEST_F(ChannelGrid, OnlyTypedCellsAreStoredAndEachInItsWidth) {
    qor::TConnection connection = numberedConnection(3, "a", 2);
    connection.Channels[1].Offset = 0.0005f;
    connection.Channels[2].Offset = 0.0005f;
    const qor::TChannelGridCells shown = qor::ChannelGridCells(connection);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1][0], "CH1");
    EXPECT_EQ(shown[1][6], "0.0005");  // as held, not rounded to the column's three decimals
    EXPECT_EQ(shown[1][7], "1.000000");
    qor::TChannelGridCells edited = shown;
    // Storing does not refuse here, it fits the value to the record: 70000 becomes 70000 - 65536 =
    // 4464, and the type below is cut to seven characters.
    edited[1][5] = "70000";
    edited[1][2] = "LONGTYPENAME";
    edited[2][6] = "0.25";
    ASSERT_TRUE(qor::StoreChannelGridCells(connection, edited, shown));
    EXPECT_EQ(connection.Channels[1].Len, 4464);
    EXPECT_EQ(connection.Channels[1].Type, "LONGTYP");
    // Channel 1 had other cells edited, yet its offset is not read back from the text. Comparison
    // is by cell, not by row.
    EXPECT_FLOAT_EQ(connection.Channels[1].Offset, 0.0005f);  // not typed: kept exactly
    EXPECT_FLOAT_EQ(connection.Channels[2].Offset, 0.25f);
}

// An offset or factor taken in the table is shown again as held: finer than the column's decimals as many
// as it needs, the usual values in their usual form.
TEST_F(ChannelGrid, ANumberTakenIsShownAgainAsHeld) {
    constexpr size_t kOffset = 6, kFactor = 7;
    const std::tuple<size_t, const char*, const char*> cases[] = {
        {kOffset, "0.0001", "0.0001"},       {kOffset, "-0.0001234", "-0.0001234"},
        {kOffset, "0.5", "0.500"},           {kOffset, "0", "0.000"},
        {kFactor, "0.9999997", "0.9999997"}, {kFactor, "1", "1.000000"},
        {kFactor, "0.0000004", "0.0000004"}, {kFactor, "2.5", "2.500000"},
    };
    // The connection is built anew for each case, so no value is left over from the one before.
    for (const auto& [column, typed, shownAgain] : cases) {
        qor::TConnection connection = numberedConnection(3, "a", 1);
        const qor::TChannelGridCells shown = qor::ChannelGridCells(connection);
        qor::TChannelGridCells edited = shown;
        edited[1][column] = typed;
        ASSERT_TRUE(qor::StoreChannelGridCells(connection, edited, shown));
        EXPECT_EQ(qor::ChannelGridCells(connection)[1][column], shownAgain) << typed;
    }
}

TEST_F(ChannelGrid, AConnectionWithoutChannelsHasOneEmptyRowAndStoresNothing) {
    qor::TConnection empty = numberedConnection(1, "a", 0);
    const qor::TChannelGridCells cells = qor::ChannelGridCells(empty);
    // The heading and one blank row, which has no channel behind it; storing therefore reports
    // false.
    EXPECT_EQ(cells.size(), 2u);
    EXPECT_FALSE(qor::StoreChannelGridCells(empty, cells, cells));
}

TEST_F(ChannelGrid, ClipboardBlocksAndPastesAtTheLastRow) {
    qor::TChannelGridCells cells = qor::ChannelGridCells(numberedConnection(1, "a", 3));
    // Both corners belong to the block. Tabs part the columns and line ends part the rows, with
    // none after the last row.
    EXPECT_EQ(qor::ChannelGridBlockText(cells, 1, 1, 2, 2), "S1\tREAL\r\nS2\tREAL");
    // Pasting starts at row 3, the last one, so only the first of the three lines lands. The table
    // does not grow and the row above stays as it was.
    qor::PasteChannelGridText(cells, 3, 1, "a\tb\tc\td\r\ne\tf\tg\th\r\ni\tj\tk\tl\r\n");
    EXPECT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[3][1], "a");
    EXPECT_EQ(cells[3][4], "d");
    EXPECT_EQ(cells[2][1], "S2");
    // Columns beyond the last are dropped; an empty line leaves its row.
    qor::PasteChannelGridText(cells, 1, 8, "x\ty\tz\r\n\r\nw");
    EXPECT_EQ(cells[1][8], "x");
    EXPECT_EQ(cells[1][9], "y");
    EXPECT_EQ(cells[2][8], "");
    EXPECT_EQ(cells[3][8], "w");
}

TEST(SystemConfigRules, NormalForms) {
    EXPECT_EQ(qor::NormalizedDottedQuad(" 10 . 1 . 2 . 3 "), "10.1.2.3");
    EXPECT_EQ(qor::NormalizedDottedQuad(""), "0.0.0.0");
    EXPECT_EQ(qor::NormalizedDottedQuad("10.1"), "10.1.0.0");
    // The result has five parts whatever was typed: missing ones are left empty and a sixth is
    // dropped.
    EXPECT_EQ(qor::NormalizedFileCopySource(" a , b "), "a,b,,,");
    EXPECT_EQ(qor::NormalizedFileCopySource("1,2,3,4,5,6"), "1,2,3,4,5");
}

TEST(SystemConfigRules, TriggerComparisonKeepsAnUntouchedCode) {
    EXPECT_EQ(qor::TriggerItemOfCode(-2), 2);
    // Codes -1 and -2 both show as item 2, so the item alone cannot give -2 back. The second
    // argument is the code held before; it is kept when it already belongs to the chosen item,
    // otherwise the item's usual code is used.
    EXPECT_EQ(qor::TriggerCodeOfItem(2, -2), -2);
    EXPECT_EQ(qor::TriggerCodeOfItem(2, 1), -1);
    EXPECT_EQ(qor::TriggerCodeOfItem(0, -2), 1);
    EXPECT_EQ(qor::TriggerCodeOfItem(1, 5), 0);
}

TEST(SystemConfigRules, ConnectionStringOfTheDataLinkParts) {
    EXPECT_EQ(qor::ComposeConnectionString({"SQLOLEDB.1", "srv", "sa", "", "qor"}),
              "Provider=SQLOLEDB.1;User ID=sa;Initial Catalog=qor;Data Source=srv");
    // Empty parts are left out. The semicolon separates parts, so a value that contains one has to
    // be quoted.
    EXPECT_EQ(qor::ComposeConnectionString({"", "", "", "a;b", ""}), "Password=\"a;b\"");
}

TEST_F(ChannelGrid, ModbusDuplicatesAndEmptyNames) {
    auto a = numberedConnection(3000, "a", 7);
    a.Channels[1].ModbusAdr = "%MW10";
    a.Channels[2].ModbusAdr = "mw11";
    a.Channels[7].Name = "  ";
    auto b = numberedConnection(3001, "b", 2);
    b.Channels[1].ModbusAdr = "mw10";
    b.Channels[2].ModbusAdr = "MW10 ";
    setConfiguration({a, b});
    // Addresses are compared without the percent sign, outer blanks and case, across connections.
    // Channel 2 of connection 3000 has mw11 to itself and is not listed.
    EXPECT_EQ(qor::ModbusDuplicateLines(),
              (std::vector<std::string>{"3000, 1, mw10", "3001, 1, mw10", "3001, 2, mw10"}));
    // A name of blanks counts as empty. The new name goes into the global list, not into the local
    // copies a and b.
    EXPECT_EQ(qor::ReplaceEmptyChannelNames(), 1);
    EXPECT_EQ(qor::Connections[1].Channels[7].Name, "Con3000CH7");
}

}  // namespace
}  // namespace qortest::tree
