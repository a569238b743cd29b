// The panel as a window: its size inside a scrolling frame, the per-area controls, the cursor lines
// laid over the composed picture, the live refresh handed to the panel's thread and composed where the
// window shows it.
#include <QCoreApplication>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "curves/ComposedByHand.h"
#include "curves/PanelExtensions.h"
#include "curves/PanelTestModel.h"
#include "curves/drawing/NavigatorPicture.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/TimeBaseDrawing.h"
#include "curves/panel/PanelA.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/PanelHooks.h"
#include "main/WaitFor.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::numberCurve;

std::vector<float> flat(float value) {
    return std::vector<float>(600, value);
}

QRgb pixelAt(QPoint p) {
    return PanelBackBuffer.pixel(p) | 0xFF000000u;
}

class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        panel = new TPanelA;
        panel->SetFrameSize({900, 500, 500});
        panel->InitDrawing();
    }
    void TearDown() override {
        panel->FreeDrawing();
        delete panel;
        PanelExtensions = TPanelExtensions{};
    }
    // Twelve areas' panel in a 700 x 400 scrolling frame, shown and drawn.
    void showInFrame(QScrollArea& frame) {
        for (int area = 1; area <= 12; ++area) addTestCurve(area, numberCurve(flat(area / 13.0f)));
        frame.resize(700, 400);
        frame.setWidget(panel);
        frame.show();
        panel->SetParentFrame(&frame);
        panel->AllRefresh();
    }
    TPanelA* panel = nullptr;
};

TEST_F(PanelWindowTest, FollowsTheSizeOfItsScrollingFrame) {
    QScrollArea frame;
    showInFrame(frame);
    const TFrameSize size = panel->FrameSize();
    EXPECT_EQ(size.Width, 700);
    EXPECT_LE(size.ClientHeight, 400);
    EXPECT_EQ(PanelHeight, 12 * (60 + 13) + 2 * FrameBorder);  // too many areas: the minimum height each
    EXPECT_EQ(PanelWidth, 700 - VScrollBarWidth);
    EXPECT_EQ(panel->size(), QSize(PanelWidth, PanelHeight));
    frame.takeWidget();
}

// The whole panel as a composition gives it (curves/ComposedByHand.h), of the panel's size.
QImage composedByHand(const std::function<void(QImage&)>& layOver) {
    return ComposedByHand(QSize(PanelWidth, PanelHeight), layOver);
}

// A live refresh composes the rows the window shows. Rows scrolled into sight afterwards, and the whole
// picture that the clipboard, reports and printing read, are what a whole composition of the same area
// pictures gives, whatever is laid over it or was drawn over the buffer between two refreshes.
TEST_F(PanelWindowTest, ALiveRefreshComposesWhatTheWindowShowsAndTheRestWhenItComesIntoSightOrIsRead) {
    QScrollArea frame;
    showInFrame(frame);
    ASSERT_TRUE(qortest::WaitFor([&] { return !panel->visibleRegion().isEmpty(); }));
    ASSERT_GT(PanelHeight, 2 * frame.viewport()->height());
    // A readout across the rows shown at first and those below them, where the mouse is: it moves between
    // two compositions, and a composition shows it where it is then.
    QRect across;
    const std::function<void(QImage&)> readout = [&](QImage& back) {
        across = QRect(across.left() + 7, frame.viewport()->height() - 30, 40, 60);
        QPainter(&back).fillRect(across, Qt::magenta);
    };
    const struct {
        const char* Case;
        std::function<void(QImage&)> LaidOver;  // the readouts of every composition
        bool DrawnOver;                          // another hand draws over the buffer after the refreshes
    } cases[] = {
        {"nothing laid over", nullptr, false},
        {"readouts laid over", readout, false},
        {"drawn over by another hand", nullptr, true},
    };
    for (const auto& c : cases) {
        PanelExtensions.ComposeReadouts = c.LaidOver;
        across = QRect(AreaPlotLefts[1], 0, 0, 0);
        frame.verticalScrollBar()->setValue(0);
        for (int round = 1; round <= 2; ++round) {
            // What a live refresh draws: every area picture changes.
            for (int area = 1; area <= AreaCount; ++area)
                QPainter(&AreaImages[area]).fillRect(AreaPlotLefts[area] - AreaColumnLefts[area] + 10 * round, 5,
                                                     30, 20, QColor(20 * area, 40 * round, 0));
            panel->ComposeShownView();
        }
        const QRect shown = panel->visibleRegion().boundingRect();
        ASSERT_FALSE(shown.isEmpty()) << c.Case;
        EXPECT_TRUE(panel->grab(shown).toImage() == composedByHand(c.LaidOver ? [&](QImage& back) {
            QPainter(&back).fillRect(across, Qt::magenta);
        } : std::function<void(QImage&)>()).copy(shown)) << c.Case;
        if (!c.LaidOver) {  // the rows below the window are left to their paint
            const QRect below(0, shown.bottom() + 1, PanelWidth, 100);
            EXPECT_FALSE(PanelBackBuffer.copy(below) == composedByHand(nullptr).copy(below)) << c.Case;
        }
        if (c.DrawnOver) readout(PanelBackBuffer);

        frame.verticalScrollBar()->setValue(frame.verticalScrollBar()->maximum());
        const QRect scrolled = panel->visibleRegion().boundingRect();
        ASSERT_GT(scrolled.top(), shown.bottom()) << c.Case;
        const QImage scrolledIn = panel->grab(scrolled).toImage();
        const QImage whole = WholePanelPicture().copy();
        // The readout where the last composition laid it.
        const QImage expected = composedByHand(c.LaidOver ? [&](QImage& back) {
            QPainter(&back).fillRect(across, Qt::magenta);
        } : std::function<void(QImage&)>());
        EXPECT_TRUE(scrolledIn == expected.copy(scrolled)) << c.Case;
        EXPECT_TRUE(whole == expected) << c.Case;
    }
    PanelExtensions.ComposeReadouts = nullptr;
    frame.takeWidget();
}

TEST_F(PanelWindowTest, PlacesTheControlsOfAreasInUseAndParksTheOthers) {
    addTestCurve(1, numberCurve(flat(0.5f)));
    addTestCurve(2, numberCurve(flat(0.5f)));
    QWidget owner;
    int created = 0;
    panel->CreateAreaControls = [&](int) {
        ++created;
        TPanelA::TAreaControls controls;
        controls.CloseButton = new QWidget(&owner);
        controls.MoveBar1 = new QFrame(&owner);
        controls.MoveBar2 = new QFrame(&owner);
        return controls;
    };
    int selectedRow = -1;
    panel->StatGridRowCount = [] { return 10; };
    panel->SelectStatGridRow = [&](int row) { selectedRow = row; };

    panel->AllRefresh();
    EXPECT_EQ(created, 2);
    // Removing area 2 from use parks its controls; they are kept, not made again.
    CurveSlots[2][1] = TCurveSlot{};
    panel->AllRefresh();
    panel->AllRefresh();
    EXPECT_EQ(created, 2);
    const QList<QWidget*> children = owner.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 6);
    EXPECT_EQ(children[0]->pos(), QPoint(AreaColumnLefts[1] + 4, AreaTops[1] + 2));
    EXPECT_EQ(children[1]->geometry(),
              QRect(AreaColumnLefts[1] + 6, AreaTops[1] + 19, 3, AreaSettings[1].AreaHeight - 16 - 6));
    EXPECT_EQ(children[3]->pos().y(), kParkedControlY);
    EXPECT_EQ(children[5]->pos().y(), kParkedControlY);

    SelectedArea = 1;
    panel->HighlightSelectedArea();
    EXPECT_EQ(children[1]->palette().color(QPalette::Window), QColor(125, 175, 233));
    EXPECT_EQ(children[4]->palette().color(QPalette::Window), QColor(183, 188, 168));
    EXPECT_EQ(selectedRow, 1);
}

TEST_F(PanelWindowTest, CursorLinesCrossEveryAreaOfTheirColumnOnly) {
    for (int area = 1; area <= 2; ++area)
        addTestCurve(area, numberCurve(flat(0.5f)).coloured(0xFF0000));  // blue
    ColumnCount = 2;
    AreaSettings[1].AreaColumn = 1;
    AreaSettings[2].AreaColumn = 2;
    ShowX1X2 = 1;
    panel->AllRefresh();
    CursorX1Pos = AreaPlotLefts[2] + 100;  // inside the plot of column 2
    CursorX2Pos = AreaPlotLefts[2] - 10;   // in the scale strip between the plots: no line
    panel->ComposeView(true);
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(pixelAt(QPoint(CursorX1Pos, AreaTops[2] + 5)), red);         // the marker at the top
    EXPECT_EQ(pixelAt(QPoint(CursorX1Pos - 1, AreaBottoms[2] - 5)), red);  // and at the bottom
    EXPECT_NE(pixelAt(QPoint(CursorX2Pos, AreaTops[2] + 5)), red);
    EXPECT_EQ(CursorLineTops[2], AreaTops[2]);

    ShowX1X2 = 0;
    panel->ComposeView(true);
    EXPECT_NE(pixelAt(QPoint(CursorX1Pos, AreaTops[2] + 5)), red);
}

TEST_F(PanelWindowTest, NothingIsComposedWhileCurvesAreDrawnOrTheProgramCloses) {
    addTestCurve(1, numberCurve(flat(0.5f)));
    panel->AllRefresh();
    CurveDrawBusy = true;
    EXPECT_FALSE(ComposePanel(true));
    CurveDrawBusy = false;
    ProgramClosing = true;
    EXPECT_FALSE(ComposePanel(true));
    const int64_t drawn = AreaDrawCounts.Drawn;
    AreaDirty[1] = 1;
    panel->AllRefresh();
    EXPECT_EQ(AreaDrawCounts.Drawn, drawn);
    ProgramClosing = false;
    EXPECT_TRUE(ComposePanel(true));
}

TEST_F(PanelWindowTest, NavigatorMarksFollowTheViewAndItsOverviewIsDrawnOnlyOnChange) {
    addTestCurve(1, numberCurve(flat(0.5f)));
    int refreshed = 0;
    int overviews = 0;
    PanelExtensions.NavigatorPanelSize = [] { return QSize(400, 100); };
    PanelExtensions.NavigatorPageShown = [] { return true; };
    PanelExtensions.NavigatorRefresh = [&] { ++refreshed; };
    PanelExtensions.DrawNavigatorTimeBase = [&](int area, int width, int, double begin, double end) {
        ++overviews;
        EXPECT_EQ(area, 1);
        EXPECT_EQ(width, 400);
        EXPECT_EQ(begin, DataBeginTime);
        EXPECT_EQ(end, DataEndTime);
        qortest::bufferOf(1, 1).FirstDrawnIndex = 12345;  // the overview draws the whole range
    };
    panel->AllRefresh();
    const int width = 400 - 3 - YScaleWidth - RightStripWidth;
    EXPECT_EQ(NavigatorX1, YScaleWidth);
    EXPECT_EQ(NavigatorX2, width + YScaleWidth);
    EXPECT_EQ(overviews, 1);
    EXPECT_EQ(qortest::bufferOf(1, 1).FirstDrawnIndex, 0);  // the area's own drawing is kept

    ViewBeginTime = DataBeginTime + (DataEndTime - DataBeginTime) / 2;
    panel->AllRefresh();
    EXPECT_EQ(NavigatorX1, width / 2 + YScaleWidth);
    EXPECT_EQ(overviews, 1);
    EXPECT_EQ(refreshed, 2);
    NavigatorRedrawRequested = true;
    panel->AllRefresh();
    EXPECT_EQ(overviews, 2);
}

TEST_F(PanelWindowTest, AnswersTheDataLayerThroughItsHooks) {
    addTestCurve(1, numberCurve(flat(0.5f)));
    addTestCurve(2, numberCurve(flat(0.5f)));
    CurvePanelHooksInUse().allRefresh();
    EXPECT_EQ(AreaDrawCounts.Drawn, 2);
    CurvePanelHooksInUse().selectArea(2);
    EXPECT_EQ(SelectedArea, 2);
    CurvePanelHooksInUse().selectArea(40);  // no such area: nothing changes
    EXPECT_EQ(SelectedArea, 2);

    panel->FreeDrawing();
    CurvePanelHooksInUse().allRefresh();  // the do-nothing hooks again
    EXPECT_EQ(AreaDrawCounts.Drawn, 2);
    panel->InitDrawing();
}

// A live refresh hands its composition to the panel's thread; a hand-over still queued when its panel is
// destroyed is dropped, and the next panel's live refreshes must still be composed.
TEST_F(PanelWindowTest, ALiveRefreshDroppedWithItsPanelLeavesTheNextPanelComposing) {
    addTestCurve(1, numberCurve(flat(0.5f)));
    RealtimeDataMode = true;
    MonitoringOn = true;
    ViewPaused = false;
    int composed = 0;
    // The live refresh's GUI part places the navigator's mark of the view, where there is a navigator.
    PanelExtensions.NavigatorPanelSize = [] { return QSize(400, 100); };
    PanelExtensions.NavigatorRefresh = [&] { ++composed; };
    const auto refreshFromWorker = [] { std::thread([] { CurvePanelHooksInUse().refreshOnline(); }).join(); };
    refreshFromWorker();
    panel->FreeDrawing();
    delete panel;
    panel = new TPanelA;
    panel->SetFrameSize({900, 500, 500});
    panel->InitDrawing();
    composed = 0;
    refreshFromWorker();
    QCoreApplication::processEvents();
    EXPECT_GT(composed, 0);
    RealtimeDataMode = false;
    MonitoringOn = false;
    ViewPaused = true;
}

}  // namespace
}  // namespace qor
