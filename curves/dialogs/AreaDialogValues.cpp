/*
 * Converts between the texts of the area and time dialogs and the settings behind them. Several
 * dialogs have a pair of functions, one that gives the texts to show and one that applies the
 * edited texts. The apply side of the time base, alignment and limit dialogs builds the shown
 * texts again before changing anything, so that KeptNumber can keep the held value, with its full
 * precision, for a field left as shown. The settings are shared state, and a change to an area's
 * picture marks the area dirty and asks for a refresh.
 */
#include "curves/dialogs/AreaDialogValues.h"

#include <algorithm>
#include <cstdio>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/PanelScaleCommands.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/templates/BufferIndexRepair.h"
#include "datasources/ImportDataFile.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/ViewRange.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/Systems.h"

namespace qor {

namespace {

constexpr double kSpinTolerance = 0.000001;
constexpr double kSpanMsPerSecond = 1000.0;
constexpr double kSpanMsPerMinute = 60000.0;
constexpr double kSpanMsPerHour = 3600000.0;
constexpr std::array<float, 4> kDefaultLimitValues{2, 1, -1, -2};

// t stretched about the data begin by the factor.
double stretchedTime(double t, double factor) {
    // The data begin stays fixed: with a factor of 2, a time 10 s after it moves to 20 s after it.
    return DataBeginTime + (t - DataBeginTime) * factor;
}

TCurveBufferInfo* popupCurveBuffer() {
    const TCurveSlot* slot = CurveSlotAt(PopupCurveArea, PopupCurveSlot);
    return slot != nullptr ? CurveBufferOf(*slot) : nullptr;
}

constexpr double kMaxDialogMs = 86400000;  // a day
constexpr double kSmallestTimeBase = 0.001;

}  // namespace

TNumberRule AreaValueRule() {
    return SingleRule();
}

TNumberRule TimeBaseRule() {
    return SingleRule(kLowestTimeBase, kMaxDialogMs);
}

TNumberRule BaseSamplePeriodRule() {
    return RealRule(kMinDialogBasePeriod, kMaxDialogMs);
}

TNumberRule CsvTimeBaseRule() {
    return SingleRule(kSmallestTimeBase, kMaxDialogMs);
}

TNumberRule SpanPartRule() {
    return SingleRule(0, 1e12);
}

TNumberRule BitCurveHeightRule() {
    return WholeRule(kMinBitCurveHeight, kMaxBitCurveHeight);
}

TNumberRule BitCurveIntervalRule() {
    return WholeRule(kMinBitCurveInterval, kMaxBitCurveInterval);
}

TNumberRule MarkWidthRule() {
    return WholeRule(1, kMaxMarkWidth);
}

// Both texts are rewritten in the dialog's number format even when the result is false, so the
// fields then show what was understood. Equal values are refused as well, since a range needs some
// height.
bool CheckAreaMaxMin(std::string& maxText, std::string& minText) {
    const double max = TypedNumber(maxText, AreaValueRule());
    const double min = TypedNumber(minText, AreaValueRule());
    maxText = FormatDialogNumber("%.3f", max);
    minText = FormatDialogNumber("%.3f", min);
    return min < max;
}

TTimeBaseTexts TimeBaseDialogTexts() {
    // Three decimals, or as many as a value held needs to be shown as itself (0.0015 not as 0.002); the base
    // period in the precision it is held in.
    return {SingleFixedText(TimeBase, 3), DoubleFixedText(BasePeriodMs, 3), SingleFixedText(CsvTimeBase, 3)};
}

std::string TimeBaseSpinText(const std::string& text, int direction) {
    const double value = TypedNumber(text, TimeBaseRule());
    if (direction > 0) {
        // A step past the upper limit is refused and not cut down to it; the text comes back
        // exactly as typed.
        if (value + MinTimeBase > kMaxDialogTimeBase) return text;
        return FormatDialogNumber("%.3f", value + MinTimeBase);
    }
    // The step down must not land below MinTimeBase. With a minimum of 0.1, going from 0.2 to 0.1
    // is allowed, while 0.15 stays as it is. The tolerance lets the exact landing through when
    // rounding leaves the difference slightly too small.
    if (MinTimeBase - kSpinTolerance > value - MinTimeBase) return text;
    return FormatDialogNumber("%.3f", value - MinTimeBase);
}

std::optional<std::string> TimeBaseForSeconds(int seconds, int plotWidth) {
    // A plot this narrow has no usable width; the test also keeps the division below from meeting
    // 0.
    if (plotWidth <= 1) return std::nullopt;
    // Written as the field holds it: the full double (44.54342984409799 for 60 s over 1347 pixels) has more
    // digits than the time base keeps, and the field's rule would refuse it.
    return ShortestFieldText(seconds * kSpanMsPerSecond / plotWidth, TimeBaseRule().Kind);
}

// The order matters: the old period is remembered first, the new one goes to connections, open
// files and slots, and then the loaded range and the view are stretched by the ratio of the two.
// The time base is applied last, when the new period is in place everywhere.
void ApplyTimeBaseTexts(const TTimeBaseTexts& texts) {
    // Taken before any value changes; built later, the texts would show new values and an
    // untouched field would look edited.
    const TTimeBaseTexts shown = TimeBaseDialogTexts();
    const double oldPeriod = BasePeriodMs;
    // A period held below the dialog's lowest (the start's 0.05) stays while its field is left as shown.
    const double lowestPeriod =
        oldPeriod > 0 ? std::min(oldPeriod, kMinDialogBasePeriod) : kMinDialogBasePeriod;
    const double newPeriod = std::max(
        KeptNumber(texts.BasePeriod, shown.BasePeriod, oldPeriod, BaseSamplePeriodRule()), lowestPeriod);
    BasePeriodMs = newPeriod;
    // Entry 0 is left alone here and in the files' connection lists below; both loops start at 1.
    for (size_t c = 1; c < Connections.size(); ++c) Connections[c].PeriodMs = newPeriod;
    // Bounded by the file count and by the list's size, so a count ahead of the list does not read
    // past its end.
    for (int32_t row = 0; row < OpenedDataFileCount && row < static_cast<int32_t>(OpenedDataFiles.size());
         ++row)
        for (size_t c = 1; c < OpenedDataFiles[row].FileConnections.size(); ++c)
            OpenedDataFiles[row].FileConnections[c].PeriodMs = newPeriod;
    // Comes after both connection lists have the new period, so what is published does not mix old
    // and new ones.
    PublishEditedConfiguration();
    for (int area = 1; area <= std::min(AreaCount, kAreaCount); ++area)
        for (int slot = 1; slot <= CountedSlots(area); ++slot)
            CurveSlots[area][slot].SamplePeriodMs = newPeriod;
    // Without a previous period there is nothing to stretch by.
    if (oldPeriod > 0) {
        // Going from 10 ms to 20 ms gives a factor of 2: a view from 5 s to 8 s after the data
        // begin becomes 10 s to 16 s and still covers the same samples.
        const double factor = newPeriod / oldPeriod;
        DataEndTime = stretchedTime(DataEndTime, factor);
        // Held in a local so that both ends are stretched from the same old window.
        const TViewWindow view = ViewRangeNow();
        SetViewRange(stretchedTime(view.Begin, factor), stretchedTime(view.End, factor));
    }
    TimeBase = KeptNumber(texts.TimeBase, shown.TimeBase, TimeBase, TimeBaseRule());
    ShowTimeBase();
    ApplyTimeBase();
    CsvTimeBase = KeptNumber(texts.CsvTimeBase, shown.CsvTimeBase, CsvTimeBase, CsvTimeBaseRule());
}

TAlignTexts AlignDialogTexts(int area) {
    if (!IsValidArea(area)) return {">", FormatDialogNumber("%9.3f", 0)};
    const TAreaSettings& s = AreaSettings[area];
    return {s.AlignCondition == 2 ? "<" : ">", FormatDialogNumber("%9.3f", s.AlignLevel)};
}

void ApplyAlignSetting(int area, int kind, const std::string& conditionText, const std::string& levelText) {
    if (!IsValidArea(area)) return;
    // The shown text is taken before the area is changed, so it matches what the dialog displayed.
    const std::string shownLevel = AlignDialogTexts(area).Level;
    const TCurveDataLock lock = LockCurveData();
    // The clearing has to come before the flags below are set; afterwards it could take the new
    // alignment away again.
    ClearAreaTransforms(area);
    TAreaSettings& s = AreaSettings[area];
    if (kind == kAlignByTime) s.TimeAlign = 1;
    if (kind == kAlignByLength) s.LengthAlign = 1;
    const std::string condition = TrimText(conditionText);
    // The text is trimmed before the comparison, so blanks around the sign do not matter. Any text
    // other than the two signs tested, an empty one included, gives 1.
    s.AlignCondition = condition == "<" ? 2 : condition == "=" ? 3 : 1;
    s.AlignLevel = static_cast<float>(KeptNumber(levelText, shownLevel, s.AlignLevel, AreaValueRule()));
    ForceAlignRedraw = -1;
    AreaDirty[area] = 1;
    RequestAllRefresh();
}

// Does more than read: when limits by value are off and all four values are 0, it writes the
// defaults 2, 1, -1, -2 into the area's settings. Four zeros with limits by value on are taken as
// meant and stay.
THighLowerState HighLowerDialogState(int area) {
    THighLowerState state;
    if (!IsValidArea(area)) return state;
    TAreaSettings& s = AreaSettings[area];
    state.ByPdi = s.LimitByPdi != 0;
    state.RadioIndex = s.LimitByValue ? 0 : 1;
    const bool noLimits =
        std::all_of(s.LimitValues.begin(), s.LimitValues.end(), [](float v) { return v == 0; });
    if (s.LimitByValue == 0 && noLimits) s.LimitValues = kDefaultLimitValues;
    for (size_t i = 0; i < state.Values.size(); ++i)
        state.Values[i] = FormatDialogNumber("%12.3f", s.LimitValues[i]);
    return state;
}

void ApplyHighLower(int area, const THighLowerState& state) {
    if (!IsValidArea(area)) return;
    // This call may fill in the default limits too. It comes before the loop, so the held values
    // and the shown texts belong together.
    const THighLowerState shown = HighLowerDialogState(area);
    TAreaSettings& s = AreaSettings[area];
    for (size_t i = 0; i < state.Values.size(); ++i)
        s.LimitValues[i] = static_cast<float>(
            KeptNumber(state.Values[i], shown.Values[i], s.LimitValues[i], AreaValueRule()));
    s.LimitByPdi = state.ByPdi ? 1 : 0;
    // Index 0 selects limits by value, the reverse of how RadioIndex is filled in
    // HighLowerDialogState; any other index switches them off.
    s.LimitByValue = state.RadioIndex == 0 ? 1 : 0;
    s.LimitLinesOn = 1;
    AreaDirty[area] = 1;
    RequestAllRefresh();
}

void SwitchLimitLinesOff(int area) {
    if (!IsValidArea(area)) return;
    TAreaSettings& s = AreaSettings[area];
    // The flags go off but LimitValues stay, so the dialog offers the same limits next time.
    s.LimitLinesOn = 0;
    s.LimitByPdi = 0;
    s.LimitByValue = 0;
    AreaDirty[area] = 1;
    RequestAllRefresh();
}

std::string PopupCurveLineWidthText() {
    const TCurveBufferInfo* buffer = popupCurveBuffer();
    // Without a buffer the field shows the smallest width, and a held width outside the range is
    // shown as the nearest allowed one.
    const int width = buffer != nullptr ? buffer->LineWidth : kMinLineWidth;
    return std::to_string(std::clamp(width, kMinLineWidth, kMaxLineWidth));
}

void ApplyPopupCurveLineWidth(const std::string& text) {
    TCurveBufferInfo* buffer = popupCurveBuffer();
    if (buffer == nullptr) return;
    // Clamped before the cast, because a value outside 0 to 255 would wrap in the 8-bit field.
    buffer->LineWidth = static_cast<uint8_t>(
        std::clamp(static_cast<int>(TypedNumber(text, WholeRule(kMinLineWidth, kMaxLineWidth))),
                   kMinLineWidth, kMaxLineWidth));
    // Passes the curve's present colour, so the colour itself does not change; this function asks
    // for no refresh of its own.
    SetCurveColor(buffer->Color);
}

TBitRowTexts BitRowDialogTexts() {
    return {std::to_string(ClampedBitCurveHeight(BitCurveHeight)),
            std::to_string(ClampedBitCurveInterval(BitCurveInterval))};
}

void ApplyBitRowTexts(const TBitRowTexts& texts) {
    // Held in range on writing as well as on showing, so the drawing gets a usable height whatever
    // the typed text gives.
    BitCurveHeight = ClampedBitCurveHeight(static_cast<int>(TypedNumber(texts.Height, BitCurveHeightRule())));
    BitCurveInterval =
        ClampedBitCurveInterval(static_cast<int>(TypedNumber(texts.Interval, BitCurveIntervalRule())));
    // The bound is the smaller of the two counts; with AreaCount at 0 or below no area is marked.
    for (int area = 1; area <= std::min(AreaCount, kAreaCount); ++area) AreaDirty[area] = 1;
    RequestAllRefresh();
}

std::string AreaCommentText(int area) {
    return IsValidArea(area) ? AreaSettings[area].AreaComment.str() : std::string();
}

void ApplyAreaComment(int area, const std::string& text) {
    // A longer text is cut at kAreaCommentLength bytes; a shorter one is taken whole.
    if (IsValidArea(area)) AreaSettings[area].AreaComment.assign(text.substr(0, kAreaCommentLength));
}

double SpanMilliseconds(const TSpanFields& fields) {
    // The order of the factors fixes the order of the fields: years, months, days, hours, minutes,
    // seconds, milliseconds. Years count 365 days and months 30, whatever the calendar says, so 12
    // months come to 360 days and are shorter than one year.
    static constexpr std::array<double, 7> kFieldMs{
        365 * kMsPerDay, 30 * kMsPerDay, kMsPerDay, kSpanMsPerHour, kSpanMsPerMinute, kSpanMsPerSecond, 1.0};
    double span = 0;
    // The fields add up without carrying, so 90 minutes is as good as 1 hour and 30 minutes. 1
    // day, 2 hours, 30 seconds and 500 ms give 86400000 + 7200000 + 30000 + 500 = 93630500.
    for (size_t i = 0; i < fields.size(); ++i) span += TypedNumber(fields[i], SpanPartRule()) * kFieldMs[i];
    return span;
}

}  // namespace qor
