#include "formula/LogicalCurves.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "datasources/CoordinationFlags.h"
#include "datasources/CurveLoading.h"
#include "datasources/CurveRoom.h"
#include "datasources/LoadProgress.h"
#include "datasources/LogicalSignalList.h"
#include "datasources/OnlineState.h"
#include "formula/FormulaLanguage.h"
#include "formula/LogicalsIni.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr int kExpressionErrorCaption = 431;  // Label 431 "Expression is error"
constexpr int kExpressionErrorText = 430;     // Label 430 "Possible cause: ..."
constexpr auto kDrawWaitStep = std::chrono::milliseconds(15);
constexpr int kDrawWaitSteps = 200;  // about 3 s

uint8_t ValueKindOfStyle(const std::string& style) {
    const std::string upper = UpperAscii(TrimText(style));
    if (upper == "BIT") return kValueKindBit;
    if (upper == "CHAR" || upper == "STRING" || upper == "LSTRING") return kValueKindText;
    return kValueKindNumber;
}

// Clears CurveLoadBusy however the addition ends.
class LoadBusyScope {
public:
    LoadBusyScope() { CurveLoadBusy = true; }
    ~LoadBusyScope() { CurveLoadBusy = false; }
    LoadBusyScope(const LoadBusyScope&) = delete;
    LoadBusyScope& operator=(const LoadBusyScope&) = delete;
};

// What the addition of a logical curve changes before its load, so that a cancelled load takes it back:
// the area's count and its next slot, and the buffers and logical sources taken for the curve.
class TAdditionUndo {
public:
    explicit TAdditionUndo(int32_t area)
        : area_(area), curveCount_(AreaCurveCounts[area]), buffers_(MarkCurveBuffers()) {}

    // Under the curve data lock, after the load of the curve was cancelled.
    void undo() const {
        ReleaseCurveBuffersSince(buffers_);
        for (int n = curveCount_ + 1; n <= std::min(AreaCurveCounts[area_], kSlotsPerArea); ++n)
            CurveSlots[area_][n] = TCurveSlot{};
        AreaCurveCounts[area_] = curveCount_;
        AreaDirty[area_] = 1;
    }

private:
    int32_t area_;
    int32_t curveCount_;
    TCurveBufferMark buffers_;
};

bool WaitForDrawing() {
    for (int step = 0; step < kDrawWaitSteps && CurveDrawBusy; ++step)
        std::this_thread::sleep_for(kDrawWaitStep);
    return !CurveDrawBusy;
}

}  // namespace

bool ApplyLogicalToCurve(TOwnerWindow owner, int32_t area, int32_t logicalIndex,
                         const std::string& expression, int16_t fileRow) {
    if (logicalIndex < 0 || static_cast<size_t>(logicalIndex) >= LogicalSignals.size() ||
        logicalIndex > INT16_MAX)
        return false;
    if (!CheckExpressionSyntax(expression)) return false;
    if (area > kAreaCount) {  // every area is in use
        if (owner != 0) RefuseCurves(owner);
        return false;
    }
    if (!IsValidArea(area) || !WaitForDrawing() || CurveLoadBusy) return false;
    // While monitoring, the read cycle goes over the slots and buffers on its own thread; no box is shown
    // while the lock is held.
    TCurveDataLock lock = LockCurveData();
    CountAreaCurves();
    if (AreaCurveCounts[area] >= kSlotsPerArea) {
        AreaDirty[area] = 1;
        lock.unlock();
        if (owner != 0) RefuseCurves(owner);
        return false;
    }
    const std::string expanded = ExpandLogicalRefs(RemoveBlanksLower(expression));
    if (expanded.empty()) {
        lock.unlock();
        if (owner != 0)
            ShowMessageBox(owner, MessageBoxText(LangSection::Label, kExpressionErrorCaption),
                           MessageBoxText(LangSection::Label, kExpressionErrorText) + "\r\r" + expression);
        return false;
    }
    const TLogical& logical = LogicalSignals[static_cast<size_t>(logicalIndex)];
    const bool stringSwitch = LowerAscii(TrimText(expanded)).rfind("nsw6string", 0) == 0;
    const uint8_t kind = stringSwitch ? kValueKindText : ValueKindOfStyle(logical.Style);
    const TAdditionUndo undo(area);
    const int32_t buffer = AllocateCurveBuffer(kind);
    if (buffer == 0) {  // every curve buffer is taken
        lock.unlock();
        if (owner != 0) RefuseCurves(owner);
        return false;
    }

    LoadBusyScope busy;
    const int n = AreaCurveCounts[area] + 1;
    AreaCurveCounts[area] = n;
    TCurveBufferInfo& info = CurveBufferInfos[static_cast<size_t>(buffer)];
    info.Color = CurveColors[n];
    info.LineWidth = 1;

    TCurveSlot& slot = CurveSlots[area][n];
    slot.Name.assign(logical.Name);
    slot.Comment.assign(logical.Note);
    slot.Unit.assign(logical.Unit);
    slot.SamplePeriodMs = logical.TBase;
    slot.ConnectionNumber = -1;
    slot.ValueKind = kind;
    slot.ChannelNumber = static_cast<int16_t>(logicalIndex);
    slot.BufferIndex = static_cast<int16_t>(buffer);
    slot.SourceKind = kLogicalSourceKind;
    slot.CurveNumber = kind == kValueKindNumber ? 1 : 0;
    slot.RescaleRequest = 1;
    slot.LimitLine1 = logical.HH;
    slot.LimitLine2 = logical.HI;
    slot.LimitLine3 = logical.LO;
    slot.LimitLine4 = logical.LL;
    slot.AlarmText.assign(logical.Alarm);
    slot.Decimals = static_cast<uint8_t>(logical.Dec);
    slot.FileRow = fileRow;
    slot.ConnectionIndex = 0;
    if (stringSwitch) slot.TextLength = kMaxCurveTextLength;

    CollectExprRefs(expanded, kRefsAddToArea);
    // Over recorded data the curve is a load of its own, which lets the window answer: without the lock
    // (the online cycle does not run). While monitoring, the curve is only bound, under the lock.
    if (!MonitoringOn) lock.unlock();
    const bool loaded = LoadLogicalCurve(owner, slot);
    if (!lock.owns_lock()) lock.lock();
    if (!loaded) {  // cancelled: the view stays as it was before the command
        undo.undo();
        return false;
    }
    for (int k = 1; k <= kSlotsPerArea; ++k) CurveSlots[area][k].VerticalOffset = 0;
    AreaSettings[area].StandardTimeView = 1;
    UpdateDataTimeRange(slot.ConnectionIndex, buffer, area, n, false);
    AreaDirty[area] = 1;
    return true;
}

bool RecomputeLogicalCurves(TOwnerWindow owner) {
    if (!WaitForDrawing() || CurveLoadBusy) return false;
    // Over recorded data one load with one progress and one cancel, without the lock (the online cycle
    // does not run); while monitoring the curves are only bound again, under the lock. A cancelled
    // recomputation leaves the curves it did not reach bound and empty, none computed by a logical that
    // is no longer theirs.
    std::optional<TCurveDataLock> lock;
    if (MonitoringOn) lock.emplace(LockCurveData());
    LoadBusyScope busy;
    std::vector<TCurveSlot*> curves;
    for (int area = 1; area <= kAreaCount; ++area)
        for (int n = 1; n <= kSlotsPerArea; ++n) {
            TCurveSlot& slot = CurveSlots[area][n];
            if (slot.SourceKind != kLogicalSourceKind || slot.BufferIndex <= 0) continue;
            curves.push_back(&slot);
            AreaDirty[area] = 1;
        }
    const TLoadStretch whole;
    for (size_t k = 0; k < curves.size(); ++k) {
        const TLoadStretch part(static_cast<double>(k) / static_cast<double>(curves.size()),
                                static_cast<double>(k + 1) / static_cast<double>(curves.size()));
        LoadLogicalCurve(owner, *curves[k]);
    }
    return true;
}

}  // namespace qor
