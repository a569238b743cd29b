// The area pop-up's work on loaded curves: the CSV and data-file exports with step, time window and value
// band; the time shifts of "Cut" and "Curve span"; the same-compare sets.
#include <gtest/gtest.h>

#include <cmath>

#include "curves/PanelCommandFixture.h"
#include "curves/commands/AreaDataExport.h"
#include "curves/commands/AreaTimeShift.h"
#include "curves/commands/SameCompareData.h"
#include "curves/statistics/Cursors.h"
#include "model/DateTime.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bitCurve;
using qortest::numberCurve;
using qortest::ramp;
using qortest::textCurve;

// The commands under test work on global curve buffers, not on objects. The helpers therefore go
// from an area and slot through the slot's BufferIndex to the global store, so a test reads the
// samples that the command has just changed.
class AreaData : public qortest::PanelCommandTest {
protected:
    // Returns a reference into the global store, not a copy. The area and slot must already hold a
    // curve, since nothing here checks the index.
    std::vector<float>& values(int area, int slot) { return CurveValues[CurveSlots[area][slot].BufferIndex]; }
    std::vector<std::string>& texts(int area, int slot) {
        return CurveStrings[CurveSlots[area][slot].BufferIndex];
    }
    // The view of area 1 spans 10 s over 1001 columns: column c is (c - 1) x 10 ms after the data begin.
    void cursorsAt(int column1, int column2) {
        // "Cut" refuses to work while this is 0, so the cursor positions below count only with it
        // set.
        ShowX1X2 = 1;
        // 1001 columns enclose 1000 gaps, so 10 s divide into an even 10 ms per column and column
        // 101 is exactly 1 s.
        PlotWidth = 1001;
        AreaSettings[1].AreaViewBegin = DataBeginTime;
        // Times are counted in days, hence the division of milliseconds by kMsPerDay.
        AreaSettings[1].AreaViewEnd = DataBeginTime + 10000.0 / kMsPerDay;
        CursorX1PlotX = column1;
        CursorX2PlotX = column2;
    }
};

// Two curves of 2 ms and one of 10 ms are exported with a step of 10. The CSV table has one time
// column for all its values, so it takes the period of the first curve, while the data file can
// hold both periods.
TEST_F(AreaData, CsvKeepsTheStepAndTheColumnsOfCurvesOfTheLeadingPeriod) {
    addTestCurve(1, numberCurve(ramp(95)).period(2).named("short"));
    addTestCurve(1, numberCurve(ramp(120)).period(2).named("long"));
    addTestCurve(2, numberCurve(ramp(50)).period(10).named("slow"));
    TAreaSampleFilter filter;
    filter.Step = 10;
    const TCsvTable table = BuildAreaCsvTable(filter, DataBeginTime, DataEndTime);
    ASSERT_EQ(table.Columns.size(), 2u);  // "slow" has another period
    // The header gives the period after thinning: 2 ms x step 10 = 20 ms.
    EXPECT_EQ(table.Columns[0].Header[3], "20.000ms");
    EXPECT_EQ(table.Columns[0].Header[4], "REAL");
    EXPECT_EQ(table.Columns[0].Header[5], "4");
    // Indexes 0, 10 .. 90 of 95 samples make 10 values; 0, 10 .. 110 of 120 make 12.
    EXPECT_EQ(table.Columns[0].Values.size(), 10u);
    EXPECT_EQ(table.Columns[1].Values.size(), 12u);
    // The longest column sets the row count, so the shorter column has no value for the last two
    // rows.
    EXPECT_EQ(table.rowCount(), 12u);
    ASSERT_EQ(table.RowTimes.size(), 12u);
    // Row 11 is sample 110, at 110 x 2 ms = 220 ms after the data begin.
    EXPECT_NEAR((table.RowTimes[11] - DataBeginTime) * kMsPerDay, 220.0, 1e-3);

    // The data file keeps both periods, each as a connection of its own.
    const TImportData data = BuildAreaDataFile(filter, {DataBeginTime, 10.0, 7});
    ASSERT_EQ(data.Connections.size(), 2u);
    EXPECT_EQ(data.Connections[0].Connection.Number, 1000);
    EXPECT_EQ(data.Connections[0].Connection.PeriodMs, 20.0);
    EXPECT_EQ(data.Connections[0].Connection.ChannelCount, 2);
    EXPECT_EQ(data.Connections[1].Connection.PeriodMs, 100.0);
    // 50 samples at step 10 leave indexes 0, 10, 20, 30 and 40, now 100 ms apart.
    EXPECT_EQ(data.Connections[1].Series[0].Values.size(), 5u);
    EXPECT_EQ(data.TimeBaseMs, 100.0);
    // Periodic curves need no stored times; begin and period are enough to place each sample.
    EXPECT_TRUE(data.TimeLists.empty());
}

TEST_F(AreaData, ValueBandExcludesBothLimitsAndIndexesBeyondTheReference) {
    addTestCurve(1, numberCurve({50, 100, 100.5f, 999, 1000, 1200, 500}).named("ref"));
    addTestCurve(2, numberCurve({0, 1, 2, 3, 4, 5, 6, 7, 8}).named("other"));
    TAreaSampleFilter filter;
    filter.ValueBand = true;
    filter.Lower = 100;
    filter.Upper = 1000;
    filter.ReferenceArea = 1;
    // The band is checked on the reference curve at the same index, not on "other", whose own
    // values all lie below 100. Of the reference, 100 and 1000 are limits and drop out, as do 50
    // and 1200. Indexes 7 and 8 drop out because the reference has only seven samples.
    EXPECT_EQ(KeptAreaSamples(CurveSlots[2][1], filter), (std::vector<size_t>{2, 3, 6}));
}

TEST_F(AreaData, TimeWindowAndTimeStampedDataGiveAnOwnTimedConnection) {
    addTestCurve(1, numberCurve(ramp(10)).period(100).named("a"));
    TAreaSampleFilter filter;
    filter.TimeWindow = true;
    filter.Start = DataBeginTime + 250.0 / kMsPerDay;
    filter.End = DataBeginTime + 500.0 / kMsPerDay;
    // At 100 ms per sample the window of 250 to 500 ms holds 300, 400 and 500 ms, so a sample
    // exactly on the end is kept.
    EXPECT_EQ(KeptAreaSamples(CurveSlots[1][1], filter), (std::vector<size_t>{3, 4, 5}));

    // Time-stamped: the slot's times decide, and the data file carries them.
    filter.RealtimeData = true;
    CommonTimeStamps[0].clear();
    // The stamps are 40 ms apart although the curve's period says 100 ms. By the stamps the window
    // holds 280, 320 and 360 ms, by the period it would hold other samples.
    for (int j = 0; j < 10; ++j) CommonTimeStamps[0].push_back(DataBeginTime + 40.0 * j / kMsPerDay);
    CurveSlots[1][1].ConnectionIndex = 0;
    CurveTimes[CurveSlots[1][1].BufferIndex] = CommonTimeStamps[0];
    const std::vector<size_t> kept = KeptAreaSamples(CurveSlots[1][1], filter);
    ASSERT_FALSE(kept.empty());
    const TImportData data = BuildAreaDataFile(filter, {filter.Start, 10.0, 0});
    ASSERT_EQ(data.Connections.size(), 1u);
    EXPECT_EQ(data.Connections[0].Connection.Kind, 0);  // records its own times
    ASSERT_EQ(data.TimeLists.size(), 1u);
    EXPECT_EQ(data.TimeLists[0].ConnectionNumber, 1000);
    // One time per exported sample; a list of another length could not be matched to the values.
    EXPECT_EQ(data.TimeLists[0].Times.size(), kept.size());
}

TEST_F(AreaData, CutMovesTheSampleAtX2ToX1) {
    std::vector<float> samples(1000);
    // Each sample holds its index plus 1, so a moved value tells where it came from.
    for (int i = 0; i < 1000; ++i) samples[i] = static_cast<float>(i + 1);
    addTestCurve(1, numberCurve(samples).period(10));
    cursorsAt(101, 301);  // 1 s and 3 s: x2 = x1 + 2 s
    ASSERT_TRUE(CutAreaBeforeX1(1, false));
    const std::vector<float>& moved = values(1, 1);
    // 2 s at 10 ms are 200 samples, so index 0 receives old index 200, whose value is 201. Old
    // index 999 lands on 799, and the 200 places behind it are filled with 0.
    EXPECT_EQ(moved[0], 201.0f);
    EXPECT_EQ(moved[799], 1000.0f);
    EXPECT_EQ(moved[800], 0.0f);
    EXPECT_EQ(moved[999], 0.0f);
    // The values have changed, so the area asks for a new scale and its Y factor returns to the
    // default 0.96.
    EXPECT_EQ(AreaRescaleRequests[1], 1);
    EXPECT_FLOAT_EQ(AreaYFactors[1], 0.96f);

    // Hidden cursors or another view: nothing.
    ShowX1X2 = 0;
    EXPECT_FALSE(CutAreaBeforeX1(1, false));
}

TEST_F(AreaData, SpanRightClearsTheFirstSamplesAndALongSpanClearsAll) {
    addTestCurve(1, numberCurve(std::vector<float>(1000, 5.0f)).period(10));
    addTestCurve(1, textCurve(std::vector<std::string>(1000, "abc")).period(10));
    ASSERT_TRUE(SpanAreaCurves(1, 5000, TShiftDirection::Later, false));
    // 5000 ms at 10 ms are 500 samples: indexes 0 to 499 are vacated, and 500 receives the former
    // first sample.
    EXPECT_EQ(values(1, 1)[499], 0.0f);
    EXPECT_EQ(values(1, 1)[500], 5.0f);
    EXPECT_EQ(texts(1, 2)[499], std::string(8, ' '));  // vacated texts are blank, moved ones whole
    EXPECT_EQ(texts(1, 2)[500], "abc");
    // 10000 ms equal the whole length of 1000 samples, so nothing remains to be moved. That still
    // counts as done and returns true.
    ASSERT_TRUE(SpanAreaCurves(1, 10000, TShiftDirection::Earlier, false));
    for (float value : values(1, 1)) ASSERT_EQ(value, 0.0f);

    AreaSettings[1].StandardTimeView = 0;
    EXPECT_FALSE(SpanAreaCurves(1, 10, TShiftDirection::Later, false));
}

TEST_F(AreaData, SameCompareSetsHoldEveryCurveOnceWithTheirRange) {
    addTestCurve(1, numberCurve(ramp(100)).period(10).named("n"));
    addTestCurve(2, bitCurve(std::vector<float>(100, 1.0f)).period(10).named("b"));
    TSameCompareData collection;
    // The limits are given in reverse here; the set still covers 0 to 200 ms, as the 21 samples
    // below show.
    collection.AddSet(DataBeginTime + 200.0 / kMsPerDay, DataBeginTime, "line", false);
    collection.AddSet(DataBeginTime, DataBeginTime + 500.0 / kMsPerDay, "line", false);
    ASSERT_EQ(collection.size(), 2u);
    const TImportData data = collection.DataFile(DataBeginTime, 10.0, 0);
    ASSERT_EQ(data.Connections.size(), 2u);
    EXPECT_EQ(data.Connections[0].Connection.Number, 1);
    EXPECT_EQ(data.Connections[1].Connection.Number, 2);
    EXPECT_EQ(data.Connections[1].Connection.Kind, 25);
    EXPECT_EQ(data.Connections[0].Connection.Note, "line 2024-03-01 10:00:00.000");
    ASSERT_EQ(data.Connections[0].Connection.ChannelCount, 2);
    EXPECT_EQ(data.Connections[0].Series[0].Values.size(), 21u);  // 0 .. 200 ms
    // Both ends belong to a set: 500 ms / 10 ms + 1 = 51 samples.
    EXPECT_EQ(data.Connections[1].Series[0].Values.size(), 51u);
    // Channels count from 1, with the number curve as 1 and the bit curve of area 2 as 2, whereas
    // Series counts from 0.
    const TChannelRecord& bit = data.Connections[0].Connection.Channels[2];
    EXPECT_EQ(bit.IsBit, 1);
    EXPECT_EQ(bit.Type, "BIT");
    EXPECT_EQ(bit.LL, 1.0f);
    EXPECT_EQ(bit.HH, 1.0f);
    // Sample 50 is the last one within 0 to 500 ms, so the range comes from the set's own samples
    // and not from all 100 of the curve.
    EXPECT_EQ(data.Connections[1].Connection.Channels[1].HH, ramp(100)[50]);
}

}  // namespace
}  // namespace qor
