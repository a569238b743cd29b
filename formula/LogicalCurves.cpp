#include "formula/LogicalCurves.h"

#include <chrono>
#include <thread>

#include "datasources/CoordinationFlags.h"
#include "datasources/CurveLoading.h"
#include "datasources/CurveRoom.h"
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
    const int32_t buffer = AllocateCurveBuffer(kind);
    if (buffer == 0) {  // every curve buffer is taken
        lock.unlock();
        if (owner != 0) RefuseCurves(owner);
        return false;
    }

    for (int n = 1; n <= kSlotsPerArea; ++n) CurveSlots[area][n].VerticalOffset = 0;
    AreaSettings[area].StandardTimeView = 1;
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
    LoadLogicalCurve(owner, slot);
    UpdateDataTimeRange(slot.ConnectionIndex, buffer, area, n, false);
    AreaDirty[area] = 1;
    return true;
}

bool RecomputeLogicalCurves(TOwnerWindow owner) {
    if (!WaitForDrawing() || CurveLoadBusy) return false;
    const TCurveDataLock lock = LockCurveData();
    LoadBusyScope busy;
    for (int area = 1; area <= kAreaCount; ++area)
        for (int n = 1; n <= kSlotsPerArea; ++n) {
            TCurveSlot& slot = CurveSlots[area][n];
            if (slot.SourceKind != kLogicalSourceKind || slot.BufferIndex <= 0) continue;
            LoadLogicalCurve(owner, slot);
            AreaDirty[area] = 1;
        }
    return true;
}

}  // namespace qor
