/*
 * Decides whether an area's first three curves can form a surface, and gathers their drawn samples
 * as floats. CheckSurfaceArea has to come first: it bounds the area number and makes sure that
 * three buffers with equal drawn ranges exist, while SurfaceAreaSamples indexes the area tables
 * without testing the number. One source is chosen from the area's display flags and used for all
 * three curves. Both functions read the shared curve model, so a change of the view between the
 * two calls voids the answer of the first.
 */
#include "app/shell/SurfaceData.h"

#include <cmath>

#include "curves/TransformSeriesHook.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/MessageBoxHook.h"
#include "model/CurveModel.h"

namespace qor {

namespace {

constexpr int kSurfaceCurves = 3;
constexpr uint8_t kNumberKind = 5;
constexpr int kTooFewCurvesMessage = 64;  // Message 64 "There are at least 3 curves in the view."
constexpr int kNotNumericLabel = 309;     // Label 309 "Data type is error, The first 3 curves should be analog!"
constexpr int kUnequalLabel = 288;        // Label 288 "Points of the first three curves are not same or too little. "

enum class TSurfaceSource { Derived, Spectrum, FilterOutput, Raw };

// The order of the tests settles overlapping flags: with SmoothingView and FftAmplitude both set,
// the result is Derived. Raw is what remains when no flag is set.
TSurfaceSource sourceOf(const TAreaSettings& a) {
    if (a.SmoothingView || a.DerivationView || a.SmoothingDerivationView || a.Acceleration ||
        a.IntegralFirstCurve || a.EnergyChart)
        return TSurfaceSource::Derived;
    if (a.FftAmplitude || a.FftPhase || a.FftDb) return TSurfaceSource::Spectrum;
    if (a.FftLowPass || a.FftHighPass || a.FftBandPass || a.FftBandStop) return TSurfaceSource::FilterOutput;
    return TSurfaceSource::Raw;
}

template <typename Series>
float at(const Series& series, int index) {
    // An index outside the series gives 0 instead of a read past its end: for 100 values, index 99
    // is the last one read and index 100 yields 0.
    return index >= 0 && static_cast<size_t>(index) < series.size() ? static_cast<float>(series[index]) : 0.0f;
}

float signedMagnitude(const TComplexArray& bins, int index) {
    if (index < 0 || static_cast<size_t>(index) >= bins.size()) return 0.0f;
    const TComplex& bin = bins[index];
    // The sign of the real part is put on the magnitude, so that the result can go below zero: re
    // -3 and im 4 give -5, re 3 and im 4 give 5. A real part of 0 counts as positive.
    const double magnitude = std::sqrt(bin.re * bin.re + bin.im * bin.im);
    return static_cast<float>(bin.re < 0 ? -magnitude : magnitude);
}

}  // namespace

TSurfaceRefusal CheckSurfaceArea(int area) {
    // The range test stands first, so that neither CountedSlots nor the slot table is reached with
    // a bad area number. Slots count from 1.
    if (area < 1 || area > kAreaCount || CountedSlots(area) < kSurfaceCurves) return TSurfaceRefusal::TooFewCurves;
    for (int slot = 1; slot <= kSurfaceCurves; ++slot)
        if (CurveSlots[area][slot].ValueKind != kNumberKind) return TSurfaceRefusal::NotNumeric;
    // -1 means that no curve has been measured yet; the first curve sets the count that the other
    // two must match.
    int count = -1;
    for (int slot = 1; slot <= kSurfaceCurves; ++slot) {
        const TCurveBufferInfo* buffer = CurveBufferOf(CurveSlots[area][slot]);
        // Both ends of the drawn range are included, so 10 to 19 makes 10 samples. A curve without
        // a buffer counts as 0 and is refused below as UnequalSamples.
        const int n = buffer != nullptr ? buffer->LastDrawnIndex - buffer->FirstDrawnIndex + 1 : 0;
        if (n <= 1 || (count >= 0 && n != count)) return TSurfaceRefusal::UnequalSamples;
        count = n;
    }
    return TSurfaceRefusal::None;
}

std::string SurfaceRefusalText(TSurfaceRefusal refusal) {
    switch (refusal) {
        case TSurfaceRefusal::TooFewCurves:
            return MessageBoxText(LangSection::Message, kTooFewCurvesMessage);
        case TSurfaceRefusal::NotNumeric:
            return MessageBoxText(LangSection::Label, kNotNumericLabel);
        case TSurfaceRefusal::UnequalSamples:
            return MessageBoxText(LangSection::Label, kUnequalLabel);
        case TSurfaceRefusal::None:
            break;
    }
    return {};
}

std::array<std::vector<float>, 3> SurfaceAreaSamples(int area) {
    std::array<std::vector<float>, 3> samples;
    const TSurfaceSource source = sourceOf(AreaSettings[area]);
    for (int slot = 1; slot <= kSurfaceCurves; ++slot) {
        const TCurveSlot& curve = CurveSlots[area][slot];
        const TCurveBufferInfo* buffer = CurveBufferOf(curve);
        // The vector of a curve without a buffer stays empty, and the other curves keep their
        // positions in the array.
        if (buffer == nullptr) continue;
        const int first = buffer->FirstDrawnIndex;
        const int n = buffer->LastDrawnIndex - first + 1;
        const int index = curve.BufferIndex;
        std::vector<float>& out = samples[slot - 1];
        // A negative count is raised to 0 first, since the cast to size_t would turn it into a
        // huge size.
        out.resize(static_cast<size_t>(std::max(n, 0)));
        for (int i = 0; i < n; ++i) {
            // k counts from the start of the series, i from the first drawn sample: with first at
            // 100, out[0] takes sample 100.
            const int k = first + i;
            switch (source) {
                case TSurfaceSource::Derived:
                    out[i] = at(DerivedCurveValues[index], k);
                    break;
                case TSurfaceSource::Spectrum:
                    // This source is a hook addressed by area and slot, not by buffer index; while
                    // it is not set, the samples are 0.
                    out[i] = TransformSeriesAccess.TransformedValue
                                 ? static_cast<float>(TransformSeriesAccess.TransformedValue(area, slot, k))
                                 : 0.0f;
                    break;
                case TSurfaceSource::FilterOutput:
                    out[i] = signedMagnitude(SpectrumBins[index], k);
                    break;
                case TSurfaceSource::Raw:
                    out[i] = index >= 0 && static_cast<size_t>(index) < CurveValues.size()
                                 ? at(CurveValues[index], k)
                                 : 0.0f;
                    break;
            }
        }
    }
    return samples;
}

}  // namespace qor
