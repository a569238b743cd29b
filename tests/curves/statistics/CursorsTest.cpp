// The cursors over a panel model: which samples lie between them, the range limit, the gate that keeps the
// last statistics while monitoring, the cursor texts, and the value lookups at a plot x.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "curves/PanelTestModel.h"
#include "curves/TransformSeriesHook.h"
#include "curves/statistics/CursorStatistics.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/ValueReadouts.h"
#include "datasources/OpenedDataFiles.h"

namespace {

using namespace qor;
using namespace qortest;

constexpr int kLeft = 1 + 16 + 60;  // FrameBorder + LeftStripWidth + YScaleWidth

class CursorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetPanelModel();
        ResetCursorState();
        ResetReadoutState();
        TransformSeriesAccess = {};
        MonitoringOn = false;
        OnlineReadBusy = false;
        ShowX1X2 = 1;
        FrameBorder = 1;
        LeftStripWidth = 16;
        YScaleWidth = 60;
        RightStripWidth = 0;
    }
    void TearDown() override {
        TransformSeriesAccess = {};
        MonitoringOn = false;
        ViewPaused = true;
    }

    // One area with a curve of `count` samples, drawn whole over `plotWidth` pixels.
    int oneCurve(int count, double periodMs, int plotWidth, std::vector<float> values = {}) {
        if (values.empty()) {
            values.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) values[i] = static_cast<float>(i);
        }
        const int slot = addTestCurve(1, numberCurve(std::move(values)).period(periodMs));
        PlotWidth = plotWidth;
        AreaColumnWidth = LeftStripWidth + YScaleWidth + PlotWidth + RightStripWidth;
        const double span = plotWidth * (count * periodMs / plotWidth);
        AreaSettings[1].AreaViewBegin = DataBeginTime;
        AreaSettings[1].AreaViewEnd = DataBeginTime + span / kMsPerDay;
        TCurveBufferInfo& b = bufferOf(1, slot);
        b.FirstDrawnIndex = 0;
        b.LastDrawnIndex = count - 1;
        b.DrawnMsPerPixel = count * periodMs / plotWidth;
        return slot;
    }

    void cursorsAt(int plotX1, int plotX2) {
        CursorX1Pos = kLeft + plotX1;
        CursorX2Pos = kLeft + plotX2;
        CursorStatistics();
    }

    const TCurveSlot& slot1() const { return CurveSlots[1][1]; }
};

TEST_F(CursorsTest, PanelXFoldsOntoThePlotOfTheFirstColumn) {
    PlotWidth = 500;
    AreaColumnWidth = 16 + 60 + 500;
    EXPECT_EQ(PanelXToPlotX(100), 23);
    EXPECT_EQ(PanelXToPlotX(100 + AreaColumnWidth), 23);
    EXPECT_EQ(PanelXToPlotX(100 + 3 * AreaColumnWidth), 23);
    // The farthest x with narrow columns still lands in the first column (INT32_MAX - 4 is a multiple of
    // 3, so it folds onto the column's last x, 1 + 3); a width of 0 (no layout yet) folds nothing.
    AreaColumnWidth = 3;
    EXPECT_EQ(PanelXToPlotX(INT32_MAX), 4 - kLeft);
    AreaColumnWidth = 0;
    EXPECT_EQ(PanelXToPlotX(100 + 5000), 5023);
}

TEST_F(CursorsTest, TheStatisticsCoverTheSamplesReadAtTheCursorsAndEverySampleBetween) {
    // 300 samples of 100 ms over 200 pixels: 150 ms per pixel. The values are the sample numbers, so the
    // smallest and largest included value name the range.
    oneCurve(300, 100, 200);
    const int pairs[][2] = {{3, 3}, {2, 2}, {10, 57}, {57, 10}, {0, 199}, {1, 2}};
    for (const auto& [a, b] : pairs) {
        cursorsAt(a, b);
        const float y1 = CurveValueAtCursor(1, 1, kAtCursor1, std::min(a, b) - kCursorReadOffset);
        const float y2 = CurveValueAtCursor(1, 1, kAtCursor2, std::max(a, b) - kCursorReadOffset);
        EXPECT_EQ(slot1().StatMin, y1) << a << ".." << b;
        EXPECT_EQ(slot1().StatMax, y2) << a << ".." << b;
        EXPECT_EQ(slot1().StatCount, static_cast<int>(y2 - y1) + 1) << a << ".." << b;
        EXPECT_EQ(slot1().StatSum, (y1 + y2) * (y2 - y1 + 1) / 2) << a << ".." << b;
    }
    // The view reaches past the data's end and x2 stands there, reading nothing: the range ends at the last
    // sample a cursor can read.
    bufferOf(1, 1).DrawnMsPerPixel = 300;
    cursorsAt(50, 199);
    EXPECT_EQ(slot1().StatMin, CurveValueAtCursor(1, 1, kAtCursor1, 50 - kCursorReadOffset));
    EXPECT_EQ(slot1().StatMax, 298);
}

TEST_F(CursorsTest, SwappedCursorsGiveTheSameStatisticsAndTheBuffersLastSampleNeverCounts) {
    oneCurve(600, 100, 600);
    cursorsAt(10, 200);
    const TCurveSlot inOrder = slot1();
    EXPECT_EQ(inOrder.StatCount, 191);  // samples 8 .. 198, read two pixels left of each cursor
    EXPECT_EQ(inOrder.StatMin, 8);
    EXPECT_EQ(inOrder.StatMax, 198);
    const std::string span = CursorSpanTexts[1];
    cursorsAt(200, 10);
    EXPECT_EQ(slot1().StatCount, inOrder.StatCount);
    EXPECT_EQ(slot1().StatMean, inOrder.StatMean);
    EXPECT_EQ(slot1().StatVariance, inOrder.StatVariance);
    EXPECT_EQ(CursorSpanTexts[1], span);

    cursorsAt(500, 600);
    EXPECT_EQ(slot1().StatMax, 598);  // sample 599 is the last one
}

TEST_F(CursorsTest, ARangeBeyondTheTimeLimitWithTooManySamplesIsNotComputed) {
    // 800,000 samples of 1 ms over 800 pixels; the cursors 700,000 samples apart.
    oneCurve(800'000, 1, 800);
    cursorsAt(50, 750);
    EXPECT_EQ(slot1().StatCount, 0);
    EXPECT_EQ(slot1().StatMax, 0);
    EXPECT_EQ(slot1().StatSum, 0);
    StatTimeLimit = 800'000;
    cursorsAt(50, 750);
    // From the sample read at x1 (48,000) to the one read at x2 (748,000).
    EXPECT_EQ(slot1().StatCount, 700'001);
    EXPECT_NEAR(slot1().StatMean, 398'000, 1);
}

TEST_F(CursorsTest, WhileMonitoringTheStatisticsStandAndOnlyTheTextsFollow) {
    std::vector<float> values(600);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 7);
    oneCurve(600, 100, 600, values);
    cursorsAt(10, 300);
    const TCurveSlot before = slot1();
    ASSERT_GT(before.StatVariance, 0);
    const std::string x2Before = CursorX2Texts[1];

    MonitoringOn = true;
    ViewPaused = false;
    cursorsAt(100, 400);
    // Kept as they were: neither recomputed nor scaled by the count a second time.
    EXPECT_EQ(slot1().StatVariance, before.StatVariance);
    EXPECT_EQ(slot1().StatSkewness, before.StatSkewness);
    EXPECT_EQ(slot1().StatCount, before.StatCount);
    EXPECT_NE(CursorX2Texts[1], x2Before);

    DynamicStatEnabled = 1;
    cursorsAt(100, 400);
    EXPECT_EQ(slot1().StatCount, 301);  // samples 98 .. 398
}

TEST_F(CursorsTest, TimeStampedSamplesCountFromOnePeriodBeforeX1ToBeforeX2) {
    const int slot = oneCurve(600, 100, 600);
    std::vector<double>& t = CurveTimes[CurveSlots[1][slot].BufferIndex];
    for (int i = 0; i < 600; ++i) t.push_back(DataBeginTime + i * 100.0 / kMsPerDay);
    t[300] = t[299];  // a repeated time stamp does not disturb the walk
    RealtimeDataMode = true;
    cursorsAt(10, 200);  // 901.5 ms .. 19933.2 ms
    RealtimeDataMode = false;
    EXPECT_EQ(slot1().StatCount, 191);  // 900 ms .. 19900 ms
    EXPECT_EQ(slot1().StatMin, 9);
    EXPECT_EQ(slot1().StatMax, 199);
}

TEST_F(CursorsTest, XYStatisticsTakeTheSamplesWhoseXLiesBetweenTheCursors) {
    oneCurve(100, 10, 100);
    std::vector<float> doubled(100);
    for (int i = 0; i < 100; ++i) doubled[i] = 2.0f * i;
    const int second = addTestCurve(1, numberCurve(doubled).period(10));
    for (int s : {1, second}) {
        TCurveBufferInfo& b = bufferOf(1, s);
        b.FirstDrawnIndex = 0;
        b.LastDrawnIndex = 99;
    }
    AreaSettings[1].StandardTimeView = 0;
    AreaSettings[1].XYView = 1;
    bufferOf(1, 1).DisplayMin = 0;
    bufferOf(1, 1).DisplayMax = 99;  // plot x p shows X = p - 1
    OpenedDataFileCount = 1;
    cursorsAt(11, 31);  // X 10 .. 30
    OpenedDataFileCount = 0;
    EXPECT_EQ(CursorX1Texts[1], "    10.000 ");
    EXPECT_EQ(CursorSpanTexts[1], "    20.000 ");
    // X crosses 10 at sample 10 and lies strictly inside at 11 .. 29.
    EXPECT_EQ(slot1().StatCount, 20);
    EXPECT_EQ(slot1().StatMin, 10);
    EXPECT_EQ(CurveSlots[1][second].StatCount, 20);
    EXPECT_EQ(CurveSlots[1][second].StatMin, 20);
    EXPECT_EQ(CurveSlots[1][second].StatMax, 58);
}

TEST_F(CursorsTest, SpectrumCursorTextsShowFrequenciesOrPeriods) {
    std::string x1, x2, span;
    SpectrumCursorTexts(10, 20, false, x1, x2, span);
    EXPECT_EQ(x1, "10.00 Hz");
    EXPECT_EQ(x2, "20.00 Hz");
    EXPECT_EQ(span, "10.00 Hz");
    SpectrumCursorTexts(10, 20, true, x1, x2, span);
    EXPECT_EQ(x1, "100.00 ms-T");
    EXPECT_EQ(x2, "50.00 ms-T");
    EXPECT_EQ(span, "-50.00 ms-T");
}

TEST_F(CursorsTest, SpectrumStatisticsTakeTheBinsBetweenTheCursorFrequencies) {
    oneCurve(64, 1, 101);
    AreaSettings[1].StandardTimeView = 0;
    AreaSettings[1].FftAmplitude = 1;
    XRangeLow = 0;
    XRangeHigh = 100;  // plot x p shows (p - 1) Hz
    static std::vector<float> frequencies(32);
    static std::vector<std::complex<double>> bins(64);
    for (size_t k = 0; k < frequencies.size(); ++k) frequencies[k] = static_cast<float>(k);
    TransformSeriesAccess.Series = [](int) {
        return TTransformSeries{frequencies.data(), frequencies.size(), bins.data(), bins.size(), nullptr, 0};
    };
    TransformSeriesAccess.TransformedValue = [](int, int, int k) { return k < 0 ? 0.0 : 100.0 + k; };
    cursorsAt(11, 21);  // 10 Hz .. 20 Hz
    EXPECT_EQ(CursorX1Texts[1], "10.00 Hz");
    // Bins 11 .. 20 (10 < f < 20 + 1), each showing the value of the bin before it.
    EXPECT_EQ(slot1().StatCount, 10);
    EXPECT_EQ(slot1().StatMin, 110);
    EXPECT_EQ(slot1().StatMax, 119);
    EXPECT_EQ(CurveBufferInfos[slot1().BufferIndex].SpectrumLength, 64);
}

TEST_F(CursorsTest, ValueLookupsInTheDrawnRange) {
    const int slot = oneCurve(600, 100, 200);
    TCurveBufferInfo& b = bufferOf(1, slot);
    b.FirstDrawnIndex = 100;
    b.LastDrawnIndex = 300;
    b.DrawnMsPerPixel = 100;
    EXPECT_EQ(CurveValueAtCursor(1, slot, kAtCursor1, 0), 100);  // the first drawn sample
    EXPECT_EQ(slot1().CursorSample1, 100);
    EXPECT_EQ(CurveValueAtCursor(1, slot, kAtCursor2, 50), 150);
    EXPECT_EQ(slot1().CursorSample2, 150);
    // More than three samples beyond the drawn range: nothing, and the sample field stays.
    EXPECT_EQ(CurveValueAtCursor(1, slot, kAtCursor2, 210), 0);
    EXPECT_EQ(slot1().CursorSample2, 150);

    const int text = addTestCurve(1, textCurve({"a", "b"}));
    EXPECT_EQ(TextValueAtCursor(1, text, kAtMouse, 0), "");
}

TEST_F(CursorsTest, XYViewsGiveTheXValueForTheFirstCurve) {
    oneCurve(100, 10, 101);
    AreaSettings[1].StandardTimeView = 0;
    AreaSettings[1].XYView = 1;
    TCurveBufferInfo& x = bufferOf(1, 1);
    x.DisplayMin = 0;
    x.DisplayMax = 100;
    // Plot x c is read at c + 2: 1 .. 101 spans 0 .. 100.
    EXPECT_FLOAT_EQ(CurveValueAtCursor(1, 1, kAtMouse, 48), 49.0f);
}

}  // namespace
