/*
 * Shows the composed curve picture in a widget and passes mouse events on to the panel's gesture
 * functions. A full refresh lays out the areas, places their controls, draws, and then asks for a
 * repaint; the paint itself goes through PaintPanel. Event handlers and refreshes take the curve
 * data lock, because other threads draw and compose as well. InitDrawing installs hooks that refer
 * back to this object, and FreeDrawing or the destructor must take them out before it goes.
 */
#include "curves/panel/PanelA.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include "curves/PanelExtensions.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/drawing/AreaDrawThreads.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/panel/PanelDataHooks.h"
#include "curves/panel/PanelGestureBridge.h"
#include "curves/statistics/StatisticsExtensions.h"
#include "curves/statistics/ValueReadouts.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"

namespace qor {

namespace {

const QColor kMoveBarColor(183, 188, 168);
const QColor kSelectedMoveBarColor(125, 175, 233);

void placeControl(QWidget* control, const TPixelRect& rect) {
    if (control != nullptr) control->move(rect.Left, rect.Top);
}

// Parked controls are moved away rather than hidden, so placing them again takes only a move.
void parkControl(QWidget* control) {
    if (control != nullptr) control->move(0, kParkedControlY);
}

// The controls of the areas above `count` go out of sight; they are kept for later.
template <typename Controls>
void parkControlsAbove(Controls& areaControls, int count) {
    for (int area = count + 1; area <= kAreaCount; ++area) {
        parkControl(areaControls[area].CloseButton);
        parkControl(areaControls[area].MoveBar1);
        parkControl(areaControls[area].MoveBar2);
    }
}

void colourControl(QWidget* control, const QColor& color) {
    if (control == nullptr) return;
    QPalette palette = control->palette();
    // Both roles are set because widgets differ in which one they paint their face with; the
    // Window colour also needs the automatic fill below.
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    control->setAutoFillBackground(true);
    control->setPalette(palette);
}

}  // namespace

TPanelA::TPanelA(QWidget* parent) : TPanelWindow(parent) {
    // Qt no longer clears the background before a paint, so paintEvent has to cover every pixel
    // asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves are wanted without a pressed button too.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);  // signals dragged from the signal tree
}

// The hooks go first: dataHooks_ is destroyed with the members after this body, and the
// busy-cursor function holds this pointer.
TPanelA::~TPanelA() {
    gestures_.reset();
    if (dataHooks_) SetCurvePanelHooks(nullptr);
    PanelExtensions.SetBusyCursor = nullptr;
}

void TPanelA::SetParentFrame(QWidget* frame) {
    parentFrame_ = frame;
}

// This size counts only while no parent frame is set; otherwise FrameSize measures the frame.
void TPanelA::SetFrameSize(const TFrameSize& size) {
    frameSize_ = size;
}

TFrameSize TPanelA::FrameSize() const {
    if (parentFrame_ == nullptr) return frameSize_;
    // A dock shown or hidden a moment ago resizes the frame only when the window's layout runs: it runs
    // now, so the areas are laid out for the frame as the window will show it.
    if (QLayout* windowLayout = parentFrame_->window()->layout()) windowLayout->activate();
    // The frame's height stands in for the client height until a scrolling frame supplies its
    // viewport's.
    TFrameSize size{parentFrame_->width(), parentFrame_->height(), parentFrame_->height()};
    if (const auto* scroll = qobject_cast<const QAbstractScrollArea*>(parentFrame_.data()))
        size.ClientHeight = scroll->viewport()->height();
    return size;
}

void TPanelA::InitDrawing() {
    InitPanelDrawing();
    InstallStatisticsExtensions();
    PanelExtensions.DrawAreasRealtime = DrawAreasRealtime;
    dataHooks_ = std::make_unique<TPanelDataHooks>(*this);
    // Only a plain pointer is handed over, so dataHooks_ must live until the hooks are set back to
    // null.
    SetCurvePanelHooks(dataHooks_.get());
    gestures_ = std::make_unique<TPanelGestureBridge>(*this);
    // The hourglass while curves are drawn for a paused view; only the window's own thread may set it.
    PanelExtensions.SetBusyCursor = [this](bool busy) {
        // Qt stacks override cursors, so each busy call needs its matching end. Both kinds are
        // ignored on other threads, which keeps the stack balanced.
        if (QThread::currentThread() != thread()) return;
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
}

// Undoes InitDrawing, taking the hooks out before the drawing state they work with is freed.
void TPanelA::FreeDrawing() {
    gestures_.reset();
    if (dataHooks_) {
        SetCurvePanelHooks(nullptr);
        dataHooks_.reset();
    }
    PanelExtensions.SetBusyCursor = nullptr;
    FreePanelDrawing();
    for (TAreaControls& controls : areaControls_) {
        delete controls.CloseButton.data();
        delete controls.MoveBar1.data();
        delete controls.MoveBar2.data();
        controls = TAreaControls{};
    }
    // Lets controlsOf create the controls anew if drawing is set up again.
    controlsCreated_.fill(false);
}

void TPanelA::LayoutAreas(const std::string&) {
    // The qualifier selects the free function; the member of the same name would hide it.
    qor::LayoutAreas(FrameSize());
    resize(PanelWidth, PanelHeight);
}

void TPanelA::AllRefresh() {
    const TCurveDataLock lock = LockCurveData();
    // A failed layout leaves the widget's size, the controls and the picture as they were.
    if (!LayoutPanel(FrameSize())) return;
    resize(PanelWidth, PanelHeight);
    // Placements come from the layout just made, so the controls can only be moved after it.
    PlaceAreaControls(AreaCount);
    DrawPanel();
    showComposedPicture();
}

void TPanelA::ComposeView(bool toNavigator) {
    const TCurveDataLock lock = LockCurveData();
    if (ComposePanel(toNavigator)) showComposedPicture();
}

void TPanelA::ComposeShownView() {
    const TCurveDataLock lock = LockCurveData();
    // The panel's part inside the scrolling frame and the window; what comes into sight later is composed
    // by its paint.
    if (ComposeShownPanel(true, visibleRegion().boundingRect())) showComposedPicture();
}

void TPanelA::RecomposeIfIdle() {
    if (CurveLoadBusy || CurveDrawBusy || AreaRemoveBusy || ViewResetBusy || ColumnSwitchBusy ||
        AreaMoveBusy || RubberBandActive)
        return;
    // Only a paused view is recomposed, with neither X1 nor X2 grabbed. A held drag button
    // prevents it too, unless YMarkOn is set.
    if ((!DragButtonDown || YMarkOn) && X1Grabbed == 0 && X2Grabbed == 0 && ViewPaused) ComposeView(true);
}

// Creates an area's controls on first use. Without a CreateAreaControls function it returns the
// empty entry, and a later call tries again.
TPanelA::TAreaControls& TPanelA::controlsOf(int area) {
    if (!controlsCreated_[area] && CreateAreaControls) {
        areaControls_[area] = CreateAreaControls(area);
        controlsCreated_[area] = true;
    }
    return areaControls_[area];
}

void TPanelA::PlaceAreaControls(int count) {
    // The count is used as an index limit, so it is held within the areas that exist.
    count = std::clamp(count, 0, kAreaCount);
    for (int area = 1; area <= count; ++area) {
        TAreaControls& controls = controlsOf(area);
        const TAreaControlPlacement placement = AreaControlPlacement(area);
        placeControl(controls.CloseButton, placement.CloseButton);
        // Each bar is 3 pixels wide and as high as its placement: Top 100 and Bottom 250 give 150.
        if (controls.MoveBar1 != nullptr)
            controls.MoveBar1->setGeometry(placement.MoveBar1.Left, placement.MoveBar1.Top, 3,
                                           placement.MoveBar1.Bottom - placement.MoveBar1.Top);
        if (controls.MoveBar2 != nullptr)
            controls.MoveBar2->setGeometry(placement.MoveBar2.Left, placement.MoveBar2.Top, 3,
                                           placement.MoveBar2.Bottom - placement.MoveBar2.Top);
    }
    parkControlsAbove(areaControls_, count);
}

void TPanelA::HideUnusedAreaControls() {
    // Unlike PlaceAreaControls this creates no controls and leaves those of the areas in use where
    // they are.
    parkControlsAbove(areaControls_, std::clamp(AreaCount, 0, kAreaCount));
}

void TPanelA::HighlightSelectedArea() {
    for (int area = 1; area <= kAreaCount; ++area) {
        const QColor color = area == SelectedArea ? kSelectedMoveBarColor : kMoveBarColor;
        // Read directly rather than through controlsOf, so colouring creates nothing;
        // colourControl skips missing bars.
        colourControl(areaControls_[area].MoveBar1, color);
        colourControl(areaControls_[area].MoveBar2, color);
    }
    // The statistics grid is optional: both functions must be set before its row can follow the
    // selection.
    if (!StatGridRowCount || !SelectStatGridRow) return;
    const int row = StatGridRowForArea(SelectedArea, StatGridRowCount());
    // A negative row means the area has none, and the grid's selection stays.
    if (row >= 0) SelectStatGridRow(row);
}

int TPanelA::ColumnAtX(int x) const {
    return qor::ColumnAtX(x);
}

void TPanelA::ClearDragTip() {
    if (ClearDragTipHook) ClearDragTipHook();
}

// For wheel turns given in screen coordinates. They go straight to the gesture, without the zone
// test that wheelEvent makes.
void TPanelA::MouseWheel(QPoint screenPoint, int wheelDelta) {
    const TCurveDataLock lock = LockCurveData();
    const QPoint at = mapFromGlobal(screenPoint);
    PanelMouseWheel(at.x(), at.y(), wheelDelta);
}

int TPanelA::FrameScrollY() const {
    if (const auto* scroll = qobject_cast<const QAbstractScrollArea*>(parentFrame_.data()))
        return scroll->verticalScrollBar()->value();
    return 0;
}

void TPanelA::mousePressEvent(QMouseEvent* event) {
    const TCurveDataLock lock = LockCurveData();
    // A button that GestureButton does not map yields an empty result and is dropped.
    if (const auto button = GestureButton(event->button())) {
        const QPoint at = event->position().toPoint();
        PanelMouseDown(*button, at.x(), at.y());
    }
}

void TPanelA::mouseMoveEvent(QMouseEvent* event) {
    const TCurveDataLock lock = LockCurveData();
    if (QWidget* frame = parentFrame_.data(); frame != nullptr && !frame->hasFocus() && !hasFocus())
        frame->setFocus();  // so that wheel events reach the panel
    const QPoint at = event->position().toPoint();
    PanelMouseMove(at.x(), at.y());
}

void TPanelA::mouseReleaseEvent(QMouseEvent* event) {
    const TCurveDataLock lock = LockCurveData();
    if (const auto button = GestureButton(event->button())) {
        const QPoint at = event->position().toPoint();
        PanelMouseUp(*button, at.x(), at.y());
    }
}

void TPanelA::mouseDoubleClickEvent(QMouseEvent*) {
    const TCurveDataLock lock = LockCurveData();
    PanelDblClick();
}

void TPanelA::wheelEvent(QWheelEvent* event) {
    const TCurveDataLock lock = LockCurveData();
    const QPoint at = event->position().toPoint();
    // Outside the panel's wheel places the scrolling frame scrolls as usual.
    if (!IsWheelZone(at.x(), at.y())) {
        // An ignored event is passed by Qt to the parent widget, which can then scroll.
        event->ignore();
        return;
    }
    PanelMouseWheel(at.x(), at.y(), event->angleDelta().y());
    event->accept();
}

void TPanelA::showComposedPicture() {
    // Widgets may be updated only on their own thread. From any other, the call is queued and runs
    // once the panel's event loop reaches it; qOverload picks the update without arguments.
    if (QThread::currentThread() == thread())
        update();
    else
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void TPanelA::paintEvent(QPaintEvent* event) {
    const TAreaTasksOnCallingThread alone;
    const TCurveDataLock lock = LockCurveDataForRepaint();
    // The repaint lock can come back without ownership, and then the curve data must not be
    // touched.
    if (!lock.owns_lock()) {
        // The panel paints every pixel it is asked for (an opaque paint), so leaving them keeps the picture
        // it showed last; the paint comes again a tick later.
        QTimer::singleShot(kRepaintRetry, this, [this] { update(); });
        return;
    }
    QPainter painter(this);
    PaintPanel(painter, event->region());
    // Without areas or a back buffer there is no picture for the legend arrow to go on.
    if (AreaCount <= 0 || PanelBackBufferSize().isEmpty()) return;
    RedrawLegendArrow(painter);
}

void TPanelA::enterEvent(QEnterEvent*) {
    // Moving the pointer onto the panel is enough to give it the keyboard focus; no click is
    // needed.
    setFocus();
}

}  // namespace qor
