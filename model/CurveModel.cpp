/*
 * Holds the curve panel's shared state as global arrays, with the lookups, counts and resets that
 * work on them. A slot leads through its BufferIndex to a header in CurveBufferInfos and to the
 * samples at the same index in the sample arrays. CurveSlotAt, CurveBufferAt and CurveBufferOf
 * turn numbers out of range into null. Walks over an area's curves go by AreaCurveCounts, so
 * CountAreaCurves has to run after slots change and before such a walk. ExpectCurveDataHeld only
 * notes a missing lock; the change goes ahead.
 */
#include "model/CurveModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/CurveDataHeld.h"
#include "model/CurveSummaries.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TimeStampRevisions.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

// One cycle of the colours given to the curves of an area, as (red, green, blue).
constexpr std::array<std::array<int, 3>, 32> kCurveColorCycle = {{
    {0, 0, 255},     {255, 0, 0},     {0, 204, 0},     {128, 128, 0},   {128, 0, 128}, {0, 128, 128},
    {128, 128, 128}, {0, 0, 192},     {0, 128, 0},     {204, 0, 0},     {0, 204, 204}, {204, 0, 204},
    {204, 204, 0},   {255, 0, 128},   {0, 128, 255},   {0, 0, 128},     {0, 255, 0},   {255, 255, 0},
    {0, 255, 255},   {64, 0, 128},    {255, 128, 128}, {128, 0, 255},   {255, 128, 0}, {128, 0, 0},
    {0, 64, 128},    {255, 0, 255},   {0, 64, 0},      {192, 192, 192}, {128, 64, 0},  {64, 0, 64},
    {64, 128, 128},  {128, 128, 192},
}};

// Curve n takes colour (n - 1) mod 32, so curve 33 starts over with the first. The first colour,
// (0, 0, 255), becomes 255 << 16 = 0xFF0000. Entry 0 stays 0 because curves count from 1.
std::array<int32_t, kSlotsPerArea + 1> initialCurveColors() {
    std::array<int32_t, kSlotsPerArea + 1> colors{};
    for (int n = 1; n <= kSlotsPerArea; ++n) {
        const auto& rgb = kCurveColorCycle[(n - 1) % kCurveColorCycle.size()];
        colors[n] = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);  // red in the low byte
    }
    return colors;
}

// Start values for a running maximum and minimum, set at the opposite ends so that the first
// ordinary value replaces both. Max still below Min means that no value was taken.
constexpr float kNoRangeMax = -3.4e38f;
constexpr float kNoRangeMin = 3.4e38f;

// Swapping with an empty temporary gives the memory back, which clear() need not do. The outer
// container keeps its length.
template <typename T>
void releaseAll(T& arrays) {
    for (auto& samples : arrays) std::remove_reference_t<decltype(samples)>().swap(samples);
}

}  // namespace

std::array<std::array<TCurveSlot, kSlotsPerArea + 1>, kAreaCount + 1> CurveSlots{};
std::array<TAreaSettings, kAreaCount + 1> AreaSettings{};
std::array<TCurveBufferInfo, kCurveBufferCount> CurveBufferInfos{};

// These two lists start with length 0, unlike the fixed arrays below, so an index that is valid
// for CurveBufferInfos can lie beyond their end and needs a size check first.
std::vector<std::vector<float>> CurveValues;
std::vector<std::vector<std::string>> CurveStrings;
std::array<std::vector<double>, kCurveBufferCount> CurveTimes;
std::array<std::vector<double>, kCurveBufferCount> CommonTimeStamps;
std::array<std::vector<float>, kCurveBufferCount> DerivedCurveValues;

int32_t AreaCount = 0;
std::array<int32_t, kAreaCount + 1> AreaCurveCounts{};
std::array<uint8_t, kAreaCount + 1> AreaDirty{};
std::array<std::array<TCurveScaleRange, kSlotsPerArea + 1>, kAreaCount + 1> CurveScaleRanges{};
std::array<int32_t, kSlotsPerArea + 1> CurveColors = initialCurveColors();

double DataBeginTime = 0;
double DataEndTime = 0;
double ViewBeginTime = 0;
double ViewEndTime = 0;
double TimeBase = 20.0;

std::array<TZoomStep, kZoomHistorySize + 1> ZoomHistory{};
int32_t ZoomHistoryCount = 1;

int32_t SelectedSignalKind = 0;
std::string DraggedSignalLabel;
int32_t SignalDragActive = 0;
int32_t DropConnectionNumber = 0;
int32_t DropFileRow = 0;
int16_t DropChannelNumber = 0;
uint8_t DropValueKind = 0;

TCurveSlot* CurveSlotAt(int area, int slot) {
    if (!IsValidArea(area) || !IsValidSlot(slot)) return nullptr;
    return &CurveSlots[area][slot];
}

TCurveBufferInfo* CurveBufferAt(int index) {
    if (!IsValidBufferIndex(index)) return nullptr;
    return &CurveBufferInfos[index];
}

// A default slot has BufferIndex 0, which is a valid index, so a non-null result does not show
// that the slot is used; test IsCurveSlotUsed as well.
TCurveBufferInfo* CurveBufferOf(const TCurveSlot& slot) {
    return CurveBufferAt(slot.BufferIndex);
}

int CountedSlots(int area) {
    if (!IsValidArea(area)) return 0;
    // Walks visit slots 1 up to this count, so they reach every used slot only while the used ones
    // stand without gaps: with 1, 2 and 4 used the count is 3 and slot 4 is passed over.
    return std::clamp<int>(AreaCurveCounts[area], 0, kSlotsPerArea);
}

int32_t CountUsedAreas() {
    int32_t used = 0;
    for (int area = 1; area <= kAreaCount; ++area) {
        const auto& slots = CurveSlots[area];
        if (std::any_of(slots.begin() + 1, slots.end(), IsCurveSlotUsed)) ++used;
    }
    return used;
}

void CountAreaCurves(int area) {
    if (!IsValidArea(area)) return;
    const auto& slots = CurveSlots[area];
    const auto used = static_cast<int32_t>(std::count_if(slots.begin() + 1, slots.end(), IsCurveSlotUsed));
    // A count that stands is not written again: the live drawing counts on its thread every round.
    if (AreaCurveCounts[area] != used) AreaCurveCounts[area] = used;
}

void CountAreaCurves() {
    for (int area = 1; area <= kAreaCount; ++area) CountAreaCurves(area);
}

// Marks the numbers in use, then takes the lowest unmarked one: 1, 2 and 4 give 3. Unused slots
// are looked at too, so a number left behind in one stays taken.
int16_t FirstFreeCurveNumber(int area) {
    if (!IsValidArea(area)) return 0;
    std::array<bool, kSlotsPerArea + 1> taken{};
    for (int slot = 1; slot <= kSlotsPerArea; ++slot) {
        const int number = CurveSlots[area][slot].CurveNumber;
        if (number >= 1 && number <= kSlotsPerArea) taken[number] = true;
    }
    for (int number = 1; number <= kSlotsPerArea; ++number)
        if (!taken[number]) return static_cast<int16_t>(number);
    return 0;
}

void ClearAreaTransforms(int area) {
    if (!IsValidArea(area)) return;
    ExpectCurveDataHeld("an area's graph mode cleared and its curves' counts taken anew");
    for (int s = 1; s <= CountedSlots(area); ++s) {
        const TCurveSlot& slot = CurveSlots[area][s];
        TCurveBufferInfo* info = CurveBufferOf(slot);
        if (!IsCurveSlotUsed(slot) || slot.ValueKind != kValueKindNumber || info == nullptr) continue;
        // A BufferIndex can be valid for the header array and still lie beyond CurveValues, for
        // instance after ReleaseCurveSampleArrays; the sample count is then 0.
        const size_t length = static_cast<size_t>(slot.BufferIndex) < CurveValues.size()
                                  ? CurveValues[slot.BufferIndex].size()
                                  : 0;
        info->SampleCount =
            static_cast<int32_t>(std::min<size_t>(length, std::numeric_limits<int32_t>::max()));
    }
    TAreaSettings& settings = AreaSettings[area];
    for (uint8_t* flag : {&settings.StandardTimeView,
                          &settings.TimeAlign,
                          &settings.Acceleration,
                          &settings.LengthAlign,
                          &settings.XYView,
                          &settings.FftAmplitude,
                          &settings.FftPhase,
                          &settings.FftDb,
                          &settings.SmoothingView,
                          &settings.DerivationView,
                          &settings.SmoothingDerivationView,
                          &settings.FftLowPass,
                          &settings.FftHighPass,
                          &settings.FftBandPass,
                          &settings.FftBandStop,
                          &settings.MapView,
                          &settings.XYMapView,
                          &settings.MultiPositionWidth,
                          &settings.EnergyChart,
                          &settings.IntegralFirstCurve})
        *flag = 0;
}

// Date-times count days, so the difference is turned into milliseconds and divided by the period:
// 1010 ms after StartTime at 20 ms per sample is 50.5 and gives 50. The result is not limited to
// SampleCount, so a caller must do that before indexing.
int32_t TimeToSampleIndex(int area, int slot, double t) {
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    if (curve == nullptr) return 0;
    const TCurveBufferInfo* info = CurveBufferOf(*curve);
    if (info == nullptr || !(t > info->StartTime) || curve->SamplePeriodMs == 0) return 0;
    const double index = (t - info->StartTime) * kMsPerDay / curve->SamplePeriodMs;
    if (!(index > 0)) return 0;  // negative (a negative period) or not a number
    // Converting a double beyond the int32_t range is undefined behaviour, so the index is capped
    // first.
    if (index >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(index);  // truncated toward zero, not rounded
}

// Linear interpolation: pos 12 between indexes 10 and 20 with values 1 and 6 gives 1 + 5 * 2 / 10
// = 2. Equal or reversed indexes return y0, which avoids a division by zero; a pos outside the two
// extrapolates.
double InterpolateByIndex(double pos, int32_t i0, int32_t i1, double y0, double y1) {
    if (i0 >= i1) return y0;
    return y0 + (y1 - y0) * (pos - i0) / (static_cast<double>(i1) - i0);
}

bool IsNumericCurveSlot(int area, int slot) {
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    return curve != nullptr && curve->ValueKind == kValueKindNumber;
}

// Works in two passes: the first merges the display ranges of curves sharing a curve number, the
// second writes the merged range back to their buffers. Two number curves with ranges 0 to 10 and
// -5 to 3 both end up with -5 to 10.
void ResetAreaCurveRanges(int area) {
    if (!IsValidArea(area)) return;
    const TAreaSettings& settings = AreaSettings[area];
    // In the X-Y views slot 1 is the X axis and has no Y range of its own.
    const int first = (settings.XYView != 0 || settings.LengthAlign != 0 || settings.XYMapView != 0) ? 2 : 1;
    const int last = CountedSlots(area);

    std::array<TCurveScaleRange, kSlotsPerArea + 1> ranges;
    ranges.fill({kNoRangeMax, kNoRangeMin});
    // Both passes select slots through this test, so they treat the same curves. It also bars
    // curve numbers outside 1 to 116, which must not be used to index ranges.
    auto considered = [&](int s) -> TCurveBufferInfo* {
        const TCurveSlot& slot = CurveSlots[area][s];
        if (!IsCurveSlotUsed(slot) || slot.CurveNumber < 1 || slot.CurveNumber > kSlotsPerArea)
            return nullptr;
        return CurveBufferOf(slot);
    };
    for (int s = first; s <= last; ++s) {
        const TCurveBufferInfo* info = considered(s);
        if (info == nullptr) continue;
        TCurveScaleRange& range = ranges[CurveSlots[area][s].CurveNumber];
        if (CurveSlots[area][s].ValueKind == kValueKindText) {
            range = {0, 0};
            continue;
        }
        if (info->DisplayMax > range.Max) range.Max = static_cast<float>(info->DisplayMax);
        if (info->DisplayMin < range.Min) range.Min = static_cast<float>(info->DisplayMin);
    }
    for (int k = 1; k <= kSlotsPerArea; ++k) CurveScaleRanges[area][k] = ranges[k];
    for (int s = first; s <= last; ++s) {
        TCurveBufferInfo* info = considered(s);
        if (info == nullptr) continue;
        const TCurveScaleRange& range = ranges[CurveSlots[area][s].CurveNumber];
        info->DisplayMax = range.Max;
        info->DisplayMin = range.Min;
    }
}

void ResetZoomHistory() {
    ZoomHistoryCount = 1;
    for (TZoomStep& step : ZoomHistory) {
        step.ViewBegin = 0;
        step.ViewEnd = 0;
    }
}

void ClearSignalDragState() {
    SelectedSignalKind = 0;
    DraggedSignalLabel.clear();
    SignalDragActive = 0;
    DropConnectionNumber = 0;
    DropFileRow = 0;
    DropChannelNumber = 0;
    DropValueKind = 0;
}

// Index 0 is skipped: on an empty list the first call grows it to length 2 and returns 1, the next
// returns 2. Growing can move the list, so references to its elements must not be kept across the
// call.
int32_t AllocateCurveBuffer(int valueKind) {
    const size_t index = CurveValues.empty() ? 1 : CurveValues.size();
    if (index > static_cast<size_t>(kMaxCurveBufferIndex)) return 0;
    ExpectCurveDataHeld("a curve buffer added");
    CurveValues.resize(index + 1);
    if (valueKind == kValueKindText && CurveStrings.size() < index + 1) CurveStrings.resize(index + 1);
    return static_cast<int32_t>(index);
}

bool EnsureCurveBufferIndex(int32_t index) {
    if (!IsValidBufferIndex(index)) return false;
    const size_t needed = static_cast<size_t>(index) + 1;
    if (CurveValues.size() >= needed && CurveStrings.size() >= needed) return true;
    ExpectCurveDataHeld("the curve buffers' list grown");
    if (CurveValues.size() < needed) CurveValues.resize(needed);
    if (CurveStrings.size() < needed) CurveStrings.resize(needed);
    return true;
}

// The outer lists keep their length, so the BufferIndex values in the slots still fit when the
// samples are loaded again.
void EmptyCurveBuffers() {
    releaseAll(CurveValues);
    releaseAll(CurveStrings);
    releaseAll(CurveTimes);
    releaseAll(CommonTimeStamps);
    MarkAllTimeStampsRewritten();
    ReleaseCurveSummaries();
    for (TCurveBufferInfo& info : CurveBufferInfos) {
        info.StartTime = NullTime;
        info.SampleCount = 0;
        info.DataMax = kNoDataMax;
        info.DataMin = kNoDataMin;
    }
}

// Drops the lists themselves, so AllocateCurveBuffer starts again at 1, and a BufferIndex kept in
// a slot no longer points into them.
void ReleaseCurveSampleArrays() {
    for (int index = 1; index <= kMaxCurveBufferIndex; ++index) {
        CurveBufferInfos[static_cast<size_t>(index)].SampleCount = 0;
        std::vector<double>().swap(CurveTimes[static_cast<size_t>(index)]);
    }
    MarkAllTimeStampsRewritten();
    std::vector<std::vector<float>>().swap(CurveValues);
    std::vector<std::vector<std::string>>().swap(CurveStrings);
}

std::string CurveLimitMessage(int language) {
    // Message texts 23 and 24; the English words stand in while the text table is still empty.
    auto text = [language](int key, const char* english) {
        const std::string& entry = LangText(language, LangSection::Message, key);
        return entry.empty() ? std::string(english) : entry;
    };
    return text(23, "The max of area is ") + std::to_string(kAreaCount) + " !\r\r" +
           text(24, "The curve max of one area is ") + std::to_string(kSlotsPerArea) + " !";
}

// A default slot has ChannelNumber 0 and so counts as unused. The headers become all zero, with
// StartTime 0 where EmptyCurveBuffers sets NullTime. The data and view times are not touched here.
void ResetCurveModel() {
    for (auto& area : CurveSlots) area.fill(TCurveSlot{});
    AreaSettings.fill(TAreaSettings{});
    CurveBufferInfos.fill(TCurveBufferInfo{});
    std::vector<std::vector<float>>().swap(CurveValues);
    std::vector<std::vector<std::string>>().swap(CurveStrings);
    releaseAll(CurveTimes);
    releaseAll(CommonTimeStamps);
    MarkAllTimeStampsRewritten();
    releaseAll(DerivedCurveValues);
    ReleaseCurveSummaries();
    AreaCount = 0;
    AreaCurveCounts.fill(0);
    AreaDirty.fill(0);
    for (auto& area : CurveScaleRanges) area.fill(TCurveScaleRange{});
    CurveColors = initialCurveColors();
    TimeBase = 20.0;
    ZoomHistory.fill(TZoomStep{});
    ZoomHistoryCount = 1;
    ClearSignalDragState();
}

}  // namespace qor
