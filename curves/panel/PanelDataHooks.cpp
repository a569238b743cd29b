/*
 * Forwards what the data layer asks of the curve panel, keeping window work on the panel's thread.
 * Statistics, captions and transforms run directly on the caller's thread, while refreshes,
 * composition, selection and the online start go through onPanelThread. An online round is split:
 * RefreshOnline runs on the calling thread, then finishOnlineRefresh on the panel's, with a shared
 * flag linking the two.
 */
#include "curves/panel/PanelDataHooks.h"

#include <QGuiApplication>
#include <QThread>

#include <algorithm>

#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelScaleCommands.h"
#include "curves/drawing/AreaDrawThreads.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/online/PanelOnline.h"
#include "curves/transforms/DerivedSeries.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"

namespace qor {

namespace {

// The GUI part of an online refresh: statistics between the cursors, the grid, the captions, the
// composition and the window's repaint.
// Without the curve data in time (LockCurveDataForRepaint) the window keeps its picture: the next round's
// refresh asks again.
void finishOnlineRefresh(TPanelWindow& panel) {
    const TAreaTasksOnCallingThread alone;
    const TCurveDataLock lock = LockCurveDataForRepaint();
    // Tested again here because monitoring may have ended while the call waited in the queue.
    if (!lock.owns_lock() || !MonitoringOn || ProgramClosing) return;
    DrawOnlineWindowParts();
    panel.ComposeShownView();
}

}  // namespace

template <typename F>
void TPanelDataHooks::onPanelThread(F call) {
    // On the panel's thread the work is done on return; from another thread it is only queued, so
    // the caller cannot rely on its effect yet.
    if (QThread::currentThread() == panel_.thread())
        call();
    else
        QMetaObject::invokeMethod(&panel_, call, Qt::QueuedConnection);
}

void TPanelDataHooks::allRefresh() {
    onPanelThread([this] { panel_.AllRefresh(); });
}

void TPanelDataHooks::cursorStatistics() {
    if (PanelExtensions.CursorStatistics) PanelExtensions.CursorStatistics();
}

void TPanelDataHooks::fillStatGrid() {
    if (PanelExtensions.FillStatGrid) PanelExtensions.FillStatGrid();
}

void TPanelDataHooks::drawAreaCaption(int area) {
    DrawAreaCaption(area);
}

void TPanelDataHooks::composeView(bool toNavigator) {
    onPanelThread([this, toNavigator] { panel_.ComposeView(toNavigator); });
}

void TPanelDataHooks::clearDragTip() {
    onPanelThread([this] { panel_.ClearDragTip(); });
}

void TPanelDataHooks::showTimeBase() {
    onPanelThread([] { ShowTimeBase(); });
}

void TPanelDataHooks::setWaitCursor(bool waiting) {
    if (QThread::currentThread() != panel_.thread()) return;
    if (waiting) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Counts nested requests: after true, true, false one hourglass remains, and a surplus
        // false restores nothing.
        ++waitCursors_;
    } else if (waitCursors_ > 0) {
        QGuiApplication::restoreOverrideCursor();
        --waitCursors_;
    }
}

void TPanelDataHooks::selectArea(int area) {
    if (!IsValidArea(area)) return;
    onPanelThread([this, area] {
        SelectedArea = area;
        panel_.HighlightSelectedArea();
    });
}

void TPanelDataHooks::computeAreaTransforms(int area) {
    ComputeDerivedSeriesAndTransforms(area);
}

}  // namespace qor

namespace qor {

void TPanelDataHooks::startOnline() {
    onPanelThread([] { StartOnline(); });
}

void TPanelDataHooks::refreshOnline() {
    if (AreaRemoveBusy || !RefreshOnline()) return;
    // exchange returns the old value: the first round gets false and queues, the next gets true
    // and leaves its drawing to the queued call.
    if (onlineFinishPending_->exchange(true)) return;
    TPanelWindow* panel = &panel_;
    onPanelThread([panel, pending = onlineFinishPending_] {
        *pending = false;
        // The flag is cleared first, so a round ending during this drawing can queue another.
        finishOnlineRefresh(*panel);
    });
}

}  // namespace qor
