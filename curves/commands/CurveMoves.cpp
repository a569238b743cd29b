/*
 * Carries out the end of a drag on the panel: it finds what lies under the point, rearranges slots
 * and area records, and asks for a redraw. Each move waits for drawing to go idle and tests its
 * limits before the first write, so a refused move leaves the layout as it was. Curves and areas
 * are numbered from 1, and the used rows of an area are taken to be contiguous, since a curve
 * count doubles as the last used row. Removing an area renumbers the later ones, so positions are
 * corrected after a removal.
 */
#include "curves/commands/CurveMoves.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelLayout.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/PanelZones.h"
#include "curves/drawing/AreaPictureCache.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/MessageBoxHook.h"
#include "model/SafeParse.h"

namespace qor {

int32_t AreaMovePending = 0;

namespace {

// Slot moves wait for the drawing side; after about a third of a second they give up and move nothing.
bool waitDrawIdle() {
    // Polls the busy flag with a sleep between looks; the test after the loop catches drawing that
    // ended during the last sleep.
    for (int step = 0; step < WaitDataIdleSteps; ++step) {
        if (!CurveDrawBusy) return true;
        std::this_thread::sleep_for(WaitDataIdleStep);
    }
    return !CurveDrawBusy;
}

void showLimitMessage(int key, int limit) {
    const std::string text = MessageBoxText(LangSection::Message, key) + std::to_string(limit) + " !";
    if (PanelCommands.ShowMessage)
        PanelCommands.ShowMessage(text);
    else
        ShowMessageBox(0, MessageBoxText(LangSection::Message, 0), text);
}

void showAreaLimitMessage() {
    showLimitMessage(23, kAreaCount);
}

int curveCount(int area) {
    if (!IsValidArea(area)) return 0;
    // Index 0 of an area is not a curve row, so counting starts at the second element.
    const auto& areaSlots = CurveSlots[area];
    return static_cast<int>(std::count_if(areaSlots.begin() + 1, areaSlots.end(), IsCurveSlotUsed));
}

void markRedraw(int area) {
    if (!IsValidArea(area)) return;
    AreaDirty[area] = 1;
    AreaForceRedraw[area] = 1;
    AreaCacheInvalid[area] = 1;
}

void finishMove() {
    RequestHighlightSelectedArea();
    StatGridDirty = 1;
    RequestAllRefresh();
}

// Takes row k out of the area: the later rows move up and the last slot is freed.
void takeRowOut(int area, int k) {
    auto& areaSlots = CurveSlots[area];
    std::move(areaSlots.begin() + k + 1, areaSlots.end(), areaSlots.begin() + k);
    // After the move the last two rows hold the same curve, so the keys of row 116 are zeroed to
    // keep it from appearing twice.
    TCurveSlot& last = areaSlots[kSlotsPerArea];
    last.ConnectionNumber = 0;
    last.ChannelNumber = 0;
    last.BufferIndex = 0;
    last.CurveNumber = 0;
}

// Opens row r of the area for a curve: rows r..115 move down by one.
void openRow(int area, int r, const TCurveSlot& curve) {
    // Row 116 is overwritten by row 115, so the caller must make sure the area is not full. The
    // copy runs from the back because the ranges overlap.
    auto& areaSlots = CurveSlots[area];
    std::move_backward(areaSlots.begin() + r, areaSlots.end() - 1, areaSlots.end());
    areaSlots[r] = curve;
}

// Opens position `at` for an area: the areas at..last move down by one.
void openAreaPosition(int at, int last) {
    // Runs from the highest area down so that a record is moved before its place is overwritten:
    // at = 3 and last = 5 moves 5 to 6, 4 to 5, then 3 to 4. The cap keeps k + 1 within the 32
    // areas.
    for (int k = std::min(last, kAreaCount - 1); k >= at; --k) MoveAreaRecord(k, k + 1);
}

// A full copy of an area's record, taken before a shift because the shift overwrites the area's
// old position.
struct TSavedArea {
    std::array<TCurveSlot, kSlotsPerArea + 1> Slots;
    TAreaSettings Settings;
    float YFactor;
};

TSavedArea saveArea(int area) {
    return {CurveSlots[area], AreaSettings[area], AreaYFactors[area]};
}

void placeSavedArea(int at, const TSavedArea& saved, int column) {
    CurveSlots[at] = saved.Slots;
    AreaSettings[at] = saved.Settings;
    AreaSettings[at].AreaColumn = static_cast<uint8_t>(column);
    AreaYFactors[at] = saved.YFactor;
    ResetAreaCache(at);
    markRedraw(at);
}

// A new area at position `at` holding only the curve, with the settings and Y factor given.
void openAreaWithCurve(int at, const TCurveSlot& curve, const TAreaSettings& settings, float yFactor,
                       int column) {
    // The highest used area is read here, after the caller has removed the curve, so an area that
    // closed no longer counts.
    openAreaPosition(at, HighestUsedArea());
    ClearAreaSlots(at);
    ResetAreaCache(at);
    CurveSlots[at][1] = curve;
    AreaSettings[at] = settings;
    AreaSettings[at].AreaColumn = static_cast<uint8_t>(column);
    // Set after ClearAreaSlots, which would put the Y factor back to 0.96.
    AreaYFactors[at] = yFactor;
    markRedraw(at);
    StoreSlotDrawCache(at, 1);
}

bool newAreaAllowed(int source) {
    // A source with a single curve closes when that curve leaves, so the number of areas stays the
    // same and the move is allowed even with all 32 in use.
    if (curveCount(source) < 2 || CountUsedAreas() < kAreaCount) return true;
    showAreaLimitMessage();
    return false;
}

void newAreaBelow(int source, int k, int below, int x) {
    if (!newAreaAllowed(source) || !waitDrawIdle()) return;
    // The curve, settings, Y factor and closing test are all taken before RemoveCurveSlot, which
    // can free the slot and renumber areas.
    const TCurveSlot curve = CurveSlots[source][k];
    const TAreaSettings settings = AreaSettings[source];
    const float yFactor = AreaYFactors[source];
    const bool closes = curveCount(source) == 1;
    RemoveCurveSlot(source, source, k);
    // With below = 4 the new area normally becomes 5. If source 2 closes, old area 4 is now 3 and
    // the new one goes to 4; if source 4 itself closes, the new one takes its place at 4.
    int at = below + 1;
    if (closes && below == source)
        at = source;  // the only curve of its area, dropped under that area: it stays where it was
    else if (closes && source < below)
        at = below;  // the area above moved up with the removal
    openAreaWithCurve(at, curve, settings, yFactor, ColumnAtX(x));
    SelectedArea = below;
    finishMove();
}

void newAreaAtEnd(int source, int k, int x) {
    if (!newAreaAllowed(source) || !waitDrawIdle()) return;
    const TCurveSlot curve = CurveSlots[source][k];
    const TAreaSettings settings = AreaSettings[source];
    const float yFactor = AreaYFactors[source];
    int column = settings.AreaColumn;
    // The new area keeps the source's column unless the source closes; then the whole area moves
    // and the drop point decides.
    if (curveCount(source) == 1) column = ColumnAtX(x);
    RemoveCurveSlot(source, source, k);
    const int at = std::min(HighestUsedArea() + 1, kAreaCount);
    openAreaWithCurve(at, curve, settings, yFactor, column);
    SelectedArea = 1;
    finishMove();
}

// A curve from another area joins the target (cases a to c of a release over another area).
void joinOtherArea(int source, int k, int target, const TLegendDrop& drop) {
    if (!waitDrawIdle()) return;
    TCurveSlot curve = CurveSlots[source][k];
    const bool sourceEmpties = curveCount(source) == 1;
    if (drop.Row == 0) {
        const int row = curveCount(target) + 1;
        // The free number is looked up before the curve is placed in the target, so the number it
        // brings along plays no part.
        if (curve.ValueKind == kValueKindNumber) curve.CurveNumber = FirstFreeCurveNumber(target);
        CurveSlots[target][row] = curve;
        ResetAreaSettings(target);
    } else if (drop.Before) {
        openRow(target, drop.Row, curve);
        // The row that was at drop.Row has been pushed down by one, so the neighbour for an insert
        // before it is drop.Row + 1.
        JoinCurveNumber(target, drop.Row, drop.Row + 1);
    } else {
        openRow(target, drop.Row + 1, curve);
        JoinCurveNumber(target, drop.Row + 1, drop.Row);
    }
    takeRowOut(source, k);
    SelectedArea = target;
    markRedraw(source);
    markRedraw(target);
    if (sourceEmpties) {
        RemoveArea(source);
        // Removing the source moves later areas up: with source 2 and target 5 the joined area is
        // now 4. The resets below therefore go by SelectedArea, not by target.
        if (source < target) SelectedArea = target - 1;
    }
    if (drop.Row != 0) {
        ResetAreaSettings(SelectedArea);
        ResetAreaDrawState(SelectedArea);
    }
    finishMove();
}

// A curve changes its row within its own area (cases d to i).
void reorderWithinArea(int area, int k, const TLegendDrop& drop) {
    if (!waitDrawIdle()) return;
    const int count = curveCount(area);
    if (drop.Row == 0) {
        MoveRowWithinArea(area, k, count);
        TCurveSlot& moved = CurveSlots[area][count];
        // Its own number is cleared before the search, so the curve can get that number back if it
        // is the smallest free one.
        moved.CurveNumber = 0;
        if (moved.ValueKind == kValueKindNumber) moved.CurveNumber = FirstFreeCurveNumber(area);
    } else {
        const int r = drop.Row;
        if (r == k) {
            RequestComposeView(true);
            return;
        }
        // Taking row k out moves the rows after it up by one, which shifts the landing row. After
        // row 5 from row 2 lands on 5 with neighbour 4, and after row 2 from row 5 lands on 3.
        // Before row 2 from row 5 lands on 2, and before row 5 from row 2 lands on 4.
        if (!drop.Before && r > k) {
            MoveRowWithinArea(area, k, r);
            JoinCurveNumber(area, r, r - 1);
        } else if (!drop.Before) {
            MoveRowWithinArea(area, k, r + 1);
            JoinCurveNumber(area, r + 1, r);
        } else if (r < k) {
            MoveRowWithinArea(area, k, r);
            JoinCurveNumber(area, r, r + 1);
        } else {
            MoveRowWithinArea(area, k, r - 1);
            JoinCurveNumber(area, r - 1, r);
        }
    }
    SelectedArea = area;
    markRedraw(area);
    finishMove();
}

}  // namespace

TLegendDrop LegendDropAt(int x, int y) {
    TLegendDrop found;
    const int areas = std::clamp<int>(AreaCount, 0, kAreaCount);
    for (int area = 1; area <= areas; ++area) {
        for (int row = 1; row <= CountedSlots(area); ++row) {
            // Elements 0 to 3 bound the upper half and 4 to 7 the lower half. The scan does not
            // stop at a hit, so the last matching row wins where rectangles overlap.
            const TLegendRowRect& r = LegendRowRects[area][row];
            if (r[0] - 1 < x && x < r[2] && r[1] <= y && y <= r[3])
                found = {area, row, true};
            else if (r[4] < x && x < r[6] && r[5] < y && y < r[7])
                found = {area, row, false};
        }
    }
    return found;
}

void MoveRowWithinArea(int area, int from, int to) {
    if (!IsValidArea(area) || !IsValidSlot(from) || !IsValidSlot(to) || from == to) return;
    auto& areaSlots = CurveSlots[area];
    // A rotation keeps all curves and changes just their order: moving row 2 to 5 turns A B C D E
    // into A C D E B, and moving row 5 to 2 gives A E B C D.
    if (from < to)
        std::rotate(areaSlots.begin() + from, areaSlots.begin() + from + 1, areaSlots.begin() + to + 1);
    else
        std::rotate(areaSlots.begin() + to, areaSlots.begin() + from, areaSlots.begin() + from + 1);
}

void JoinCurveNumber(int area, int row, int neighbourRow) {
    if (!IsValidArea(area) || !IsValidSlot(row)) return;
    TCurveSlot& curve = CurveSlots[area][row];
    if (curve.ValueKind != kValueKindNumber) return;
    const TCurveSlot* neighbour = CurveSlotAt(area, neighbourRow);
    if (neighbour != nullptr && IsCurveSlotUsed(*neighbour) && neighbour->ValueKind == kValueKindNumber) {
        curve.CurveNumber = neighbour->CurveNumber;
        return;
    }
    curve.CurveNumber = 0;
    curve.CurveNumber = FirstFreeCurveNumber(area);
}

void MoveCurveByDrag(int sourceArea, int slot, int pressedArea, int x, int y) {
    if (!IsValidArea(sourceArea) || !IsValidSlot(slot) || !IsCurveSlotUsed(CurveSlots[sourceArea][slot]))
        return;
    const int areas = std::clamp<int>(AreaCount, 0, kAreaCount);
    // The starting value is the place after the last area, kept when no plot is hit. A plot hit
    // does not end the loop, whereas a time strip or the space below the last area settles the
    // move at once.
    int target = std::min(areas + 1, kAreaCount);
    for (int area = 1; area <= areas; ++area) {
        if (AreaWithPlotAt(x, y) == area) target = area;
        if (AreaWithTimeStripAt(x, y) == area) {
            newAreaBelow(sourceArea, slot, area, x);
            return;
        }
        if (BelowLastArea(x, y)) {
            newAreaAtEnd(sourceArea, slot, x);
            return;
        }
    }
    TLegendDrop drop = LegendDropAt(x, y);
    if (drop.Row != 0 && drop.Area != target) drop = {};  // a row counts only in the area released over
    if (target != pressedArea) {
        // A full target silently takes no curve.
        if (curveCount(target) < kSlotsPerArea && ShowVariableName != 0)
            joinOtherArea(sourceArea, slot, target, drop);
        return;
    }
    // With variable names hidden, a release on a legend row does nothing, but a release elsewhere
    // in the area still sends the curve to the end.
    if (ShowVariableName == 0 && drop.Row != 0) return;
    reorderWithinArea(target, slot, drop);
}

void MoveAreaByDrag(int source, int x, int y) {
    // The destructor clears the pending area and the busy flag on every return path, so a refused
    // or timed-out move is not tried again on the next mouse move.
    struct TPendingDone {
        ~TPendingDone() {
            AreaMovePending = 0;
            AreaMoveBusy = false;
        }
    } done;
    if (!waitDrawIdle()) return;
    AreaMoveBusy = true;
    if (!IsValidArea(source)) return;
    const int q = AreaWithPlotAt(x, y);
    const int u = AreaWithTimeStripAt(x, y);
    if (q > 0 && q != source) {
        const int sourceCount = curveCount(source);
        const int targetCount = curveCount(q);
        if (sourceCount + targetCount > kSlotsPerArea) {
            showLimitMessage(37, kSlotsPerArea);
            return;
        }
        for (int k = 1; k <= sourceCount; ++k) {
            TCurveSlot curve = CurveSlots[source][k];
            curve.VerticalOffset = 0;
            CurveSlots[q][targetCount + k] = curve;
        }
        markRedraw(q);
        // The areas after the merged one move up with all they have, their settings included, so that
        // every area keeps the graph mode and height its curves were shown with.
        const int last = std::max(HighestUsedArea(), source);
        // Source 2 merged into 5 with last = 6 moves areas 3..6 to 2..5. Position 6 then still
        // holds a duplicate and is cleared, and the merged area is now number 4.
        ShiftAreasUp(source, last);
        ClearAreaSlots(last);
        ResetAreaCache(last);
        ResetAreaSettings(last);
        RequestHighlightSelectedArea();
        StatGridDirty = 1;
        RequestAllRefresh();
        SelectedArea = source < q ? q - 1 : q;
        return;
    }
    if (u > 0 && u != source) {
        const TSavedArea saved = saveArea(source);
        // Source 2 dropped under 5 moves areas 3..5 to 2..4 and lands at 5. Source 6 dropped under
        // 3 moves areas 4 and 5 to 5 and 6 and lands at 4.
        if (source < u) {
            ShiftAreasUp(source, u);
            placeSavedArea(u, saved, ColumnAtX(x));
        } else {
            openAreaPosition(u + 1, source - 1);
            placeSavedArea(u + 1, saved, ColumnAtX(x));
        }
        finishMove();
    }
}

}  // namespace qor
