// The statistics grid's rows, its clipboard and CSV texts, the cursor-time message, the navigator frame and
// the arithmetic of the statistics settings dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "curves/PanelExtensions.h"
#include "curves/PanelTestModel.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/statistics/CursorBroadcast.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/NavigatorFrame.h"
#include "curves/statistics/StatGridRows.h"
#include "curves/statistics/StatGridText.h"
#include "curves/statistics/StatisticsSettingsDialog.h"
#include "curves/statistics/ValueReadouts.h"
#include "model/ClientSettings.h"

namespace {

using namespace qor;
using namespace qortest;

// Panel x of plot x 0: a border of 1, a strip of 16 and a Y scale of 60 make 77. The fixture sets
// none of these widths itself, so the sum has to agree with what the panel model holds.
constexpr int kGridLeft = 1 + 16 + 60;

// Puts curves into area 1, sets the cursors by plot pixel and reads the grid back by column
// header. The state behind it is global, so SetUp resets it before a test adds its curves.
class StatGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetPanelModel();
        ResetCursorState();
        ResetReadoutState();
        ResetStatGridState();
        MonitoringOn = false;
        OnlineReadBusy = false;
        ShowX1X2 = 1;
        StatGridDirty = 1;
        PlotWidth = 100;
        AreaColumnWidth = 16 + 60 + 100;
        AreaSettings[1].AreaViewBegin = DataBeginTime;
        // View times are in days, so 1000 ms is divided by kMsPerDay. Ten samples of 100 ms fill
        // these 1000 ms, which over 100 pixels gives the 10 ms per pixel that addCurve writes into
        // the buffer.
        AreaSettings[1].AreaViewEnd = DataBeginTime + 1000.0 / kMsPerDay;
    }

    // Ten samples of 100 ms drawn over 100 pixels (10 ms per pixel), cursors over all of them.
    int addCurve(std::vector<float> values, float hh = 1e9f) {
        // The default limits of plus and minus 1e9 leave ordinary values in no band. A smaller hh
        // moves both upper limits together, so a value that reaches it counts as >=HH and the
        // HH~HI band stays empty.
        const int slot = addTestCurve(1, numberCurve(std::move(values)));
        TCurveSlot& s = CurveSlots[1][slot];
        s.LimitLine1 = hh;
        s.LimitLine2 = hh;
        s.LimitLine3 = -1e9f;
        s.LimitLine4 = -1e9f;
        s.Unit.assign("mm");
        TCurveBufferInfo& b = bufferOf(1, slot);
        b.FirstDrawnIndex = 0;
        // Fixed at ten samples whatever the vector holds. A test with another count has to set
        // this index, the view's end and the ms per pixel itself.
        b.LastDrawnIndex = 9;
        b.DrawnMsPerPixel = 10;
        return slot;
    }

    // The statistics have to run first, because the grid shows what they leave in the curve slots.
    // The default pixels 0 and 99 are the two ends of the 100 pixel plot.
    void refresh(int plotX1 = 0, int plotX2 = 99) {
        CursorX1Pos = kGridLeft + plotX1;
        CursorX2Pos = kGridLeft + plotX2;
        CursorStatistics();
        FillStatGrid();
    }

    std::string cell(const char* header, int row) const {
        for (int col = 0; col < kStatGridColumns; ++col)
            if (std::string(kStatGridHeaders[col]) == header) return StatGrid.Cell(col, row);
        // An unknown header marks the test as failed but does not stop it. The empty text returned
        // could otherwise pass for a blank cell in the tests that expect one.
        ADD_FAILURE() << "no column " << header;
        return {};
    }
};

TEST_F(StatGridTest, BandPercentagesAndTheirSums) {
    // 4 of the 9 included samples... the buffer's last sample never counts, so use 11 samples for 10.
    addCurve({5, 5, 5, 5, 5, 5, 20, 20, 20, 20, 0}, 10);
    // Eleven samples of 100 ms last 1100 ms, so the last index, the view's end and the 11 ms per
    // pixel change together. Ten samples then count: six of 5 and four of 20, which reach the
    // limit of 10 and give 40%.
    bufferOf(1, 1).LastDrawnIndex = 10;
    AreaSettings[1].AreaViewEnd = DataBeginTime + 1100.0 / kMsPerDay;
    bufferOf(1, 1).DrawnMsPerPixel = 11;
    refresh();
    EXPECT_EQ(cell("Num", 1), "10");
    EXPECT_EQ(cell(">=HH", 1), "40%");
    EXPECT_EQ(cell("HH~HI", 1), "0%");
    EXPECT_EQ(cell("Normal", 1), "60%");
    // Both upper limits are 10, so nothing can fall between them and Warning stays at 0. Alarm
    // equals the >=HH share, because no sample comes near the low limits of -1e9.
    EXPECT_EQ(cell("Warning", 1), "0%");
    EXPECT_EQ(cell("Alarm", 1), "40%");
    EXPECT_EQ(cell("Unit", 1), "mm");
    EXPECT_EQ(cell("SignalName", 1), "[1:1]signal");
}

TEST_F(StatGridTest, ConstantCurveShowsEmptyMomentsAndARangeWithoutSamplesShowsBlankStatistics) {
    addCurve(std::vector<float>(10, 3.0f));
    refresh();
    EXPECT_EQ(cell("Variance", 1), "0");
    // Without a spread both moments are 0 / 0, a not-a-number that the grid shows as an empty
    // cell. The variance is a real 0 and is shown as such.
    EXPECT_EQ(cell("Kurtosis", 1), "");
    EXPECT_EQ(cell("Skewness", 1), "");
    EXPECT_EQ(cell("Normal", 1), "100%");
    // Cursors beyond the samples: no statistics at all, blank rather than 0 beside the cursor values, and
    // no band share left over from the range before.
    refresh(95, 99);
    // Cursors are read two pixels to their left, so plot x 95 stands for 930 ms. The last sample
    // lies at 900 ms, so no sample is left to count.
    for (const char* header :
         {"Ymax", "Ymin", "Ymax-Ymin", "Sum", "Num", "Average", "Median", "Normal", "Alarm"})
        EXPECT_EQ(cell(header, 1), "") << header;
}

TEST_F(StatGridTest, SwitchingTheCursorsOffEmptiesTheirColumnsOnce) {
    addCurve({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    refresh();
    // Proves that the cells were filled; without this the emptiness checked below would show
    // nothing.
    ASSERT_FALSE(cell("Average", 1).empty());
    ASSERT_FALSE(cell("X1", 1).empty());
    ShowX1X2 = 0;
    FillStatGrid();
    for (int col = 2; col <= 29; ++col) EXPECT_EQ(StatGrid.Cell(col, 1), "") << col;
    EXPECT_EQ(cell("SignalName", 1), "[1:1]signal");
    EXPECT_EQ(cell("Unit", 1), "mm");
    // Not shown before and not now: a cell written meanwhile stays.
    StatGrid.SetCell(13, 1, "kept");
    // The columns are emptied when the cursors go from shown to hidden, not on each fill without
    // them. Column 13 is Average, so the text written there by hand has to survive this second
    // fill.
    FillStatGrid();
    EXPECT_EQ(cell("Average", 1), "kept");
}

// The grid follows the cursors shown: their command switching them off empties their columns at once,
// whether the view stands or plays, and a later refresh does not bring old values back.
TEST_F(StatGridTest, TheCursorCommandSwitchingThemOffEmptiesTheirColumns) {
    // The hooks are global, so they are copied here and put back at the end of the test.
    const TPanelExtensions saved = PanelExtensions;
    PanelExtensions.CursorStatistics = CursorStatistics;
    PanelExtensions.FillStatGrid = FillStatGrid;
    addCurve({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        ViewPaused = paused;
        // The pass before ends with the cursors off and their columns empty, so both are set up
        // again here.
        ShowX1X2 = 1;
        refresh();
        ASSERT_FALSE(cell("Y1", 1).empty());
        ToggleViewOption(kToggleX1X2);
        ASSERT_EQ(ShowX1X2, 0);
        for (int col = 2; col <= 29; ++col) EXPECT_EQ(StatGrid.Cell(col, 1), "") << col;
        RefreshCursorStatistics();
        EXPECT_EQ(cell("Y1", 1), "");
        EXPECT_EQ(cell("SignalName", 1), "[1:1]signal");
    }
    PanelExtensions = saved;
}

TEST_F(StatGridTest, ACurveWithoutSamplesShowsNoCursorTimesNorValues) {
    addCurve({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The helper still marks samples 0 to 9 as drawn for this curve, so the blank cells have to
    // follow from the empty buffer and not from the drawn range.
    addCurve({});
    refresh();
    EXPECT_FALSE(cell("X1", 1).empty());
    for (int col = 2; col <= 29; ++col) EXPECT_EQ(StatGrid.Cell(col, 2), "") << col;
    EXPECT_EQ(cell("SignalName", 2), "[1:2]signal");
}

TEST_F(StatGridTest, NoAreaLeavesOneEmptyRowAndRowsMapToTheirCurves) {
    FillStatGrid();
    // The header row counts too: no curve gives 2 rows, the header and a blank one, and two curves
    // give 3. Grid row 2 therefore belongs to the second curve.
    EXPECT_EQ(StatGrid.RowCount(), 2);
    for (int col = 0; col < kStatGridColumns; ++col) EXPECT_EQ(StatGrid.Cell(col, 1), "");

    addCurve({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    addCurve({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    StatGridDirty = 1;
    refresh();
    EXPECT_EQ(StatGrid.RowCount(), 3);
    EXPECT_EQ(StatRowMap[2].Area, 1);
    EXPECT_EQ(StatRowMap[2].Slot, 2);
    EXPECT_EQ(cell("", 2), "2");
}

// Curves put on the panel or taken from it by a road that marks nothing (a live view's drop, a template
// applied from outside): the next refresh shows them, with or without the cursors, paused or live.
TEST_F(StatGridTest, TheRefreshFillsTheGridWheneverItsRowsAreNotThePanelsCurves) {
    const TPanelExtensions saved = PanelExtensions;
    PanelExtensions.CursorStatistics = CursorStatistics;
    PanelExtensions.FillStatGrid = FillStatGrid;
    PanelExtensions.StatGridShowsView = StatGridShowsView;
    for (const bool cursors : {false, true})
        for (const bool live : {false, true}) {
            SCOPED_TRACE(std::string(cursors ? "cursors" : "no cursors") + (live ? ", live" : ", paused"));
            // A channel number of 0 takes a curve off the panel, so each of the four passes starts
            // without curves.
            for (int slot = 1; slot <= 3; ++slot) CurveSlots[1][slot].ChannelNumber = 0;
            ResetStatGridState();
            ShowX1X2 = cursors ? 1 : 0;
            MonitoringOn = live;
            ViewPaused = !live;
            StatGridDirty = 0;
            RefreshCursorStatistics();
            EXPECT_TRUE(StatGridShowsView());
            for (int curve = 0; curve < 3; ++curve) addCurve({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
            CurveSlots[1][2].Name.assign("second");
            // Cleared after the curves are added, so that the refresh has to notice the difference
            // between rows and curves itself instead of being told by the flag.
            StatGridDirty = 0;
            EXPECT_FALSE(StatGridShowsView());
            RefreshCursorStatistics();
            EXPECT_EQ(StatGrid.RowCount(), 4);
            EXPECT_EQ(cell("SignalName", 2), "[1:2]second");
            EXPECT_TRUE(StatGridShowsView());
            // Renamed, then taken away: the grid follows each.
            CurveSlots[1][2].Name.assign("renamed");
            RefreshCursorStatistics();
            EXPECT_EQ(cell("SignalName", 2), "[1:2]renamed");
            CurveSlots[1][3].ChannelNumber = 0;
            RefreshCursorStatistics();
            EXPECT_EQ(StatGrid.RowCount(), 3);
            EXPECT_TRUE(StatGridShowsView());
        }
    MonitoringOn = false;
    PanelExtensions = saved;
}

TEST_F(StatGridTest, NameColumnTakesNameCommentOrBoth) {
    TCurveSlot slot;
    slot.ConnectionNumber = 3;
    slot.ChannelNumber = 17;
    const std::map<std::pair<std::string, std::string>, std::string> cases{
        {{"speed", ""}, "[3:17]speed"},
        {{"  ", "roll gap"}, "[3:17]roll gap"},
        {{"speed", "roll gap"}, "[3:17]speed roll gap"}};
    // The prefix is the connection and channel number. A name of blanks counts as no name, so the
    // comment takes its place without extra spaces.
    for (const auto& [input, expected] : cases) {
        slot.Name.assign(input.first);
        slot.Comment.assign(input.second);
        EXPECT_EQ(StatGridName(slot), expected);
    }
}

TEST(CursorBroadcast, DateTimeTravelsInTheMessageBytes) {
    TPlayerSyncParams params;
    ASSERT_TRUE(PackCursorTime(EncodeDateTime(2024, 5, 6, 7, 8, 9, 123), params));
    const QByteArray bytes = PlayerSyncPayload(params);
    ASSERT_EQ(bytes.size(), 8);
    // The year byte is (2024 + 48) mod 256 = 24. The milliseconds take two bytes, low byte first,
    // since they can reach 999: 123 gives 123 and 0.
    const std::vector<int> expected{24, 5, 6, 7, 8, 9, 123, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<uint8_t>(bytes[i]), expected[i]) << i;
    EXPECT_EQ(params.LParam >> 16, 123u);
    ASSERT_TRUE(PackCursorTime(EncodeDateTime(2000, 1, 1), params));
    EXPECT_EQ(params.WParam & 0xFF, 0u);  // (2000 + 48) mod 256

    std::vector<std::pair<std::string, QByteArray>> sent;
    // Records the messages instead of sending them. The function holds a reference to the local
    // vector, so the hook has to be cleared before the test returns.
    SendPlayerSync = [&](const std::string& name, const TPlayerSyncParams& sentParams) {
        sent.emplace_back(name, PlayerSyncPayload(sentParams));
    };
    ShowX1X2 = 1;
    CursorX1Time = EncodeDateTime(2024, 5, 6, 7, 8, 9, 123);
    BroadcastCursorTime();
    CursorX1Time = NAN;  // no date-time: nothing is sent
    BroadcastCursorTime();
    ShowX1X2 = 0;
    CursorX1Time = EncodeDateTime(2024, 5, 6);
    BroadcastCursorTime();
    SendPlayerSync = nullptr;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "qorPlayer_synchronization_datetime");
    EXPECT_EQ(sent[0].second, bytes);
}

// The column count comes from the first row, so there has to be one and no later row may be
// shorter. The rows are captured by copy, because the braced lists at the call are gone when the
// cells are read.
TGridCells smallGrid(const std::vector<std::vector<std::string>>& rows) {
    return {static_cast<int>(rows.size()), static_cast<int>(rows[0].size()),
            [rows](int col, int row) { return rows[row][col]; }};
}

TEST(StatGridText, ClipboardCsvAndMarkedCells) {
    const TGridCells grid = smallGrid({{"a", "b", "c"}, {"d", "e", "f"}});
    EXPECT_EQ(GridClipboardText(grid), "a\tb\tc\r\nd\te\tf");
    // The CSV text closes each cell with a comma and each row with a line end, the last ones
    // included. The clipboard text puts its tabs and line ends only between them.
    EXPECT_EQ(GridCsvText(grid), "a,b,c,\r\nd,e,f,\r\n");

    const TGridCells times = smallGrid({{"", "X2-X1", "Num"}, {"1", "00:00:01.500", "7"}, {"2", "x", "y"}});
    // The selection test takes row before column, while the cell function above takes column
    // before row.
    auto firstRow = [](int row, int col) { return row == 1 && col >= 1; };
    // The flag turns a cell of the X2-X1 column into milliseconds: 00:00:01.500 becomes 1 * 1000 +
    // 500 = 1500. The Num cell is copied as it stands.
    EXPECT_EQ(SelectedCellsText(times, firstRow, true), "1500\t7");
    EXPECT_EQ(SelectedCellsText(times, firstRow, false), "00:00:01.500\t7");
    auto column2 = [](int, int col) { return col == 2; };
    // The selection covers the header row as well, yet "Num" is not copied.
    EXPECT_EQ(SelectedCellsText(times, column2, false), "7\r\ny");

    for (const auto& [chosen, expected] : std::map<std::string, std::string>{
             {"out", "out.csv"}, {"out.CSV", "out.CSV"}, {"out.Csv", "out.Csv"}, {"out.txt", "out.txt.csv"}})
        EXPECT_EQ(CsvFileName(chosen), expected);
}

TEST(NavigatorFrame, EdgesAndFrameFollowTheMouseWithinTheirLimits) {
    TNavigatorFrame f;
    f.NavLeft = 100;
    f.NavRight = 200;
    const int width = 500, height = 60, yScale = 60, rightStrip = 0;
    // One pixel beside the edge at 100 still grabs that edge.
    f.Press(101, 20, height);
    ASSERT_TRUE(f.LeftGrabbed);
    EXPECT_TRUE(f.Drag(yScale + 1, width, yScale, rightStrip));
    double begin = 0, end = 0;
    // The plot is 500 - 60 - 0 = 440 pixels wide and the times span 440, so one pixel is one unit.
    // The edge at 61 is one pixel into the plot, hence 1001.
    NavigatorViewTimes(f, width, yScale, rightStrip, 1000.0, 1440.0, begin, end);
    EXPECT_DOUBLE_EQ(begin, 1001.0);                                  // one pixel of 440 over 440 pixels
    EXPECT_FALSE(f.Drag(yScale, width, yScale, rightStrip));          // not onto the scale
    EXPECT_FALSE(f.Drag(f.NavRight - 6, width, yScale, rightStrip));  // not within 6 of the right edge
    EXPECT_TRUE(f.Drag(f.NavRight - 7, width, yScale, rightStrip));
    EXPECT_TRUE(f.Release());

    // The drag left the left edge at 193, so the frame is set afresh. With edges at 100 and 200, a
    // press at 150 is far from both.
    f.NavLeft = 100;
    f.NavRight = 200;
    f.Press(150, 20, height);  // inside the frame: moves it whole
    ASSERT_TRUE(f.Moving);
    const int frameWidth = f.NavRight - f.NavLeft;
    EXPECT_TRUE(f.Drag(160, width, yScale, rightStrip));
    EXPECT_EQ(f.NavRight - f.NavLeft, frameWidth);
    f.Release();
    f.Press(150, height - 10, height);  // below the band: nothing
    EXPECT_FALSE(f.Dragging());
}

TEST(StatisticsSettings, SpinBoundsAndOk) {
    EXPECT_EQ(SpinStepText("600", -1, "600", 86400), "600");
    EXPECT_EQ(SpinStepText("600", 1, "600", 86400), "601");
    EXPECT_EQ(SpinStepText("61", -1, "60", 3600), "60");
    EXPECT_EQ(ExportStepSpinText("1", -1, 65535), "1");
    EXPECT_EQ(ExportStepSpinText("3", -1, 65535), "2");
    // Up at or past the most the edit's rule takes stays there: Ok takes what the spin wrote.
    EXPECT_EQ(SpinStepText("3600", 1, "60", 3600), "3600");
    // The text is too large for a 32-bit integer, yet the result is the upper bound and not a
    // wrapped number.
    EXPECT_EQ(SpinStepText("99999999999", 1, "600", 86400), "86400");
    EXPECT_EQ(ExportStepSpinText("65535", 1, 65535), "65535");

    TSetStatTexts texts{"30", "700", "abc", "70000", "5", "95.5"};
    ApplySettingsTexts(texts);
    // The edit holds seconds and the limit milliseconds, so 30 becomes 30000, although the spin
    // buttons would not go below 600.
    EXPECT_EQ(StatTimeLimit, 30000);  // the lower bound binds only the spin buttons
    EXPECT_EQ(texts[2], "0");
    EXPECT_EQ(OnlineTimeSpan.load(), 0);
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(ExportStep, 70000 & 0xFFFF);
    EXPECT_FLOAT_EQ(ClientSettings.DataRangeEndPercent, 95.5f);
    // These settings are globals that outlast the test, so they are set back for the tests that
    // follow.
    StatTimeLimit = 600000;
    OnlineTimeSpan = 600000;
    ExportStep = 1;
    ClientSettings = TClientSettings{};
}

}  // namespace
