#pragma once
// What the flatness, crown and mold-width settings dialogs do, without their windows: the values a dialog
// shows for the selected area (with the corrections made on showing), and the checks and stores of its OK.
#include <string>

#include "model/NumberFieldChecks.h"

namespace qor {

enum class TProfileView { Flatness, FlatnessXY, Crown, CrownXY };

inline bool IsFlatnessView(TProfileView view) {
    return view == TProfileView::Flatness || view == TProfileView::FlatnessXY;
}
inline bool IsXYView(TProfileView view) {
    return view == TProfileView::FlatnessXY || view == TProfileView::CrownXY;
}

struct TFlatnessValues {
    bool ByPdi = false;
    std::string Max;  // "%12.3f" (flatness) or "%10.3f" (flatness X-Y)
    std::string Min;
};
// The values of the area; a maximum below 0.01 is set to 150 in the area's record at once.
TFlatnessValues ShowFlatnessValues(TProfileView view, int area);
// OK: false (nothing stored) when the minimum is not below the maximum. Otherwise stores the values,
// switches the area into the view, marks it dirty and refreshes the panel.
bool ApplyFlatnessValues(TProfileView view, int area, bool byPdi, const std::string& maxText,
                         const std::string& minText);
// The rule of the maximum the flatness dialogs take: from 0.01 up, as the views draw it; a smaller one
// would be drawn and shown again as 150, so it is refused with the field named.
TNumberRule FlatnessMaxRule();
// The text an edit shows after Enter.
std::string FlatnessEditText(TProfileView view, const std::string& text);

struct TCrownValues {
    bool ByPdi = false;
    int LimitKind = 0;  // 0 by value, 1 by percent of the target
    std::string Upper;
    std::string Lower;
};
// The values of the area; limits by percent of magnitude 0.01 or less (none) are shown as 1 and -1, the
// record keeping them until OK.
TCrownValues ShowCrownValues(int area);
// A crown limit in percent of the target is larger than 0.01 in size: a smaller one means no limit, shown as
// 1 or -1.
bool CrownPercentLimitHolds(double limit);
inline constexpr const char* kSmallestCrownPercentText = "0.01";
// OK: stores any numbers, switches the area into the view, marks it dirty and refreshes the panel.
void ApplyCrownValues(TProfileView view, int area, const TCrownValues& values);

struct TMoldWidthValues {
    bool FixedLegendWidth = false;
    std::string Offset;  // "%9.3f"
    std::string MaxWidth;
};
TMoldWidthValues ShowMoldWidthValues();
// OK: the offset, then the max width, each only when its trimmed text is a number; the first text that is
// not ends the step.
void ApplyMoldWidthValues(const std::string& offsetText, const std::string& maxWidthText);
// Any close of the dialog takes the legend option.
void CloseMoldWidthDialog(bool fixedLegendWidth);

}  // namespace qor
