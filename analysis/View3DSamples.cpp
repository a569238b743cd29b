/*
 * Turns the shared curve model into the numbers a 3D frame is built from. An area's settings are
 * reduced to one mode, and TSlotReader takes that mode with a slot's buffer and sample count, so
 * that Value and Position can pick the right source for an index. The one-sample functions build
 * such a reader for each call, while the range functions go to the buffer limits directly. The
 * reader keeps pointers into the shared arrays, so it must not outlive the hold on the curve data.
 */
#include "analysis/View3DSamples.h"

#include <algorithm>
#include <cmath>

#include "curves/PanelState.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/ChannelLookups.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor::view3d {

namespace {

template <typename T>
double at(const std::vector<T>& series, int index) {
    return index >= 0 && static_cast<size_t>(index) < series.size() ? static_cast<double>(series[index])
                                                                    : 0.0;
}

// Gives null for a slot that is not there, holds no numbers or has no buffer, so callers can use
// BufferIndex on the result without a check of their own.
const TCurveSlot* numericSlot(int area, int slot) {
    const TCurveSlot* s = CurveSlotAt(area, slot);
    if (s == nullptr || s->ValueKind != kValueKindNumber || CurveBufferOf(*s) == nullptr) return nullptr;
    return s;
}

// The 3D view reads the samples under the hold its drawing takes (Draw3D).
const std::vector<double>& timeStampsOf(const TCurveSlot& slot) {
    ExpectCurveDataHeld("a curve's stamps read for the 3D view");
    return IsConnectionTypeEnabled(slot.ConnectionIndex) ? CommonTimeStamps[0] : CurveTimes[slot.BufferIndex];
}

// The empty series is static because callers keep the returned reference or its address; a local
// one would dangle.
const std::vector<float>& rawValuesOf(int buffer) {
    ExpectCurveDataHeld("a curve's samples read for the 3D view");
    static const std::vector<float> kNone;
    return buffer >= 0 && static_cast<size_t>(buffer) < CurveValues.size() ? CurveValues[buffer] : kNone;
}

// The x value of an X-Y area at a sample index: the X curve (slot 1) there, from the bottom of its range.
double xCurvePosition(int area, int index) {
    const TCurveSlot* x = numericSlot(area, 1);
    if (x == nullptr) return 0;
    const TCurveBufferInfo& info = CurveBufferInfos[x->BufferIndex];
    if (index < 0 || index >= info.SampleCount) return 0;
    return at(rawValuesOf(x->BufferIndex), index) - info.DisplayMin;
}

double viewWindowMs() {
    return (ViewEndTime - ViewBeginTime) * kMsPerDay;
}

double positiveOrOne(double width) {
    return std::isfinite(width) && width > 0 ? width : 1.0;
}

}  // namespace

// The order of the tests settles areas with several settings on: one with both FftAmplitude and
// XYView is a Spectrum area, although IsXYArea still says true for it and FirstDrawnSlot gives 2.
TAreaMode AreaModeOf(int area) {
    if (!IsValidArea(area)) return TAreaMode::Plain;
    const TAreaSettings& m = AreaSettings[area];
    if (m.FftAmplitude || m.FftPhase || m.FftDb) return TAreaMode::Spectrum;
    if (m.FftLowPass || m.FftHighPass || m.FftBandPass || m.FftBandStop) return TAreaMode::FftFilter;
    if (m.SmoothingView || m.DerivationView || m.SmoothingDerivationView || m.Acceleration || m.EnergyChart)
        return TAreaMode::Derived;
    if (m.LengthAlign || m.XYView) return TAreaMode::XY;
    return TAreaMode::Plain;
}

bool IsXYArea(int area) {
    return IsValidArea(area) && (AreaSettings[area].LengthAlign || AreaSettings[area].XYView);
}

int FirstDrawnSlot(int area) {
    return IsXYArea(area) ? 2 : 1;
}

TSlotReader::TSlotReader(int area, int slot, bool timeStamped)
    : area_(area), slot_(slot), timeStamped_(timeStamped), mode_(AreaModeOf(area)) {
    const TCurveSlot* s = numericSlot(area, slot);
    // A slot without numbers leaves numeric_ false and the pointers null, and Value and Position
    // test numeric_ before they touch either.
    if (s == nullptr) return;
    numeric_ = true;
    buffer_ = s->BufferIndex;
    const TCurveBufferInfo& info = CurveBufferInfos[buffer_];
    sampleCount_ = std::max(info.SampleCount, 0);
    const std::vector<float>* series = nullptr;
    if (mode_ == TAreaMode::Derived) series = &DerivedCurveValues[buffer_];
    if (mode_ == TAreaMode::XY || mode_ == TAreaMode::Plain) series = &rawValuesOf(buffer_);
    if (series != nullptr) {
        series_ = series;
        plain_ = series->data();
        // Takes the shorter of array and sample count: 500 values with a count of 480 give 480,
        // and 300 values with the same count give 300, so direct readers stay inside both.
        plainCount_ = static_cast<int>(std::min<size_t>(series->size(), static_cast<size_t>(sampleCount_)));
    }
    if (timeStamped_) times_ = &timeStampsOf(*s);
    // Spectrum, FftFilter and XY positions come from other arrays, and time stamps need not be
    // evenly spaced, so the linear formula is offered for fixed-period Derived and Plain areas
    // alone.
    linear_ = !timeStamped_ && (mode_ == TAreaMode::Derived || mode_ == TAreaMode::Plain);
    linearFirst_ = info.FirstDrawnIndex;
    linearStep_ = s->SamplePeriodMs;
}

double TSlotReader::Value(int index) const {
    if (!numeric_ || index < 0 || index >= sampleCount_) return 0;
    switch (mode_) {
        case TAreaMode::Spectrum:
            if (static_cast<size_t>(index) >= SpectrumBins[buffer_].size()) return 0;
            return GetTransformedValue(area_, slot_, index);
        case TAreaMode::FftFilter: {
            double re = 0, im = 0;
            if (!FilteredSample(buffer_, index, re, im)) return 0;
            // The filtered sample is complex; its magnitude carries the sign of the real part, so
            // re -3 and im 4 give -5 and a wave still swings around zero.
            const double magnitude = std::sqrt(re * re + im * im);
            return re < 0 ? -magnitude : magnitude;
        }
        default:
            return index < plainCount_ ? static_cast<double>(plain_[index]) : 0.0;
    }
}

double TSlotReader::Position(int index) const {
    if (!numeric_ || index < 0 || index >= sampleCount_) return 0;
    if (mode_ == TAreaMode::Spectrum) return at(SpectrumFrequencies[buffer_], index) - XRangeLow;
    if (mode_ == TAreaMode::FftFilter) {
        if (static_cast<size_t>(index) >= FilterTimes[buffer_].size()) return 0;
        return (FilterTimes[buffer_][index] - ViewBeginTime) * kMsPerDay;
    }
    if (mode_ == TAreaMode::XY) {
        if (timeStamped_) return xCurvePosition(area_, index);
        const TCurveSlot* x = numericSlot(area_, 1);
        if (x == nullptr || x->SamplePeriodMs == 0) return 0;
        // The two curves can have different periods, so the index goes through time: sample 6 at
        // 100 ms is 600 ms, which is sample 3 of an x curve at 200 ms.
        const double xIndex =
            std::nearbyint(CurveSlots[area_][slot_].SamplePeriodMs * index / x->SamplePeriodMs);
        // The cast to int is undefined for NaN, infinity or values beyond the int range; 2e9 lies
        // just below its usual limit of 2147483647.
        return std::isfinite(xIndex) && std::abs(xIndex) < 2e9
                   ? xCurvePosition(area_, static_cast<int>(xIndex))
                   : 0.0;
    }
    if (timeStamped_) {
        if (static_cast<size_t>(index) >= times_->size()) return 0;
        return ((*times_)[index] - ViewBeginTime) * kMsPerDay;
    }
    // The first drawn sample sits at 0: with first index 100 and a period of 10 ms, sample 103 is
    // at 30 and sample 98 at -20.
    return (static_cast<double>(index) - linearFirst_) * linearStep_;
}

double SampleValue(int area, int slot, int index) {
    return TSlotReader(area, slot, false).Value(index);
}

double SamplePos(int area, int slot, int index) {
    return TSlotReader(area, slot, false).Position(index);
}

double SampleTime(int area, int slot, int index) {
    return TSlotReader(area, slot, true).Position(index);
}

double XRange(int area) {
    const auto xCurveRange = [area] {
        const TCurveSlot* x = numericSlot(area, 1);
        if (x == nullptr) return 0.0;
        const TCurveBufferInfo& info = CurveBufferInfos[x->BufferIndex];
        return info.DisplayMax - info.DisplayMin;
    };
    switch (AreaModeOf(area)) {
        case TAreaMode::Spectrum:
            return positiveOrOne(XRangeHigh - XRangeLow);
        case TAreaMode::FftFilter:
            return positiveOrOne(viewWindowMs());
        case TAreaMode::Derived:
            // A derived area can also be X-Y, as AreaModeOf tests the derived views first; its
            // width is then the x curve's range.
            return positiveOrOne(IsXYArea(area) ? xCurveRange() : viewWindowMs());
        case TAreaMode::XY:
            return positiveOrOne(xCurveRange());
        case TAreaMode::Plain:
            break;
    }
    return positiveOrOne(viewWindowMs());
}

namespace {

bool showsTransform(int area) {
    const TAreaMode mode = AreaModeOf(area);
    return mode == TAreaMode::Spectrum || mode == TAreaMode::FftFilter;
}

}  // namespace

double CurveMax(int area, int slot) {
    const TCurveSlot* s = numericSlot(area, slot);
    if (s == nullptr) return 0;
    const TCurveBufferInfo& info = CurveBufferInfos[s->BufferIndex];
    return showsTransform(area) ? info.SpectrumMax : info.DisplayMax;
}

double CurveMin(int area, int slot) {
    const TCurveSlot* s = numericSlot(area, slot);
    if (s == nullptr) return 0;
    const TCurveBufferInfo& info = CurveBufferInfos[s->BufferIndex];
    return showsTransform(area) ? info.SpectrumMin : info.DisplayMin;
}

double AreaMax(int area, int firstSlot) {
    double result = kNoDataMax;
    if (!IsValidArea(area)) return result;
    for (int slot = std::max(firstSlot, 1); slot <= CountedSlots(area); ++slot)
        if (numericSlot(area, slot) != nullptr) result = std::max(result, CurveMax(area, slot));
    return result;
}

double AreaMin(int area, int firstSlot) {
    double result = kNoDataMin;
    if (!IsValidArea(area)) return result;
    for (int slot = std::max(firstSlot, 1); slot <= CountedSlots(area); ++slot)
        if (numericSlot(area, slot) != nullptr) result = std::min(result, CurveMin(area, slot));
    return result;
}

// Uses the display limits in each mode, even where CurveMax would give the spectrum limits, and
// counts a slot by its buffer without asking for its value kind. The limits are narrowed to float
// before they are compared.
TColorRange MaxMinCalc3D(int area) {
    float high = static_cast<float>(kNoDataMax);
    float low = static_cast<float>(kNoDataMin);
    if (IsValidArea(area))
        for (int slot = 1; slot <= CountedSlots(area); ++slot) {
            const TCurveBufferInfo* info = CurveBufferOf(CurveSlots[area][slot]);
            if (info == nullptr) continue;
            high = std::max(high, static_cast<float>(info->DisplayMax));
            low = std::min(low, static_cast<float>(info->DisplayMin));
        }
    return {high, low};
}

// Positive indexes give red and negative ones blue: 0.4 gives red 0.4 and blue 0, -2 gives red 0
// and blue 1.
double GetR(double c) {
    return c <= 0 ? 0.0 : std::min(c, 1.0);
}

double GetB(double c) {
    return c >= 0 ? 0.0 : std::min(-c, 1.0);
}

}  // namespace qor::view3d
