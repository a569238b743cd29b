/*
 * Passes requests on to the panel window and its extensions. Calls that touch the window go
 * through onPanelThread, while the extension hooks, the caption drawing and the transforms run at
 * once on the caller's thread.
 */
#include "curves/PanelDataHooks.h"

#include <QGuiApplication>
#include <QThread>

#include "curves/AreaLegends.h"
#include "curves/DerivedSeries.h"
#include "curves/PanelExtensions.h"
#include "curves/PanelScaleCommands.h"
#include "curves/PanelState.h"

namespace qor {

// On the panel's thread the call is finished on return; from another it is queued and runs later,
// so the caller must not count on its effect yet.
template <typename F>
void TPanelDataHooks::onPanelThread(F call) {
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
    // Override cursors belong to the GUI thread, so a request from elsewhere is dropped, not
    // queued.
    if (QThread::currentThread() != panel_.thread()) return;
    if (waiting) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Counts the cursors set here, so that a surplus false cannot take off one set by other
        // code.
        ++waitCursors_;
    } else if (waitCursors_ > 0) {
        QGuiApplication::restoreOverrideCursor();
        --waitCursors_;
    }
}

void TPanelDataHooks::selectArea(int area) {
    if (!IsValidArea(area)) return;
    onPanelThread([this, area] {
        // Set inside the posted call, so that the selection and its highlight change together on
        // the panel's thread.
        SelectedArea = area;
        panel_.HighlightSelectedArea();
    });
}

void TPanelDataHooks::computeAreaTransforms(int area) {
    ComputeDerivedSeriesAndTransforms(area);
}

}  // namespace qor
