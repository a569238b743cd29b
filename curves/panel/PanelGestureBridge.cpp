/*
 * Ties the global hook tables PanelCommands and PanelPointer to one panel window and translates Qt
 * buttons and cursor shapes to and from the panel's own codes. The constructor fills the hooks
 * with lambdas that hold the bridge, and the destructor empties them. The panel must therefore
 * outlive any hook call, and two bridges must not be alive together, because the second takes over
 * the hooks and whichever dies first clears them for both.
 */
#include "curves/panel/PanelGestureBridge.h"

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/commands/PanelZones.h"

namespace qor {

namespace {

constexpr int kPlayTimerMs = 100;

}  // namespace

std::optional<TMouseButton> GestureButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return TMouseButton::Left;
        case Qt::RightButton:
            return TMouseButton::Right;
        case Qt::MiddleButton:
            return TMouseButton::Middle;
        default:
            return std::nullopt;
    }
}

bool IsWheelZone(int x, int y) {
    return AreaWithTimeStripAt(x, y) > 0 || AreaWithPlotAt(x, y) > 0 || AreaWithYScaleStripAt(x, y) > 0;
}

// Indexes without a case get the plain arrow. kCursorHeight and kCursorMove must differ from the
// numbers listed here, or the switch does not compile.
QCursor PanelCursorShape(int cursorIndex) {
    switch (cursorIndex) {
        case 1:
        case 2:
        case 5:
        case 6:
        case 9:
        case 10:
            return QCursor(Qt::OpenHandCursor);  // a legend handle
        case 3:
        case 4:
        case 7:
        case 8:
            return QCursor(Qt::SplitHCursor);  // an x cursor
        case 12:
        case 13:
        case 14:
        case 15:
            return QCursor(Qt::SplitVCursor);  // a y cursor
        case kCursorHeight:
            return QCursor(Qt::SizeVerCursor);
        case kCursorMove:
            return QCursor(Qt::SizeHorCursor);
        default:
            return QCursor(Qt::ArrowCursor);
    }
}

// With r[0] = 100 and r[1] = 40, a mark before the row has its tip at (98, 40), its triangle
// corners at (93, 36) and (93, 44), and a line running to (89, 40) and then to (89, 46). The bend
// turns towards the row in both cases: down from the top edge, up from the bottom edge.
TLegendArrow InsertionMarkArrow(int area, int row, bool before) {
    if (!IsValidArea(area) || !IsValidSlot(row)) return {};
    const TLegendRowRect& r = LegendRowRects[area][row];
    const int32_t y = before ? r[1] : r[7];
    const int32_t tip = r[0] - 2;
    const int32_t bend = y + (before ? 6 : -6);
    return {tip, y, tip - 5, y - 4, tip - 5, y + 4, tip - 5, y, tip - 9, y, tip - 9, bend};
}

TPanelGestureBridge::TPanelGestureBridge(TPanelWindow& panel) : panel_(panel) {
    playTimer_.setInterval(kPlayTimerMs);
    QObject::connect(&playTimer_, &QTimer::timeout, [] { PlayTimerTick(); });
    rubberBand_ = new QRubberBand(QRubberBand::Rectangle, &panel);
    rubberBand_->hide();

    TPanelCommandHooks& c = PanelCommands;
    c.AllRefresh = [this] { panel_.AllRefresh(); };
    c.ComposeView = [this](bool toNavigator) { panel_.ComposeView(toNavigator); };
    c.RecomposeIfIdle = [this] { panel_.RecomposeIfIdle(); };
    c.HighlightSelectedArea = [this] { panel_.HighlightSelectedArea(); };
    c.PlaceAreaControls = [this](int count) { panel_.PlaceAreaControls(count); };
    // Starting a timer that already runs restarts its interval, so a repeated "on" delays the next
    // tick.
    c.SetPlayTimer = [this](bool on) {
        if (on)
            playTimer_.start();
        else
            playTimer_.stop();
    };
    c.FrameClientHeight = [this] { return panel_.FrameSize().ClientHeight; };
    c.ClearPanelWindow = [this] { panel_.update(); };

    TPanelPointerHooks& p = PanelPointer;
    p.SetPanelCursor = [this](int index) { panel_.setCursor(PanelCursorShape(index)); };
    p.ShowRubberBand = [this](const QRect& rect) {
        if (rubberBand_ == nullptr) return;
        // A null rectangle, with width and height both 0, is the request to hide the band.
        if (rect.isNull()) {
            rubberBand_->hide();
            return;
        }
        // A drag up or to the left gives a negative width or height; normalizing swaps the
        // corners.
        rubberBand_->setGeometry(rect.normalized());
        rubberBand_->show();
    };
    // The pointer is held inside the plot by clamping its positions; the grab keeps the events coming
    // while it is outside the panel.
    p.GrabPointer = [this](bool grab) {
        if (grab)
            panel_.grabMouse();
        else
            panel_.releaseMouse();
    };
    p.TakeFocus = [this] { panel_.setFocus(); };
    p.ShowInsertionMark = [this](int area, int row, bool before) { showInsertionMark(area, row, before); };
}

// An invalid area or row yields the all-zero arrow, which replaces the stored one and so removes
// the mark.
void TPanelGestureBridge::showInsertionMark(int area, int row, bool before) {
    // The stored arrow replaces the previous mark; the panel's paint draws it over the picture.
    DrawLegendArrow(InsertionMarkArrow(area, row, before));
    panel_.update();
}

TPanelGestureBridge::~TPanelGestureBridge() {
    playTimer_.stop();
    TPanelCommandHooks& c = PanelCommands;
    c.AllRefresh = nullptr;
    c.ComposeView = nullptr;
    c.RecomposeIfIdle = nullptr;
    c.HighlightSelectedArea = nullptr;
    c.PlaceAreaControls = nullptr;
    c.SetPlayTimer = nullptr;
    c.FrameClientHeight = nullptr;
    c.ClearPanelWindow = nullptr;
    TPanelPointerHooks& p = PanelPointer;
    p.SetPanelCursor = nullptr;
    p.ShowRubberBand = nullptr;
    p.GrabPointer = nullptr;
    p.TakeFocus = nullptr;
    p.ShowInsertionMark = nullptr;
    // The band is a child of the panel, so the panel may have deleted it already; the QPointer is
    // then null and the delete does nothing.
    delete rubberBand_.data();
}

}  // namespace qor
