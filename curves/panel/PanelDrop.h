#pragma once
// Signals reaching the curve panel from the signal tree: a drag released over the panel (each marked
// signal becomes a curve, all in the area under the drop point or in a new one, in their marking order) and
// a double-click in the tree (the selected signal becomes the first curve of a new area after the last).
// The panel knows the tree only through TSignalTreeLink, which the tree installs at start-up, and shows
// the drag-tip window through TDragTipView.
#include <QPoint>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datasources/CurveLoading.h"
#include "datasources/MessageBoxHook.h"

class QMimeData;

namespace qor {

class TPanelA;

// The fields of one picked signal as the panel adds it.
struct TDropSignal {
    int32_t ConnectionNumber = 0;
    int16_t ConnectionIndex = 0;
    int16_t ChannelCount = 0;
    double PeriodMs = 0;
    int16_t ConnectionKind = 0;
    int16_t ChannelNumber = 0;
    std::string Name;
    std::string Comment;
    std::string Unit;
    int16_t Len = 0;
    float Offset = 0;
    float Gain = 1;
    uint8_t ValueKind = 5;
    std::string Alarm;
    float HH = 0, HI = 0, LO = 0, LL = 0;
    int16_t FileRow = 0;
    uint8_t Decimals = 0;
    uint16_t GroupFlags = 0;
    float Max = 0;
    float Min = 0;
    int16_t TypeCode = 0;
};

// The curve that shows a signal (a dropped one, or one picked in the tree: both carry these fields) as
// curve `curveNumber` of connection `connectionIndex`, from the file of row `fileRow`.
template <typename Signal>
TNewCurve NewCurveOfSignal(const Signal& s, int16_t connectionIndex, int16_t curveNumber, int16_t fileRow) {
    TNewCurve curve;
    curve.Name = s.Name;
    curve.Comment = s.Comment;
    curve.Unit = s.Unit;
    curve.ConnectionChannelCount = s.ChannelCount;
    curve.ConnectionNumber = s.ConnectionNumber;
    curve.ValueKind = static_cast<uint8_t>(s.ValueKind);
    curve.ChannelNumber = s.ChannelNumber;
    curve.ConnectionIndex = connectionIndex;
    curve.Len = s.Len;
    curve.Offset = s.Offset;
    curve.Gain = s.Gain;
    curve.PeriodMs = s.PeriodMs;
    curve.TypeCode = s.TypeCode;
    curve.CurveNumber = curveNumber;
    curve.Max = s.Max;
    curve.Min = s.Min;
    curve.GFlag = s.GroupFlags;
    curve.AlarmText = s.Alarm;
    curve.HH = s.HH;
    curve.HI = s.HI;
    curve.LO = s.LO;
    curve.LL = s.LL;
    curve.FileRow = fileRow;
    curve.Dec = s.Decimals;
    return curve;
}

// The drag-tip window: the pressed signal's label and kind icon beside the cursor.
class TDragTipView {
public:
    virtual ~TDragTipView() = default;
    // image: 1 number, 2 bit, 3 text; topLeft in global coordinates.
    virtual void showTip(int image, const std::string& label, QPoint topLeft) = 0;
    virtual void hideTip() = 0;
};

// What the panel asks of the signal tree window.
class TSignalTreeLink {
public:
    virtual ~TSignalTreeLink() = default;
    virtual int dragTipRowCount() const = 0;
    virtual std::vector<TDropSignal> markedSignals() const = 0;
    // The channel last pressed while a drag from the tree is pending.
    virtual std::optional<TDropSignal> pressedSignal() const = 0;
    // Empties the drag-tip list and the marked signals.
    virtual void emptyDropList() = 0;
    // Unmarks the tree's marked range and forgets the selection.
    virtual void clearTreeSelection() = 0;
    virtual void focusTree() = 0;
    virtual TDragTipView* dragTip() = 0;
};
void SetSignalTreeLink(TSignalTreeLink* link);
TSignalTreeLink* SignalTreeLinkInUse();

// The MIME type of a drag of tree signals; the data itself stays with the tree.
inline constexpr const char* kSignalDragMimeType = "application/x-qorclient-tree-signals";
bool IsSignalDrag(const QMimeData* data);

// A double-click found all 32 areas in use (-1); the next drag-tip tick shows the limit message, owned by
// MessageOwnerWindow.
extern int32_t AreaLimitReached;
extern TOwnerWindow MessageOwnerWindow;
// The column a double-clicked signal's new area takes (the tree copies the column count into it).
extern uint8_t NewAreaColumns;
// The area that received the first signal of the current drop (0 before it), and the curve number that
// all number curves of the drop share (0xFFFF before the first).
extern int16_t DropTargetArea;
extern uint16_t DropCurveNumber;

// The double-click: the selected signal (nullopt when the tree's selected node is no channel) into a new
// area after the last one. False when nothing was added (the limit message told why when no area was left).
bool AddSignalsFromTree(TPanelA& panel, const std::optional<TDropSignal>& selected);

// A signal that can become a curve: a connection number of 0 or more and a channel number above 0.
bool IsDroppableSignal(const TDropSignal& signal);
// The signals of one drop that its area takes, in their order: the droppable ones, as many as the area
// under p (DropTargetArea, chosen here for the drop when still 0) has room for; those left out are refused
// (CurveRoom.h: counted by the batch in use, else told at once, owned by owner). Nothing while curves load.
std::vector<TDropSignal> TakeFittingSignals(const std::vector<TDropSignal>& signalsToAdd, QPoint p,
                                           TOwnerWindow owner);

// The signals a drop adds: the marked signals of the drag-tip list (or the pressed signal alone when the
// list is empty); the list is emptied and the drag tip hidden.
std::vector<TDropSignal> TakeDroppedSignals();
// A drop at panel point p: the signals that fit (TakeFittingSignals) from the last to the first are put
// into their area (under the curve data lock), then their samples are loaded (LoadAddedCurves: without the
// lock, the window answering) and the panel drawn; then one message tells how many signals the area could
// not take, when any. Returns how many were added.
int DropSignals(TPanelA& panel, QPoint p, const std::vector<TDropSignal>& signalsToAdd);
// DropSignals with the signals of the drag-tip list, at once.
int DropSignalsAt(TPanelA& panel, QPoint p);
// The signals of the drag-tip list taken now and dropped once the window's events run again: for callers
// that hold the curve data lock or a drag.
void DropSignalsLater(TPanelA& panel, QPoint p);

// One dropped signal. With beforeRow 0 the drop point decides its area and legend row; otherwise it goes
// into the drop's area before that row. Returns the row it went to, 0 when it was not added. With
// pendingReads the samples are not read but their read appended there (AddCurveToArea).
int AddDroppedSignal(TPanelA& panel, const TDropSignal& signal, QPoint p, int beforeRow, bool isLast,
                     std::vector<TSampleReadRequest>* pendingReads = nullptr);

// The drag-tip timer's tick: the deferred area-limit message, then the tip shown beside the cursor while a
// signal is picked, hidden otherwise.
void EndSignalDrag(TDragTipView& tip, QPoint cursor);

// Ends a drag: the drag state cleared, the value display and Y mark off, a paused view recomposed.
void CancelSignalDrag(TPanelA& panel);

// What a press on the panel does first: the pending drag and the tree's selection are cleared.
void ClearTreeSelectionOnPanelPress();

}  // namespace qor
