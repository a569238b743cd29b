/*
 * Shows the flatness, crown and mold width settings as dialog texts and stores them again on OK.
 * The flatness and crown functions work on the record of one area in AreaSettings and return early
 * for an invalid area; the mold width ones work on globals shared by all areas. A flatness or
 * crown apply also clears the area's transforms, selects the map view and ends in finishApply, all
 * under the curve data lock.
 */
#include "mill/profile/ProfileViewSettings.h"

#include <cmath>
#include <limits>

#include "curves/PanelState.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "datasources/OnlineState.h"
#include "datasources/PanelHooks.h"
#include "model/CurveModel.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr float kSmallestFlatnessMax = 0.01f;
constexpr float kStandInFlatnessMax = 150.0f;
constexpr float kSmallestPercent = 0.01f;

const char* flatnessFormat(TProfileView view) {
    return view == TProfileView::FlatnessXY ? "%10.3f" : "%12.3f";
}

// The area is marked dirty before the refresh, so the redraw already finds the mark.
void finishApply(int area) {
    AreaDirty[area] = 1;
    CurvePanelHooksInUse().allRefresh();
}

}  // namespace

TFlatnessValues ShowFlatnessValues(TProfileView view, int area) {
    TFlatnessValues values;
    if (!IsValidArea(area)) return values;
    TAreaSettings& s = AreaSettings[area];
    // Written as a negated comparison so that a NaN is replaced too. The record itself changes
    // here, on showing, not only the text.
    if (!(s.FlatnessMax >= kSmallestFlatnessMax)) s.FlatnessMax = kStandInFlatnessMax;
    values.ByPdi = s.FlatnessByPdi != 0;
    values.Max = FormatDialogNumber(flatnessFormat(view), s.FlatnessMax);
    values.Min = FormatDialogNumber(flatnessFormat(view), s.FlatnessMin);
    return values;
}

TNumberRule FlatnessMaxRule() {
    // 0.01 as typed: every text the rule takes is stored as kSmallestFlatnessMax or above.
    return SingleRule(0.01, std::numeric_limits<float>::max());
}

// Text that reads as a number is rounded to what the dialog displays, so 1.23456 becomes 1.235.
// The check is the general one, not FlatnessMaxRule.
std::string FlatnessEditText(TProfileView view, const std::string& text) {
    double value = 0;
    if (!ReadNumberField(text, SingleRule(), value)) return text;  // OK names it
    return FormatDialogNumber(flatnessFormat(view), value);
}

bool ApplyFlatnessValues(TProfileView view, int area, bool byPdi, const std::string& maxText,
                         const std::string& minText) {
    // Without a valid area nothing can be stored; the result still tells whether the two numbers
    // are in order.
    if (!IsValidArea(area)) return TypedNumber(minText, SingleRule()) < TypedNumber(maxText, SingleRule());
    // This call may raise a stored maximum that is too small to 150, so it must come before the
    // record is read below. The texts use the view's own format, the one its dialog displayed.
    const TFlatnessValues shown = ShowFlatnessValues(view, area);
    TAreaSettings& s = AreaSettings[area];
    const auto max = static_cast<float>(KeptNumber(maxText, shown.Max, s.FlatnessMax, SingleRule()));
    const auto min = static_cast<float>(KeptNumber(minText, shown.Min, s.FlatnessMin, SingleRule()));
    // Equal values are refused, as is a NaN: 5 and 5 return false. The test runs on the floats
    // that would be stored, before any of them is written.
    if (!(min < max)) return false;
    const TCurveDataLock lock = LockCurveData();
    s.FlatnessByPdi = byPdi ? 1 : 0;
    // The X-Y dialog stores the maximum as entered; the next show of either dialog corrects it.
    s.FlatnessMax = view == TProfileView::Flatness && max < kSmallestFlatnessMax ? kStandInFlatnessMax : max;
    s.FlatnessMin = min;
    ClearAreaTransforms(area);
    if (view == TProfileView::FlatnessXY) {
        s.AlignCondition = 1;
        s.XYMapView = 1;
        ForceAlignRedraw = -1;
    } else {
        s.MapView = 1;
    }
    finishApply(area);
    return true;
}

TCrownValues ShowCrownValues(int area) {
    TCrownValues values;
    if (!IsValidArea(area)) return values;
    TAreaSettings& s = AreaSettings[area];
    values.ByPdi = s.CrownByPdi != 0;
    // The record's flag and the dialog's kind run opposite ways: flag 1 is kind 0, by value.
    // ApplyCrownValues turns it back.
    values.LimitKind = s.CrownLimitByValue != 0 ? 0 : 1;
    // An area without limits in percent shows the stand-ins 1 and -1; the area keeps what it holds until OK.
    const bool byPercent = s.CrownLimitByValue == 0;
    const auto shown = [byPercent](float limit, float standIn) {
        const float value = byPercent && !CrownPercentLimitHolds(limit) ? standIn : limit;
        return ShortestFieldText(value, TNumberKind::Single);
    };
    values.Upper = shown(s.CrownUpperLimit, 1.0f);
    values.Lower = shown(s.CrownLowerLimit, -1.0f);
    return values;
}

bool CrownPercentLimitHolds(double limit) {
    // The cast matters at the edge: 0.01 as a float is about 0.0099999998, equal to the constant,
    // so it does not hold. Compared as a double it would pass.
    return std::fabs(static_cast<float>(limit)) > kSmallestPercent;  // as the area holds it
}

// Neither the order of the limits nor their size is checked here, so a caller that wants
// CrownPercentLimitHolds applied must do so first.
void ApplyCrownValues(TProfileView view, int area, const TCrownValues& values) {
    if (!IsValidArea(area)) return;
    const TCurveDataLock lock = LockCurveData();
    TAreaSettings& s = AreaSettings[area];
    ClearAreaTransforms(area);
    if (view == TProfileView::CrownXY) {
        s.XYMapView = 2;
        ForceAlignRedraw = -1;
    } else {
        s.MapView = 2;
    }
    s.CrownByPdi = values.ByPdi ? 1 : 0;
    s.CrownLimitByValue = values.LimitKind == 0 ? 1 : 0;
    s.CrownUpperLimit = static_cast<float>(TypedNumber(values.Upper, SingleRule()));
    s.CrownLowerLimit = static_cast<float>(TypedNumber(values.Lower, SingleRule()));
    finishApply(area);
}

TMoldWidthValues ShowMoldWidthValues() {
    return {LegendFixedWidth, FormatDialogNumber("%9.3f", MoldWidthOffset),
            FormatDialogNumber("%9.3f", MoldMaxWidth)};
}

// The offset is stored before the second text is looked at: "2.5" with "abc" sets the offset and
// leaves the max width alone. The legend option is not stored here but in CloseMoldWidthDialog.
void ApplyMoldWidthValues(const std::string& offsetText, const std::string& maxWidthText) {
    const TMoldWidthValues shown = ShowMoldWidthValues();
    double value = 0;
    if (!StrictStrToDouble(TrimText(offsetText), value) || !std::isfinite(value)) return;
    MoldWidthOffset = static_cast<float>(KeptNumber(offsetText, shown.Offset, MoldWidthOffset, SingleRule()));
    if (!StrictStrToDouble(TrimText(maxWidthText), value) || !std::isfinite(value)) return;
    MoldMaxWidth = static_cast<float>(KeptNumber(maxWidthText, shown.MaxWidth, MoldMaxWidth, SingleRule()));
}

void CloseMoldWidthDialog(bool fixedLegendWidth) {
    LegendFixedWidth = fixedLegendWidth;
}

}  // namespace qor
