// The drawing routines that take every position from their arguments, as the report views call them.
#include <QImage>

#include <gtest/gtest.h>

#include "curves/PanelState.h"
#include "curves/PanelTestModel.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/ReportViewLegends.h"

using namespace qor;
using qortest::addTestCurve;
using qortest::bitCurve;
using qortest::numberCurve;

namespace {

class ReportViewDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        CreatePanelFonts();
        picture_ = QImage(400, 220, QImage::Format_RGB32);
        picture_.fill(Qt::white);
    }
    int changedPixels() const {
        int n = 0;
        for (int y = 0; y < picture_.height(); ++y)
            for (int x = 0; x < picture_.width(); ++x) n += picture_.pixel(x, y) != QColor(Qt::white).rgb();
        return n;
    }
    QImage picture_;
};

TEST_F(ReportViewDrawingTest, VerticalGridEveryFiftyPixelsUnlessHidden) {
    addTestCurve(1, numberCurve({1, 2}));
    AreaSettings[1].AreaHeight = 200;
    EXPECT_EQ(VerticalGridLineXs(16, 149, 40), (std::vector<int>{16 + 40 + 50, 16 + 40 + 100}));
    {
        QPainter dc(&picture_);
        DrawVerticalGridLines(1, dc, 16, 200, 149, 40);
    }
    EXPECT_NE(picture_.pixel(106, 100), QColor(Qt::white).rgb());
    EXPECT_NE(picture_.pixel(156, 0), QColor(Qt::white).rgb());
    picture_.fill(Qt::white);
    AreaSettings[1].GridHidden = 1;
    {
        QPainter dc(&picture_);
        DrawVerticalGridLines(1, dc, 16, 200, 149, 40);
    }
    EXPECT_EQ(changedPixels(), 0);
}

TEST_F(ReportViewDrawingTest, RowsOfBitCurvesStackFromTheBottom) {
    addTestCurve(1, numberCurve({1}));
    addTestCurve(1, bitCurve({1}));
    addTestCurve(1, numberCurve({1}));
    addTestCurve(1, bitCurve({1}));
    addTestCurve(1, bitCurve({0}));
    // The second of three bit curves: 200 - (3 - 2) x 10 - 13.
    EXPECT_EQ(LegendRowTop(1, 4, 200, 0), 177);
    EXPECT_EQ(LegendRowTop(1, 5, 200, 0), 187);  // the last one lies lowest
    EXPECT_EQ(LegendRowTop(1, 2, 200, 1), 157);
    EXPECT_EQ(LegendRowTop(1, 1, 200, 0), 200 - 30 - 13);  // a numeric slot ranks 0
}

TEST_F(ReportViewDrawingTest, BarColumnRecordsTheCurveEvenWhenOff) {
    addTestCurve(1, numberCurve({1, 2}));
    BarGraphOn = 0;
    {
        QPainter dc(&picture_);
        DrawCurveBar(57, 1, 1, 200, 300, 40, 16, dc, 4);
    }
    EXPECT_EQ(LastCurveY[1][1], 57);
    EXPECT_EQ(CurveTopMargin[1][1], 4);
    EXPECT_EQ(changedPixels(), 0);
    BarGraphOn = 1;
    BarGraphStyle = 3;
    {
        QPainter dc(&picture_);
        DrawCurveBar(57, 1, 1, 200, 300, 40, 16, dc, 4);
    }
    // The column right of the plot: x0 = left + scale + plot width + 1, filled from y down to H - T.
    EXPECT_NE(picture_.pixel(16 + 40 + 300 + 1 + 2, 100), QColor(Qt::white).rgb());
    BarGraphOn = 0;
}

TEST_F(ReportViewDrawingTest, LegendRowsMarksAndLimits) {
    LegendRowPitch = 20;
    ShowVariableName = 1;
    addTestCurve(1, numberCurve({1}).named("a"));
    addTestCurve(1, numberCurve({1}).numbered(2).named("b"));
    addTestCurve(1, numberCurve({1}).numbered(2).named("c"));
    addTestCurve(1, bitCurve({1}).named(" valve "));
    std::vector<TLegendLine> lines = CurveLegendLines(1, 16, 200, 300, 40);
    ASSERT_EQ(lines.size(), 4u);
    const int x = 16 + 40 + 23;
    EXPECT_EQ(lines[2].Y, 45);
    ASSERT_EQ(lines[2].Mark.size(), 2u);  // slot 3 shares slot 2's scale: the bracket joins them
    EXPECT_EQ(lines[2].Mark[0], QLine(x - 10, 33, x - 10, 53));
    EXPECT_EQ(lines[1].Mark[0], QLine(x - 16, 32, x - 4, 32));  // the first of its number: a tick
    EXPECT_EQ(lines[0].Text, "[1:1]a[0]");                      // the last drawn value, no unit
    EXPECT_EQ(lines[3].Text, "[1.4]valve");
    EXPECT_TRUE(lines[3].Mark.empty());
    // A row that would start at 12 x i >= H gets none; the text is cut at plot width / 6 characters.
    lines = CurveLegendLines(1, 16, 36, 30, 40);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text, "[1:1]");
    LegendRowPitch = 16;
}

TEST_F(ReportViewDrawingTest, GraphModeCaptionTakesTheLastMatch) {
    addTestCurve(1, numberCurve({1}));
    AreaSettings[1].StandardTimeView = 1;
    EXPECT_EQ(GraphModeCaptionText(1), "");
    AreaSettings[1].FftAmplitude = 1;
    AreaSettings[1].IntegralFirstCurve = 1;
    EXPECT_EQ(GraphModeCaptionText(1), "Integral the first curve");  // 24 characters: 120 pixels left
    AreaSettings[1].TimeAlign = 1;
    EXPECT_EQ(GraphModeCaptionText(1), "Time Align");
}

TEST_F(ReportViewDrawingTest, TimeLabelsNeedATimeScale) {
    addTestCurve(1, numberCurve({1}));
    GridStepMs = 2000;
    ViewMsPerPixel = 0;
    {
        QPainter dc(&picture_);
        DrawTimeAxisLabels(1, dc, 400, Qt::black, 200, 300, 40, 16, DataBeginTime);
    }
    EXPECT_EQ(changedPixels(), 0) << "not even the strip";
    ViewMsPerPixel = 20;
    {
        QPainter dc(&picture_);
        DrawTimeAxisLabels(1, dc, 400, Qt::black, 200, 300, 40, 16, DataBeginTime);
    }
    EXPECT_EQ(picture_.pixel(5, 210), QColor(Qt::black).rgb());
    const std::vector<TAxisLabel> labels = TimeLabels(1, 16, 40, 300, DataBeginTime);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0].X, 16 + 40 - 40);
}

}  // namespace
