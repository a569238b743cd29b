/*
 * Remembers between live rounds which panel rows were last noted as shown and, in one flag per
 * area, which areas were passed over. LiveRoundPassesOver compares an area's rows with the noted
 * ones; the Note functions set and clear the flags. RowsLackingRounds joins the rows of the
 * flagged areas into one region.
 */
#include "curves/drawing/LiveAreasInSight.h"

#include <algorithm>
#include <array>
#include <optional>

#include "curves/PanelLayout.h"
#include "curves/PanelState.h"

namespace qor {

namespace {

std::optional<QRect> rowsShown;
std::array<bool, kAreaCount + 1> lacking{};

}  // namespace

void NoteLiveRowsShown(const QRect& shown) {
    rowsShown = shown;
}

void ForgetLiveRowsShown() {
    rowsShown.reset();
}

QRect AreaRows(int area, int width) {
    if (!IsValidArea(area)) return {};
    const int height = AreaSettings[area].AreaHeight + (AreaStripIsComposed(area) ? kTimeStripHeight : 0);
    return QRect(0, AreaTops[area], std::max(width, 1), height);
}

bool LiveRoundPassesOver(int area) {
    if (!rowsShown || !IsValidArea(area) || area == SelectedArea || ShowX1X2 || AreaHasNonStandardView(area))
        return false;
    const QRect rows = AreaRows(area, 1);
    // QRect::bottom is top + height - 1, so both ends are inclusive: with rows 100 to 299 shown,
    // an area ending at row 99 is passed over, one ending at 100 is drawn.
    return rows.bottom() < rowsShown->top() || rows.top() > rowsShown->bottom();
}

void NoteAreaLacksRounds(int area) {
    if (IsValidArea(area)) lacking[static_cast<size_t>(area)] = true;
}

void NoteAreaDrawn(int area) {
    if (IsValidArea(area)) lacking[static_cast<size_t>(area)] = false;
}

void NoteAllAreasDrawn() {
    lacking.fill(false);
}

bool AreaLacksRounds(int area) {
    return IsValidArea(area) && lacking[static_cast<size_t>(area)];
}

QRegion RowsLackingRounds(int width) {
    QRegion rows;
    for (int area = 1; area <= std::clamp<int>(AreaCount, 0, kAreaCount); ++area)
        if (lacking[static_cast<size_t>(area)]) rows += AreaRows(area, width);
    return rows;
}

}  // namespace qor
