// Plain parts of the area drawing: legend texts and rectangles, graph-mode titles and codes, the trigger
// search of the aligned views, auto-scaling and limit lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "curves/PanelTestModel.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/ReportViewLegends.h"
#include "curves/drawing/TimeBaseDrawing.h"
#include "datasources/OpenedDataFiles.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bitCurve;
using qortest::numberCurve;
using qortest::textCurve;

class AreaLogicTest : public ::testing::Test {
protected:
    void SetUp() override { qortest::resetPanelModel(); }
    void TearDown() override {
        DataSourceMode = kDataSourceNone;
        OpenedDataFileCount = 0;
    }
};

TEST_F(AreaLogicTest, CaptionsOfNumberBitAndTextCurves) {
    const int number = addTestCurve(1, numberCurve({0}).named("Speed"));
    CurveSlots[1][number].Comment.assign("stand 1");
    CurveSlots[1][number].Unit.assign("m/s");
    CurveSlots[1][number].ConnectionNumber = 3;
    const int bit = addTestCurve(1, bitCurve({0}).named(" Run "));
    const int text = addTestCurve(1, textCurve({"x"}).named("Coil"));

    EXPECT_EQ(PlainCaption(1, number), "[3:1]Speed:stand 1");
    EXPECT_EQ(PlainCaption(1, text), "[1:3]Coil");  // no comment, no ":"

    CursorY1Values[1][number] = 1.5f;
    CursorY2Values[1][number] = 4.0f;
    LastDrawnValue[1][number] = 2.0f;
    EXPECT_EQ(FullCaption(1, number), "[3:1]Speed:stand 1[1.500  4  2.500  2m/s]");
    AreaSettings[1].FftAmplitude = 1;
    AreaSettings[1].SpectrumMode = 5;
    EXPECT_EQ(LegendUnit(1, number), "Hz");
    AreaSettings[1].FftAmplitude = 0;
    AreaSettings[1].FftDb = 1;
    EXPECT_EQ(LegendUnit(1, number), "DB");

    CursorY1Values[1][bit] = 0;
    CursorY2Values[1][bit] = 1;
    LastDrawnValue[1][bit] = 0;
    EXPECT_EQ(FullCaption(1, bit), "[1:2] Run [0  1  1  0]");
    EXPECT_EQ(FullCaption(1, text), PlainCaption(1, text));

    EXPECT_EQ(LegendRowText(1, bit), "[1.2]Run");
    EXPECT_EQ(LegendRowText(1, number), "[3:1]Speed:stand 1[2m/s]");
}

// A slot keeps the values its last drawing and cursors left; a curve without samples put there (a channel
// the file or the server does not fill) shows none of them, a number curve nor a bit curve.
TEST_F(AreaLogicTest, ACurveWithoutSamplesShowsNoValueWhateverItsSlotShowedBefore) {
    const int number = addTestCurve(1, numberCurve({}).named("Speed"));
    CurveSlots[1][number].Unit.assign("V");
    const int bit = addTestCurve(1, bitCurve({}).named("Run"));
    for (const int slot : {number, bit}) {
        CursorY1Values[1][slot] = 1;
        CursorY2Values[1][slot] = 1;
        LastDrawnValue[1][slot] = 1;
        EXPECT_EQ(FullCaption(1, slot), PlainCaption(1, slot)) << slot;
    }
    EXPECT_EQ(LegendRowText(1, number), "[1:1]Speed");
}

TEST_F(AreaLogicTest, SideBySideCaptionsCarryTheFileNumber) {
    const int slot = addTestCurve(1, numberCurve({0}).named("P"));
    OpenedDataFiles.resize(2);
    OpenedDataFiles[1].FileName = "/data/20240301_1.dat";
    OpenedDataFileCount = 2;
    DataSourceMode = kDataSourceSideBySide;
    CurveSlots[1][slot].FileRow = 1;
    EXPECT_EQ(PlainCaption(1, slot), "[1:1]20240301.P");
    CurveSlots[1][slot].FileRow = 5;  // no such file: no number
    EXPECT_EQ(PlainCaption(1, slot), "[1:1]P");
}

TEST_F(AreaLogicTest, LegendRowsAreFiftyWideUnlessTheTextIsLonger) {
    const int slot = addTestCurve(1, numberCurve({0}));
    AreaSettings[1].AreaHeight = 100;
    AreaPlotLefts[1] = 77;
    AreaTops[1] = 1;
    LegendRowPitch = 16;
    TLegendRowRect rect = LegendRowGeometry(1, slot);
    EXPECT_EQ(rect[0], 100);
    EXPECT_EQ(rect[1], 8);
    EXPECT_EQ(rect[2], 150);
    EXPECT_EQ(rect[3], 16);
    EXPECT_EQ(rect[5], 17);
    EXPECT_EQ(rect[7], 25);
    SetLegendRowWidth(rect, std::string(20, 'x'));
    EXPECT_EQ(rect[2], 200);
    EXPECT_EQ(rect[6], 200);
    LegendFixedWidth = true;
    EXPECT_EQ(LegendTextWidth(std::string(20, 'x')), 50);

    ShowVariableName = 0;
    ComputeLegendRows(1);
    EXPECT_EQ(LegendRowRects[1][slot][2] - LegendRowRects[1][slot][0], 50);
    // Rows from H div 12 on get no rectangle.
    AreaSettings[1].AreaHeight = 12;
    EXPECT_FALSE(LegendRowApplies(1, slot));
}

TEST_F(AreaLogicTest, GraphModeTitlesLaterFlagsWin) {
    addTestCurve(1, numberCurve({0}));
    EXPECT_EQ(GraphModeTitleText(1), "");
    AreaSettings[1].FftAmplitude = 1;
    AreaSettings[1].FftPointsShown = 512;
    EXPECT_EQ(GraphModeTitleText(1), "FFT:Amplitude 512");
    AreaSettings[1].SpectrumMode = 1;
    EXPECT_EQ(GraphModeTitleText(1), "Power spectral density");
    AreaSettings[1].TimeAlign = 1;
    EXPECT_EQ(GraphModeTitleText(1), "Time Align");
}

// The panel and the report views read the flags in one order; each words a few views its own way.
TEST_F(AreaLogicTest, PanelAndReportCaptionTheSameViewEachInItsWords) {
    addTestCurve(1, numberCurve({0}));
    AreaSettings[1].FftPointsShown = 256;
    struct Case {
        uint8_t TAreaSettings::*Flag;
        uint8_t Value;
        const char* Panel;
        const char* Report;
    };
    const Case cases[] = {
        {&TAreaSettings::FftPhase, 1, "FFT:Phase 256", "FFT:Phase"},
        {&TAreaSettings::FftBandStop, 1, "FFT:BandStop 256", "FFT:BandStop"},
        {&TAreaSettings::Acceleration, 1, "Derivative", "Acceleration"},
        {&TAreaSettings::XYMapView, 2, "Crown X-Y", "Crown X-Y"},
        {&TAreaSettings::LengthAlign, 1, "X-Y Align", "X-Y Align"},
    };
    for (const Case& c : cases) {
        AreaSettings[1].*c.Flag = c.Value;
        EXPECT_EQ(GraphModeTitleText(1), c.Panel);
        EXPECT_EQ(GraphModeCaptionText(1), c.Report);
    }
    // With every flag of the table set, the last one read names the view on both.
    AreaSettings[1].TimeAlign = 1;
    EXPECT_EQ(GraphModeTitleText(1), "Time Align");
    EXPECT_EQ(GraphModeCaptionText(1), "Time Align");
}

// The caption of an FFT style is the text table's in each language, with the points shown.
TEST_F(AreaLogicTest, GraphModeTitlesAreInTheChosenLanguage) {
    InitLanguageTexts();
    addTestCurve(1, numberCurve({0}));
    AreaSettings[1].FftBandPass = 1;
    AreaSettings[1].FftPointsShown = 65536;
    const std::pair<int16_t, const char*> shown[] = {
        {0, "FFT:BandPass 65536"}, {1, "FFT:带通 65536"}, {2, "FFT:帶通 65536"}};
    for (const auto& [language, title] : shown) {
        CurrentLang = language;
        EXPECT_EQ(GraphModeTitleText(1), title) << language;
        EXPECT_EQ(GraphModeCaptionText(1), std::string(title).substr(0, std::string(title).find(' ')))
            << language;
    }
    CurrentLang = 0;
}

TEST_F(AreaLogicTest, ViewCodeIsTheLastSetFlagInTestOrder) {
    TAreaSettings& s = AreaSettings[1];
    s = TAreaSettings{};
    EXPECT_EQ(AreaViewCode(1), 0);
    s.TimeView = 1;
    EXPECT_EQ(AreaViewCode(1), 1);
    s.StandardTimeView = 1;
    EXPECT_EQ(AreaViewCode(1), 3);
    s.IntegralFirstCurve = 1;
    EXPECT_EQ(AreaViewCode(1), 29);
    s.XYView = 1;
    EXPECT_EQ(AreaViewCode(1), 7);
    s.ReservedViewFlags[2] = 1;
    EXPECT_EQ(AreaViewCode(1), 20);
    s.MultiPositionWidth = 1;
    EXPECT_EQ(AreaViewCode(1), 28);
}

TEST_F(AreaLogicTest, AlignWindowEndsAtTheLastHitAndStartsAtItsEdge) {
    //                         0  1  2  3  4  5  6  7  8  9
    const std::vector<float> v = {0, 5, 5, 0, 0, 6, 7, 8, 0, 0};
    TSampleWindow w = FindAlignWindow(v.data(), 10, 0, 9, 1, 4.0f);  // v > 4
    EXPECT_EQ(w.Last, 7);
    EXPECT_EQ(w.First, 5);
    // No hit inside the view (8..9): the view end stays, the last edge before it anywhere is taken.
    w = FindAlignWindow(v.data(), 10, 8, 9, 1, 4.0f);
    EXPECT_EQ(w.Last, 9);
    EXPECT_EQ(w.First, 5);
    // No edge at all: the view begin stays.
    const std::vector<float> flat(10, 1.0f);
    w = FindAlignWindow(flat.data(), 10, 2, 20, 2, 0.0f);
    EXPECT_EQ(w.First, 2);
    EXPECT_EQ(w.Last, 9);                              // clipped to the buffer
    w = FindAlignWindow(v.data(), 10, 0, 9, 3, 0.0f);  // v = 0
    EXPECT_EQ(w.Last, 9);
    EXPECT_EQ(w.First, 8);
}

TEST_F(AreaLogicTest, AutoScaleRangeOfAConstantCurveIsWidenedByATenBillionth) {
    const std::vector<float> constant(100, 3.0f);
    double max = 0, min = 0;
    ASSERT_TRUE(SampleWindowRange(constant.data(), 100, 10, 500, max, min));
    EXPECT_EQ(min, 3.0);
    EXPECT_EQ(max, 3.0 + 1e-10);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> noise = {nan, -1, nan, 4};
    ASSERT_TRUE(SampleWindowRange(noise.data(), 4, -5, 3, max, min));
    EXPECT_EQ(max, 4);
    EXPECT_EQ(min, -1);
    max = min = 42;
    EXPECT_FALSE(SampleWindowRange(noise.data(), 4, 2, 2, max, min));  // only NaN: the range stays
    EXPECT_EQ(max, 42);
    EXPECT_FALSE(SampleWindowRange(noise.data(), 4, 6, 9, max, min));  // outside the buffer
}

TEST_F(AreaLogicTest, LimitLinesByValueOrPercentOfTheTarget) {
    const int slot = addTestCurve(1, numberCurve({0}));
    TCurveSlot& curve = CurveSlots[1][slot];
    curve.TargetValue = 200;
    ComputeLimitLines(1, slot);  // all limit values 0: 2, 1, -1, -2 percent
    EXPECT_FLOAT_EQ(curve.LimitLine1, 204);
    EXPECT_FLOAT_EQ(curve.LimitLine2, 202);
    EXPECT_FLOAT_EQ(curve.LimitLine3, 198);
    EXPECT_FLOAT_EQ(curve.LimitLine4, 196);
    EXPECT_FLOAT_EQ(AreaSettings[1].LimitValues[0], 2);

    AreaSettings[1].LimitByValue = 1;
    AreaSettings[1].LimitValues = {10, 9, 8, 7};
    ComputeLimitLines(1, slot);
    EXPECT_FLOAT_EQ(curve.LimitLine1, 10);
    EXPECT_FLOAT_EQ(curve.LimitLine4, 7);
}

}  // namespace
}  // namespace qor
