/*
 * Forwards the data layer's calls to the curve panel and drops redraw, compose and cursor requests
 * made off the GUI thread instead of queueing them.
 */
#include "app/PanelHooksBridge.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

#include "curves/PanelA.h"
#include "curves/PanelState.h"
#include "model/CurveModel.h"

namespace qor {

namespace {

bool OnGuiThread() {
    return QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

TPanelHooksBridge::TPanelHooksBridge(TPanelA* panel) : panel_(panel) {}

void TPanelHooksBridge::allRefresh() {
    if (panel_ != nullptr && OnGuiThread()) panel_->AllRefresh();
}

void TPanelHooksBridge::composeView(bool toNavigator) {
    if (panel_ != nullptr && OnGuiThread()) panel_->ComposeView(toNavigator);
}

void TPanelHooksBridge::clearDragTip() {
    if (panel_ != nullptr) panel_->ClearDragTip();
}

void TPanelHooksBridge::setWaitCursor(bool waiting) {
    if (!OnGuiThread()) return;
    if (waiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Qt stacks override cursors, so this count lets only the bridge's own pushes be undone:
        // after true, true, false it stands at 1, and a false at 0 does nothing.
        ++waitDepth_;
    } else if (waitDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --waitDepth_;
    }
}

void TPanelHooksBridge::selectArea(int area) {
    if (IsValidArea(area)) SelectedArea = area;
}

}  // namespace qor
