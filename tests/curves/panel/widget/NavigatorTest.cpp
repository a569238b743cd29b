// The navigator of the statistics window over a real panel: its picture of the whole loaded range, the
// frame over the view's share of it, and a drag of the frame that moves the view by the same share. The
// pictures are kept in the test artifacts.
#include <QImage>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "curves/PanelExtensions.h"
#include "curves/PanelTestModel.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/NavigatorPicture.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/StatisticsWindow.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::numberCurve;

constexpr int kNavigatorWidth = 400;

std::vector<float> sine(int count, double cycles) {
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * M_PI * cycles * i / count));
    return values;
}

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        panel = new TPanelA;
        panel->SetFrameSize({900, 400, 400});
        panel->InitDrawing();
        grid = new TfrmSingalGrid;
        grid->SetPanel(panel);
        grid->InstallPanelHooks();
        grid->resize(kNavigatorWidth, 160);
        grid->PageControl1()->setCurrentIndex(1);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid, qortest::kWaitBoundMs));
    }
    void TearDown() override {
        delete grid;
        panel->FreeDrawing();
        delete panel;
        PanelExtensions = TPanelExtensions{};
    }
    void keep(const QImage& picture, const char* name) {
        picture.save(QString::fromStdString((qortest::artifactDir() / name).string()));
    }
    // The navigator plot width over which the view's share is measured.
    int navigatorPlot() const { return grid->Panel1()->width() - YScaleWidth - RightStripWidth; }

    TPanelA* panel = nullptr;
    TfrmSingalGrid* grid = nullptr;
};

TEST_F(NavigatorTest, TheFrameCoversTheViewsShareAndADragMovesTheViewByTheSameShare) {
    // One minute of 10 ms samples; the view shows its second quarter.
    addTestCurve(1, numberCurve(sine(6000, 3)).period(10).ranged(1, -1));
    const double range = DataEndTime - DataBeginTime;
    ViewBeginTime = DataBeginTime + range / 4;
    ViewEndTime = DataBeginTime + range / 2;
    panel->AllRefresh();
    QApplication::processEvents();
    const TNavigatorFrame& frame = grid->Panel1()->Frame;
    const int plot = navigatorPlot();
    EXPECT_NEAR(frame.NavLeft, YScaleWidth + plot / 4.0, 2);
    EXPECT_NEAR(frame.NavRight, YScaleWidth + plot / 2.0, 2);
    EXPECT_FALSE(grid->Panel1()->BandPicture.isNull());
    keep(grid->Panel1()->grab().toImage(), "navigator-before-drag.png");

    // The frame dragged a quarter of the plot to the right.
    const int y = grid->Panel1()->height() / 2;
    const QPoint from((frame.NavLeft + frame.NavRight) / 2, y);
    const QPoint to = from + QPoint(plot / 4, 0);
    QTest::mousePress(grid->Panel1(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, grid->Panel1()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(grid->Panel1(), &move);
    QTest::mouseRelease(grid->Panel1(), Qt::LeftButton, {}, to);
    QApplication::processEvents();
    EXPECT_NEAR((ViewBeginTime - DataBeginTime) / range, 0.5, 0.01);
    EXPECT_NEAR((ViewEndTime - DataBeginTime) / range, 0.75, 0.01);
    keep(grid->Panel1()->grab().toImage(), "navigator-after-drag.png");
}

TEST_F(NavigatorTest, PaintingTheNavigatorRecomposesTheCurvePanel) {
    addTestCurve(1, numberCurve(sine(600, 1)).ranged(1, -1));
    panel->AllRefresh();
    grid->Panel1()->BandPicture = QImage();
    PanelBackBuffer.fill(Qt::white);
    grid->Panel1()->repaint();
    // The paint had the panel compose its view anew, which handed the navigator picture over.
    EXPECT_FALSE(grid->Panel1()->BandPicture.isNull());
    EXPECT_NE(PanelBackBuffer.pixel(PanelBackBuffer.width() / 2, 60) | 0xFF000000u, qRgb(255, 255, 255));
}

TEST_F(NavigatorTest, EachPixelColumnOfADenseCurveIsOneVerticalStrokeOverItsExtremes) {
    // 100,000 samples alternating between the range's ends: every column spans the whole plot height.
    std::vector<float> values(100000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = i % 2 ? 1.0f : -1.0f;
    addTestCurve(1, numberCurve(values).period(0.6).ranged(1, -1).coloured(0x0000FF));
    DataEndTime = DataBeginTime + 60000 / kMsPerDay;
    YScaleWidth = 60;
    RightStripWidth = 0;
    DrawNavigatorTimeBase(1, kNavigatorWidth, 100, DataBeginTime, DataEndTime);
    EXPECT_EQ(NavigatorPlotWidth(kNavigatorWidth), 340);
    keep(NavigatorBackground, "navigator-dense.png");
    const QRgb red = qRgb(255, 0, 0);
    int fullColumns = 0;
    for (int x = 61; x < 399; ++x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < 87; ++y)
            if ((NavigatorBackground.pixel(x, y) | 0xFF000000u) == red) {
                if (top < 0) top = y;
                bottom = y;
            }
        if (top >= 0 && bottom - top > 60) ++fullColumns;
    }
    EXPECT_GE(fullColumns, 330);
}

TEST_F(NavigatorTest, FewSamplesAreDrawnWithDots) {
    YScaleWidth = 60;
    RightStripWidth = 0;
    addTestCurve(1, numberCurve({0, 1, 0, 1, 0, 1, 0, 1, 0, 1}).period(6000).ranged(1, 0).coloured(0x0000FF));
    DrawNavigatorTimeBase(1, kNavigatorWidth, 100, DataBeginTime, DataEndTime);
    const QImage lines = NavigatorBackground.copy();
    keep(lines, "navigator-dots.png");
    // A dot is wider than a line: at the first sample (x = 60) the curve's colour covers a few columns at
    // its level.
    int dotted = 0;
    for (int x = 58; x <= 63; ++x)
        for (int y = 0; y < 87; ++y)
            if ((lines.pixel(x, y) | 0xFF000000u) == qRgb(255, 0, 0)) ++dotted;
    EXPECT_GE(dotted, 6);
}

// A curve whose values reach six digits has level labels of ten characters ("123456.000"), wider than the
// panel's Y scale. The navigator has no strip left of its scale as an area of the panel has: its strip
// widens to the widest label, so no label loses its first digits at the picture's edge, and the frame and a
// drag measure the view's share over the plot right of that strip.
TEST_F(NavigatorTest, SixDigitLevelLabelsFitInTheNavigatorsStrip) {
    std::vector<float> values(6000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(100000 + 20 * i);
    addTestCurve(1, numberCurve(values).period(10).ranged(223456, 100000).coloured(0x0000FF));
    const double range = DataEndTime - DataBeginTime;
    ViewBeginTime = DataBeginTime + range / 4;
    ViewEndTime = DataBeginTime + range / 2;
    panel->AllRefresh();
    QApplication::processEvents();

    const QImage picture = grid->Panel1()->BandPicture;
    ASSERT_FALSE(picture.isNull());
    keep(picture, "navigator-six-digits.png");
    const int widest = LevelLabelsWidth(1, NavigatorPlotHeight(picture.height()));
    ASSERT_GT(widest, YScaleWidth) << "the labels are wider than the panel's scale";
    const int strip = NavigatorScaleWidth();
    EXPECT_EQ(strip, widest);
    EXPECT_EQ(NavigatorPlotWidth(picture.width()), picture.width() - strip - RightStripWidth);

    // The labels are drawn in the curve's colour, which nothing else puts left of the plot; the first
    // column holds none of them, where a label begun left of the picture would leave its cut digit.
    const QRgb red = qRgb(255, 0, 0);
    const auto labelInk = [&](int x) {
        int ink = 0;
        for (int y = 0; y < NavigatorPlotHeight(picture.height()); ++y)
            if ((picture.pixel(x, y) | 0xFF000000u) == red) ++ink;
        return ink;
    };
    EXPECT_EQ(labelInk(0), 0);
    int inkColumns = 0;
    for (int x = 1; x < strip; ++x) inkColumns += labelInk(x) > 0 ? 1 : 0;
    EXPECT_GT(inkColumns, widest / 2);

    const TNavigatorFrame& frame = grid->Panel1()->Frame;
    const int plot = NavigatorPlotWidth(grid->Panel1()->width());
    EXPECT_NEAR(frame.NavLeft, strip + plot / 4.0, 2);
    EXPECT_NEAR(frame.NavRight, strip + plot / 2.0, 2);
    const QPoint from((frame.NavLeft + frame.NavRight) / 2, grid->Panel1()->height() / 2);
    const QPoint to = from + QPoint(plot / 4, 0);
    QTest::mousePress(grid->Panel1(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, grid->Panel1()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(grid->Panel1(), &move);
    QTest::mouseRelease(grid->Panel1(), Qt::LeftButton, {}, to);
    QApplication::processEvents();
    EXPECT_NEAR((ViewBeginTime - DataBeginTime) / range, 0.5, 0.01);
}

}  // namespace
}  // namespace qor
