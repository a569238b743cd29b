/*
 * Fills the statistics table with one row per used curve slot and tells the attached views about
 * it. FillStatGrid waits for a running read, locks the curve data, decides which column groups are
 * shown and calls fillRow for the slots in area and slot order. fillRow reads the values at the
 * cursors itself, but takes the cursor positions, the cursor texts and the slots' statistics as
 * CursorStatistics left them, so that has to run first for current figures. StatGridShowsView
 * walks the slots in the same order to tell whether the table still fits the view.
 */
#include "curves/statistics/StatGridRows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "curves/CurveHoldsSamples.h"
#include "curves/PanelState.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/ValueReadouts.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "model/CurveModel.h"
#include "model/FormatNumber.h"
#include "model/SafeParse.h"

namespace qor {

// The position in this list is the column number that the literal indices in the code below refer
// to, so inserting a header means renumbering them and the column constants.
const std::array<const char*, kStatGridColumns> kStatGridHeaders{
    "",         "SignalName", "X1",        "X2",     "X2-X1", "Y1",      "Y2",       "Y2-Y1",
    "Ymax",     "Ymin",       "Ymax-Ymin", "Sum",    "Num",   "Average", "Variance", "Std dev",
    "Kurtosis", "Skewness",   "Q1",        "Median", "Q3",    ">=HH",    "HH~HI",    "Normal",
    "LO~LL",    "<=LL",       "Warning",   "Alarm",  "p1",    "p2",      "Unit"};

TStatGridTable StatGrid;
std::array<TStatRowEntry, kStatRowMapSize + 1> StatRowMap{};
std::atomic<bool> StatGridFilling{false};
uint8_t StatColumnsShown = 0;
uint8_t CursorColumnsShown = 0;
uint8_t DynamicStatGridRefresh = 0;
TStatGridFollowers StatGridFollowers;

namespace {

// What the previous fill showed. Cells are cleared when a group changes from shown to hidden, not
// again on every fill.
uint8_t statColumnsBefore = 0;
uint8_t cursorColumnsBefore = 0;
const std::string kEmpty;

constexpr int kLastCol = kStatGridColumns - 1;     // "Unit"
constexpr int kLastButOne = kStatGridColumns - 2;  // "p2"
constexpr int kFirstStatCol = 8;                   // "Ymax"
constexpr int kLastBandCol = 27;                   // the last of the limit bands' shares

std::string number(const TCurveSlot& slot, double value) {
    return FormatByMagnitude(static_cast<float>(value), kStatCellLimit, slot.Decimals);
}

std::string integerText(int64_t value) {
    return std::to_string(value);
}

void writeStatisticsColumns(int row, const TCurveSlot& slot) {
    TStatGridTable& g = StatGrid;
    const int32_t n = slot.StatCount;
    // A range that holds no sample has no statistics: its cells stay blank, never 0 beside the values read
    // at the cursors.
    if (n <= 0) {
        // p1 and p2 lie to the right of these columns and are written below even for an empty
        // range.
        g.ClearCells(row, kFirstStatCol, kLastBandCol);
    } else {
        g.SetCell(8, row, number(slot, slot.StatMax));
        g.SetCell(9, row, number(slot, slot.StatMin));
        g.SetCell(10, row, number(slot, slot.StatMax - slot.StatMin));
        g.SetCell(11, row, number(slot, slot.StatSum));
        g.SetCell(12, row, integerText(slot.StatCount));
        g.SetCell(13, row, number(slot, slot.StatMean));
        g.SetCell(14, row, number(slot, slot.StatVariance));
        g.SetCell(15, row, number(slot, slot.StatStdDev));
        g.SetCell(16, row, number(slot, slot.StatKurtosis));
        g.SetCell(17, row, number(slot, slot.StatSkewness));
        g.SetCell(18, row, number(slot, slot.StatQ1));
        g.SetCell(19, row, number(slot, slot.StatMedian));
        g.SetCell(20, row, number(slot, slot.StatQ3));
        // Normal is what the four bands leave over, held at 0 or more. With n = 200 and bands of
        // 10, 20, 30 and 0 it is 140, shown as 70%. Warning adds the two inner bands and Alarm the
        // two outer ones.
        const int32_t normal =
            std::max(0, n - slot.StatAboveHH - slot.StatHHtoHI - slot.StatLOtoLL - slot.StatBelowLL);
        const uint8_t p = slot.Decimals;
        g.SetCell(21, row, PercentText(slot.StatAboveHH, n, p));
        g.SetCell(22, row, PercentText(slot.StatHHtoHI, n, p));
        g.SetCell(23, row, PercentText(normal, n, p));
        g.SetCell(24, row, PercentText(slot.StatLOtoLL, n, p));
        g.SetCell(25, row, PercentText(slot.StatBelowLL, n, p));
        g.SetCell(26, row, PercentText(slot.StatLOtoLL + slot.StatHHtoHI, n, p));
        g.SetCell(27, row, PercentText(slot.StatBelowLL + slot.StatAboveHH, n, p));
    }
    g.SetCell(28, row, integerText(slot.CursorSample1));
    g.SetCell(29, row, integerText(slot.CursorSample2));
}

void fillRow(int row, int area, int slotNumber) {
    TStatGridTable& g = StatGrid;
    TCurveSlot& slot = CurveSlots[area][slotNumber];
    const bool text = slot.ValueKind == kValueKindText;
    // The values at the cursors are stored before any column check, so the shared arrays are
    // renewed even while the cursor columns are hidden.
    if (text) {
        CursorY1Texts[area][slotNumber] =
            TextValueAtCursor(area, slotNumber, kAtCursor1, CursorX1PlotX - kCursorReadOffset)
                .substr(0, kMaxCurveTextLength);
        CursorY2Texts[area][slotNumber] =
            TextValueAtCursor(area, slotNumber, kAtCursor2, CursorX2PlotX - kCursorReadOffset)
                .substr(0, kMaxCurveTextLength);
    } else {
        CursorY1Values[area][slotNumber] =
            CurveValueAtCursor(area, slotNumber, kAtCursor1, CursorX1PlotX - kCursorReadOffset);
        CursorY2Values[area][slotNumber] =
            CurveValueAtCursor(area, slotNumber, kAtCursor2, CursorX2PlotX - kCursorReadOffset);
    }
    // A dirty table is cut to the current row each time, so the last row filled sets its final
    // size and surplus old rows go. Otherwise the table only grows, and number, name and unit stay
    // as written earlier.
    if (StatGridDirty) g.SetRowCount(row + 1);
    if (g.RowCount() < row + 1) g.SetRowCount(row + 1);
    if (StatGridDirty) {
        g.SetCell(0, row, integerText(row));
        g.SetCell(1, row, StatGridName(slot));
        g.SetCell(kLastCol, row, slot.Unit.str());
    }
    // Rows beyond the map's size are still shown but have no entry in it.
    if (row <= kStatRowMapSize)
        StatRowMap[row] = {static_cast<int16_t>(area), static_cast<int16_t>(slotNumber)};
    // Clears everything between the name and the unit, which do not depend on the cursors.
    if (cursorColumnsBefore && !CursorColumnsShown) g.ClearCells(row, 2, kLastButOne);
    if (!CursorColumnsShown) return;
    // A curve without a sample (a channel a cut file could not fill) has no time nor value at the cursors.
    if (!CurveHoldsSamples(slot)) {
        g.ClearCells(row, 2, kLastButOne);
        return;
    }
    g.SetCell(2, row, CursorX1Texts[area]);
    g.SetCell(3, row, CursorX2Texts[area]);
    g.SetCell(4, row, CursorSpanTexts[area]);
    if (text) {
        g.SetCell(5, row, TrimText(CursorY1Texts[area][slotNumber]));
        g.SetCell(6, row, TrimText(CursorY2Texts[area][slotNumber]));
        // Text rows have no difference column, so clearing starts at 7 here and at 8 for numeric
        // rows.
        if (statColumnsBefore && !StatColumnsShown) g.ClearCells(row, 7, kLastButOne);
        return;
    }
    const float y1 = CursorY1Values[area][slotNumber], y2 = CursorY2Values[area][slotNumber];
    g.SetCell(5, row, number(slot, y1));
    g.SetCell(6, row, number(slot, y2));
    g.SetCell(7, row, number(slot, y2 - y1));
    if (StatColumnsShown)
        writeStatisticsColumns(row, slot);
    else if (statColumnsBefore)
        g.ClearCells(row, 8, kLastButOne);
}

// Being an object, it resets the flag on any way out of the fill, an exception included.
struct TFillingFlag {
    TFillingFlag() { StatGridFilling = true; }
    ~TFillingFlag() { StatGridFilling = false; }
};

}  // namespace

TStatGridTable::TStatGridTable() : rows_(2) {
    for (int col = 0; col < kStatGridColumns; ++col) rows_[0][col] = kStatGridHeaders[col];
}

void TStatGridTable::SetRowCount(int count) {
    // Two rows are the minimum, the headers and one line for data. Rows that remain keep their
    // cells.
    rows_.resize(static_cast<size_t>(std::max(count, 2)));
}

const std::string& TStatGridTable::Cell(int col, int row) const {
    // Out-of-range positions give a shared empty string, so callers need no check of their own;
    // SetCell ignores such positions.
    if (col < 0 || col >= kStatGridColumns || row < 0 || row >= RowCount()) return kEmpty;
    return rows_[row][col];
}

void TStatGridTable::SetCell(int col, int row, std::string text) {
    if (col < 0 || col >= kStatGridColumns || row < 0 || row >= RowCount()) return;
    rows_[row][col] = std::move(text);
}

void TStatGridTable::ClearCells(int row, int fromCol, int toCol) {
    for (int col = std::max(fromCol, 0); col <= std::min(toCol, kStatGridColumns - 1); ++col)
        SetCell(col, row, {});
}

// Gives "[2:5]Temp outer" for connection 2, channel 5, name "Temp" and comment "outer", and
// "[2:5]outer" when the name is blank. StatGridShowsView compares cells with this text, so both
// uses must get the same result.
std::string StatGridName(const TCurveSlot& slot) {
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "[%d:%d]", slot.ConnectionNumber, slot.ChannelNumber);
    const std::string name = slot.Name.str(), comment = slot.Comment.str();
    const bool nameBlank = TrimText(name).empty();
    if (nameBlank) return prefix + comment;
    if (!TrimText(comment).empty()) return prefix + name + " " + comment;
    return prefix + name;
}

std::string PercentText(int32_t count, int32_t n, uint8_t precisionCode) {
    if (n <= 0) return {};
    // Integer division drops the fraction, so 2 of 3 gives 66% and the shares of a row may add up
    // to less than 100. The product is 64 bits wide because 100 times a count above about 21
    // million would overflow 32 bits.
    const int64_t percent = 100 * static_cast<int64_t>(count) / n;
    return FormatByMagnitude(static_cast<float>(percent), kStatCellLimit, precisionCode) + "%";
}

void ResetStatGridState() {
    StatGrid.SetRowCount(2);
    // Shrinking to two rows keeps the contents of row 1, so it is emptied separately.
    StatGrid.ClearCells(1, 0, kStatGridColumns - 1);
    StatRowMap.fill({});
    StatGridFilling = false;
    StatColumnsShown = CursorColumnsShown = 0;
    statColumnsBefore = cursorColumnsBefore = 0;
    DynamicStatGridRefresh = 0;
}

// Compares the slot map, the names and the number of rows, not the figures in the cells.
bool StatGridShowsView() {
    int row = 0;
    const int areas = std::min(CountUsedAreas(), kAreaCount);
    for (int area = 1; area <= areas; ++area)
        for (int slot = 1; slot <= CountedSlots(area); ++slot) {
            const TCurveSlot& curve = CurveSlots[area][slot];
            if (!IsCurveSlotUsed(curve)) continue;
            ++row;
            if (row >= StatGrid.RowCount()) return false;
            if (row <= kStatRowMapSize && (StatRowMap[row].Area != area || StatRowMap[row].Slot != slot))
                return false;
            if (StatGrid.Cell(1, row) != StatGridName(curve)) return false;
        }
    // No curve: the one empty row.
    if (row == 0) return StatGrid.RowCount() == 2 && StatGrid.Cell(1, 1).empty();
    return StatGrid.RowCount() == row + 1;
}

void FillStatGrid() {
    if (ProgramClosing) return;
    // An online read appends samples: wait for it, at most a second, then leave the grid as it is.
    for (int waited = 0; OnlineReadBusy; waited += 15) {
        // Checked before each sleep of 15 ms, so it gives up after 67 of them, when waited is
        // 1005. The wait comes before the lock, which is therefore not held meanwhile.
        if (waited > 1000) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    // The rows read the samples at the cursors: the grid takes the curve data itself, as the cursor statistics
    // do, since commands fill it as the repaint does.
    const TCurveDataLock lock = LockCurveData();
    // Declared after the lock and so destroyed before it: the flag falls while the curve data is
    // still held.
    const TFillingFlag filling;
    AreaCount = CountUsedAreas();
    CountAreaCurves();
    const bool open = !MonitoringOn || ViewPaused;
    // The groups have separate switches for running monitoring. Statistics also need the cursor
    // columns, since fillRow returns early without them.
    StatColumnsShown = ShowX1X2 && (open || DynamicStatEnabled);
    CursorColumnsShown = ShowX1X2 && (open || DynamicStatGridRefresh);
    int row = 0;
    if (AreaCount <= 0) {
        StatGrid.SetRowCount(2);
        StatGrid.ClearCells(1, 0, kStatGridColumns - 1);
    }
    for (int area = 1; area <= std::min(AreaCount, kAreaCount); ++area)
        for (int slot = 1; slot <= CountedSlots(area); ++slot)
            if (IsCurveSlotUsed(CurveSlots[area][slot])) fillRow(++row, area, slot);
    // Cleared only after the loop because fillRow reads it for each row; the same holds for the
    // two earlier states below.
    StatGridDirty = 0;
    statColumnsBefore = StatColumnsShown;
    cursorColumnsBefore = CursorColumnsShown;
    // The callbacks run with the lock held and StatGridFilling still true, and see the finished
    // table. The bars get the number of rows filled, without the header.
    if (StatGrid.Changed) StatGrid.Changed();
    const TStatGridFollowers& f = StatGridFollowers;
    if (f.RefreshCrownBar) f.RefreshCrownBar(row);
    if (f.RefreshFlatnessBar) f.RefreshFlatnessBar(row);
    if (f.RefreshSPC) f.RefreshSPC();
}

}  // namespace qor
