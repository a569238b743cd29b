#pragma once
// The values of the small area and view dialogs: what each shows when it opens and how its edits are
// checked and applied when the user confirms. Plain functions over the curve model and the panel settings,
// so that the dialogs stay thin and the tests reach every rule without a window. Text is read with the
// tolerant conversions (an empty or broken number reads 0) and then clamped where a range is given.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/NumberFieldChecks.h"

namespace qor {

// ---- The rules of the dialogs' number fields ----
// A Y bound, a limit line, an align level, an export range bound: any single-precision number.
TNumberRule AreaValueRule();
// The time base (ms per pixel), the base sample period (at least 0.1 ms; held in double precision, as the
// connections' periods and the files hold it) and the CSV time base (ms).
TNumberRule TimeBaseRule();
TNumberRule BaseSamplePeriodRule();
TNumberRule CsvTimeBaseRule();
// A part of a span (hours, minutes, seconds, milliseconds; a fraction allowed).
TNumberRule SpanPartRule();
// The height of a bit curve and the gap between bit curves (pixels).
TNumberRule BitCurveHeightRule();
TNumberRule BitCurveIntervalRule();
// The width of a memo mark (pixels).
inline constexpr int kMaxMarkWidth = 16777215;
TNumberRule MarkWidthRule();

// ---- Area Y range ----
// Rewrites both texts "%.3f"; false (the dialog stays open) when min >= max.
bool CheckAreaMaxMin(std::string& maxText, std::string& minText);

// ---- Time base, base sample period and CSV time base ----
struct TTimeBaseTexts {
    std::string TimeBase;     // ms per pixel
    std::string BasePeriod;   // ms between two samples of the base period
    std::string CsvTimeBase;  // ms between two rows of an imported CSV file
};
inline constexpr double kMaxDialogTimeBase = 250.0;
inline constexpr double kMinDialogBasePeriod = 0.1;
TTimeBaseTexts TimeBaseDialogTexts();
// One spin step (+1 up, -1 down) of MinTimeBase on the time-base text; the text unchanged when the step
// would pass 250 or go below MinTimeBase.
std::string TimeBaseSpinText(const std::string& text, int direction);
// The time base that shows `seconds` over the plot width, as the shortest decimal text of the time base as
// it is held (ShortestFieldText), which the field's rule takes; none for a plot one pixel wide or less.
std::optional<std::string> TimeBaseForSeconds(int seconds, int plotWidth);
// OK: the base period (at least 0.1) goes to every connection, every opened file's connection and every
// used slot; the loaded range end and the view are stretched about the data begin by new / old period; then
// the time base and the CSV time base are taken and the view is recentred.
void ApplyTimeBaseTexts(const TTimeBaseTexts& texts);

// ---- Trigger alignment ----
inline constexpr int kAlignByTime = 1;
inline constexpr int kAlignByLength = 2;
struct TAlignTexts {
    std::string Condition;  // ">", "=" or "<"
    std::string Level;      // "%9.3f"
};
TAlignTexts AlignDialogTexts(int area);
// OK for the area: its mode cleared, time (1) or length (2) alignment on, the condition from the trimmed
// text (">" and anything else 1, "<" 2, "=" 3), the level; the aligned views are redrawn.
void ApplyAlignSetting(int area, int kind, const std::string& conditionText, const std::string& levelText);

// ---- Limit lines ----
struct THighLowerState {
    bool ByPdi = false;
    int RadioIndex = 0;                 // 0 by value, 1 by percent of the target
    std::array<std::string, 4> Values;  // HH, H, L, LL "%12.3f"
};
// What the limit dialog shows; an area without limits that are set by percent gets 2, 1, -1, -2.
THighLowerState HighLowerDialogState(int area);
void ApplyHighLower(int area, const THighLowerState& state);
// "&Cancel": the limit lines of the area are switched off.
void SwitchLimitLinesOff(int area);

// ---- Curve line width, bit rows, area comment ----
inline constexpr int kMinLineWidth = 1;
inline constexpr int kMaxLineWidth = 8;
std::string PopupCurveLineWidthText();
// The width of the pop-up curve's buffer, clamped to 1..8; its pen is made anew and the panel redrawn.
void ApplyPopupCurveLineWidth(const std::string& text);

struct TBitRowTexts {
    std::string Height;
    std::string Interval;
};
TBitRowTexts BitRowDialogTexts();
void ApplyBitRowTexts(const TBitRowTexts& texts);

inline constexpr size_t kAreaCommentLength = 32;
std::string AreaCommentText(int area);
void ApplyAreaComment(int area, const std::string& text);

// ---- Span of the area curves ----
// Year, month (30 days), day, hour, minute, second, millisecond; each field may hold a fraction.
using TSpanFields = std::array<std::string, 7>;
double SpanMilliseconds(const TSpanFields& fields);

}  // namespace qor
