/*
 * Connects the signal tree to the lower layers and to the curve panel through one service object,
 * two callbacks and an event filter. Calls from those layers pass through the service object to
 * the group lists, the shared lists of selected signals and drag-tip rows, or the window's active
 * view. The object is owned here and handed out as a raw pointer, and it refers to both windows,
 * so uninstalling must come before the windows are destroyed. A second installation first takes
 * back the previous one.
 */
#include "signals/SignalTreeInstall.h"

#include <QEvent>
#include <QObject>

#include "curves/panel/PanelA.h"
#include "curves/panel/PanelDrop.h"
#include "datasources/SignalGroupHooks.h"
#include "model/CurveModel.h"
#include "signals/DragTipWindow.h"
#include "signals/PickedSignals.h"
#include "signals/SignalGroups.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"
#include "signals/TreeMouse.h"
#include "signals/TreeSelection.h"

namespace qor {

namespace {

class TSignalTreeServices : public SignalGroupHooks, public TSignalTreeLink {
public:
    TSignalTreeServices(TForm5& window, TfrmDragTipAI& dragTip) : window_(window), dragTip_(dragTip) {}

    // SignalGroupHooks
    void resetSignalGroups() override { ResetGroupLists(); }
    void buildSignalGroups(int kind) override { BuildGroupList(kind); }
    void refreshSignalTrees() override { RefreshRegisteredTrees(); }

    // TSignalTreeLink
    int dragTipRowCount() const override { return static_cast<int>(DragTipRows.size()); }
    // Converts the selection in its own order; with nothing marked the list is empty.
    std::vector<TDropSignal> markedSignals() const override {
        std::vector<TDropSignal> result;
        result.reserve(SelectedSignals.size());
        for (const TVarSelect& s : SelectedSignals) result.push_back(ToDropSignal(s));
        return result;
    }
    // PressedSignal can outlast its drag, so it counts only while a drag is pending and the
    // channel number is above 0.
    std::optional<TDropSignal> pressedSignal() const override {
        if (!SignalDragPending() || DropChannelNumber <= 0) return std::nullopt;
        return ToDropSignal(PressedSignal);
    }
    void emptyDropList() override {
        DragTipRows.clear();
        SelectedSignals.clear();
        // Comes after both lists are cleared, so the window redraws from the empty state.
        dragTip_.RefreshRows();
    }
    void clearTreeSelection() override { ClearTreeSelection(); }
    void focusTree() override {
        if (TSignalTreeView* view = window_.ActiveView()) view->setFocus();
    }
    TDragTipView* dragTip() override { return &dragTip_; }

private:
    TForm5& window_;
    TfrmDragTipAI& dragTip_;
};

// A press on the curve panel first ends a pending drag and clears the tree's selection.
class TPanelPressWatcher : public QObject {
public:
    using QObject::QObject;
    // Only watches: the base class returns false, so the panel still receives the press.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ClearTreeSelectionOnPanelPress();
        return QObject::eventFilter(watched, event);
    }
};

std::unique_ptr<TPanelPressWatcher>& pressWatcher() {
    static std::unique_ptr<TPanelPressWatcher> watcher;
    return watcher;
}

std::unique_ptr<TSignalTreeServices>& services() {
    static std::unique_ptr<TSignalTreeServices> installed;
    return installed;
}

}  // namespace

void InstallSignalTree(TForm5& window, TfrmDragTipAI& dragTip, TPanelA& panel) {
    UninstallSignalTree();
    services() = std::make_unique<TSignalTreeServices>(window, dragTip);
    SetSignalGroupHooks(services().get());
    SetSignalTreeLink(services().get());
    // Holds a reference to the drag-tip window, which is why uninstalling has to clear it.
    DragTipRowsChanged = [&dragTip] { dragTip.RefreshRows(); };
    panel.ClearDragTipHook = [] { ForgetTreeSelection(); };
    pressWatcher() = std::make_unique<TPanelPressWatcher>();
    panel.installEventFilter(pressWatcher().get());
    window.SetPanel(&panel, reinterpret_cast<TOwnerWindow>(panel.window()));
}

void UninstallSignalTree() {
    // The service object doubles as the installed mark, so a repeated call ends here.
    if (!services()) return;
    // Both raw pointers are withdrawn before the object behind them is destroyed at the end; the
    // other order would leave them dangling for a moment.
    SetSignalGroupHooks(nullptr);
    SetSignalTreeLink(nullptr);
    DragTipRowsChanged = nullptr;
    pressWatcher().reset();  // a deleted filter removes itself from the panel
    services().reset();
}

}  // namespace qor
