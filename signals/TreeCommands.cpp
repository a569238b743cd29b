/*
 * Turns a tree node into curves or clipboard text. Bit, negated and integral signals go as a
 * request to the installed creator hook, while the multi-coil comparison adds one curve per opened
 * file itself and loads their samples together. Both work under a batch and a wait cursor. Neither
 * refreshes statistics nor redraws the panel; RefreshAfterAddedCurves is the separate step for
 * that. The copy texts only read the node and its records.
 */
#include "signals/TreeCommands.h"

#include <QGuiApplication>

#include <algorithm>
#include <vector>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/panel/PanelA.h"
#include "curves/panel/PanelDrop.h"
#include "curves/statistics/Cursors.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveLoading.h"
#include "datasources/CurveRoom.h"
#include "datasources/LoadProgress.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/PanelHooks.h"
#include "model/CurveModel.h"
#include "model/TextFields.h"
#include "signals/ConnectionEdits.h"
#include "signals/SignalTreeBuild.h"
#include "signals/config/ConfigCommands.h"

namespace qor {

namespace {

// The hourglass while a command runs (only where there is a screen to show it on).
class TTreeCommandWaitCursor {
public:
    // Without a QGuiApplication shown_ stays false and the destructor restores nothing, so each
    // override cursor set here is matched by exactly one restore.
    TTreeCommandWaitCursor()
        : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (shown_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TTreeCommandWaitCursor() {
        if (shown_) QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the override cursor a second time and could take off one set by an
    // outer scope.
    TTreeCommandWaitCursor(const TTreeCommandWaitCursor&) = delete;
    TTreeCommandWaitCursor& operator=(const TTreeCommandWaitCursor&) = delete;

private:
    bool shown_;
};

TNewCurve multiCoilCurve(const TVarSelect& s, int row, int16_t connectionIndex, int16_t axis) {
    return NewCurveOfSignal(s, connectionIndex, axis, static_cast<int16_t>(row));
}

}  // namespace

// A null node gives the default request: level 0 and empty texts.
TNodeLogicalRequest NodeLogicalRequestOf(const TSignalTree& tree, const TTreeNode* node) {
    TNodeLogicalRequest request;
    if (node == nullptr) return request;
    request.Level = node->Level();
    request.StateIndex = node->StateIndex;
    request.Text = node->Text;
    if (node->Parent != nullptr) request.ParentText = node->Parent->Text;
    request.RootImageIndex =
        static_cast<int16_t>(const_cast<TTreeNode*>(node)->TopLevelAncestor()->ImageIndex);
    // A channel node of a group tree also carries the connection and channel numbers
    // NodeToVarSelect finds for it; FromGroup tells the creator that these two are filled in.
    if (tree.GroupFlag && IsChannelNode(node)) {
        TVarSelect source;
        NodeToVarSelect(node, &source, true, tree.GroupKind, true);
        request.FromGroup = true;
        request.GroupSourceConnection = source.ConnectionNumber;
        request.GroupSourceChannel = source.ChannelNumber;
    }
    return request;
}

int AddNodeLogicals(TOwnerWindow owner, const TSignalTree& tree, const TTreeNode* node, TNodeLogicalForm form,
                    const std::vector<int>& bits, int32_t area) {
    if (!TreeCommandHooks.CreateNodeLogical || node == nullptr) return 0;
    TCurveAddBatch batch(owner);  // the bits whose curve finds no room are told once, after the wait cursor
    // Declared after the batch and so destroyed before it: the normal cursor is back when the
    // batch reports.
    const TTreeCommandWaitCursor waitCursor;
    const TNodeLogicalRequest request = NodeLogicalRequestOf(tree, node);
    int made = 0;
    if (form == TNodeLogicalForm::Bit) {
        // The curves of the bits are one load with one progress: a cancel ends the command.
        const TLoadStretch whole;
        const double count = static_cast<double>(bits.size());
        // A cancel is noticed only between bits; those made before it still count in the result.
        // An empty list makes nothing.
        for (size_t k = 0; k < bits.size() && !LoadCancelled(); ++k) {
            // Each bit takes an equal share of the progress: with 16 bits, k = 4 covers 0.25 to
            // 0.3125.
            const TLoadStretch part(static_cast<double>(k) / count, static_cast<double>(k + 1) / count);
            if (TreeCommandHooks.CreateNodeLogical(owner, form, request, bits[k], area) > 0) ++made;
        }
    } else if (TreeCommandHooks.CreateNodeLogical(owner, form, request, 0, area) > 0) {
        ++made;
    }
    return made;
}

int AddMultiCoilComparison(TOwnerWindow owner, const TVarSelect& pressed, TMultiCoilLayout layout) {
    // A running curve load keeps its flag; the command neither waits for it nor clears it.
    if (CurveLoadBusy) return 0;
    TCurveAddBatch batch(owner);  // the files whose curve finds no room are told once, after the wait cursor
    const TTreeCommandWaitCursor waitCursor;
    CurveLoadBusy = true;
    NewAreaColumns = static_cast<uint8_t>(ColumnCount);
    // The first number after the used areas: with 3 in use, area 4. The two one-area layouts keep
    // it for all files.
    int32_t area = CountUsedAreas() + 1;
    int added = 0;
    std::vector<TSampleReadRequest> reads;  // the curves of every file are read together, as one load
    std::vector<int32_t> areas;
    for (int row = 0; row < OpenedDataFileCount; ++row) {
        // Counted afresh for each file, because the curve added for the previous one may have
        // taken the area.
        if (layout == TMultiCoilLayout::AreaPerFile) area = CountUsedAreas() + 1;
        // With an axis per file, row 0 gets axis 1 and row 2 gets axis 3; the other layouts put
        // every curve on axis 1.
        const int16_t axis =
            layout == TMultiCoilLayout::OneAreaAxisPerFile ? static_cast<int16_t>(row + 1) : 1;
        // Side by side, the index is looked up by file row, as the same connection number may sit
        // at a different index in each; otherwise one lookup without a row serves.
        const int16_t index = DataSourceMode == kDataSourceSideBySide
                                  ? GetConnectionByNumber(row, pressed.ConnectionNumber)
                                  : FindConnectionIndex(pressed.ConnectionNumber);
        // A curve that is not added skips only its own file; the loop goes on with the next.
        if (!AddCurveToArea(owner, multiCoilCurve(pressed, row, index, axis), area, &reads)) continue;
        ++added;
        if (IsValidArea(area)) AreaSettings[area].AreaColumn = NewAreaColumns;
        // With one area for all files the same number comes up repeatedly; keeping it once makes
        // its transforms run once.
        if (std::find(areas.begin(), areas.end(), area) == areas.end()) areas.push_back(area);
    }
    LoadAddedCurves(owner, reads);
    // Must follow the load: until then the samples are only requests collected in reads.
    for (const int32_t placed : areas) CurvePanelHooksInUse().computeAreaTransforms(placed);
    CurveLoadBusy = false;
    return added;
}

void RefreshAfterAddedCurves(TPanelA* panel) {
    const TTreeCommandWaitCursor waitCursor;
    CursorStatistics();
    StatGridDirty = 1;
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    if (PanelCommands.UpdateMonitorRequestFile) PanelCommands.UpdateMonitorRequestFile();
    // A null panel skips just the highlight and redraw; the statistics, area counts and monitor
    // request are already up to date.
    if (panel == nullptr) return;
    panel->HighlightSelectedArea();
    panel->AllRefresh();
}

std::optional<std::string> ChannelCopyText(const TTreeNode* node) {
    if (node == nullptr || node->Parent == nullptr || node->Parent->Parent == nullptr || node->Level() != 2)
        return std::nullopt;
    // Only the first colon is replaced: under connection "3:Line", the node "12:Temp:A" gives
    // "3,12,Temp:A".
    std::string channelText = node->Text;
    if (const size_t colon = channelText.find(':'); colon != std::string::npos) channelText[colon] = ',';
    return GetDelimitedField(node->Parent->Text, 1, ":") + "," + channelText;
}

// Takes the name from the channel record, not from the node's text: connection 3, channel 12, name
// Temp gives "3,Temp" or, with the channel number, "3,12,Temp".
std::optional<std::string> ChannelPortNameText(const TTreeNode* node, bool withChannelNumber) {
    const TChannelRecord* record = ChannelRecordOfNode(node);
    if (record == nullptr) return std::nullopt;
    const TConnection* connection = ConnectionOfNode(node->Parent);
    if (connection == nullptr) return std::nullopt;
    std::string text = std::to_string(connection->Number) + ",";
    if (withChannelNumber) text += std::to_string(NodeNumber(node)) + ",";
    return text + record->Name;
}

}  // namespace qor
