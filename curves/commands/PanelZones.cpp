/*
 * Finds what lies under a point of the panel by comparing it with the layout arrays, which this
 * code reads and does not change. The AreaWith functions each hand a small test to firstArea,
 * which tries the areas in use from 1 upwards, so 0 is free to mean no hit. YScaleAt works out the
 * scale column itself and turns it into a curve number through NthCurveNumber. LegendHandleAt
 * starts from an area the caller already knows and looks at its rows alone.
 */
#include "curves/commands/PanelZones.h"

#include <algorithm>

#include "curves/PanelState.h"

namespace qor {

namespace {

// The clamp keeps a bad AreaCount from indexing past the layout arrays; a negative count becomes 0
// and every walk from area 1 is then empty.
int zonesUsedAreas() {
    return std::clamp<int>(AreaCount, 0, kAreaCount);
}

bool insidePlotX(int area, int x) {
    const TPixelRect& r = AreaPlotRects[area];
    return r.Left < x && x < r.Right;
}

bool insideColumnX(int area, int x) {
    const int left = AreaColumnLefts[area];
    return left < x && x < left + LeftStripWidth + YScaleWidth + PlotWidth + RightStripWidth;
}

template <typename Test>
int firstArea(Test test) {
    for (int area = 1; area <= zonesUsedAreas(); ++area)
        if (test(area)) return area;
    return 0;
}

// A scale column without a curve number of its own shifts nothing.
TYScaleHit hitOf(int area, int i) {
    const int number = NthCurveNumber(area, i);
    return number != 0 ? TYScaleHit{area, number} : TYScaleHit{};
}

}  // namespace

int AreaWithPlotAt(int x, int y) {
    return firstArea([&](int a) {
        const TPixelRect& r = AreaPlotRects[a];
        return insidePlotX(a, x) && r.Top < y && y < r.Bottom;
    });
}

int AreaWithPlotOrStripAt(int x, int y) {
    return firstArea([&](int a) {
        const TPixelRect& r = AreaPlotRects[a];
        return insidePlotX(a, x) && r.Top < y && y < r.Bottom + kTimeStripHeight;
    });
}

int AreaWithTimeStripAt(int x, int y) {
    return firstArea([&](int a) {
        const TPixelRect& r = AreaPlotRects[a];
        return insidePlotX(a, x) && r.Bottom < y && y < r.Bottom + kTimeStripHeight;
    });
}

int AreaWithResizeBandAt(int x, int y) {
    return firstArea([&](int a) {
        const int bottom = AreaPlotRects[a].Bottom;
        // Strict bounds on whole pixels: with a bottom of 200 the band is rows 201 to 205.
        return insideColumnX(a, x) && bottom < y && y < bottom + 6;
    });
}

int AreaWithMoveBandAt(int x, int y) {
    return firstArea([&](int a) {
        const int bottom = AreaPlotRects[a].Bottom;
        // Starts after row bottom + 6, so with a bottom of 200 row 206 belongs to neither band and
        // this one begins at 207.
        return insideColumnX(a, x) && bottom + 6 < y && y < bottom + kTimeStripHeight;
    });
}

int AreaWithYScaleStripAt(int x, int y) {
    return firstArea([&](int a) {
        const int left = AreaColumnLefts[a] + LeftStripWidth;
        return left < x && x < left + YScaleWidth && AreaTops[a] < y &&
               y < AreaTops[a] + AreaSettings[a].AreaHeight;
    });
}

bool BelowLastArea(int x, int y) {
    const int last = zonesUsedAreas();
    if (last == 0) return false;
    return insidePlotX(last, x) && y > PanelDrawHeight && y > AreaBottoms[last];
}

int NthCurveNumber(int area, int i) {
    if (!IsValidArea(area) || i < 1) return 0;
    int seen = 0;
    int previous = 0;
    for (int slot = 1; slot <= kSlotsPerArea; ++slot) {
        const int number = CurveSlots[area][slot].CurveNumber;
        // The increment stands last, so it runs just for numbers that pass both tests. Slots 5, 5,
        // 0, 5, 7 count as 5, 5, 7: the second 5 repeats its neighbour, but the 0 resets previous
        // and lets the later 5 count again.
        if (number != 0 && number != previous && ++seen == i) return number;
        previous = number;
    }
    return 0;
}

TYScaleHit YScaleAt(int x, int y) {
    // Only areas in use: the rectangles of the others are left from an older layout.
    for (int area = 1; area <= zonesUsedAreas(); ++area) {
        const TPixelRect& r = AreaPlotRects[area];
        if (!(r.Top < y && y < r.Bottom)) continue;
        if (AreaYScaleModes[area] == 1) {
            const int left = AreaColumnLefts[area] + LeftStripWidth;
            if (left < x && x < left + YScaleWidth) return hitOf(area, 1);
            // A miss here goes on to the next area, because areas in other columns can cover the
            // same rows.
            continue;
        }
        for (int i = 1; i <= kSlotsPerArea; ++i) {
            // Scale columns are counted leftwards from the plot. With a width of 40 and a plot
            // left of 300, column 1 is x 259 to 297 and column 2 is 219 to 257; 258 lies on the
            // border and hits neither.
            if (r.Left - kYScaleWidthPerScale * i - 2 < x && x < r.Left - kYScaleWidthPerScale * (i - 1) - 2)
                return hitOf(area, i);
        }
    }
    return {};
}

int LegendHandleAt(int area, int x, int y, bool press) {
    if (!IsValidArea(area) || ShowVariableName == 0) return 0;
    for (int row = 1; row <= CountedSlots(area); ++row) {
        const TLegendRowRect& r = LegendRowRects[area][row];
        // With r[0] = 10 and r[2] = 20 a press takes x 9 to 20, a hover 10 to 19.
        const bool hit = press ? (r[0] - 1 <= x && x <= r[2] && r[1] <= y && y <= r[3])
                               : (r[0] - 1 < x && x < r[2] && r[1] < y && y < r[3]);
        if (hit) return row;
    }
    return 0;
}

}  // namespace qor
