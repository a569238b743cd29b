/*
 * Computes filtered, differentiated, integrated or cycle-energy series from the samples in
 * CurveValues and stores them per buffer in DerivedCurveValues. Each compute routine tests the
 * area's mode flags itself, gets a slot's readable samples from seriesInput and its target array
 * through rewrittenSeries, directly or by way of sizedSeries, so that the array is marked before
 * its values change. Callers must hold the curve data. ComputeDerivedSeriesAndTransforms runs the
 * routines in a row and ends with the area transforms; where two modes write the same buffer, the
 * later routine's values stay.
 */
#include "curves/transforms/DerivedSeries.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "curves/PanelState.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/OnlineState.h"
#include "model/AreaModeParameters.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

// The samples of a slot that a routine may read: the buffer's count, limited to what the array holds.
struct TSeriesInput {
    size_t Buffer = 0;
    size_t Count = 0;
    float PeriodMs = 0;
    const float* X = nullptr;
};

bool seriesInput(int area, int slot, TSeriesInput& in) {
    const TCurveSlot& curve = CurveSlots[area][slot];
    if (!IsValidBufferIndex(curve.BufferIndex) || curve.BufferIndex < 0) return false;
    const size_t b = static_cast<size_t>(curve.BufferIndex);
    const int32_t count = CurveBufferInfos[b].SampleCount;
    // The negated comparison turns away a NaN period as well as 0 and negative ones, since the
    // routines divide by it.
    if (count <= 0 || !(curve.SamplePeriodMs > 0) || b >= CurveValues.size()) return false;
    in.Buffer = b;
    in.Count = std::min(static_cast<size_t>(count), CurveValues[b].size());
    in.PeriodMs = static_cast<float>(curve.SamplePeriodMs);
    in.X = CurveValues[b].data();
    return in.Count > 0;
}

// The derived array of a buffer, about to be computed anew.
std::vector<float>& rewrittenSeries(size_t buffer) {
    ExpectCurveDataHeld("a derived series computed anew");
    std::vector<float>& series = DerivedCurveValues[buffer];
    MarkCurveSamplesRewritten(series);
    return series;
}

// Resizes the derived array to the larger of n and the samples of the online span.
std::vector<float>& sizedSeries(const TSeriesInput& in) {
    std::vector<float>& y = rewrittenSeries(in.Buffer);
    const double online = OnlineTimeSpan / in.PeriodMs;
    // The range test keeps a negative, NaN or huge quotient out of the integer conversion. A span
    // of 60000 at a period of 10 gives 6000 elements even when the curve has 2000 samples; the
    // callers compute values for the first Count.
    const size_t onlineCount = online > 0 && online < 1e9 ? static_cast<size_t>(online) : 0;
    y.resize(std::max(in.Count, onlineCount));
    return y;
}

}  // namespace

void ComputeFilterCurves(int area) {
    if (!IsValidArea(area)) return;
    const TAreaSettings& s = AreaSettings[area];
    if (!s.SmoothingView && !s.DerivationView && !s.SmoothingDerivationView) return;
    const float t1 = Pt1TimeConstant(s), td = DerivativeTime(s), kp = ProportionalGain(s);
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        TSeriesInput in;
        if (!seriesInput(area, slot, in)) continue;
        std::vector<float>& y = sizedSeries(in);
        const float* x = in.X;
        const float t = in.PeriodMs;
        y[0] = x[0];
        float state = x[0];  // the PT1-smoothed input of the DT1 filter
        // Coefficients of KP * (1 + TD s) / (1 + T1 s), discretised by the trapezoidal rule. With
        // T = 10, T1 = 100, TD = 200 and KP = 1 they are 41, -39, -19 and 1/21, so a constant
        // input of 1 gives (41 - 39 + 19) / 21 = 1.
        const float pdtCurrent = kp * (1 + 2 * td / t);
        const float pdtPrevious = kp * (1 - 2 * td / t);
        const float pdtFeedback = 1 - 2 * t1 / t;
        const float pdtScale = 1 / (1 + 2 * t1 / t);
        for (size_t j = 1; j < in.Count; ++j) {
            // With T = 10 and T1 = 100 a step from 0 to 1 gives 0.1, then 0.19. T1 = 0 passes the
            // samples through instead of dividing by 0.
            if (s.SmoothingView) y[j] = t1 > 0 ? y[j - 1] + (t / t1) * (x[j] - y[j - 1]) : x[j];
            if (s.DerivationView) {
                if (t1 > 0) {
                    // The output uses the state from before this sample, so it comes ahead of the
                    // state's update. With T = 10, T1 = 100 and TD = 200 a step from 0 to 1 gives
                    // 2, then 1.8.
                    y[j] = (td / t1) * (x[j] - state);
                    state = state + (t / t1) * (x[j] - state);
                } else {
                    y[j] = x[j];
                }
            }
            if (s.SmoothingDerivationView) {
                const float a = pdtCurrent * x[j];
                const float b = pdtPrevious * x[j - 1];
                const float c = pdtFeedback * y[j - 1];
                y[j] = (a + b - c) * pdtScale;
            }
        }
    }
}

void ComputeAcceleration(int area) {
    if (!IsValidArea(area) || !AreaSettings[area].Acceleration) return;
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        TSeriesInput in;
        if (CurveSlots[area][slot].ValueKind != kValueKindNumber || !seriesInput(area, slot, in)) continue;
        std::vector<float>& y = sizedSeries(in);
        // The loop ends one short because the last sample has no successor. Values 10 and 30 at a
        // period of 10 give 2.
        for (size_t j = 0; j + 1 < in.Count; ++j) y[j] = (in.X[j + 1] - in.X[j]) / in.PeriodMs;
    }
}

void ComputeIntegral(int area) {
    if (!IsValidArea(area) || !AreaSettings[area].IntegralFirstCurve) return;
    const float k = IntegralFactor(AreaSettings[area]);
    TSeriesInput in;
    if (CountedSlots(area) >= 1 && CurveSlots[area][1].ValueKind == kValueKindNumber &&
        seriesInput(area, 1, in)) {
        std::vector<float>& y = sizedSeries(in);
        // While ShowX1X2 is set the sum starts after the first cursor's sample, and everything up
        // to it is 0. Each later element adds the previous sample as a rectangle, with the period
        // turned from ms into seconds: K = 1, sample 2 and period 10 add 0.02.
        const int64_t m = ShowX1X2 ? CurveSlots[area][1].CursorSample1 : 0;
        for (size_t j = 0; j < in.Count; ++j)
            y[j] = j == 0 || static_cast<int64_t>(j) <= m ? 0.0f
                                                          : y[j - 1] + k * in.X[j - 1] * in.PeriodMs / 1000;
    }
    // The other curves are drawn unchanged.
    for (int slot = 2; slot <= CountedSlots(area); ++slot) {
        const uint8_t kind = CurveSlots[area][slot].ValueKind;
        if ((kind != kValueKindNumber && kind != kValueKindBit) || !seriesInput(area, slot, in)) continue;
        std::vector<float>& y = rewrittenSeries(in.Buffer);
        if (y.size() < in.Count) y.resize(in.Count);
        std::copy(in.X, in.X + in.Count, y.begin());
    }
}

void ComputeEnergyChart(int area) {
    if (!IsValidArea(area) || !AreaSettings[area].EnergyChart || CountedSlots(area) < 1) return;
    const TCurveSlot& first = CurveSlots[area][1];
    if (!IsValidBufferIndex(first.BufferIndex) || first.BufferIndex < 0) return;
    const size_t rb = static_cast<size_t>(first.BufferIndex);
    const std::vector<float> reference = rb < CurveValues.size() ? CurveValues[rb] : std::vector<float>{};
    rewrittenSeries(rb) = reference;
    if (CountedSlots(area) < 2) return;
    const float* r = reference.data();
    for (int slot = 2; slot <= CountedSlots(area); ++slot) {
        TSeriesInput in;
        if (!seriesInput(area, slot, in)) continue;
        std::vector<float>& y = rewrittenSeries(in.Buffer);
        // Samples before the first and after the last full comparison window show 0.
        y.assign(in.Count, 0.0f);
        const size_t common = std::min(in.Count, reference.size());
        bool valleySeen = false;
        float sum = 0, energy = 0;
        for (size_t i = 0; i + 10 < common; ++i) {
            // Sample i + 5 is a valley of the reference when the five steps before it do not rise
            // and the five after it do not fall. Equal neighbours pass both tests, so a level
            // stretch counts as a valley at each of its samples.
            bool valley = true;
            for (size_t d = 0; d < 5 && valley; ++d) valley = r[i + d] >= r[i + d + 1];
            for (size_t d = 5; d < 10 && valley; ++d) valley = r[i + d] <= r[i + d + 1];
            if (valley) {
                // A valley closes the running cycle. The energy shown is the absolute sum of the
                // last closed cycle, so it stays 0 until the second valley.
                if (valleySeen) energy = sum < 0 ? -sum : sum;
                valleySeen = true;
                sum = 0;
            }
            sum = sum + (r[i + 6] - r[i + 5]) * in.X[i + 5];
            y[i + 5] = energy;
        }
    }
}

void ComputeDerivedSeriesAndTransforms(int area) {
    ComputeFilterCurves(area);
    ComputeAcceleration(area);
    ComputeIntegral(area);
    ComputeEnergyChart(area);
    ComputeAreaTransforms(area);
}

}  // namespace qor
