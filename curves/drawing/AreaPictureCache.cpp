/*
 * Tells whether an area has to be drawn again, by comparing the present state with two records.
 * ViewStateSnapshot holds the panel's options and curve keys as TakeViewSnapshot found them, and
 * AreaViewUnchanged and AreaLayoutUnchanged compare with it. KeptAreaPictures holds a finished
 * picture per area with the key it was drawn under; SaveAreaCache fills it and RestoreAreaCache
 * brings it back when the key still fits. Two bytes per area refuse a reuse once and are cleared
 * by the refusal. A snapshot or a save therefore has to come before the matching question can be
 * answered with yes.
 */
#include "curves/drawing/AreaPictureCache.h"

#include <algorithm>

#include "curves/PanelState.h"
#include "curves/drawing/LivePlotLayer.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/PausedLiveHold.h"

namespace qor {

TViewStateSnapshot ViewStateSnapshot;
// Set to make AreaViewUnchanged answer no one time. The areas count from 1 to kAreaCount, hence
// the extra entry in these arrays.
std::array<uint8_t, kAreaCount + 1> AreaForceRedraw{};
std::array<TKeptAreaPicture, kAreaCount + 1> KeptAreaPictures;
// The same kind of one-time refusal for RestoreAreaCache; the kept picture itself stays and can
// serve the call after.
std::array<uint8_t, kAreaCount + 1> AreaCacheInvalid{};

namespace {

constexpr float kClearedYFactor = 0.96f;

bool gridShown(int area) {
    return AreaSettings[area].GridHidden == 0;
}

bool curvesUnchanged(int area, const std::array<TCurveDrawKey, kSlotsPerArea + 1>& keys) {
    // Looks at the slots counted now and no further. A changed AreaCurveCounts has already been
    // caught, since both callers compare the curve count before they come here.
    for (int slot = 1; slot <= CountedSlots(area); ++slot)
        if (!keys[slot].sameCurve(CurveDrawKeyOf(area, slot))) return false;
    return true;
}

bool panelOptionsUnchanged(int area) {
    const TViewStateSnapshot& s = ViewStateSnapshot;
    // Taken comes first, so values in a snapshot that was never taken cannot pass for a match. The
    // times are compared exactly, which works because the snapshot holds plain copies of the same
    // variables.
    return s.Taken && s.BitCurveHeight == BitCurveHeight && s.BitCurveInterval == BitCurveInterval &&
           s.YScaleWidth == YScaleWidth && s.RightStripWidth == RightStripWidth &&
           s.BarGraphStyle == BarGraphStyle && s.PlotWidth == PlotWidth && s.ColorScheme == ColorScheme &&
           s.ShowYCoordinate == ShowYCoordinate && s.ShowVariableName == ShowVariableName &&
           s.Areas[area].GridShown == gridShown(area) && s.EnableUPA == EnableUPA &&
           s.ColumnCount == ColumnCount && s.ZoomHistoryCount == ZoomHistoryCount &&
           s.ViewBeginTime == ViewBeginTime && s.ViewEndTime == ViewEndTime && s.GridPhaseMs == GridPhaseMs &&
           s.TimeBase == TimeBase;
}

bool areaUnchanged(int area) {
    const TAreaSnapshot& a = ViewStateSnapshot.Areas[area];
    return a.ViewCode == AreaViewCode(area) && a.YFactor == AreaYFactors[area] &&
           a.CurveCount == AreaCurveCounts[area] && a.Height == AreaSettings[area].AreaHeight;
}

// The kept key's first part, compared before the discard-once byte is looked at.
bool keptOptionsMatch(const TAreaCacheKey& kept, const TAreaCacheKey& now) {
    return kept.BitCurveHeight == now.BitCurveHeight && kept.BitCurveInterval == now.BitCurveInterval &&
           kept.ViewCode == now.ViewCode && kept.RightStripWidth == now.RightStripWidth &&
           kept.BarGraphStyle == now.BarGraphStyle && kept.PlotWidth == now.PlotWidth &&
           kept.ColorScheme == now.ColorScheme && kept.ShowYCoordinate == now.ShowYCoordinate &&
           kept.ShowVariableName == now.ShowVariableName && kept.GridShown == now.GridShown &&
           kept.EnableUPA == now.EnableUPA && kept.LimitLinesOn == now.LimitLinesOn &&
           kept.DataBeginTime == now.DataBeginTime && kept.DataEndTime == now.DataEndTime &&
           kept.ViewBeginTime == now.ViewBeginTime && kept.ViewEndTime == now.ViewEndTime &&
           kept.GridPhaseMs == now.GridPhaseMs && kept.TimeBase == now.TimeBase;
}

// Compared after the discard-once byte, so a picture refused here for its height, curve count or Y
// factor may already have used up that byte.
bool keptSizeMatches(const TAreaCacheKey& kept, const TAreaCacheKey& now) {
    return kept.Height == now.Height && kept.CurveCount == now.CurveCount && kept.YFactor == now.YFactor;
}

void keepAllCurveKeys(int area, TKeptAreaPicture& kept) {
    for (int slot = 1; slot <= CountedSlots(area); ++slot) kept.Curves[slot] = CurveDrawKeyOf(area, slot);
}

}  // namespace

int AreaViewCode(int area) {
    if (!IsValidArea(area)) return 0;
    const TAreaSettings& s = AreaSettings[area];
    int code = 0;
    // A later test replaces an earlier one, so the order of the calls is the ranking, not the
    // numbers: 29 is tested between 5 and 6, and with IntegralFirstCurve and XYView both set the
    // code ends as 7. No flag set leaves 0.
    auto test = [&code](bool set, int value) {
        if (set) code = value;
    };
    test(s.TimeView, 1);
    test(s.ReservedView, 2);
    test(s.StandardTimeView, 3);
    test(s.TimeAlign, 4);
    test(s.Acceleration, 5);
    test(s.IntegralFirstCurve, 29);
    test(s.LengthAlign, 6);
    test(s.XYView, 7);
    test(s.FftAmplitude, 8);
    test(s.FftPhase, 9);
    test(s.FftDb, 10);
    test(s.SmoothingView, 11);
    test(s.DerivationView, 12);
    test(s.SmoothingDerivationView, 13);
    test(s.FftLowPass, 14);
    test(s.FftHighPass, 15);
    test(s.FftBandPass, 16);
    test(s.FftBandStop, 17);
    // The codes start at 18 and 26 is taken by the map view below, so there is room for eight
    // reserved flags, 18 to 25, before two views would share a code.
    for (size_t k = 0; k < s.ReservedViewFlags.size(); ++k)
        test(s.ReservedViewFlags[k], 18 + static_cast<int>(k));
    test(s.MapView > 0, 26);
    test(s.XYMapView > 0, 27);
    test(s.MultiPositionWidth, 28);
    return code;
}

bool TCurveDrawKey::sameCurve(const TCurveDrawKey& other) const {
    // The first and last drawn index are left out on purpose of this comparison: they are carried
    // in the key for RestoreAreaCache to hand back to the buffer, and a change in them alone does
    // not count as another curve.
    return Port == other.Port && SlotType == other.SlotType && SlotNumber == other.SlotNumber &&
           BufferIndex == other.BufferIndex && CurveNumber == other.CurveNumber && Color == other.Color &&
           LineWidth == other.LineWidth && DataMax == other.DataMax && DataMin == other.DataMin &&
           VerticalOffset == other.VerticalOffset;
}

TCurveDrawKey CurveDrawKeyOf(int area, int slot) {
    TCurveDrawKey key;
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    // A slot that does not exist gives the default key, and one without a buffer keeps the
    // defaults for colour, line width, data range and drawn indexes.
    if (curve == nullptr) return key;
    key.Port = curve->ConnectionNumber;
    key.SlotType = curve->ValueKind;
    key.SlotNumber = curve->ChannelNumber;
    key.BufferIndex = curve->BufferIndex;
    key.CurveNumber = curve->CurveNumber;
    key.VerticalOffset = curve->VerticalOffset;
    if (const TCurveBufferInfo* buffer = CurveBufferOf(*curve)) {
        key.Color = buffer->Color;
        key.LineWidth = buffer->LineWidth;
        key.DataMax = buffer->DataMax;
        key.DataMin = buffer->DataMin;
        key.FirstDrawnIndex = buffer->FirstDrawnIndex;
        key.LastDrawnIndex = buffer->LastDrawnIndex;
    }
    return key;
}

// Has to copy each value that panelOptionsUnchanged and areaUnchanged compare. An option added to
// the comparison but not here would keep its old value and make areas look changed again and
// again.
void TakeViewSnapshot() {
    TViewStateSnapshot& s = ViewStateSnapshot;
    s.BitCurveHeight = BitCurveHeight;
    s.BitCurveInterval = BitCurveInterval;
    s.YScaleWidth = YScaleWidth;
    s.RightStripWidth = RightStripWidth;
    s.BarGraphStyle = BarGraphStyle;
    s.PlotWidth = PlotWidth;
    s.ColorScheme = ColorScheme;
    s.ShowYCoordinate = ShowYCoordinate;
    s.ShowVariableName = ShowVariableName;
    s.EnableUPA = EnableUPA;
    s.ColumnCount = ColumnCount;
    s.ZoomHistoryCount = ZoomHistoryCount;
    s.ViewBeginTime = ViewBeginTime;
    s.ViewEndTime = ViewEndTime;
    s.GridPhaseMs = GridPhaseMs;
    s.TimeBase = TimeBase;
    for (int area = 1; area <= kAreaCount; ++area) {
        TAreaSnapshot& a = s.Areas[area];
        a.ViewCode = AreaViewCode(area);
        a.YFactor = AreaYFactors[area];
        a.CurveCount = AreaCurveCounts[area];
        a.Height = AreaSettings[area].AreaHeight;
        a.GridShown = gridShown(area);
        for (int slot = 1; slot <= CountedSlots(area); ++slot) a.Curves[slot] = CurveDrawKeyOf(area, slot);
    }
    s.Taken = true;
}

// Asking has side effects: a no clears AreaDirty, so the caller has to draw on that answer. With
// AreaDirty at 1 and nothing else changed or forced, the first call says false and the second true
// if the surface is ready.
bool AreaViewUnchanged(int area) {
    if (!IsValidArea(area)) return false;
    bool unchanged = AreaDirty[area] == 0 && panelOptionsUnchanged(area);
    // The force byte is used up only when the dirty mark and the options have not already said no;
    // otherwise it stays for a later call.
    if (unchanged && AreaForceRedraw[area] != 0) {
        AreaForceRedraw[area] = 0;
        unchanged = false;
    }
    unchanged = unchanged && areaUnchanged(area) &&
                curvesUnchanged(area, ViewStateSnapshot.Areas[area].Curves) && AreaSurfaceReady(area);
    if (!unchanged) AreaDirty[area] = 0;
    return unchanged;
}

// Unlike AreaViewUnchanged this leaves AreaDirty and AreaForceRedraw unread and unchanged, so it
// can be asked at any time without affecting the other's answer.
bool AreaLayoutUnchanged(int area) {
    if (!IsValidArea(area) || !panelOptionsUnchanged(area) || !areaUnchanged(area) || !AreaSurfaceReady(area))
        return false;
    const auto& keys = ViewStateSnapshot.Areas[area].Curves;
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        const TCurveDrawKey& was = keys[slot];
        const TCurveDrawKey now = CurveDrawKeyOf(area, slot);
        // These are the fields of sameCurve without DataMax and DataMin: a curve whose data range
        // grew from 0..10 to 0..12 still has the same layout here, while AreaViewUnchanged reports
        // a change.
        if (was.Port != now.Port || was.SlotType != now.SlotType || was.SlotNumber != now.SlotNumber ||
            was.BufferIndex != now.BufferIndex || was.CurveNumber != now.CurveNumber ||
            was.Color != now.Color || was.LineWidth != now.LineWidth ||
            was.VerticalOffset != now.VerticalOffset)
            return false;
    }
    return true;
}

TAreaCacheKey CurrentAreaCacheKey(int area) {
    TAreaCacheKey key;
    if (!IsValidArea(area)) return key;
    key.ViewCode = AreaViewCode(area);
    key.RightStripWidth = RightStripWidth;
    key.BarGraphStyle = BarGraphStyle;
    key.PlotWidth = PlotWidth;
    key.ColorScheme = ColorScheme;
    key.ShowYCoordinate = ShowYCoordinate;
    key.ShowVariableName = ShowVariableName;
    key.GridShown = gridShown(area);
    key.EnableUPA = EnableUPA;
    key.LimitLinesOn = AreaSettings[area].LimitLinesOn;
    key.DataBeginTime = DataBeginTime;
    key.DataEndTime = DataEndTime;
    key.ViewBeginTime = ViewBeginTime;
    key.ViewEndTime = ViewEndTime;
    key.GridPhaseMs = GridPhaseMs;
    key.TimeBase = TimeBase;
    key.CurveCount = AreaCurveCounts[area];
    key.YFactor = AreaYFactors[area];
    key.Height = AreaSettings[area].AreaHeight;
    key.BitCurveHeight = BitCurveHeight;
    key.BitCurveInterval = BitCurveInterval;
    return key;
}

bool RestoreAreaCache(int area, double begin, double end) {
    // The kept picture belongs to the whole data range, so any other begin or end is turned away.
    // AreaDirty is read but not cleared here.
    if (!IsValidArea(area) || AreaDirty[area] != 0 || begin != DataBeginTime || end != DataEndTime)
        return false;
    TKeptAreaPicture& kept = KeptAreaPictures[area];
    const TAreaCacheKey now = CurrentAreaCacheKey(area);
    if (!kept.HasKey || !keptOptionsMatch(kept.Key, now)) return false;
    // Reached only when a key is held and its options match, so a refusal for other options does
    // not use up the byte.
    if (AreaCacheInvalid[area] != 0) {
        AreaCacheInvalid[area] = 0;
        return false;
    }
    if (!keptSizeMatches(kept.Key, now) || !curvesUnchanged(area, kept.Curves)) return false;
    // The kept picture is restored only at the size the area's picture has now.
    const QSize size = AreaSurfaceSize(area);
    if (kept.Picture.isNull() || kept.Picture.size() != size) return false;
    CopyImageInto(AreaImages[area], kept.Picture);
    ForgetPausedPicture(area);
    // DrawAreaCaption writes the cursor values only into an overlay as large as the picture, so
    // one of another size is replaced by a white one.
    if (AreaOverlays[area].size() != size)
        AreaOverlays[area] = NewSurface(size.width(), size.height(), Qt::white);
    // Restoring skips the drawing, so the drawn index range that belongs to the picture is put
    // back into the buffers from the kept keys.
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        if (TCurveBufferInfo* buffer = CurveBufferOf(CurveSlots[area][slot])) {
            buffer->FirstDrawnIndex = kept.Curves[slot].FirstDrawnIndex;
            buffer->LastDrawnIndex = kept.Curves[slot].LastDrawnIndex;
        }
    }
    return true;
}

void SaveAreaCache(int area, int slot, double begin, double end, TSurfaceWrites* copies) {
    if (!IsValidArea(area) || begin != DataBeginTime || end != DataEndTime) return;
    TKeptAreaPicture& kept = KeptAreaPictures[area];
    // A slot number from 1 records that one curve's key and leaves picture and HasKey alone; 0
    // stores the area's key and its picture, and any other number does nothing.
    if (slot >= 1 && slot <= kSlotsPerArea) {
        kept.Curves[slot] = CurveDrawKeyOf(area, slot);
        return;
    }
    if (slot != 0) return;
    kept.Key = CurrentAreaCacheKey(area);
    kept.HasKey = true;
    // Curves the drawing skipped (no samples, the X axis of an X-Y view) are kept as they stand too, so
    // that they do not keep the picture from being reused.
    keepAllCurveKeys(area, kept);
    // Given a list, the copy is handed to it instead of being made here, while the key and HasKey
    // are already set.
    if (copies != nullptr)
        copies->addWhole(kept.Picture, AreaImages[area]);
    else
        CopyImageInto(kept.Picture, AreaImages[area]);
}

void ResetAreaCache(int area, int slotCount) {
    if (!IsValidArea(area)) return;
    ForgetLivePlotLayer(area);
    TKeptAreaPicture& kept = KeptAreaPictures[area];
    kept.HasKey = false;
    kept.Key = TAreaCacheKey{};
    kept.Key.YFactor = kClearedYFactor;
    kept.Picture = QImage();
    // Taken covers all areas and stays as it is, so this area's own entry has to stop matching: a
    // height of 0 differs from that of any area with a positive height.
    TAreaSnapshot& snapshot = ViewStateSnapshot.Areas[area];
    snapshot.ViewCode = 0;
    snapshot.YFactor = kClearedYFactor;
    snapshot.CurveCount = 0;
    snapshot.Height = 0;
    snapshot.GridShown = false;
    // A count of -1 clears no curve keys and one above kSlotsPerArea clears them all; slots beyond
    // the count keep their keys.
    const int count = std::clamp(slotCount, 0, kSlotsPerArea);
    for (int slot = 1; slot <= count; ++slot) {
        kept.Curves[slot] = TCurveDrawKey{};
        snapshot.Curves[slot] = TCurveDrawKey{};
    }
}

void CopyAreaDrawState(int from, int to) {
    if (!IsValidArea(from) || !IsValidArea(to) || from == to) return;
    ForgetLivePlotLayer(to);
    KeptAreaPictures[to] = KeptAreaPictures[from];
    ViewStateSnapshot.Areas[to] = ViewStateSnapshot.Areas[from];
    // QImage shares its pixels until one side is written to, so these assignments are cheap and
    // later drawing in one area does not show in the other. The target's dirty, force and invalid
    // bytes are not copied.
    AreaImages[to] = AreaImages[from];
    AreaOverlays[to] = AreaOverlays[from];
}

void ClearAllAreaCaches() {
    // Puts the snapshot back to its state at program start, so panelOptionsUnchanged refuses until
    // TakeViewSnapshot runs again. The pictures in AreaImages and the AreaDirty marks are left as
    // they are.
    ViewStateSnapshot = TViewStateSnapshot{};
    ForgetLivePlotLayer();
    for (TKeptAreaPicture& kept : KeptAreaPictures) kept = TKeptAreaPicture{};
    AreaForceRedraw.fill(0);
    AreaCacheInvalid.fill(0);
}

}  // namespace qor
