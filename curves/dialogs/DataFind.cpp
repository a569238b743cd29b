/*
 * Searches a curve's samples for the first one that meets a condition and moves the view to it.
 * FindDataTime picks the text or the number search by the slot's kind, starts at the first drawn
 * sample and turns the index found into a time through SampleOwnTime; MoveViewToFoundTime then
 * takes that time. A miss is -1 as an index and 0 as a time. Times count in days and sample
 * periods in milliseconds, hence the divisions by kMsPerDay.
 */
#include "curves/dialogs/DataFind.h"

#include <algorithm>
#include <cmath>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelPlayback.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/ViewRange.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

// The order must follow TFindCondition, since a position here is cast straight to that enum.
const char* const kFindConditionTexts[6] = {"include", "=", ">", "<", ">=", "<="};

namespace {

constexpr double kFoundWindowPeriods = 5.0;
// Samples tested together before the exact place of a match is looked for: a block without a match is
// passed by a loop without an early exit, which the compiler turns into vector code.
constexpr int64_t kFindBlock = 256;

// Needs a from of at least 0 and count readable floats. With from 0, count 600 and the first match
// at 300, block 0..255 passes, block 256..511 reports a hit, and the scan from 256 returns 300.
template <typename Meets>
int64_t findFirstMatch(const float* values, int64_t from, int64_t count, Meets meets) {
    int64_t i = from;
    for (; i + kFindBlock <= count; i += kFindBlock) {
        int hits = 0;
        for (int64_t j = 0; j < kFindBlock; ++j) hits |= meets(values[i + j]) ? 1 : 0;
        if (hits != 0) break;
    }
    // Also covers the tail shorter than a block, such as 512..599 of 600 samples.
    for (; i < count; ++i)
        if (meets(values[i])) return i;
    return -1;
}

}  // namespace

TFindCondition FindConditionFromText(const std::string& text) {
    for (int i = 0; i < 6; ++i)
        if (text == kFindConditionTexts[i]) return static_cast<TFindCondition>(i);
    return TFindCondition::None;
}

bool IsTextCurveKind(int valueKind) {
    return valueKind == 7 || valueKind == 8 || valueKind == 12;
}

// A NaN sample meets none of the conditions, as each of these comparisons with NaN is false.
int64_t FindFirstNumber(const float* values, int64_t from, int64_t count, TFindCondition condition, float x) {
    from = std::max<int64_t>(from, 0);
    if (values == nullptr || from >= count) return -1;
    switch (condition) {
        case TFindCondition::Equal:
            return findFirstMatch(values, from, count, [x](float v) { return v == x; });
        case TFindCondition::Greater:
            return findFirstMatch(values, from, count, [x](float v) { return v > x; });
        case TFindCondition::Less:
            return findFirstMatch(values, from, count, [x](float v) { return v < x; });
        case TFindCondition::GreaterEqual:
            return findFirstMatch(values, from, count, [x](float v) { return v >= x; });
        case TFindCondition::LessEqual:
            return findFirstMatch(values, from, count, [x](float v) { return v <= x; });
        default:
            return -1;
    }
}

int64_t FindFirstText(const std::vector<std::string>& texts, int64_t from, int64_t count,
                      TFindCondition condition, const std::string& needle) {
    count = std::min<int64_t>(count, static_cast<int64_t>(texts.size()));
    for (int64_t i = std::max<int64_t>(from, 0); i < count; ++i) {
        const std::string& text = texts[static_cast<size_t>(i)];
        // An empty needle is part of every text, so "include" then returns the first index looked
        // at.
        if (condition == TFindCondition::Include && text.find(needle) != std::string::npos) return i;
        if (condition == TFindCondition::Equal && TrimText(text) == needle) return i;
    }
    return -1;
}

TNumberRule FindValueRule() {
    return SingleRule();
}

double SampleOwnTime(int area, int slot, int64_t index) {
    ExpectCurveDataHeld("a sample's stamp read for a search or a report");
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    const TCurveBufferInfo* buffer = curve != nullptr ? CurveBufferOf(*curve) : nullptr;
    if (buffer == nullptr) return 0;
    if (RealtimeDataMode) {
        const std::vector<double>& times = CurveTimes[static_cast<size_t>(curve->BufferIndex)];
        if (times.empty()) return 0;
        // An index outside the stamps takes the nearest one, the first or the last.
        return times[static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(times.size()) - 1))];
    }
    // Index 90 at a period of 1000 ms lies 90 s after StartTime.
    return static_cast<double>(index) * curve->SamplePeriodMs / kMsPerDay + buffer->StartTime;
}

double FindDataTime(int area, int slot, TFindCondition condition, const std::string& needle) {
    ExpectCurveDataHeld("a curve's samples searched");
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    const TCurveBufferInfo* buffer = curve != nullptr ? CurveBufferOf(*curve) : nullptr;
    if (buffer == nullptr) return 0;
    const size_t index = static_cast<size_t>(curve->BufferIndex);
    const std::string wanted = TrimText(needle);
    // The visible window may begin before the first sample (-1) and end past the last one.
    const int64_t first = std::max<int32_t>(buffer->FirstDrawnIndex, 0);
    int64_t found = -1;
    if (IsTextCurveKind(curve->ValueKind)) {
        if (index < CurveStrings.size())
            found = FindFirstText(CurveStrings[index], first, buffer->SampleCount, condition, wanted);
    } else if (index < CurveValues.size()) {
        const std::vector<float>& values = CurveValues[index];
        // The smaller of the two counts keeps the search through the raw pointer inside the
        // vector.
        const int64_t count = std::min<int64_t>(buffer->SampleCount, static_cast<int64_t>(values.size()));
        double value = 0;
        if (!ReadNumberField(wanted, FindValueRule(), value)) return 0;
        // Narrowed to float like the samples: 0.1 as a double would not equal a sample holding
        // 0.1f, so "=" would miss it.
        found = FindFirstNumber(values.data(), first, count, condition, static_cast<float>(value));
    }
    return found < 0 ? 0 : SampleOwnTime(area, slot, found);
}

bool MoveViewToFoundTime(double found, double samplePeriodMs) {
    if (found == 0 || found == ViewRangeNow().Begin) return false;
    const double half = kFoundWindowPeriods * samplePeriodMs / kMsPerDay;
    const double begin = std::max(found - half, DataBeginTime);
    double end = std::min(found + half, DataEndTime);
    // A time more than five periods before DataBeginTime puts end below begin; the window then
    // covers the whole loaded range.
    if (end < begin) end = DataEndTime;
    SetViewRange(begin, end);
    // The call toggles, so it is made only while the cursors are off.
    if (ShowX1X2 == 0) ToggleXCursorsFromButton();
    RequestAllRefresh();
    return true;
}

}  // namespace qor
