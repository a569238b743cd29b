/*
 * Turns the size of the scrolling frame into pixel positions for the curve areas, kept in
 * panel-wide globals. LayoutAreas counts scales and curves, fixes the Y-scale width and takes the
 * one-column or the several-column path. Both settle the area heights first, then the panel size,
 * then the plot width, and place the areas last, because each step builds on the one before.
 * Position queries such as ColumnAtX and AreaControlPlacement read those results and so answer for
 * the last layout.
 */
#include "curves/PanelLayout.h"

#include <algorithm>
#include <limits>

namespace qor {

namespace {

int usedAreaCount() {
    return std::clamp<int>(AreaCount, 0, kAreaCount);
}

// Works in 64 bits and narrows last, since AreaHeight is an int16_t: 40 becomes 60, and 40000
// becomes 32767 rather than wrapping to a negative height.
int16_t clampHeight(int64_t height) {
    return static_cast<int16_t>(
        std::clamp<int64_t>(height, kMinAreaHeight, std::numeric_limits<int16_t>::max()));
}

int32_t clampPixels(int64_t value) {
    constexpr int64_t kLimit = 1'000'000'000;
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kLimit, kLimit));
}

// Integer division that truncates toward zero, as the layout rules are written.
int64_t divTrunc(int64_t numerator, int64_t denominator) {
    return denominator == 0 ? 0 : numerator / denominator;
}

// Widths shared by one- and several-column layouts once the panel's drawing width is known.
void finishWidths(int32_t plotWidth) {
    RightStripWidth = BarGraphOn != 0 ? 6 * MaxAreaCurveCount : 0;
    PlotWidth = std::max(plotWidth, kMinPlotWidth);
    // The area pictures are as wide as the column including the (clamped) plot, so that a plot of the
    // minimum width still lies inside its picture.
    AreaColumnWidth = LeftStripWidth + YScaleWidth + PlotWidth + RightStripWidth;
    PlotWidthSixth = PlotWidth / 6;
}

void setPanelSize(int64_t width, int64_t height) {
    PanelWidth = clampPixels(std::max<int64_t>(width, 0));
    PanelHeight = clampPixels(std::max<int64_t>(height, 0));
    PanelDrawWidth = PanelWidth - 2 * FrameBorder;
    PanelDrawHeight = PanelHeight - 2 * FrameBorder;
}

void setPlotRect(int area) {
    AreaPlotRects[area] = {AreaPlotLefts[area], AreaTops[area], AreaPlotLefts[area] + PlotWidth,
                           AreaBottoms[area]};
}

// Y-scale width from the scale groups of the areas in use; raises areas below the minimum height.
void computeYScaleWidth() {
    YScaleWidth = 0;
    for (int area = 1; area <= usedAreaCount(); ++area) {
        if (AreaYScaleModes[area] == 1) YScaleWidth = kYScaleWidthOneScale;
        TAreaSettings& settings = AreaSettings[area];
        // An area fixed below the minimum is raised to 60 and becomes flexible, so this has to run
        // before the layouts count the fixed areas.
        if (settings.AreaHeight < kMinAreaHeight) {
            settings.AreaHeight = kMinAreaHeight;
            settings.FixedHeight = 0;
        }
    }
    // Groups at 22 pixels each overtake the one-scale width from three on: 3 x 22 = 66 against 60.
    if (MaxYScaleCount * kYScaleWidthPerScale > YScaleWidth)
        YScaleWidth = MaxYScaleCount * kYScaleWidthPerScale;
    if (ShowYCoordinate == 0) YScaleWidth = 0;
}

void layoutOneColumn(const TFrameSize& frame) {
    const int count = usedAreaCount();
    int fixedCount = 0;
    int64_t fixedSum = 0;
    for (int area = 1; area <= count; ++area) {
        TAreaSettings& settings = AreaSettings[area];
        if (settings.FixedHeight != 0) {
            ++fixedCount;
            fixedSum += settings.AreaHeight;
        }
    }
    // Clears the column of unused areas too. LayoutAreas takes column 0 on area 1 as no columns
    // assigned, so they must be set again before a several-column layout.
    for (int area = 1; area <= kAreaCount; ++area) AreaSettings[area].AreaColumn = 0;

    int64_t flexibleHeight = 0;
    int64_t panelWidth = frame.Width;
    if (fixedCount < count) {
        // Strips of the fixed areas come off before the division, and one strip per flexible area
        // after it. With height 600, border 1 and three areas, one of them fixed at 100: (600 - 2
        // - 100 - 13) / 2 - 13 = 229.
        flexibleHeight = divTrunc(frame.Height - 2 * FrameBorder - fixedSum - kTimeStripHeight * fixedCount,
                                  count - fixedCount) -
                         kTimeStripHeight;
        if (flexibleHeight < kMinAreaHeight) {
            // At the minimum height the areas no longer fit the frame, so the panel grows past it
            // and gives up the scroll bar's width.
            flexibleHeight = kMinAreaHeight;
            panelWidth = frame.Width - VScrollBarWidth;
        }
    } else if (frame.Height < kTimeStripHeight * count + fixedSum + 2 * FrameBorder) {
        panelWidth = frame.Width - VScrollBarWidth;
    }
    flexibleHeight = clampHeight(flexibleHeight);
    for (int area = 1; area <= count; ++area)
        if (AreaSettings[area].FixedHeight == 0)
            AreaSettings[area].AreaHeight = static_cast<int16_t>(flexibleHeight);

    int64_t panelHeight =
        (count - fixedCount) * flexibleHeight + fixedSum + kTimeStripHeight * count + 2 * FrameBorder;
    // An empty panel fills the frame, so that signals dropped anywhere on its face land on it.
    if (count == 0) panelHeight = std::max<int64_t>(panelHeight, frame.ClientHeight);
    setPanelSize(panelWidth, panelHeight);
    finishWidths(PanelDrawWidth -
                 (LeftStripWidth + YScaleWidth + (BarGraphOn != 0 ? 6 * MaxAreaCurveCount : 0)));

    // Element 0 seeds the chain of bottoms. With border 1 and heights of 229, area 1 spans 1 to
    // 230 and area 2, after the 13-pixel strip, 243 to 472.
    AreaBottoms[0] = FrameBorder;
    for (int area = 1; area <= count; ++area) {
        const int height = AreaSettings[area].AreaHeight;
        AreaPlotLefts[area] = LeftStripWidth + YScaleWidth + FrameBorder;
        AreaColumnLefts[area] = FrameBorder;
        AreaBottoms[area] = AreaBottoms[area - 1] + height + (area > 1 ? kTimeStripHeight : 0);
        AreaTops[area] = AreaBottoms[area] - height;
        setPlotRect(area);
    }
}

void layoutColumns(const TFrameSize& frame) {
    const int count = usedAreaCount();
    const int columns = std::clamp<int>(ColumnCount, 1, kMaxColumns);
    CountColumnAreas();

    std::array<int64_t, kMaxColumns + 1> fixedSums{};
    std::array<int, kMaxColumns + 1> fixedCounts{};
    for (int area = 1; area <= count; ++area) {
        const TAreaSettings& settings = AreaSettings[area];
        if (settings.FixedHeight == 0 || settings.AreaColumn < 1 || settings.AreaColumn > kMaxColumns)
            continue;
        ++fixedCounts[settings.AreaColumn];
        fixedSums[settings.AreaColumn] += settings.AreaHeight;
    }

    // First pass: find the tallest column, starting from the frame height so that the panel is
    // never shorter than the frame. With height 600 and border 1, two flexible areas take 598 / 2
    // - 13 = 286 each and total 600, while three fixed ones of 250 in 3 rows total 791, which
    // wins.
    int64_t tallest = frame.Height;
    for (int column = 1; column <= columns; ++column) {
        const int areas = ColumnAreaCounts[column];
        const int fixed = fixedCounts[column];
        int64_t total = 0;
        // Also true for an empty column, where both counts are 0. Strips are counted by
        // RowsPerColumn here, not by the column's own areas.
        if (areas == fixed) {
            total =
                static_cast<int64_t>(RowsPerColumn) * kTimeStripHeight + fixedSums[column] + 2 * FrameBorder;
        } else {
            int64_t height =
                divTrunc(frame.Height - 2 * FrameBorder - fixedSums[column] - kTimeStripHeight * fixed,
                         areas - fixed) -
                kTimeStripHeight;
            height = std::max<int64_t>(height, kMinAreaHeight);
            total = height * (areas - fixed) + fixedSums[column] + kTimeStripHeight * areas + 2 * FrameBorder;
        }
        tallest = std::max(tallest, total);
    }

    // Second pass: flexible areas share what the tallest column leaves, so their columns end level
    // with it apart from truncation and clamping. In the example, (791 - 26 - 2) / 2 = 381
    // replaces 286.
    for (int column = 1; column <= columns; ++column) {
        const int areas = ColumnAreaCounts[column];
        const int fixed = fixedCounts[column];
        if (areas == fixed) continue;
        const int64_t height =
            divTrunc(tallest - fixedSums[column] - kTimeStripHeight * areas - 2 * FrameBorder, areas - fixed);
        for (int area = 1; area <= count; ++area) {
            TAreaSettings& settings = AreaSettings[area];
            if (settings.AreaColumn == column && settings.FixedHeight == 0)
                settings.AreaHeight = clampHeight(height);
        }
    }

    const int64_t panelWidth = frame.ClientHeight < tallest ? frame.Width - VScrollBarWidth : frame.Width;
    setPanelSize(panelWidth, tallest);
    const int32_t rightStrip = BarGraphOn != 0 ? 6 * MaxAreaCurveCount : 0;
    // The strips repeat in every column, so they come off once per column before the rest is
    // split: a drawing width of 1000 with strips of 16 and 60 in two columns leaves (1000 - 152) /
    // 2 = 424.
    finishWidths((PanelDrawWidth - (LeftStripWidth + YScaleWidth + rightStrip) * columns) / columns);

    for (int column = 1; column <= kMaxColumns; ++column) {
        ColumnPlotLefts[column] = (LeftStripWidth + YScaleWidth) * column + FrameBorder +
                                  (PlotWidth + RightStripWidth) * (column - 1);
        ColumnLefts[column] =
            (LeftStripWidth + YScaleWidth + PlotWidth + RightStripWidth) * (column - 1) + FrameBorder;
    }

    std::array<int64_t, kMaxColumns + 1> heightAbove{};
    std::array<int, kMaxColumns + 1> areasAbove{};
    for (int area = 1; area <= count; ++area) {
        TAreaSettings& settings = AreaSettings[area];
        // Written back to the settings after the heights are settled: an area with column 0 moves
        // to column 1, which keeps the indexes into the column arrays in range.
        settings.AreaColumn = static_cast<uint8_t>(std::clamp<int>(settings.AreaColumn, 1, kMaxColumns));
        const int column = settings.AreaColumn;
        AreaPlotLefts[area] = ColumnPlotLefts[column];
        AreaColumnLefts[area] = ColumnLefts[column];
        AreaTops[area] =
            clampPixels(heightAbove[column] + FrameBorder + kTimeStripHeight * areasAbove[column]);
        AreaBottoms[area] = AreaTops[area] + settings.AreaHeight;
        setPlotRect(area);
        heightAbove[column] += settings.AreaHeight;
        ++areasAbove[column];
    }
    AreaBottoms[0] = FrameBorder;
}

bool isColumnOf(int area, int column) {
    return AreaSettings[area].AreaColumn == column;
}

}  // namespace

void CountAreaYScales() {
    MaxYScaleCount = 0;
    for (int area = 1; area <= kAreaCount; ++area) {
        int groups = 0;
        int lastNumber = 0;
        // Only the previous used number is compared, so slot order matters: 5, 5, 7, 5 makes three
        // groups. An unused slot between two equal numbers does not split them.
        for (int slot = 1; slot <= kSlotsPerArea; ++slot) {
            const TCurveSlot& curve = CurveSlots[area][slot];
            if (!IsCurveSlotUsed(curve) || curve.CurveNumber <= 0 || curve.CurveNumber == lastNumber)
                continue;
            ++groups;
            lastNumber = curve.CurveNumber;
        }
        AreaYScaleModes[area] = groups;
        MaxYScaleCount = std::max(MaxYScaleCount, groups);
    }
    MaxAreaCurveCount = 0;
    for (int area = 1; area <= kAreaCount; ++area)
        MaxAreaCurveCount = std::max<int32_t>(MaxAreaCurveCount,
                                              std::clamp<int32_t>(AreaCurveCounts[area], 0, kSlotsPerArea));
}

void CountColumnAreas() {
    ColumnAreaCounts.fill(0);
    for (int area = 1; area <= usedAreaCount(); ++area) {
        const int column = AreaSettings[area].AreaColumn;
        if (column >= 1 && column <= kMaxColumns) ++ColumnAreaCounts[column];
    }
}

void LayoutAreas(const TFrameSize& frame) {
    CountAreaYScales();
    // Below 1 the old geometry stays, though the scale and curve counts are already new.
    if (ColumnCount < 1) return;
    if (ColumnCount > 1 && AreaSettings[1].AreaColumn == 0) ColumnCount = 1;
    computeYScaleWidth();
    if (ColumnCount == 1)
        layoutOneColumn(frame);
    else
        layoutColumns(frame);
}

int ColumnAtX(int x) {
    if (ColumnCount <= 1) return 0;
    // Searches from the right, because an x inside a right-hand plot also passes the test for the
    // columns left of it. With plots at 77 and 577, x = 550 gives column 1 and x = 578 column 2.
    for (int column = std::min<int>(ColumnCount, kMaxColumns); column >= 1; --column)
        if (ColumnPlotLefts[column] < x) return column;
    return 0;
}

bool AreaHasNonStandardView(int area) {
    if (!IsValidArea(area)) return false;
    const TAreaSettings& s = AreaSettings[area];
    return s.TimeAlign || s.Acceleration || s.LengthAlign || s.XYView || s.FftAmplitude || s.FftPhase ||
           s.FftDb || s.SmoothingView || s.DerivationView || s.SmoothingDerivationView || s.FftLowPass ||
           s.FftHighPass || s.FftBandPass || s.FftBandStop || s.MapView || s.XYMapView ||
           s.MultiPositionWidth || s.EnergyChart || s.IntegralFirstCurve;
}

bool AreaShowsOwnTimeStrip(int area) {
    if (!IsValidArea(area) || area > usedAreaCount()) return false;
    const int column = AreaSettings[area].AreaColumn;
    int lowest = 0;
    // Areas stack by number, so the highest used number in a column is its lowest area. With one
    // column the layout leaves every area at column 0, and only the last used one passes.
    for (int k = usedAreaCount(); k >= area; --k) {
        if (isColumnOf(k, column)) {
            lowest = k;
            break;
        }
    }
    if (lowest != area) return false;
    const TAreaSettings& s = AreaSettings[area];
    return s.StandardTimeView || s.MapView > 0 || s.SmoothingView || s.DerivationView ||
           s.SmoothingDerivationView || s.FftLowPass || s.FftHighPass || s.FftBandPass || s.FftBandStop ||
           s.MultiPositionWidth || s.Acceleration || s.IntegralFirstCurve || s.EnergyChart;
}

bool AreaStripIsComposed(int area) {
    if (!IsValidArea(area)) return false;
    const TAreaSettings& s = AreaSettings[area];
    return AreaShowsOwnTimeStrip(area) || s.FftAmplitude || s.FftPhase || s.FftDb || s.XYMapView > 0 ||
           s.LengthAlign || s.TimeAlign || s.XYView;
}

TAreaControlPlacement AreaControlPlacement(int area) {
    TAreaControlPlacement placement;
    if (!IsValidArea(area)) return placement;
    const int left = AreaColumnLefts[area];
    const int top = AreaTops[area];
    // With a 16-pixel strip the button is 12 wide and the bars start 19 below the top; an area of
    // 60 leaves them 38 high, ending 3 pixels above its bottom.
    const int button = std::max(LeftStripWidth - 4, 0);
    placement.CloseButton = {left + 4, top + 2, left + 4 + button, top + 2 + button};
    const int barTop = top + LeftStripWidth + 3;
    const int barHeight = std::max(AreaSettings[area].AreaHeight - LeftStripWidth - 6, 0);
    placement.MoveBar1 = {left + 6, barTop, left + 9, barTop + barHeight};
    placement.MoveBar2 = {left + 11, barTop, left + 14, barTop + barHeight};
    return placement;
}

// Adds up the curves before and through the selected area, with 1 as the lowest row returned. For
// areas of 2 and 3 curves with area 2 selected, a row count of 6 gives row 5, 4 gives row 2, and 2
// gives -1.
int StatGridRowForArea(int selectedArea, int rowCount) {
    if (!IsValidArea(selectedArea)) return -1;
    int before = 0;
    for (int area = 1; area < selectedArea; ++area) before += std::max<int32_t>(AreaCurveCounts[area], 0);
    const int through = before + std::max<int32_t>(AreaCurveCounts[selectedArea], 0);
    const int last = std::max(through, 1);
    const int first = std::max(before, 1);
    if (last < rowCount) return last;
    if (first < rowCount) return first;
    return -1;
}

}  // namespace qor
