#include "curves/commands/GraphModeCommands.h"

#include <cmath>
#include <utility>

#include "curves/PanelState.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/transforms/AreaTransforms.h"
#include "curves/transforms/DerivedSeries.h"
#include "datasources/PanelHooks.h"
#include "model/AreaModeParameters.h"
#include "model/CurveModel.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr float kGraphModeDefaultYFactor = 0.96f;

void redraw(int area) {
    if (IsValidArea(area)) AreaDirty[area] = 1;
    CurvePanelHooksInUse().allRefresh();
}

bool selected(int area) {
    return IsValidArea(area);
}

}  // namespace

void SetAllAreasMode(TAllAreaMode mode) {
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
        if ((mode == TAllAreaMode::TimeAlign || mode == TAllAreaMode::XYAlign) &&
            (s.AlignCondition < 1 || s.AlignCondition > 3))
            s.AlignCondition = 1;
    }
    ForceAlignRedraw = -1;
    CurvePanelHooksInUse().allRefresh();
}

void SetStandardTimeView(int area) {
    if (!selected(area)) return;
    ClearAreaTransforms(area);
    AreaSettings[area].StandardTimeView = 1;
    redraw(area);
}

void SetXYView(int area) {
    if (!selected(area)) return;
    AreaSettings[area].RescaleOnce = 1;
    for (int slot = 1; slot <= kSlotsPerArea; ++slot) CurveSlots[area][slot].VerticalOffset = 0;
    AreaYFactors[area] = kGraphModeDefaultYFactor;
    AreaDirty[area] = 1;
    ClearAreaTransforms(area);
    AreaSettings[area].XYView = 1;
    redraw(area);
}

void SetAcceleration(int area) {
    if (!selected(area)) return;
    ClearAreaTransforms(area);
    AreaSettings[area].Acceleration = 1;
    ComputeAcceleration(area);
    AreaSettings[area].RescaleOnce = 1;
    redraw(area);
}

void SetMultiPositionWidth(int area) {
    if (!selected(area)) return;
    ClearAreaTransforms(area);
    AreaSettings[area].MultiPositionWidth = 1;
    redraw(area);
}

void SetEnergyChart(int area) {
    if (!selected(area)) return;
    ClearAreaTransforms(area);
    AreaSettings[area].EnergyChart = 1;
    ComputeEnergyChart(area);
    AreaSettings[area].RescaleOnce = 1;
    redraw(area);
}

void ApplyFftView(int area, TFftView view, int styleItem, const std::string& f1Text,
                  const std::string& f2Text) {
    if (!selected(area)) return;
    ClearAreaTransforms(area);
    TAreaSettings& s = AreaSettings[area];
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
    s.FftLowPass = styleItem == 1;
    s.FftHighPass = styleItem == 2;
    s.FftBandPass = styleItem == 3;
    s.FftBandStop = styleItem == 4;
    float f1 = std::fabs(static_cast<float>(TypedNumber(f1Text, SingleRule())));
    float f2 = std::fabs(static_cast<float>(TypedNumber(f2Text, SingleRule())));
    if (f1 > f2) std::swap(f1, f2);
    FftLowFrequency(s) = f1;
    FftHighFrequency(s) = f2;
    ComputeAreaTransforms(area);
    redraw(area);
}

void ApplySpectrumEvaluation(int area, uint8_t spectrumMode) {
    if (!selected(area)) return;
    ClearAreaTransforms(area);
    AreaSettings[area].FftAmplitude = 1;
    AreaSettings[area].SpectrumMode = spectrumMode;
    AreaSettings[area].RescaleOnce = 1;
    ComputeAreaTransforms(area);
    redraw(area);
}

bool ToggleReciprocalFrequency() {
    ReciprocalFrequency = ReciprocalFrequency != 0 ? 0 : -1;
    for (int area = 1; area <= std::min<int32_t>(AreaCount, kAreaCount); ++area)
        if (AreaHasSpectrumView(area)) AreaDirty[area] = 1;
    CurvePanelHooksInUse().allRefresh();
    return ReciprocalFrequency != 0;
}

bool ToggleDrawAllXCurves() {
    DrawAllXCurves = DrawAllXCurves != 0 ? 0 : 1;
    for (int area = 1; area <= std::min<int32_t>(AreaCount, kAreaCount); ++area)
        if (AreaSettings[area].XYView || AreaSettings[area].LengthAlign) AreaDirty[area] = 1;
    CurvePanelHooksInUse().allRefresh();
    return DrawAllXCurves != 0;
}

}  // namespace qor
