/*
 * Turns the panel positions of the two measuring cursors into plot columns, then into a value per
 * area, and computes the curve statistics between them. CursorStatistics takes the curve data
 * lock, sets the plot positions and the area and slot counts, and hands each area to one worker
 * chosen by its view flags. A worker writes the cursor values and texts first, stops there if the
 * statistics gate is closed, and otherwise feeds the samples in range to an accumulator whose
 * result is stored in the slot. The workers share CursorX1Time and CursorX2Time, which each of
 * them overwrites.
 */
#include "curves/statistics/Cursors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "curves/PanelState.h"
#include "curves/TransformSeriesHook.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/TimeTexts.h"
#include "curves/statistics/CursorStatistics.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "model/CurveDataHeld.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

int32_t CursorX1PlotX = 0;
int32_t CursorX2PlotX = 0;
int32_t CursorX1Previous = 0;
int32_t CursorX2Previous = 0;
double CursorX1Time = 0;
double CursorX2Time = 0;
// CursorStatistics numbers areas from 1, hence kAreaCount + 1 elements here and in the two arrays
// below.
std::array<std::string, kAreaCount + 1> CursorX1Texts;
std::array<std::string, kAreaCount + 1> CursorX2Texts;
std::array<std::string, kAreaCount + 1> CursorSpanTexts;
uint8_t DynamicStatEnabled = 0;
double StatTimeLimit = 600000.0;
// Its functions may be unset: the spectrum and filter code tests them before a call, and a slot
// then ends with reset statistics.
TTransformSeriesHook TransformSeriesAccess;

namespace {

const std::vector<float> kNoSeries;

// The pattern must hold exactly one conversion, for a double. snprintf cuts text beyond 95
// characters instead of writing past the buffer.
std::string format(const char* pattern, double value) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Plot columns count from 1 here: column 1 goes with atFirst and column PlotWidth with atLast.
double cursorValue(int32_t plotX, double atFirst, double atLast) {
    return InterpolateByIndex(plotX, 1, PlotWidth, atFirst, atLast);
}

void setCursorValues(double atFirst, double atLast) {
    CursorX1Time = cursorValue(CursorX1PlotX, atFirst, atLast);
    CursorX2Time = cursorValue(CursorX2PlotX, atFirst, atLast);
}

void setTimeTexts(int area) {
    CursorX1Texts[area] = FormatTimeLabel(CursorX1Time);
    CursorX2Texts[area] = FormatTimeLabel(CursorX2Time);
    // The span runs from the earlier to the later time, so it does not depend on which cursor
    // stands left. The X-Y and spectrum texts keep the sign of x2 - x1 instead.
    CursorSpanTexts[area] =
        FormatTimeSpan(std::min(CursorX1Time, CursorX2Time), std::max(CursorX1Time, CursorX2Time));
}

// The usable buffer of a slot for the time and X-Y workers, or null.
TCurveBufferInfo* usableBuffer(const TCurveSlot& slot) {
    // Index 0 counts as no buffer, and a text curve has no numbers to accumulate.
    if (slot.BufferIndex <= 0 || slot.ValueKind == kValueKindText) return nullptr;
    if (static_cast<size_t>(slot.BufferIndex) >= CurveValues.size()) return nullptr;
    // The negated comparison refuses a NaN period together with zero and negative ones.
    if (!(slot.SamplePeriodMs > 0)) return nullptr;
    TCurveBufferInfo* info = CurveBufferOf(slot);
    if (info == nullptr || info->SampleCount <= 1) return nullptr;
    return info;
}

// valueAt has to use the numbering under which the values were added: the series index in time and
// X-Y views, the loop's k in spectrum and filter views.
template <typename ValueAt>
void finishInto(TCurveSlot& slot, TStatAccumulator& acc, ValueAt valueAt, int64_t seriesLength) {
    StoreStats(slot, acc.Finish(valueAt, seriesLength));
}

// First and last index of a time array around the cursor times: an interpolated estimate refined by a
// short walk. False when the estimate does not land in the array.
bool timeStampedRange(const std::vector<double>& t, double lo, double hi, int64_t& iLo, int64_t& iHi) {
    if (t.empty()) return false;
    // The estimate works with 32-bit indices, so a longer array is capped at INT32_MAX.
    const int32_t last = static_cast<int32_t>(std::min<size_t>(t.size() - 1, INT32_MAX));
    const int32_t estimateLo = ValueToPixel(0, last, t[last], t[0], lo);
    const int32_t estimateHi = ValueToPixel(0, last, t[last], t[0], hi);
    if (estimateLo < 0 || estimateLo > last || estimateHi < 0 || estimateHi > last) return false;
    iLo = 0;
    // Walks left from the estimate to the nearest stamp before lo; the second test passes over
    // stamps that do not rise, such as repeated ones. With t = 0, 1, 2, 3, 4, 5, lo = 2.5 and an
    // estimate of 3, element 3 fails and element 2 is taken. Without a match iLo stays 0.
    for (int64_t n = estimateLo; n >= 1; --n)
        if (t[n] < lo && t[n] > t[n - 1]) {
            iLo = n;
            break;
        }
    iHi = last;
    // Starts at 1 or later because t[n - 1] is read. In a rising array a poor estimate can only
    // widen the range, and the caller tests every stamp in it again.
    for (int64_t n = std::max(estimateHi, 1); n <= last; ++n)
        if (t[n] > hi && t[n] > t[n - 1]) {
            iHi = n;
            break;
        }
    return true;
}

// TimeStatistics has just reset the slot, so an early return leaves empty statistics. Outside
// realtime mode the samples form one contiguous index range; in realtime mode they are picked by
// their time stamps.
void timeStatisticsOfSlot(int area, TCurveSlot& slot, double lo, double hi) {
    TCurveBufferInfo* info = usableBuffer(slot);
    if (info == nullptr) return;
    const std::vector<float>* seriesPtr = TimeViewSeries(area, slot);
    if (seriesPtr == nullptr) return;
    const std::vector<float>& series = *seriesPtr;
    const int64_t length = static_cast<int64_t>(series.size());
    const double period = slot.SamplePeriodMs;
    TStatAccumulator acc(BandLimitsOf(slot));
    auto valueAt = [&series](int64_t p) { return static_cast<double>(series[p]); };
    if (!RealtimeDataMode) {
        const TIndexRange range =
            FixedPeriodRange(std::min(CursorX1PlotX, CursorX2PlotX), std::max(CursorX1PlotX, CursorX2PlotX),
                             *info, period, length);
        acc.AddRange(series.data(), range.First, range.Last);
    } else {
        const std::vector<double>& t = SlotTimeArray(slot);
        int64_t iLo = 0, iHi = 0;
        if (!timeStampedRange(t, lo, hi, iLo, iHi)) return;
        // Opens the window one sample period early, in days like the stamps, so that the sample
        // preceding the left cursor counts. At 1000 ms per sample, a stamp 0.5 s before lo is
        // included and one 1.5 s before is not.
        const double from = lo - period / kMsPerDay;
        // The found range is taken three elements wider on both sides and then filtered by time.
        // The end respects the sample count, the series and the time array, because n indexes both
        // arrays and their lengths may differ.
        const int64_t end = std::min<int64_t>(
            {iHi + 3, info->SampleCount - 1, length - 1, static_cast<int64_t>(t.size()) - 1});
        for (int64_t n = std::max<int64_t>(iLo - 3, 0); n <= end; ++n)
            if (from <= t[n] && t[n] < hi) acc.Add(series[n], n);
    }
    finishInto(slot, acc, valueAt, length);
}

// X-Y views: sample i of the X series is in the cursor range.
bool xInRange(const std::vector<float>& x, int64_t i, double lo, double hi) {
    // The test needs a successor, so the last element never counts.
    if (i < 0 || i + 1 >= static_cast<int64_t>(x.size())) return false;
    const double xi = x[i], next = x[i + 1];
    // Accepts the sample at or before lo when X rises across it, and those strictly between the
    // cursors. With lo = 10, hi = 20 and X = 9, 12, 20, 25, samples 0 and 1 count (9 <= 10 < 12,
    // then 10 < 12 < 20), while sample 2 is not below hi.
    return (xi <= lo && lo < next) || (lo < xi && xi < hi);
}

// The last crossing of `level` upwards in X's drawn range before `before`, or the first one (before < 0).
int64_t crossingIndex(const std::vector<float>& x, int64_t from, int64_t to, double level, int64_t before) {
    // Take X = 1, 4, 8, 3, 9, 12 and cursors at 5 and 10. For level 10 with before = -1 the result
    // is 4, as 9 <= 10 < 12. For level 5 with before = 4 the search passes the crossing at 1 and
    // ends with 3, as 3 <= 5 < 9. The two results enclose the last rise that leads up to hi.
    int64_t found = -1;
    for (int64_t i = std::max<int64_t>(from, 1); i <= to && i + 1 < static_cast<int64_t>(x.size()); ++i) {
        if (before >= 0 && i >= before) break;
        if (x[i] <= level && level < x[i + 1]) {
            found = i;
            if (before < 0) break;
        }
    }
    return found;
}

void xyStatisticsOfSlot(int area, int slotNumber, double lo, double hi) {
    TCurveSlot& slot = CurveSlots[area][slotNumber];
    const TCurveSlot& xSlot = CurveSlots[area][1];
    TCurveBufferInfo* info = usableBuffer(slot);
    const TCurveBufferInfo* xInfo = CurveBufferOf(xSlot);
    if (info == nullptr || xInfo == nullptr || xSlot.BufferIndex <= 0 ||
        static_cast<size_t>(xSlot.BufferIndex) >= CurveValues.size())
        return;  // keeps its previous statistics
    const std::vector<float>& x = CurveValues[xSlot.BufferIndex];
    const std::vector<float>& series = CurveValues[slot.BufferIndex];
    const int64_t length = static_cast<int64_t>(series.size());
    const int64_t count = info->SampleCount;
    const double period = slot.SamplePeriodMs;
    TStatAccumulator acc(BandLimitsOf(slot));
    auto add = [&](int64_t i) {
        // The loops below are bounded by sample counts, which may differ from the length of the
        // series, so the index is checked here once more.
        if (i < length) acc.Add(series[i], i);
    };
    if (!RealtimeDataMode) {
        // Nothing has been reset so far, so this return also keeps the previous statistics.
        if (OpenedDataFileCount <= 0) return;
        const int32_t x1 = std::min(CursorX1PlotX, CursorX2PlotX),
                      x2 = std::max(CursorX1PlotX, CursorX2PlotX);
        // Curves of one connection are matched by index: X sample i decides whether sample i of
        // this curve counts.
        if (slot.ConnectionNumber == xSlot.ConnectionNumber) {
            // Estimates the time between the cursors from their pixel distance. With 100000 sample
            // steps of 10 ms drawn and cursors 500 of 1000 pixels apart, it is 500000 ms and
            // passes a limit of 600000. A range at or over the limit empties the statistics
            // instead of keeping old ones.
            const double drawnMs = static_cast<double>(info->LastDrawnIndex - info->FirstDrawnIndex) *
                                   period * (x2 - x1) / std::max(PlotWidth, 1);
            if (drawnMs >= StatTimeLimit) {
                StoreStats(slot, TCursorStats{});
                return;
            }
            for (int64_t i = std::max<int64_t>(info->FirstDrawnIndex, 1);
                 i <= info->LastDrawnIndex && i < count - 1; ++i)
                if (xInRange(x, i, lo, hi)) add(i);
        } else {
            // Another port: the cursor crossings of X, turned into this curve's samples through their times.
            const int64_t from = xInfo->FirstDrawnIndex;
            const int64_t to = std::min<int64_t>(xInfo->LastDrawnIndex, xInfo->SampleCount - 2);
            // The crossing of hi is found first because it bounds the search for lo, which keeps
            // c1 before c2.
            const int64_t c2 = crossingIndex(x, from, to, hi, -1);
            const int64_t c1 = c2 >= 0 ? crossingIndex(x, from, to, lo, c2) : -1;
            // X crossing neither cursor upwards gives no range for this curve (rather than borrowing the
            // range of the curve before it).
            if (c1 >= 0 && c2 >= 0) {
                // Index times period gives milliseconds, the division turns them into days, and
                // StartTime makes the sum a date-time that can be looked up in the other curve.
                auto toSample = [&](int64_t i) {
                    const double t =
                        static_cast<double>(i) * xSlot.SamplePeriodMs / kMsPerDay + xInfo->StartTime;
                    return static_cast<int64_t>(TimeToSampleIndex(area, slotNumber, t));
                };
                const int64_t j1 = toSample(c1), j2 = toSample(c2);
                // A range that is too long adds nothing; the accumulator is then finished empty,
                // which replaces the old statistics.
                if (static_cast<double>(j2 - j1) * period < StatTimeLimit && j2 > 0)
                    for (int64_t j = std::max<int64_t>(j1, 1); j <= j2 && j < count - 1; ++j) add(j);
            }
        }
    } else {
        // Only the length of this array is used, as a bound for i. The samples are still chosen by
        // their X value, over the whole buffer and not just its drawn part.
        const std::vector<double>& t = IsConnectionTypeEnabled(slot.ConnectionIndex)
                                           ? CommonTimeStamps[0]
                                           : CurveTimes[xSlot.BufferIndex];
        const int64_t lastTime = static_cast<int64_t>(t.size()) - 1;
        for (int64_t i = 0; i <= count - 2 && i < lastTime; ++i)
            if (xInRange(x, i, lo, hi)) add(i);
    }
    finishInto(
        slot, acc, [&series](int64_t p) { return static_cast<double>(series[p]); }, length);
}

// Spectrum and filter views: the buffer made addressable, its count taken from its series, and the
// statistics reset. Returns the transformed series, or nothing usable.
TTransformSeries prepareTransformSlot(TCurveSlot& slot) {
    // The buffer's counts and the slot's statistics are written here, so the caller must hold the
    // curve data; CursorStatistics takes the lock for it.
    ExpectCurveDataHeld("a curve's count set for its spectrum's statistics");
    const int buffer = slot.BufferIndex;
    // A slot without a buffer returns before the reset and keeps its statistics.
    if (!EnsureCurveBufferIndex(buffer) || buffer <= 0) return {};
    // SampleCount is set before the hook is called; SpectrumLength can only follow, as it comes
    // from the series the hook returns. Both are capped because sizes may exceed 32 bits.
    if (TCurveBufferInfo* info = CurveBufferAt(buffer))
        info->SampleCount = static_cast<int32_t>(std::min<size_t>(CurveValues[buffer].size(), INT32_MAX));
    ResetSlotStats(slot);
    TTransformSeries series;
    if (TransformSeriesAccess.Series) series = TransformSeriesAccess.Series(buffer);
    if (TCurveBufferInfo* info = CurveBufferAt(buffer))
        info->SpectrumLength = static_cast<int32_t>(std::min<size_t>(series.BinCount, INT32_MAX));
    return series;
}

// The length of the complex value with the sign of its real part: (3, 4) gives 5 and (-3, 4) gives
// -5.
double signedMagnitude(const std::complex<double>& bin) {
    const double magnitude = std::sqrt(bin.real() * bin.real() + bin.imag() * bin.imag());
    return bin.real() < 0 ? -magnitude : magnitude;
}

}  // namespace

// The functions in TransformSeriesAccess stay installed.
void ResetCursorState() {
    CursorX1PlotX = CursorX2PlotX = 0;
    CursorX1Previous = CursorX2Previous = 0;
    CursorX1Time = CursorX2Time = 0;
    for (int area = 0; area <= kAreaCount; ++area) {
        CursorX1Texts[area].clear();
        CursorX2Texts[area].clear();
        CursorSpanTexts[area].clear();
    }
    DynamicStatEnabled = 0;
    StatTimeLimit = 600000.0;
}

int32_t PanelXToPlotX(int32_t x) {
    // In one step rather than column by column: a far x with narrow columns would loop for long. A column
    // width of 0 (before the first layout) folds nothing.
    if (AreaColumnWidth > 0) {
        // The largest x that still belongs to the first column. With FrameBorder 4 and columns of
        // 300 it is 304: x = 304 stays, while x = 700 gives (396 + 299) / 300 = 2 whole widths and
        // becomes 100. Rounding up is what brings x back to 304 or less.
        const int64_t first = static_cast<int64_t>(FrameBorder) + AreaColumnWidth;
        if (x > first)
            x -= static_cast<int32_t>((x - first + AreaColumnWidth - 1) / AreaColumnWidth) * AreaColumnWidth;
    }
    // The result is negative for an x on the border or the strips left of the plot.
    return x - FrameBorder - LeftStripWidth - YScaleWidth;
}

// While this is false the workers still renew the cursor values and texts, but the slots keep the
// statistics computed last.
bool StatisticsGateOpen() {
    return ShowX1X2 && (!MonitoringOn || ViewPaused || DynamicStatEnabled);
}

const std::vector<double>& SlotTimeArray(const TCurveSlot& slot) {
    if (IsConnectionTypeEnabled(slot.ConnectionIndex)) return CommonTimeStamps[0];
    // An invalid buffer index falls back to element 0, so that there is an array to refer to.
    return CurveTimes[IsValidBufferIndex(slot.BufferIndex) ? slot.BufferIndex : 0];
}

// The pointer leads into the shared arrays and is no copy, so use it only while the curve data
// cannot change.
const std::vector<float>* TimeViewSeries(int area, const TCurveSlot& slot) {
    if (!IsValidArea(area) || slot.BufferIndex <= 0 || !IsValidBufferIndex(slot.BufferIndex)) return nullptr;
    const TAreaSettings& s = AreaSettings[area];
    const bool samples = s.StandardTimeView || s.TimeAlign || s.MapView != 0 || s.MultiPositionWidth;
    if (samples) {
        if (static_cast<size_t>(slot.BufferIndex) >= CurveValues.size()) return nullptr;
        return &CurveValues[slot.BufferIndex];
    }
    return &DerivedCurveValues[slot.BufferIndex];
}

// Fixed-period lookup in the drawn range: the first sample number n whose time lies right of plot x c.
int64_t FixedPeriodIndexAt(const TCurveBufferInfo& info, double periodMs, int32_t c, int64_t seriesLength) {
    // At least 2, which keeps the division below from being by zero.
    const int32_t plotWidth = std::max(PlotWidth, 2);
    const int64_t f = info.FirstDrawnIndex, l = info.LastDrawnIndex;
    const double m = info.DrawnMsPerPixel;
    // A proportional guess that spares the walk from the first drawn sample. With samples 0 to
    // 1000 drawn over 500 pixels, 10 ms per sample, 20 ms per pixel and c = 100, the guess is 200
    // and the walk starts at 197. It stops at n = 201, the first with n * 10 > 2000, and returns
    // element 200.
    const double estimate = static_cast<double>(l - f) / plotWidth * c;
    // NaN becomes 0 and huge values are clamped before the cast, since converting a double outside
    // the int64_t range is undefined. The limit of 4e18 leaves room for adding f.
    const int64_t start =
        (estimate == estimate ? static_cast<int64_t>(std::clamp(estimate, -4e18, 4e18)) : 0) + f - 3;
    for (int64_t n = std::max<int64_t>(start, 1); n <= l + 3; ++n) {
        // Sample numbers count from 1 and element n - 1 is returned, so n may equal seriesLength
        // but not exceed it.
        if (n > info.SampleCount - 1 || n > seriesLength) break;
        if (static_cast<double>(n - f) * periodMs > c * m) return n - 1;
    }
    return -1;
}

TIndexRange FixedPeriodRange(int32_t x1, int32_t x2, const TCurveBufferInfo& info, double periodMs,
                             int64_t seriesLength) {
    TIndexRange range;
    if (!(periodMs > 0)) return range;
    const int64_t first = FixedPeriodIndexAt(info, periodMs, x1 - kCursorReadOffset, seriesLength);
    if (first < 0) return range;
    // A cursor right of the drawn range reads nothing: the range ends at the last sample a cursor can read.
    const int64_t last = FixedPeriodIndexAt(info, periodMs, x2 - kCursorReadOffset, seriesLength);
    range.First = first;
    // The fallback equals the largest index the lookup can give: n ends at SampleCount - 1 or
    // seriesLength, and n - 1 is returned. If the left cursor is beyond the range too, the
    // function has already returned the empty range.
    range.Last = last >= 0 ? last : std::min<int64_t>(info.SampleCount - 2, seriesLength - 1);
    return range;
}

// The span keeps its sign and, for periods, is the difference of the two periods: 50 and 100 Hz
// give 20.00, 10.00 and -10.00 ms-T.
void SpectrumCursorTexts(double f1, double f2, bool reciprocal, std::string& x1, std::string& x2,
                         std::string& span) {
    if (reciprocal) {
        x1 = format("%.2f ms-T", 1000.0 / f1);
        x2 = format("%.2f ms-T", 1000.0 / f2);
        span = format("%.2f ms-T", 1000.0 / f2 - 1000.0 / f1);
    } else {
        x1 = format("%.2f Hz", f1);
        x2 = format("%.2f Hz", f2);
        span = format("%.2f Hz", f2 - f1);
    }
}

void TimeStatistics(int area) {
    if (!IsValidArea(area)) return;
    const TAreaSettings& settings = AreaSettings[area];
    setCursorValues(settings.AreaViewBegin, settings.AreaViewEnd);
    setTimeTexts(area);
    if (!StatisticsGateOpen()) return;
    const double lo = std::min(CursorX1Time, CursorX2Time), hi = std::max(CursorX1Time, CursorX2Time);
    const int slotCount = CountedSlots(area);
    // Reset before any check can end the work, so that a skipped slot or a refused range shows
    // nothing instead of values from earlier cursor positions.
    for (int slot = 1; slot <= slotCount; ++slot) StoreStats(CurveSlots[area][slot], TCursorStats{});
    const double rangeMs = (hi - lo) * kMsPerDay;
    // A range is refused only if it exceeds both limits, counted with the period of slot 1. Two
    // hours are 7200000 ms, above the initial time limit: at 10 ms per sample that makes 720000
    // samples and nothing is computed, at 100 ms it makes 72000 and the work goes on.
    if (rangeMs > StatTimeLimit && rangeMs / CurveSlots[area][1].SamplePeriodMs > kStatSampleLimit) return;
    for (int slot = 1; slot <= slotCount; ++slot) timeStatisticsOfSlot(area, CurveSlots[area][slot], lo, hi);
}

void XYStatistics(int area) {
    if (!IsValidArea(area)) return;
    const TCurveSlot& xSlot = CurveSlots[area][1];
    const TCurveBufferInfo* xInfo = CurveBufferOf(xSlot);
    // The shared cursor values hold X values here, not times; without an X buffer both are 0.
    setCursorValues(xInfo != nullptr ? xInfo->DisplayMin : 0, xInfo != nullptr ? xInfo->DisplayMax : 0);
    const std::string unit = " " + xSlot.Unit.str();
    CursorX1Texts[area] = format("%10.3f", CursorX1Time) + unit;
    CursorX2Texts[area] = format("%10.3f", CursorX2Time) + unit;
    CursorSpanTexts[area] = format("%10.3f", CursorX2Time - CursorX1Time) + unit;
    if (!StatisticsGateOpen()) return;
    const double lo = std::min(CursorX1Time, CursorX2Time), hi = std::max(CursorX1Time, CursorX2Time);
    // No reset precedes this loop, unlike in TimeStatistics: xyStatisticsOfSlot decides per slot
    // whether old statistics are kept, emptied or replaced.
    for (int slot = 1; slot <= CountedSlots(area); ++slot) xyStatisticsOfSlot(area, slot, lo, hi);
}

void SpectrumStatistics(int area) {
    if (!IsValidArea(area)) return;
    setCursorValues(XRangeLow, XRangeHigh);
    SpectrumCursorTexts(CursorX1Time, CursorX2Time, ReciprocalFrequency != 0, CursorX1Texts[area],
                        CursorX2Texts[area], CursorSpanTexts[area]);
    if (!StatisticsGateOpen()) return;
    const double lo = std::min(CursorX1Time, CursorX2Time), hi = std::max(CursorX1Time, CursorX2Time);
    const auto& value = TransformSeriesAccess.TransformedValue;
    for (int slotNumber = 1; slotNumber <= CountedSlots(area); ++slotNumber) {
        TCurveSlot& slot = CurveSlots[area][slotNumber];
        const TTransformSeries series = prepareTransformSlot(slot);
        const int64_t bins = static_cast<int64_t>(series.BinCount) / 2;
        // Two frequencies are needed because the step df is taken from fq[0] and fq[1].
        if (bins <= 0 || series.FrequencyCount < 2 || !value) continue;
        const float* fq = series.Frequencies;
        const double df = static_cast<double>(fq[1]) - fq[0];
        // The value is requested at index k - 1 while the range test looks at fq[k], and the upper
        // limit is raised by one step to match. With frequencies 0, 1, 2 and so on and cursors at
        // 2.5 and 5, k = 3, 4 and 5 pass and indices 2, 3 and 4 are read.
        auto binValue = [&](int64_t k) { return value(area, slotNumber, static_cast<int>(k - 1)); };
        TStatAccumulator acc(BandLimitsOf(slot));
        const int64_t end = std::min<int64_t>(bins, static_cast<int64_t>(series.FrequencyCount));
        for (int64_t k = 0; k < end; ++k)
            if (lo < fq[k] && fq[k] < hi + df) acc.Add(binValue(k), k);
        finishInto(slot, acc, binValue, end);
    }
}

void FilterStatistics(int area) {
    if (!IsValidArea(area)) return;
    setCursorValues(ViewBeginTime, ViewEndTime);
    setTimeTexts(area);
    if (!StatisticsGateOpen()) return;
    const double lo = std::min(CursorX1Time, CursorX2Time), hi = std::max(CursorX1Time, CursorX2Time);
    for (int slotNumber = 1; slotNumber <= CountedSlots(area); ++slotNumber) {
        TCurveSlot& slot = CurveSlots[area][slotNumber];
        const TTransformSeries series = prepareTransformSlot(slot);
        // Bins and FilterTimes are read with the same k, so the shorter one sets the end.
        const int64_t end = static_cast<int64_t>(std::min(series.BinCount, series.FilterTimeCount));
        if (end <= 0) continue;
        auto sampleValue = [&](int64_t k) { return signedMagnitude(series.Bins[k]); };
        // The same window as for realtime samples: open one period before lo, and hi itself
        // excluded.
        const double from = lo - slot.SamplePeriodMs / kMsPerDay;
        TStatAccumulator acc(BandLimitsOf(slot));
        for (int64_t k = 0; k < end; ++k)
            if (from <= series.FilterTimes[k] && series.FilterTimes[k] < hi) acc.Add(sampleValue(k), k);
        finishInto(slot, acc, sampleValue, end);
    }
}

void CursorStatistics() {
    if (!ShowX1X2) return;
    // The statistics read the samples and set the curves' counts: a read cycle appends meanwhile. A repaint
    // holds the lock already; a command (a switch of the view's texts, a curve added from a window) takes it.
    const TCurveDataLock lock = LockCurveData();
    // Does not wait as FillStatGrid does: positions, texts and statistics simply stay as they are
    // until a later call.
    if (OnlineReadBusy) return;
    // The workers read these positions and the counts set below, so all of them must be renewed
    // before the loop.
    CursorX1PlotX = PanelXToPlotX(CursorX1Pos);
    CursorX2PlotX = PanelXToPlotX(CursorX2Pos);
    AreaCount = CountUsedAreas();
    CountAreaCurves();
    for (int area = 1; area <= std::min(AreaCount, kAreaCount); ++area) {
        const TAreaSettings& s = AreaSettings[area];
        // The first matching group wins, so an X-Y flag hides any spectrum or filter flag of the
        // same area. An area with none of these flags is a time view.
        if (s.XYView || s.LengthAlign || s.XYMapView != 0)
            XYStatistics(area);
        else if (s.FftAmplitude || s.FftPhase || s.FftDb)
            SpectrumStatistics(area);
        else if (s.FftLowPass || s.FftHighPass || s.FftBandPass || s.FftBandStop)
            FilterStatistics(area);
        else
            TimeStatistics(area);
    }
}

}  // namespace qor
