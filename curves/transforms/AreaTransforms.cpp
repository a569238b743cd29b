/*
 * Turns the visible stretch of an area's curves into power-of-two FFTs and serves the results as
 * amplitude, phase, decibel or filtered time values. ComputeAreaTransforms runs the slots in
 * rising order; a usable slot goes through window choice, zero padding, forward transform, mode
 * evaluation and filters, the last two overwriting the same bins in place. Results are kept per
 * curve buffer, and SpectrumLength in CurveBufferInfos tells how much of the grow-only arrays is
 * current. GetTransformedValue, TransformSeriesOf and FilteredSample only read that state, so a
 * computation has to come first.
 */
#include "curves/transforms/AreaTransforms.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "curves/PanelState.h"
#include "curves/TransformSeriesHook.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "model/AreaModeParameters.h"
#include "model/CurveDataHeld.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

std::array<TComplexArray, kCurveBufferCount> SpectrumBins;
std::array<std::vector<float>, kCurveBufferCount> SpectrumFrequencies;
std::array<std::vector<double>, kCurveBufferCount> FilterTimes;

std::atomic<bool> TimeAxisActive{true};
// In seconds; fixedPeriodWindow multiplies it by 1000 to cap the view span it transforms.
float FftMaxComputingTime = 600;
float FftMaskFrequency = 0.1f;
double MaxSpectrumFrequency = 0;

namespace {

constexpr double kPeakMinFrequency = 0.1;  // Hz: the peak search passes over the DC bins
constexpr double kNoMax = -3.4e38;
constexpr double kNoMin = 3.4e38;
// The largest power of two an int32_t can hold, so a capped length still suits the transform.
constexpr int32_t kMaxTransformLength = 1 << 30;

// Counts recomputations of each buffer's bins, so that the running sums of the mean-frequency view can
// be carried from one bin to the next without being taken over stale bins.
std::array<uint64_t, kCurveBufferCount> binGenerations{};

// Never shortens, so after a long transform a shorter one leaves old elements at the end. The
// vector's size is therefore no measure of valid data; SpectrumLength is.
template <typename T>
void growTo(std::vector<T>& v, size_t size) {
    if (v.size() < size) v.resize(size);
}

// Dividing by n/2 sets the scale that the evaluated modes rely on: a value v stored as n * 0.5 * v
// reads back as v. With n = 1024, 50 is stored as 25600, and 25600 / 512 gives 50 again.
double amplitudeOf(const TComplex& c, int32_t n) {
    return std::sqrt(c.re * c.re + c.im * c.im) / (n * 0.5);
}

// Index of the largest amplitude among the bins above 0.1 Hz (the first of equal maxima).
int32_t peakBin(const TComplexArray& bins, const std::vector<float>& freqs, int32_t n) {
    // Bin 0 is also the answer when no bin lies above the limit or all such amplitudes are zero,
    // so callers always get a usable index.
    int32_t peak = 0;
    double best = 0;
    const int32_t last =
        static_cast<int32_t>(std::min<size_t>({static_cast<size_t>(n), bins.size(), freqs.size()}));
    for (int32_t k = 0; k < last; ++k) {
        if (!(freqs[static_cast<size_t>(k)] > kPeakMinFrequency)) continue;
        const double a = amplitudeOf(bins[static_cast<size_t>(k)], n);
        if (a > best) {
            best = a;
            peak = k;
        }
    }
    return peak;
}

// The sample window of a curve: first sample J and count C.
struct TWindow {
    int64_t First = 0;
    int64_t Count = 0;
};

// Finds the samples whose time stamps lie in the area's view by scanning from both ends. It also
// hands back the stamp array through times, set before any return; transformSlot takes a non-null
// pointer as the sign to copy real stamps instead of computing them.
TWindow timeStampedWindow(int area, const TCurveSlot& slot, size_t n, const std::vector<double>*& times) {
    const size_t b = static_cast<size_t>(slot.BufferIndex);
    times = IsConnectionTypeEnabled(slot.ConnectionIndex) ? &CommonTimeStamps[0] : &CurveTimes[b];
    // Stamps and samples can differ in number; only indexes present in both are looked at.
    const size_t usable = std::min(n, times->size());
    if (usable == 0) return {};
    const TAreaSettings& s = AreaSettings[area];
    const double* t = times->data();
    int64_t first = -1, last = -1;
    for (size_t i = 0; i < usable; ++i)
        if (t[i] >= s.AreaViewBegin) {
            first = static_cast<int64_t>(i);
            break;
        }
    for (size_t i = usable; i-- > 0;)
        if (t[i] <= s.AreaViewEnd) {
            last = static_cast<int64_t>(i);
            break;
        }
    if (first < 0) first = 0;
    if (last < 0) return {first, 0};
    return {first, std::max<int64_t>(last - first + 1, 0)};
}

// Chooses the window from the view times and the sample period, for curves without their own
// stamps. The count is twice the samples in view, because TransformLength then rounds down to a
// power of two: 1000 samples in view become 2000 and give a transform of 1024, where 1000 alone
// would give 512. The curve's remaining samples limit the count.
TWindow fixedPeriodWindow(int area, int slotIndex, double periodMs, size_t n) {
    double spanMs = (ViewEndTime - ViewBeginTime) * kMsPerDay;
    const double limitMs = static_cast<double>(FftMaxComputingTime) * 1000.0;
    if (spanMs > limitMs) spanMs = limitMs;
    const int64_t first = TimeToSampleIndex(area, slotIndex, ViewBeginTime);
    // A zero, negative or undefined span gives an empty window, never a count from garbage.
    double samples = spanMs / periodMs;
    if (!(samples > 0)) samples = 0;
    // Keeps the conversion to int64_t below in range; the 2.0e18 test does the same for the
    // doubling.
    samples = std::min(samples, 4.0e18);
    const int64_t rounded = static_cast<int64_t>(std::nearbyint(samples));  // halves to even
    const int64_t available = static_cast<int64_t>(n) - first;
    int64_t count = std::min<int64_t>(rounded > 2.0e18 ? available : 2 * rounded, available);
    // A start beyond the curve's end makes the available number negative, which becomes an empty
    // window here.
    return {first, std::max<int64_t>(count, 0)};
}

// Zeroes the bins a filter rejects. Mirrored bins carry the same frequency in freqs, so both
// halves of the spectrum lose the same components. Edge frequencies stay: a band pass from 50 to
// 100 Hz keeps bins at exactly 50 and 100, and a band stop with those limits keeps them too.
void applyFilters(const TAreaSettings& s, TComplexArray& bins, const std::vector<float>& freqs, int32_t n) {
    const double f1 = FftLowFrequency(s);
    const double f2 = FftHighFrequency(s);
    // Without a spectrum view the area shows the curve over time, so the bins are turned back into
    // samples, which FilteredSample then hands out.
    const bool toTime = !(s.FftAmplitude || s.FftPhase || s.FftDb);
    struct TFilter {
        uint8_t On;
        bool (*Drop)(double f, double f1, double f2);
    };
    const TFilter filters[] = {
        {s.FftLowPass, [](double f, double lo, double) { return f > lo; }},
        {s.FftHighPass, [](double f, double lo, double) { return f < lo; }},
        {s.FftBandPass, [](double f, double lo, double hi) { return f < lo || f > hi; }},
        {s.FftBandStop, [](double f, double lo, double hi) { return f > lo && f < hi; }},
    };
    for (const TFilter& filter : filters) {
        if (!filter.On) continue;
        for (int32_t k = 0; k < n; ++k)
            if (filter.Drop(freqs[static_cast<size_t>(k)], f1, f2)) bins[static_cast<size_t>(k)] = {0, 0};
        if (toTime) InverseFFT(bins.data(), bins.data(), n);
    }
}

// Replaces the bins by a single result for the modes that show one number per curve, filling the
// array so that any index reads the same value. Other modes leave the bins alone and are worked
// out in GetTransformedValue.
void evaluateSpectrum(int area, int slotIndex, size_t b, int32_t n) {
    const TAreaSettings& s = AreaSettings[area];
    TComplexArray& bins = SpectrumBins[b];
    const std::vector<float>& freqs = SpectrumFrequencies[b];
    switch (s.SpectrumMode) {
        case kSpectrumFundamentalAmplitude: {
            const TComplex peak = bins[static_cast<size_t>(peakBin(bins, freqs, n))];
            std::fill(bins.begin(), bins.begin() + n, peak);
            break;
        }
        case kSpectrumFundamentalFrequency: {
            const double f = freqs[static_cast<size_t>(peakBin(bins, freqs, n))];
            std::fill(bins.begin(), bins.begin() + n, TComplex{n * 0.5 * f, 0});
            break;
        }
        case kSpectrumHalfPeakToPeak: {
            // The inverse transform works on a copy, as the bins are overwritten only once the
            // result is known.
            TComplexArray y(bins.begin(), bins.begin() + n);
            InverseFFT(y.data(), y.data(), n);
            double largest = kNoMax, smallest = kNoMin;
            // The outer tenths are left out: with n = 1024 the samples 102 to 920 count.
            const int64_t from = static_cast<int64_t>(0.1 * n), to = static_cast<int64_t>(0.9 * n);
            for (int64_t k = from; k < to; ++k) {
                if (!(freqs[static_cast<size_t>(k)] > kPeakMinFrequency)) continue;
                const TComplex& c = y[static_cast<size_t>(k)];
                // The magnitude takes the sign of the real part, so troughs stay negative:
                // extremes of 5 and -3 give a half peak-to-peak of 4.
                double v = std::sqrt(c.re * c.re + c.im * c.im);
                if (c.re < 0) v = -v;
                largest = std::max(largest, v);
                smallest = std::min(smallest, v);
            }
            // A window too short to hold a sample between 10 % and 90 % has no peak-to-peak value: 0.
            const double half = largest >= smallest ? (largest - smallest) / 2 : 0.0;
            // Stored without the n/2 factor, since GetTransformedValue returns the real part
            // unscaled for this mode.
            std::fill(bins.begin(), bins.end(), TComplex{half, 0});
            break;
        }
        case kSpectrumPhaseDifference: {
            // Needs the first slot's bins, which are ready because ComputeAreaTransforms handles
            // slot 1 before slot 2. Further slots are not compared.
            if (slotIndex != 2 || CountedSlots(area) < 2) break;
            const TCurveSlot& first = CurveSlots[area][1];
            if (!IsValidBufferIndex(first.BufferIndex)) break;
            const size_t b1 = static_cast<size_t>(first.BufferIndex);
            const int32_t n1 = CurveBufferInfos[b1].SpectrumLength;
            if (n1 < 1 || SpectrumBins[b1].size() < static_cast<size_t>(n1)) break;
            const TComplex c1 =
                SpectrumBins[b1][static_cast<size_t>(peakBin(SpectrumBins[b1], SpectrumFrequencies[b1], n1))];
            const TComplex c2 = bins[static_cast<size_t>(peakBin(bins, freqs, n))];
            double d = std::fabs(PhaseDegrees(c2.re, c2.im) - PhaseDegrees(c1.re, c1.im));
            // Takes the shorter way round the circle: phases of 350 and 10 degrees differ by 340,
            // which becomes 20.
            if (d > 180) d = 360 - d;
            // Each curve holds the difference scaled by its own length, so that both show d.
            std::fill(bins.begin(), bins.begin() + n, TComplex{n * 0.5 * d, 0});
            std::fill(SpectrumBins[b1].begin(), SpectrumBins[b1].begin() + n1, TComplex{n1 * 0.5 * d, 0});
            // The first curve's bins changed after its own transform was counted, so sums taken
            // over them must be dropped.
            ++binGenerations[b1];
            break;
        }
        default:
            break;
    }
}

// Computes one slot's spectrum into the arrays of its buffer. A text curve, an empty one or one
// without a positive sample period is passed over, and its buffer keeps what it held before.
void transformSlot(int area, int slotIndex) {
    const TCurveSlot& slot = CurveSlots[area][slotIndex];
    if (slot.ValueKind == kValueKindText || !IsValidBufferIndex(slot.BufferIndex) || slot.BufferIndex < 0)
        return;
    const size_t b = static_cast<size_t>(slot.BufferIndex);
    if (b >= CurveValues.size() || CurveValues[b].empty()) return;
    const double periodMs = slot.SamplePeriodMs;
    // Written as a negation so that an undefined period is refused as well; the period is a
    // divisor below.
    if (!(periodMs > 0)) return;
    const std::vector<float>& values = CurveValues[b];
    const size_t n = values.size();

    const std::vector<double>* times = nullptr;
    const TWindow windowRange = RealtimeDataMode ? timeStampedWindow(area, slot, n, times)
                                                 : fixedPeriodWindow(area, slotIndex, periodMs, n);
    const int32_t length = TransformLength(windowRange.Count);

    ExpectCurveDataHeld("a curve's spectrum computed anew");
    growTo(SpectrumBins[b], static_cast<size_t>(length));
    growTo(SpectrumFrequencies[b], static_cast<size_t>(length));
    growTo(FilterTimes[b], static_cast<size_t>(length));
    // Fetched only after the arrays have grown, since a resize may move their storage.
    TComplex* bins = SpectrumBins[b].data();
    float* freqs = SpectrumFrequencies[b].data();
    double* filterTimes = FilterTimes[b].data();
    // The window's samples, zero past the curve's end; kept per thread so that a recomputation allocates
    // nothing once the longest window has been seen.
    thread_local std::vector<float> window;
    if (window.size() < static_cast<size_t>(length)) window.resize(static_cast<size_t>(length));
    const double binStep = 1000.0 / (length * periodMs);
    const double dayStep = periodMs / kMsPerDay;
    const int32_t half = length / 2;
    for (int32_t k = 0; k < length; ++k) {
        const int64_t i = windowRange.First + k;
        const bool present = i >= 0 && static_cast<size_t>(i) < n;
        window[static_cast<size_t>(k)] = present ? values[static_cast<size_t>(i)] : 0.0f;
        // The upper half mirrors the lower one. With 1024 points at 1 ms the step is about 0.98
        // Hz: bin 512 gets 500 Hz and bin 1023 gets 0.98 Hz again.
        freqs[k] = static_cast<float>((k < half ? k : length - k) * binStep);
        if (times != nullptr)
            filterTimes[k] =
                present && static_cast<size_t>(i) < times->size() ? (*times)[static_cast<size_t>(i)] : 0;
        else
            filterTimes[k] = ViewBeginTime + k * dayStep;
    }
    TCurveBufferInfo& info = CurveBufferInfos[b];
    // Set before evaluateSpectrum runs, and read back when slot 2 looks up the length of slot 1.
    info.SpectrumLength = length;
    info.SpectrumSpan = (length / 2) * 1000.0 / (length * periodMs);
    ForwardRealFFT(window.data(), bins, length);  // a power of two: never beyond the prime-factor limit
    ++binGenerations[b];
    // One value per area, so the last slot transformed decides it.
    AreaSettings[area].FftPointsShown = length / 2;
    evaluateSpectrum(area, slotIndex, b, length);
    applyFilters(AreaSettings[area], SpectrumBins[b], SpectrumFrequencies[b], length);
}

// Running sums of the mean-frequency view for the bins asked last, carried forward while the bins of the
// same buffer are asked in rising order (as the drawing does); any other request starts again at bin 0.
struct TMeanFrequencySums {
    size_t Buffer = static_cast<size_t>(-1);
    uint64_t Generation = 0;
    double PeriodMs = 0;
    int32_t Length = 0;
    int64_t Next = 0;  // bins 0..Next-1 are summed
    double WeightedSum = 0;
    double PowerSum = 0;
};

// Twice the squared amplitude over the period in milliseconds: with n = 1024, a bin of magnitude
// 512 gives 2 at 1 ms and 1 at 2 ms.
double powerOf(const TComplex& c, int32_t n, double periodMs) {
    const double half = n / 2.0;
    return 2 * (c.re * c.re + c.im * c.im) / (half * half) / periodMs;
}

// Power-weighted mean of the frequencies of bins 0 to k: powers 1 and 3 at 10 and 20 Hz give 70 /
// 4 = 17.5 Hz. Rising requests add only the new bins, so drawing a whole curve takes one pass over
// it. The caller must keep k below the number of bins.
double meanFrequency(size_t b, int32_t n, double periodMs, int64_t k) {
    thread_local TMeanFrequencySums sums;
    const TComplexArray& bins = SpectrumBins[b];
    const std::vector<float>& freqs = SpectrumFrequencies[b];
    // Sums are reusable only for the same buffer, contents, period and length. Asking for the same
    // bin again passes too, since Next is then k + 1 and the loop adds nothing.
    if (sums.Buffer != b || sums.Generation != binGenerations[b] || sums.PeriodMs != periodMs ||
        sums.Length != n || sums.Next > k + 1) {
        sums = {b, binGenerations[b], periodMs, n, 0, 0, 0};
    }
    for (; sums.Next <= k; ++sums.Next) {
        const size_t j = static_cast<size_t>(sums.Next);
        const double p = powerOf(bins[j], n, periodMs);
        sums.WeightedSum += p * (j < freqs.size() ? freqs[j] : 0.0f);
        sums.PowerSum += p;
    }
    return sums.PowerSum == 0 ? 0 : sums.WeightedSum / sums.PowerSum;
}

}  // namespace

bool AreaHasSpectrumView(int area) {
    if (!IsValidArea(area)) return false;
    const TAreaSettings& s = AreaSettings[area];
    return s.FftAmplitude || s.FftPhase || s.FftDb;
}

bool AreaHasFilterView(int area) {
    if (!IsValidArea(area)) return false;
    const TAreaSettings& s = AreaSettings[area];
    return s.FftLowPass || s.FftHighPass || s.FftBandPass || s.FftBandStop;
}

// The largest power of two not above count + 1, so it is at least 1 even for an empty window. A
// count of 1000 gives 512, while 1023 gives 1024, one point more than the window has.
int32_t TransformLength(int64_t count) {
    if (count < 0) count = 0;
    const uint64_t n = std::bit_floor(static_cast<uint64_t>(count) + 1);
    return static_cast<int32_t>(std::min<uint64_t>(n, kMaxTransformLength));
}

// Angle of a bin in degrees from 0 to 360, found by quadrant so that no division by a zero real
// part occurs: (1, -1) gives 315, (-1, 1) gives 135, and (0, 0) counts as 0.
double PhaseDegrees(double re, double im) {
    constexpr double kDegreesPerRadian = 180 / 3.1415926535897265;
    if (re > 0)
        return im >= 0 ? std::atan(im / re) * kDegreesPerRadian
                       : 360 - std::atan(-im / re) * kDegreesPerRadian;
    if (re < 0)
        return im >= 0 ? 180 - std::atan(im / -re) * kDegreesPerRadian
                       : 180 + std::atan(im / re) * kDegreesPerRadian;
    if (im > 0) return 90;
    if (im < 0) return 270;
    return 0;
}

// The mirrored frequency in Hz for a period in milliseconds: with 8 points at 1 ms, bin 6 counts
// as bin 2 and gives 250 Hz.
double BinFrequency(int64_t k, int64_t n, double periodMs) {
    const int64_t mirrored = k < n / 2 ? k : n - k;
    return mirrored * 1000.0 / (n * periodMs);
}

void ComputeAreaTransforms(int area) {
    if (!IsValidArea(area) || !TimeAxisActive) return;
    if (!AreaHasSpectrumView(area) && !AreaHasFilterView(area)) return;
    if (OnlineReadBusy) return;
    // A call made while another computation runs is dropped, not queued. The flag is cleared only
    // at the end, so a return added between here and there would block later calls.
    if (TransformBusy.exchange(true)) return;
    for (int slot = 1; slot <= CountedSlots(area); ++slot) transformSlot(area, slot);
    // Has to follow the transforms, which set the spans, and precede the copy into XRangeHigh.
    UpdateMaxSpectrumFrequency();
    XRangeLow = FftMaskFrequency;
    XRangeHigh = MaxSpectrumFrequency;
    TransformBusy = false;
}

void UpdateMaxSpectrumFrequency() {
    // Starts from zero over all areas, so the maximum can also fall when an area leaves its
    // spectrum view.
    MaxSpectrumFrequency = 0;
    for (int area = 1; area <= kAreaCount; ++area) {
        if (!AreaHasSpectrumView(area)) continue;
        for (int slot = 1; slot <= CountedSlots(area); ++slot)
            if (const TCurveBufferInfo* info = CurveBufferOf(CurveSlots[area][slot]))
                MaxSpectrumFrequency = std::max(MaxSpectrumFrequency, info->SpectrumSpan);
    }
}

float GetTransformedValue(int area, int slot, int index) {
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    if (curve == nullptr || !IsValidBufferIndex(curve->BufferIndex) || curve->BufferIndex < 0) return 0;
    const size_t b = static_cast<size_t>(curve->BufferIndex);
    const int32_t n = CurveBufferInfos[b].SpectrumLength;
    if (n < 1 || index < 0 || static_cast<size_t>(index) >= SpectrumBins[b].size()) return 0;
    const TComplex& c = SpectrumBins[b][static_cast<size_t>(index)];
    const TAreaSettings& s = AreaSettings[area];
    const double periodMs = curve->SamplePeriodMs;
    double value = 0;
    // Amplitude goes before phase and phase before decibels when several are switched on. An area
    // with filters alone gets 0 here; its values come from FilteredSample.
    if (s.FftAmplitude) {
        switch (s.SpectrumMode) {
            case kSpectrumPsd:
                value = powerOf(c, n, periodMs);
                break;
            case kSpectrumMeanFrequency:
                value = meanFrequency(b, n, periodMs, index);
                break;
            case kSpectrumHalfPeakToPeak:
                value = c.re;
                break;
            default:
                value = std::sqrt(c.re * c.re + c.im * c.im) / (n / 2.0);
                break;
        }
    } else if (s.FftPhase) {
        value = PhaseDegrees(c.re, c.im);
    } else if (s.FftDb) {
        const double a = std::sqrt(c.re * c.re + c.im * c.im);
        // Zero amplitude has no logarithm and is shown as 0 dB, the same as an amplitude of 1; an
        // amplitude of 10 gives 20 dB.
        value = a > 0 ? 20 * std::log10(a / (n / 2.0)) : 0;
    }
    return static_cast<float>(value);
}

// The bins are pairs of doubles, real part first, as std::complex<double> lays them out.
static_assert(sizeof(TComplex) == sizeof(std::complex<double>) &&
              alignof(TComplex) == alignof(std::complex<double>));

// Lends pointers into the stored arrays without copying. They hold only until the buffer's next
// transform makes an array grow or ResetAreaTransforms releases it. The counts leave out old
// elements beyond the current length.
TTransformSeries TransformSeriesOf(int buffer) {
    TTransformSeries series;
    if (!IsValidBufferIndex(buffer)) return series;
    const size_t b = static_cast<size_t>(buffer);
    const size_t n = static_cast<size_t>(std::max(CurveBufferInfos[b].SpectrumLength, 0));
    series.Frequencies = SpectrumFrequencies[b].data();
    series.FrequencyCount = std::min(n, SpectrumFrequencies[b].size());
    series.Bins = reinterpret_cast<const std::complex<double>*>(SpectrumBins[b].data());
    series.BinCount = std::min(n, SpectrumBins[b].size());
    series.FilterTimes = FilterTimes[b].data();
    series.FilterTimeCount = std::min(n, FilterTimes[b].size());
    return series;
}

// Leaves re and im untouched when it returns false.
bool FilteredSample(int buffer, int index, double& re, double& im) {
    if (!IsValidBufferIndex(buffer) || index < 0) return false;
    const size_t b = static_cast<size_t>(buffer);
    const size_t n = std::min(static_cast<size_t>(std::max(CurveBufferInfos[b].SpectrumLength, 0)),
                              SpectrumBins[b].size());
    if (static_cast<size_t>(index) >= n) return false;
    re = SpectrumBins[b][static_cast<size_t>(index)].re;
    im = SpectrumBins[b][static_cast<size_t>(index)].im;
    return true;
}

void ResetAreaTransforms() {
    // Swapping with an empty vector releases the memory, which clear would keep. SpectrumLength
    // stays as it was, so readers have to check the array sizes as well.
    for (auto& v : SpectrumBins) TComplexArray().swap(v);
    for (auto& v : SpectrumFrequencies) std::vector<float>().swap(v);
    for (auto& v : FilterTimes) std::vector<double>().swap(v);
    binGenerations.fill(0);
    TimeAxisActive = true;
    TransformBusy = false;
    FftMaxComputingTime = 600;
    FftMaskFrequency = 0.1f;
    MaxSpectrumFrequency = 0;
}

}  // namespace qor
