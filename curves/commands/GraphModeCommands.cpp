/*
 * Switches areas between their graph modes and toggles two display options shared by all areas. A
 * mode command takes the curve data lock, clears the area's earlier transforms, sets the flag of
 * the new mode, computes the derived series where the command calls for one, and marks the area
 * for redraw. The FFT view also turns two dialog texts into a frequency band and changes nothing
 * when that band is refused. The two toggles take no lock and mark just the areas whose view they
 * affect.
 */
#include "curves/commands/GraphModeCommands.h"

#include <cmath>
#include <utility>

#include "curves/PanelState.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/transforms/AreaTransforms.h"
#include "curves/transforms/DerivedSeries.h"
#include "datasources/OnlineState.h"
#include "datasources/PanelHooks.h"
#include "model/AreaModeParameters.h"
#include "model/CurveModel.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr float kGraphModeDefaultYFactor = 0.96f;

void redraw(int area) {
    if (IsValidArea(area)) AreaDirty[area] = 1;
    CurvePanelHooksInUse().allRefresh();
}

// Tests only that the number is a valid area; it does not compare it with the area selected on the
// panel.
bool selected(int area) {
    return IsValidArea(area);
}

// A filter frequency as the FFT style dialog shows it.
std::string fftStyleFrequencyText(float hz) {
    // Three decimals can hide digits of the held value: 12.34567 shows as 12.346. The shown text
    // is therefore compared later, so an untouched field does not round the frequency.
    return SingleFixedText(hz, 3);
}

constexpr int kBandRefusedText = 1256;  // "f2 should be more than f1"

struct TFftViewBand {
    float F1 = 0, F2 = 0;
};

// The two frequencies the style dialog's fields stand for: a field left as it showed a frequency of the
// area keeps the frequency held; a negative one counts by its size.
TFftViewBand fftViewBand(int area, const std::string& f1Text, const std::string& f2Text) {
    std::string shown1, shown2;
    // A result of 0 means the area has no filter style on show, so there is no shown text for a
    // field to match.
    if (FftStylePrefill(area, shown1, shown2) == 0) shown1 = shown2 = {};
    const TAreaSettings& s = AreaSettings[area];
    return {std::fabs(static_cast<float>(KeptNumber(f1Text, shown1, FftLowFrequency(s), SingleRule()))),
            std::fabs(static_cast<float>(KeptNumber(f2Text, shown2, FftHighFrequency(s), SingleRule())))};
}

bool bandStyle(int styleItem) {
    return styleItem == 3 || styleItem == 4;
}

}  // namespace

std::string FftBandRefusal(float f1, float f2) {
    // An empty result means accepted. The test is strict, so 5 and 5 is refused.
    return f1 < f2 ? std::string() : LangTextAt(kBandRefusedText);
}

std::string FftViewRefusal(int area, int styleItem, const std::string& f1Text, const std::string& f2Text) {
    // Low pass, high pass and no style are not refused here, whatever the order of the
    // frequencies. For a band, -10 and 20 count as 10 and 20 and pass.
    if (!selected(area) || !bandStyle(styleItem)) return {};
    const TFftViewBand band = fftViewBand(area, f1Text, f2Text);
    return FftBandRefusal(band.F1, band.F2);
}

// Every switch of an area's mode holds the curve data for the whole command: the live drawing computes the
// mode's series and draws by the mode on its thread meanwhile.
void SetAllAreasMode(TAllAreaMode mode) {
    const TCurveDataLock lock = LockCurveData();
    for (int area = 1; area <= std::min<int32_t>(AreaCount, kAreaCount); ++area) {
        ClearAreaTransforms(area);
        AreaDirty[area] = 1;
        TAreaSettings& s = AreaSettings[area];
        switch (mode) {
            case TAllAreaMode::TimeBased:
                s.StandardTimeView = 1;
                break;
            case TAllAreaMode::TimeAlign:
                s.TimeAlign = 1;
                break;
            case TAllAreaMode::XY:
                s.XYView = 1;
                break;
            case TAllAreaMode::XYAlign:
                s.LengthAlign = 1;
                break;
        }
        // The align modes need a condition from 1 to 3, so a value such as 0 falls back to 1 while
        // a valid choice is kept.
        if ((mode == TAllAreaMode::TimeAlign || mode == TAllAreaMode::XYAlign) &&
            (s.AlignCondition < 1 || s.AlignCondition > 3))
            s.AlignCondition = 1;
    }
    ForceAlignRedraw = -1;
    CurvePanelHooksInUse().allRefresh();
}

void SetStandardTimeView(int area) {
    const TCurveDataLock lock = LockCurveData();
    if (!selected(area)) return;
    ClearAreaTransforms(area);
    AreaSettings[area].StandardTimeView = 1;
    redraw(area);
}

void SetXYView(int area) {
    const TCurveDataLock lock = LockCurveData();
    if (!selected(area)) return;
    // Offsets and Y factor from the previous view are dropped along with the request to rescale,
    // so the XY view starts from its default scale.
    AreaSettings[area].RescaleOnce = 1;
    for (int slot = 1; slot <= kSlotsPerArea; ++slot) CurveSlots[area][slot].VerticalOffset = 0;
    AreaYFactors[area] = kGraphModeDefaultYFactor;
    AreaDirty[area] = 1;
    ClearAreaTransforms(area);
    AreaSettings[area].XYView = 1;
    redraw(area);
}

void SetAcceleration(int area) {
    const TCurveDataLock lock = LockCurveData();
    if (!selected(area)) return;
    ClearAreaTransforms(area);
    AreaSettings[area].Acceleration = 1;
    // The series is computed under the same lock that covers the flag change, so a drawing that
    // takes the lock does not meet the mode without its data.
    ComputeAcceleration(area);
    AreaSettings[area].RescaleOnce = 1;
    redraw(area);
}

void SetMultiPositionWidth(int area) {
    const TCurveDataLock lock = LockCurveData();
    if (!selected(area)) return;
    ClearAreaTransforms(area);
    AreaSettings[area].MultiPositionWidth = 1;
    redraw(area);
}

void SetEnergyChart(int area) {
    const TCurveDataLock lock = LockCurveData();
    if (!selected(area)) return;
    ClearAreaTransforms(area);
    AreaSettings[area].EnergyChart = 1;
    ComputeEnergyChart(area);
    AreaSettings[area].RescaleOnce = 1;
    redraw(area);
}

int FftStylePrefill(int area, std::string& f1Text, std::string& f2Text) {
    if (!IsValidArea(area)) return 0;
    const TAreaSettings& s = AreaSettings[area];
    int item = 0;
    // Without an FFT view the result is 0 and both texts stay as the caller passed them; the same
    // holds for an FFT view with no filter style.
    if (!s.FftAmplitude && !s.FftPhase && !s.FftDb) return item;
    const std::pair<uint8_t, int> styles[] = {
        {s.FftLowPass, 1}, {s.FftHighPass, 2}, {s.FftBandPass, 3}, {s.FftBandStop, 4}};
    // The list is walked to its end, so if more than one style flag is set, the highest item
    // number is returned.
    for (const auto& [on, style] : styles) {
        if (!on) continue;
        item = style;
        f1Text = fftStyleFrequencyText(FftLowFrequency(s));
        f2Text = fftStyleFrequencyText(FftHighFrequency(s));
    }
    return item;
}

void ApplyFftView(int area, TFftView view, int styleItem, const std::string& f1Text,
                  const std::string& f2Text) {
    const TCurveDataLock lock = LockCurveData();
    // The band is tested again under the lock, ahead of the first change, so a refused call leaves
    // the current view intact.
    if (!selected(area) || !FftViewRefusal(area, styleItem, f1Text, f2Text).empty()) return;
    // Read before anything is cleared or set, because the kept frequencies depend on the area's
    // present view, style flags and held values.
    TFftViewBand band = fftViewBand(area, f1Text, f2Text);
    TAreaSettings& s = AreaSettings[area];
    ClearAreaTransforms(area);
    switch (view) {
        case TFftView::Amplitude:
            s.FftAmplitude = 1;
            break;
        case TFftView::Phase:
            s.FftPhase = 1;
            break;
        case TFftView::Db:
            s.FftDb = 1;
            break;
    }
    s.SpectrumMode = kSpectrumPlain;
    s.RescaleOnce = 1;
    // Exactly one flag is set for items 1 to 4; another item, such as 0, switches all four off.
    s.FftLowPass = styleItem == 1;
    s.FftHighPass = styleItem == 2;
    s.FftBandPass = styleItem == 3;
    s.FftBandStop = styleItem == 4;
    // A band is refused unless f1 is below f2; the low and high pass keep the two in order.
    if (band.F1 > band.F2) std::swap(band.F1, band.F2);
    FftLowFrequency(s) = band.F1;
    FftHighFrequency(s) = band.F2;
    ComputeAreaTransforms(area);
    redraw(area);
}

void ApplySpectrumEvaluation(int area, uint8_t spectrumMode) {
    const TCurveDataLock lock = LockCurveData();
    if (!selected(area)) return;
    ClearAreaTransforms(area);
    // A spectrum evaluation runs as an amplitude view with its own spectrum mode. The filter flags
    // and frequencies are not set here, unlike in ApplyFftView.
    AreaSettings[area].FftAmplitude = 1;
    AreaSettings[area].SpectrumMode = spectrumMode;
    AreaSettings[area].RescaleOnce = 1;
    ComputeAreaTransforms(area);
    redraw(area);
}

bool ToggleReciprocalFrequency() {
    // The option is held as 0 or -1, so it should be tested against 0 and not against 1.
    ReciprocalFrequency = ReciprocalFrequency != 0 ? 0 : -1;
    for (int area = 1; area <= std::min<int32_t>(AreaCount, kAreaCount); ++area)
        if (AreaHasSpectrumView(area)) AreaDirty[area] = 1;
    CurvePanelHooksInUse().allRefresh();
    return ReciprocalFrequency != 0;
}

bool ToggleDrawAllXCurves() {
    // Held as 0 or 1, unlike the reciprocal option. It concerns the XY and length-aligned views,
    // so other areas are not marked dirty.
    DrawAllXCurves = DrawAllXCurves != 0 ? 0 : 1;
    for (int area = 1; area <= std::min<int32_t>(AreaCount, kAreaCount); ++area)
        if (AreaSettings[area].XYView || AreaSettings[area].LengthAlign) AreaDirty[area] = 1;
    CurvePanelHooksInUse().allRefresh();
    return DrawAllXCurves != 0;
}

}  // namespace qor
