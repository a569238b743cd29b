// The per-area controls of the main window: the "X" button, the move bars with their marker, the area move
// they arm and the scrolling frame that does not follow the focus.
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AreaButtons.h"
#include "app/Frame2.h"
#include "curves/PanelCommandHooks.h"
#include "curves/PanelExtensions.h"
#include "curves/PanelTestModel.h"
#include "curves/commands/CurveMoves.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/panel/PanelA.h"

namespace qor {
namespace {

// Drives the controls beside the areas of a bare TPanelA, with no main window around it. The
// fixture gives three areas one curve each, named area1 to area3, so the name in a curve slot
// tells after a move or a removal which area now stands where. The panel asks for its controls
// through the CreateAreaControls hook, which leads to TAreaButtons. Model, gesture state and hook
// tables are globals, so they are reset before a test or emptied after it.
class AreaButtons : public ::testing::Test {
protected:
    // The hook and the curves are in place before show() and AllRefresh(), because the tests read
    // AreaPlotRects straight away and need the layout of three filled areas.
    void SetUp() override {
        qortest::resetPanelModel();
        ResetMouseGestureState();
        panel = new TPanelA;
        panel->SetFrameSize({900, 500, 500});
        panel->InitDrawing();
        buttons = new TAreaButtons(panel, panel);
        panel->CreateAreaControls = [this](int area) { return buttons->CreateAreaButtons(area); };
        for (int area = 1; area <= 3; ++area) {
            std::vector<float> values(100, 0.5f);
            qortest::addTestCurve(area, qortest::numberCurve(values).named("area" + std::to_string(area)));
        }
        panel->show();
        panel->AllRefresh();
    }
    // FreeDrawing() is the counterpart of InitDrawing() and needs the living panel, so it comes
    // before the delete.
    void TearDown() override {
        panel->FreeDrawing();
        delete panel;
        PanelExtensions = TPanelExtensions{};
        PanelCommands = {};
    }
    std::string firstCurve(int area) const { return CurveSlots[area][1].Name.str(); }

    TPanelA* panel = nullptr;
    TAreaButtons* buttons = nullptr;
};

TEST_F(AreaButtons, ControlsAreMadeOnceWithTheirSizes) {
    const TPanelA::TAreaControls first = buttons->CreateAreaButtons(2);
    const TPanelA::TAreaControls again = buttons->CreateAreaButtons(2);
    EXPECT_EQ(first.CloseButton, again.CloseButton);
    EXPECT_EQ(first.MoveBar1, again.MoveBar1);
    EXPECT_EQ(first.CloseButton->size(), QSize(12, 12));  // LeftStripWidth 16
    EXPECT_EQ(first.MoveBar1->width(), 3);
    EXPECT_EQ(static_cast<QPushButton*>(first.CloseButton.data())->text(), "X");
    // An area number out of range gives an empty CloseButton rather than a new control.
    EXPECT_EQ(buttons->CreateAreaButtons(33).CloseButton, nullptr);
}

TEST_F(AreaButtons, MarkerOnlyStrictlyInsideAPlotOrStrip) {
    const TPixelRect& r = AreaPlotRects[2];
    EXPECT_TRUE(AreaMoveMarker(r.Left, r.Top + 10).isEmpty());  // on the border
    EXPECT_TRUE(AreaMoveMarker(r.Left + 10, r.Bottom).isEmpty());
    // A point inside the plot marks the whole plot: a closed outline of five points, the last one
    // returning to the first.
    const QPolygon merge = AreaMoveMarker(r.Left + 10, r.Top + 10);
    ASSERT_EQ(merge.size(), 5);
    EXPECT_EQ(merge[1], QPoint(r.Right - 1, r.Top));
    const QPolygon below = AreaMoveMarker(r.Left + 10, r.Bottom + 5);
    ASSERT_EQ(below.size(), 5);
    // The strip's marker starts at the area's top plus its height and ends 12 pixels below the
    // plot, so Bottom + 5 falls inside it.
    EXPECT_EQ(below[0], QPoint(r.Left, r.Top + AreaSettings[2].AreaHeight));
    EXPECT_EQ(below[2], QPoint(r.Right - 1, r.Bottom + 12));
}

TEST_F(AreaButtons, MoveBarArmsAMoveThatThePanelCarriesOut) {
    QWidget* bar = buttons->CreateAreaButtons(1).MoveBar1;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 5));
    EXPECT_EQ(AreaMovePending, 1);
    DisarmAreaMove();  // moving over the tool bar first: nothing moves
    // Bottom + 6 is in the strip under the last area, so a move carried out here puts area 1
    // behind area 3.
    const QPoint strip(AreaPlotRects[3].Left + 50, AreaPlotRects[3].Bottom + 6);
    QTest::mouseMove(panel, strip);
    EXPECT_EQ(firstCurve(1), "area1");

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 5));
    // The release on the bar leaves the move armed; the next mouse move over the panel carries it
    // out. The order 1, 2, 3 becomes 2, 3, 1.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(1, 5));
    QTest::mouseMove(panel, strip);
    EXPECT_EQ(firstCurve(1), "area2");
    EXPECT_EQ(firstCurve(3), "area1");
    EXPECT_EQ(AreaMovePending, 0);
}

TEST_F(AreaButtons, TheXButtonRemovesItsArea) {
    auto* close = static_cast<QPushButton*>(buttons->CreateAreaButtons(2).CloseButton.data());
    close->click();
    EXPECT_EQ(AreaCount, 2);
    EXPECT_EQ(firstCurve(2), "area3");
}

TEST_F(AreaButtons, FrameScrollsToAControlOnlyWhenAsked) {
    TFrame2 frame;
    auto* inner = new QWidget;
    inner->resize(200, 2000);
    auto* low = new QPushButton(inner);
    low->move(10, 1800);
    frame.setWidget(inner);
    frame.resize(200, 200);
    frame.show();
    // The button lies at y = 1800 in a frame 200 high, far out of sight, yet the frame stays at 0
    // while ScrollOnFocus has its default.
    frame.AutoScrollInView(low);
    EXPECT_EQ(frame.verticalScrollBar()->value(), 0);
    frame.ScrollOnFocus = true;
    frame.AutoScrollInView(low);
    EXPECT_GT(frame.verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace qor
