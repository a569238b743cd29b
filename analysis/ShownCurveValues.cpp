/*
 * Copies the samples of one curve that lie in the last drawn index range, taking them from
 * whichever series the area's view flags select. ShownSampleCount checks the slot and its buffer
 * and gives the length; ShownCurveValues relies on that check before it indexes the global model
 * arrays directly. The result starts as zeros, so a source that is not installed or a sample
 * outside its series leaves 0 at that place and never shortens the vector.
 */
#include "analysis/ShownCurveValues.h"

#include <cmath>

#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"

namespace qor {

TShownValueSources ShownValueSources;

namespace {

float sampleAt(const std::vector<float>& series, int index) {
    return index >= 0 && static_cast<size_t>(index) < series.size() ? series[index] : 0.0f;
}

}  // namespace

int ShownSampleCount(int area, int slot) {
    const TCurveSlot* s = CurveSlotAt(area, slot);
    if (s == nullptr) return 0;
    const TCurveBufferInfo* info = CurveBufferOf(*s);
    if (info == nullptr) return 0;
    // Widened to 64 bits so that extreme indexes cannot overflow the subtraction. Both ends count:
    // 5 to 9 gives 5 samples, and a reversed range gives 0.
    const int64_t count = static_cast<int64_t>(info->LastDrawnIndex) - info->FirstDrawnIndex + 1;
    return count > 0 && count <= INT32_MAX ? static_cast<int>(count) : 0;
}

std::vector<float> ShownCurveValues(int area, int slot) {
    ExpectCurveDataHeld("a curve's shown values taken for a fit or a surface");
    const int count = ShownSampleCount(area, slot);
    std::vector<float> values(count, 0.0f);
    // A count of 0 also stands for a slot or buffer that does not exist, so the unchecked lookups
    // below must stay after this return.
    if (count == 0) return values;
    const TCurveSlot& s = CurveSlots[area][slot];
    const int buffer = s.BufferIndex;
    const int first = CurveBufferInfos[buffer].FirstDrawnIndex;
    const TAreaSettings& mode = AreaSettings[area];
    // The first matching branch wins: a derived view takes precedence over a spectrum view, and
    // both over the filters.
    if (mode.SmoothingView || mode.DerivationView || mode.SmoothingDerivationView || mode.Acceleration ||
        mode.EnergyChart) {
        for (int i = 0; i < count; ++i) values[i] = sampleAt(DerivedCurveValues[buffer], first + i);
    } else if (mode.FftAmplitude || mode.FftPhase || mode.FftDb) {
        if (ShownValueSources.TransformedValue)
            for (int i = 0; i < count; ++i)
                values[i] = static_cast<float>(ShownValueSources.TransformedValue(area, slot, first + i));
    } else if (!(mode.FftLowPass || mode.FftHighPass || mode.FftBandPass || mode.FftBandStop)) {
        static const std::vector<float> kNone;
        const std::vector<float>& raw =
            static_cast<size_t>(buffer) < CurveValues.size() ? CurveValues[buffer] : kNone;
        for (int i = 0; i < count; ++i) values[i] = sampleAt(raw, first + i);
    } else if (ShownValueSources.FilteredValue) {
        // The filtered series is shown as the magnitude of each complex value, with the sign of its real
        // part.
        for (int i = 0; i < count; ++i) {
            double re = 0, im = 0;
            if (!ShownValueSources.FilteredValue(buffer, first + i, re, im)) continue;
            const double magnitude = std::sqrt(re * re + im * im);
            // For example, (-3, 4) is shown as -5 and (3, 4) as 5; a real part of 0 counts as
            // positive.
            values[i] = static_cast<float>(re < 0 ? -magnitude : magnitude);
        }
    }
    return values;
}

}  // namespace qor
