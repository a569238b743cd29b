#include "curves/panel/PanelDrop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <chrono>
#include <thread>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/panel/PanelA.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveLoading.h"
#include "datasources/CurveRoom.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/PanelHooks.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "model/Systems.h"

namespace qor {

int32_t AreaLimitReached = 0;
TOwnerWindow MessageOwnerWindow = 0;
uint8_t NewAreaColumns = 1;
int16_t DropTargetArea = 0;
uint16_t DropCurveNumber = 0xFFFF;

namespace {

constexpr int kDropSystemInformationKey = 0;  // Message 0
constexpr int kAreaLimitKey = 23;             // Message 23
constexpr auto kBusyStep = std::chrono::milliseconds(15);
constexpr int kMaxBusySteps = 200;  // 3 s: a drawing that takes longer is not waited for
constexpr int kDragTipOffsetX = 12;

TSignalTreeLink*& linkSetting() {
    static TSignalTreeLink* link = nullptr;
    return link;
}

// Waits while the curves are drawn; false when the drawing did not end in time.
bool dropWaitDrawIdle() {
    for (int step = 0; CurveDrawBusy && step < kMaxBusySteps; ++step) std::this_thread::sleep_for(kBusyStep);
    return !CurveDrawBusy;
}

class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

void hideDragTip() {
    if (TSignalTreeLink* link = linkSetting())
        if (TDragTipView* tip = link->dragTip()) tip->hideTip();
}

TNewCurve newCurveOf(const TDropSignal& s, int16_t connectionIndex, int16_t curveNumber) {
    return NewCurveOfSignal(s, connectionIndex, curveNumber, s.FileRow);
}

// The server learns the shown channels from the request file.
void requestMonitorRequestFile() {
    if (PanelCommands.UpdateMonitorRequestFile) PanelCommands.UpdateMonitorRequestFile();
}

// An area that takes its first curve draws plain curves over time.
void prepareEmptyArea(int area) {
    if (AreaCurveCounts[area] > 0) return;
    AreaSettings[area].TimeView = 1;
    AreaSettings[area].StandardTimeView = 1;
}

// Areas after `area` move down by one (slots, settings, Y factor, drawing state); the area after it is
// emptied and returned.
int insertAreaAfter(int area, int used) {
    for (int a = used; a > area; --a) {
        CurveSlots[a + 1] = CurveSlots[a];
        AreaSettings[a + 1] = AreaSettings[a];
        AreaYFactors[a + 1] = AreaYFactors[a];
        CopyAreaDrawState(a, a + 1);
    }
    const int fresh = area + 1;
    CurveSlots[fresh].fill(TCurveSlot{});
    AreaSettings[fresh] = TAreaSettings{};
    AreaSettings[fresh].TimeView = 1;
    AreaSettings[fresh].StandardTimeView = 1;
    AreaYFactors[fresh] = AreaYFactors[area];
    ResetAreaCache(fresh);
    CountAreaCurves();
    return fresh;
}

// The area the drop point chooses: an area under it, a new area after the one whose time strip it hits,
// a new area after the last one otherwise (area 32 when all are in use). 0: nothing may be added.
int dropTargetArea(QPoint p) {
    const int used = CountUsedAreas();
    if (used == 0) return 1;
    for (int a = used; a >= 1; --a) {
        const int left = AreaColumnLefts[a];
        if (p.x() < left || p.x() >= left + AreaColumnWidth) continue;
        const int bottom = AreaBottoms[a];
        if (p.y() > bottom - AreaSettings[a].AreaHeight && p.y() <= bottom) return a;
        if (p.y() > bottom && p.y() < bottom + kTimeStripHeight)
            return used < kAreaCount ? insertAreaAfter(a, used) : 0;
    }
    return used < kAreaCount ? used + 1 : kAreaCount;
}

bool inside(const TLegendRowRect& r, int offset, QPoint p) {
    return r[offset] - 1 < p.x() && p.x() < r[offset + 2] && r[offset + 1] < p.y() && p.y() < r[offset + 3];
}

// Moves the new last curve c of the area to row `to`, the rows to..c-1 one down.
void moveLastCurveTo(int area, int c, int to) {
    TCurveSlot moved = CurveSlots[area][c];
    for (int r = c; r > to; --r) CurveSlots[area][r] = CurveSlots[area][r - 1];
    CurveSlots[area][to] = moved;
}

// The curve number of a number curve placed beside row `neighbour`: the neighbour's when it is a number
// curve too, else a free one.
void joinCurveNumber(int area, int row, int neighbour) {
    TCurveSlot& slot = CurveSlots[area][row];
    if (slot.ValueKind != kValueKindNumber) return;
    if (IsValidSlot(neighbour) && IsNumericCurveSlot(area, neighbour)) {
        slot.CurveNumber = CurveSlots[area][neighbour].CurveNumber;
    } else {
        slot.CurveNumber = 0;
        slot.CurveNumber = FirstFreeCurveNumber(area);
    }
}

}  // namespace

bool IsDroppableSignal(const TDropSignal& signal) {
    return signal.ConnectionNumber >= 0 && signal.ChannelNumber > 0;
}

void SetSignalTreeLink(TSignalTreeLink* link) {
    linkSetting() = link;
}

TSignalTreeLink* SignalTreeLinkInUse() {
    return linkSetting();
}

bool IsSignalDrag(const QMimeData* data) {
    return data != nullptr && data->hasFormat(kSignalDragMimeType);
}

bool AddSignalsFromTree(TPanelA& panel, const std::optional<TDropSignal>& selected) {
    if (!dropWaitDrawIdle() || CurveLoadBusy) return false;
    const int area = CountUsedAreas() + 1;
    bool added = false;
    TCurveAddBatch batch(MessageOwnerWindow);
    {
        const TWaitCursor waitCursor;
        CurveLoadBusy = true;
        if (selected.has_value()) {
            hideDragTip();
            SelectedSignalKind = 1;
            const TDropSignal& s = *selected;
            DraggedSignalLabel = s.Name + "[" + s.Comment + "][" + s.Unit + "]";
            CountAreaCurves();
            if (IsValidArea(area)) {
                for (TCurveSlot& slot : CurveSlots[area]) slot.VerticalOffset = 0;
                prepareEmptyArea(area);
                AreaSettings[area].AreaColumn = NewAreaColumns;
                AreaSettings[area].FixedHeight = 0;
            }
            const int16_t connectionIndex = DataSourceMode == kDataSourceSideBySide
                                                ? s.ConnectionIndex
                                                : FindConnectionIndex(s.ConnectionNumber);
            added = AddCurveToArea(MessageOwnerWindow,
                                   newCurveOf(s, connectionIndex, FirstFreeCurveNumber(area)), area);
            if (added) CurvePanelHooksInUse().computeAreaTransforms(area);
        }
        CurveLoadBusy = false;
        StatGridDirty = 1;
        CountAreaCurves();
        AreaCount = CountUsedAreas();
        panel.HighlightSelectedArea();
        panel.AllRefresh();
        requestMonitorRequestFile();
    }
    batch.Finish();
    if (TSignalTreeLink* link = linkSetting()) link->focusTree();
    return added;
}

int AddDroppedSignal(TPanelA& panel, const TDropSignal& signal, QPoint p, int beforeRow, bool isLast,
                     std::vector<TSampleReadRequest>* pendingReads) {
    if (CurveLoadBusy) {
        SelectedSignalKind = 0;
        return 0;
    }
    const int16_t connectionIndex = DataSourceMode == kDataSourceSideBySide
                                        ? signal.ConnectionIndex
                                        : FindConnectionIndex(signal.ConnectionNumber);
    if (!IsDroppableSignal(signal)) return 0;
    CurveLoadBusy = true;
    SelectedSignalKind = 0;
    hideDragTip();

    int target = DropTargetArea;
    if (target == 0) {
        target = dropTargetArea(p);
        if (target == 0) {
            CurveLoadBusy = false;
            return 0;
        }
        DropTargetArea = static_cast<int16_t>(target);
    }
    CountAreaCurves();
    prepareEmptyArea(target);
    if (DropCurveNumber == 0xFFFF) DropCurveNumber = static_cast<uint16_t>(FirstFreeCurveNumber(target));
    int row = 0;
    const auto owner = reinterpret_cast<TOwnerWindow>(panel.window());  // the main window owns the messages
    if (AddCurveToArea(owner, newCurveOf(signal, connectionIndex, static_cast<int16_t>(DropCurveNumber)),
                       target, pendingReads)) {
        AreaSettings[target].AreaColumn = static_cast<uint8_t>(std::max(panel.ColumnAtX(p.x()), 1));
        CountAreaCurves();
        const int c = AreaCurveCounts[target];
        row = c;
        if (beforeRow > 0 && beforeRow < c) {
            // The later signals of one drop go just before the one placed before them and keep the drop's
            // curve number: all number curves of a drop share one Y scale.
            moveLastCurveTo(target, c, beforeRow);
            row = beforeRow;
        } else if (beforeRow == 0) {
            for (int r = 1; r < c; ++r) {
                const TLegendRowRect& rect = LegendRowRects[target][r];
                if (inside(rect, 0, p)) {
                    moveLastCurveTo(target, c, r);
                    row = r;
                    joinCurveNumber(target, row, row + 1);
                    break;
                }
                if (inside(rect, 4, p)) {
                    moveLastCurveTo(target, c, r + 1);
                    row = r + 1;
                    joinCurveNumber(target, row, r);
                    break;
                }
            }
            // The number curves the drop places after this one share the scale this one took.
            const TCurveSlot& placed = CurveSlots[target][row];
            if (placed.ValueKind == kValueKindNumber)
                DropCurveNumber = static_cast<uint16_t>(placed.CurveNumber);
        }
        AreaDirty[target] = 1;
        SelectedArea = target;
        panel.HighlightSelectedArea();
        if (isLast) {
            CurvePanelHooksInUse().computeAreaTransforms(target);
            requestMonitorRequestFile();
        }
    }
    ClearSignalDragState();
    StatGridDirty = 1;
    AreaCount = CountUsedAreas();
    if (isLast) {
        panel.AllRefresh();
        if (TSignalTreeLink* link = linkSetting()) link->clearTreeSelection();
    }
    CurveLoadBusy = false;
    return row;
}

std::vector<TDropSignal> TakeDroppedSignals() {
    std::vector<TDropSignal> signalsToAdd;
    TSignalTreeLink* link = linkSetting();
    if (link == nullptr) return signalsToAdd;
    const std::vector<TDropSignal> marked = link->markedSignals();
    const int rows = std::min<int>(link->dragTipRowCount(), static_cast<int>(marked.size()));
    if (rows > 0) {
        signalsToAdd.assign(marked.begin(), marked.begin() + rows);
    } else if (std::optional<TDropSignal> pressed = link->pressedSignal()) {
        signalsToAdd.push_back(*pressed);
    }
    link->emptyDropList();
    hideDragTip();
    return signalsToAdd;
}

int DropSignals(TPanelA& panel, QPoint p, const std::vector<TDropSignal>& signalsToAdd) {
    TSignalTreeLink* link = linkSetting();
    if (link == nullptr || signalsToAdd.empty()) return 0;
    const auto owner = reinterpret_cast<TOwnerWindow>(panel.window());  // the main window owns the messages
    // What the area cannot take is told once, after the curves that fit are loaded and drawn.
    TCurveAddBatch batch(owner);
    DropTargetArea = 0;
    DropCurveNumber = 0xFFFF;
    const bool pauseForDrop = signalsToAdd.size() > 1 && !ViewPaused;
    const bool refreshWhilePaused = OnlineRefreshPausing;
    if (pauseForDrop) {
        ViewPaused = true;
        OnlineRefreshPausing = false;
    }
    int added = 0;
    std::vector<TSampleReadRequest> pendingReads;
    {
        // The online cycle reads the slots on its own thread; the samples are read after the lock is let go.
        const TCurveDataLock lock = LockCurveData();
        const std::vector<TDropSignal> fitting = TakeFittingSignals(signalsToAdd, p, owner);
        int beforeRow = 0;
        // From the last to the first: each goes just before the one placed before it, so that they end up
        // in their marking order.
        for (int i = static_cast<int>(fitting.size()) - 1; i >= 0; --i) {
            const int row = AddDroppedSignal(panel, fitting[static_cast<size_t>(i)], p, beforeRow, false,
                                             &pendingReads);
            if (row > 0) {
                ++added;
                beforeRow = row;
            }
        }
    }
    // On the load workers, with the progress and its cancel, the window answering meanwhile.
    LoadAddedCurves(owner, pendingReads);
    {
        const TCurveDataLock lock = LockCurveData();
        if (added > 0 && IsValidArea(DropTargetArea)) {
            CurvePanelHooksInUse().computeAreaTransforms(DropTargetArea);
            requestMonitorRequestFile();
        }
        panel.AllRefresh();
        link->clearTreeSelection();
    }
    if (pauseForDrop) {
        ViewPaused = false;
        OnlineRefreshPausing = refreshWhilePaused;
    }
    DropTargetArea = 0;
    DropCurveNumber = 0xFFFF;
    batch.Finish();
    return added;
}

std::vector<TDropSignal> TakeFittingSignals(const std::vector<TDropSignal>& signalsToAdd, QPoint p,
                                           TOwnerWindow owner) {
    std::vector<TDropSignal> fitting;
    if (CurveLoadBusy) return fitting;  // dropped, as each signal alone would be
    for (const TDropSignal& signal : signalsToAdd)
        if (IsDroppableSignal(signal)) fitting.push_back(signal);
    if (fitting.empty()) return fitting;
    if (DropTargetArea == 0) DropTargetArea = static_cast<int16_t>(dropTargetArea(p));
    CountAreaCurves();
    const size_t room = static_cast<size_t>(CurveRoomOfArea(DropTargetArea));
    if (fitting.size() > room) {
        RefuseCurves(owner, static_cast<int>(fitting.size() - room));
        fitting.resize(room);
    }
    return fitting;
}

int DropSignalsAt(TPanelA& panel, QPoint p) {
    return DropSignals(panel, p, TakeDroppedSignals());
}

void DropSignalsLater(TPanelA& panel, QPoint p) {
    std::vector<TDropSignal> signalsToAdd = TakeDroppedSignals();
    if (signalsToAdd.empty()) return;
    QMetaObject::invokeMethod(
        &panel, [&panel, p, signalsToAdd = std::move(signalsToAdd)] { DropSignals(panel, p, signalsToAdd); },
        Qt::QueuedConnection);
}

void EndSignalDrag(TDragTipView& tip, QPoint cursor) {
    if (AreaLimitReached != 0) {
        AreaLimitReached = 0;
        DragButtonDown = false;
        ClearSignalDragState();
        ShowMessageBox(
            MessageOwnerWindow, MessageBoxText(LangSection::Message, kDropSystemInformationKey),
            MessageBoxText(LangSection::Message, kAreaLimitKey) + std::to_string(kAreaCount) + " !");
    }
    int image = 0;
    switch (SelectedSignalKind) {
        case 1:
        case 11:
            image = 1;
            break;
        case 2:
        case 21:
            image = 2;
            break;
        case 3:
        case 31:
            image = 3;
            break;
        default:
            break;
    }
    if (image == 0)
        tip.hideTip();
    else
        tip.showTip(image, DraggedSignalLabel, QPoint(cursor.x() + kDragTipOffsetX, cursor.y()));
}

void CancelSignalDrag(TPanelA& panel) {
    ClearSignalDragState();
    ValueDisplayOn = 0;
    YMarkOn = 0;
    if (ViewPaused) panel.ComposeView(true);
}

void ClearTreeSelectionOnPanelPress() {
    ClearSignalDragState();
    if (TSignalTreeLink* link = linkSetting()) link->clearTreeSelection();
}

// ---- The panel's drop events ----

void TPanelA::dragEnterEvent(QDragEnterEvent* event) {
    if (IsSignalDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPanelA::dragMoveEvent(QDragMoveEvent* event) {
    if (!IsSignalDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (TSignalTreeLink* link = linkSetting())
        if (TDragTipView* tip = link->dragTip())
            EndSignalDrag(*tip, mapToGlobal(event->position().toPoint()));
}

void TPanelA::dropEvent(QDropEvent* event) {
    if (!IsSignalDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drag ends first (it holds the pointer until this returns), then the signals are added and loaded.
    DropSignalsLater(*this, event->position().toPoint());
}

}  // namespace qor
