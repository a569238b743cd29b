/*
 * Resets, moves and closes the areas of the curve panel, and carries out the pop-up commands on a
 * curve. An area is spread over parallel tables (slots, settings, Y factor, draw state) that share
 * its number, so they have to be moved and cleared together. Closing an area copies each later
 * area one place forward and then clears the last one, which would otherwise stay as a duplicate.
 * The commands change the slots with the curve data locked and then request the refresh; the
 * pop-up commands also use up the shared pop-up selection.
 */
#include "curves/commands/AreaSlots.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/PanelSurfaces.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"

namespace qor {

// Areas and slots count from 1, so 0 means nothing is selected. The first two locate the curve;
// PopupArea is the area that becomes the selected one and that closes when its last curve goes.
int32_t PopupCurveArea = 0;
int32_t PopupCurveSlot = 0;
int32_t PopupArea = 0;
std::atomic<bool> AreaRemoving{false};

namespace {

constexpr float kDefaultYFactor = 0.96f;

// Sets a flag for the lifetime of the object.
class TFlagHolder {
public:
    explicit TFlagHolder(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
    // The flag falls to false whatever it was before, so two holders of one flag must not overlap.
    ~TFlagHolder() { flag_ = false; }
    // A copy would lower the flag at its own end, while the first holder still needs it.
    TFlagHolder(const TFlagHolder&) = delete;
    TFlagHolder& operator=(const TFlagHolder&) = delete;

private:
    std::atomic<bool>& flag_;
};

void clearPopupSelection() {
    PopupCurveArea = PopupCurveSlot = PopupArea = 0;
}

// SetCurveColor indexes the tables directly and needs this full range check; RemoveSelectedCurve
// tests only for positive numbers, since RemoveCurveSlot checks the ranges.
bool popupCurveValid() {
    return PopupCurveArea >= 1 && PopupCurveSlot >= 1 && PopupArea > 0 && IsValidArea(PopupCurveArea) &&
           IsValidSlot(PopupCurveSlot);
}

void placeControls() {
    if (PanelCommands.PlaceAreaControls) PanelCommands.PlaceAreaControls(AreaCount);
}

bool areaHasUsedSlot(int area) {
    // Entry 0 is skipped, as slots count from 1.
    const auto& areaSlots = CurveSlots[area];
    return std::any_of(areaSlots.begin() + 1, areaSlots.end(), IsCurveSlotUsed);
}

}  // namespace

// Leaves the plain time view on and the other settings named here off. Fields not named, such as
// AreaHeight, keep their values.
void ResetAreaSettings(int area) {
    if (!IsValidArea(area)) return;
    TAreaSettings& s = AreaSettings[area];
    s.TimeView = 1;
    s.ReservedView = 0;
    s.StandardTimeView = 1;
    s.TimeAlign = s.Acceleration = s.LengthAlign = s.XYView = 0;
    s.FftAmplitude = s.FftPhase = s.FftDb = 0;
    s.SmoothingView = s.DerivationView = s.SmoothingDerivationView = 0;
    s.FftLowPass = s.FftHighPass = s.FftBandPass = s.FftBandStop = 0;
    s.ReservedViewFlags.fill(0);
    s.MapView = s.XYMapView = 0;
    s.MultiPositionWidth = 0;
    s.RescaleOnce = 0;
    s.AlignCondition = 0;
    s.AlignLevel = 0;
    s.FixedHeight = 0;
    s.LimitLinesOn = 0;
    s.GridHidden = 0;
    s.IntegralFirstCurve = 0;
    s.CrownByPdi = s.FlatnessByPdi = 0;
    s.LimitByPdi = s.LimitByValue = s.CrownLimitByValue = 0;
}

// Only the fields set here are cleared; others, such as the sample period, keep their old values
// in the emptied slot. The samples in the buffers are not touched.
void ClearAreaSlots(int area) {
    if (!IsValidArea(area)) return;
    for (int slot = 1; slot <= kSlotsPerArea; ++slot) {
        TCurveSlot& s = CurveSlots[area][slot];
        s.ConnectionNumber = 0;
        s.ChannelNumber = 0;
        s.BufferIndex = 0;
        s.CurveNumber = 0;
        s.TextLength = 0;  // the 16-bit field between the comment and the unit texts
        s.VerticalOffset = 0;
    }
    ViewStateSnapshot.Areas[area].Height = 0;
    ViewStateSnapshot.Areas[area].YFactor = 0;
    AreaSettings[area].FixedHeight = 0;
    AreaYFactors[area] = kDefaultYFactor;
}

void ResetAreaDrawState(int area) {
    if (!IsValidArea(area)) return;
    ResetAreaCache(area, CountedSlots(area));
}

// This is a copy: the source area stays filled until the caller overwrites or clears it.
void MoveAreaRecord(int from, int to) {
    if (!IsValidArea(from) || !IsValidArea(to) || from == to) return;
    CurveSlots[to] = CurveSlots[from];
    AreaSettings[to] = AreaSettings[from];
    AreaYFactors[to] = AreaYFactors[from];
    CopyAreaDrawState(from, to);
}

void ShiftAreasUp(int from, int last) {
    last = std::min(last, kAreaCount);
    // The order must rise, so that each record is copied before it is overwritten. From 2 with
    // last 4, area 3 goes to 2 and then 4 to 3; area 4 still holds its old curves, and the caller
    // clears it.
    for (int k = std::max(from, 1); k < last; ++k) MoveAreaRecord(k + 1, k);
}

int HighestUsedArea() {
    // Searching from the top finds the last used area even when empty areas lie before it; 0 means
    // none is used.
    for (int area = kAreaCount; area >= 1; --area)
        if (areaHasUsedSlot(area)) return area;
    return 0;
}

void RemoveArea(int area) {
    if (!IsValidArea(area)) return;
    // Raised before any waiting, so that the online reader can see it, and lowered on every
    // return.
    const TFlagHolder removing(AreaRemoving);
    // The online reader looks at the flag between its cycles; give it one to notice.
    if (MonitoringOn) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Nothing has been changed so far, so giving up here leaves all areas as they were.
    if (!WaitDataIdle()) return;
    const TFlagHolder busy(AreaRemoveBusy);
    // Locals end in reverse order: the lock is released first, then the busy flag falls, then
    // AreaRemoving.
    const TCurveDataLock lock = LockCurveData();

    if (!RealtimeDataMode) {
        // Recorded samples of the removed curves are dropped; time-stamped buffers keep theirs.
        for (int slot = 1; slot <= kSlotsPerArea; ++slot) {
            // This has to come before the shift, after which these slots describe the next area's
            // curves.
            const TCurveSlot& s = CurveSlots[area][slot];
            TCurveBufferInfo* info = CurveBufferOf(s);
            if (IsCurveSlotUsed(s) && info != nullptr && s.BufferIndex <= kMaxCurveBufferIndex - 1)
                info->SampleCount = 0;
        }
    }
    AreaImages[area] = QImage();
    AreaOverlays[area] = QImage();
    AreaDirty[area] = 1;
    AreaSettings[area].FixedHeight = 0;
    // The shift runs up to the last area that holds curves, wherever the area count was last taken, so
    // that no area beyond it is emptied and none in front of it left behind.
    const int last = std::max(HighestUsedArea(), area);
    // With areas 1 to 4 in use, closing 2 moves 3 to 2 and 4 to 3, and area 4 is cleared. Closing
    // an empty area 5 behind them moves nothing and clears just that one.
    ShiftAreasUp(area, last);
    ClearAreaSlots(last);
    ResetAreaCache(last);
    // Only after the shift, which still needs the settings of the last area; the areas behind it
    // are reset as well.
    for (int k = last; k <= kAreaCount; ++k) {
        ResetAreaSettings(k);
        ResetAreaDrawState(k);
    }
    if (CountUsedAreas() == 0 && PanelCommands.ClearPanelWindow) PanelCommands.ClearPanelWindow();
    StatGridDirty = 1;
    RequestHighlightSelectedArea();
    RequestAllRefresh();
    if (PanelCommands.UpdateMonitorRequestFile) PanelCommands.UpdateMonitorRequestFile();
}

void RemoveCurveSlot(int areaToClose, int area, int slot) {
    if (areaToClose < 1 || area < 1 || slot < 1) return;
    if (!IsValidArea(area) || !IsValidArea(areaToClose)) return;
    const TCurveDataLock lock = LockCurveData();
    if (slot <= kSlotsPerArea) {
        auto& areaSlots = CurveSlots[area];
        // Later slots move one place forward, so the used slots stay without a gap. For the last
        // slot the range is empty, and clearing it below is all that is needed.
        std::move(areaSlots.begin() + slot + 1, areaSlots.end(), areaSlots.begin() + slot);
        TCurveSlot& lastSlot = areaSlots[kSlotsPerArea];
        lastSlot.ConnectionNumber = 0;
        lastSlot.ChannelNumber = 0;
        lastSlot.BufferIndex = 0;
        lastSlot.CurveNumber = 0;
    }
    AreaCacheInvalid[area] = 1;
    AreaForceRedraw[area] = 1;
    // While the area still has curves, only its picture is out of date and the other areas stay
    // where they are.
    if (areaHasUsedSlot(area)) return;
    // The area is left without curves: it closes and the later areas move up.
    AreaCacheInvalid[area] = 1;
    AreaForceRedraw[area] = 1;
    const int last = std::max(HighestUsedArea(), areaToClose);
    ShiftAreasUp(areaToClose, last);
    ClearAreaSlots(last);
    ResetAreaCache(last);
    // Counted after the shift and the clearing, so that the closed area no longer counts.
    AreaCount = CountUsedAreas();
    CountAreaCurves();
}

void RemoveSelectedCurve() {
    if (!(PopupCurveArea > 0 && PopupCurveSlot > 0 && PopupArea > 0)) return;
    RemoveCurveSlot(PopupArea, PopupCurveArea, PopupCurveSlot);
    // PopupArea has to be read before clearPopupSelection sets it to 0.
    SelectedArea = PopupArea;
    RequestHighlightSelectedArea();
    clearPopupSelection();
    StatGridDirty = 1;
    RequestAllRefresh();
    placeControls();
}

void SetCurveColor(int32_t colorRef) {
    if (!popupCurveValid()) return;
    {
        // The colour is set with the curve data held: the live drawing reads it each round, and keys the
        // area's cached picture by it.
        const TCurveDataLock lock = LockCurveData();
        TCurveBufferInfo* info = CurveBufferOf(CurveSlots[PopupCurveArea][PopupCurveSlot]);
        // The colour is kept with the curve's buffer, not in the slot.
        if (info != nullptr) info->Color = colorRef;
        AreaDirty[PopupCurveArea] = 1;
        AreaCacheInvalid[PopupCurveArea] = 1;
    }
    SelectedArea = PopupArea;
    RequestHighlightSelectedArea();
    clearPopupSelection();
    RequestAllRefresh();
    placeControls();
}

void NewAnalysis() {
    // Without a message, the command does nothing while curves are being loaded or drawn.
    if (CurveLoadBusy || CurveDrawBusy) return;
    const TCurveDataLock lock = LockCurveData();
    // The next save asks for a name.
    if (PanelCommands.CloseAnalysisFile) PanelCommands.CloseAnalysisFile();
    for (int area = 1; area <= kAreaCount; ++area) {
        ResetAreaSettings(area);
        ClearAreaSlots(area);
    }
    RequestAllRefresh();
    if (PanelCommands.SetAnalysisCaptionPrefix)
        PanelCommands.SetAnalysisCaptionPrefix(kUntitledAnalysisPrefix);
}

void StoreSlotDrawCache(int area, int slot) {
    if (!IsValidArea(area) || !IsValidSlot(slot)) return;
    const TCurveDrawKey key = CurveDrawKeyOf(area, slot);
    // The same key goes into the kept picture and the view snapshot, so both describe the same
    // drawing. Factor and height belong to the whole area and are simply written again with each
    // slot.
    KeptAreaPictures[area].Curves[slot] = key;
    KeptAreaPictures[area].Key.YFactor = AreaYFactors[area];
    KeptAreaPictures[area].Key.Height = AreaSettings[area].AreaHeight;
    TAreaSnapshot& snapshot = ViewStateSnapshot.Areas[area];
    snapshot.Curves[slot] = key;
    snapshot.YFactor = AreaYFactors[area];
    snapshot.Height = AreaSettings[area].AreaHeight;
}

void ResetAreaSlotState() {
    clearPopupSelection();
    AreaRemoving = false;
}

}  // namespace qor
