#pragma once
// The statistics grid's contents: one row per curve of the panel (area order, slot order) with the curve's
// name, the cursor texts, the values at the cursors and the statistics the cursor computation left in the
// slot. The grid itself is a plain table of 8-bit texts; the statistics window shows it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/CurveModel.h"

namespace qor {

inline constexpr int kStatGridColumns = 31;
inline constexpr int kStatRowMapSize = 3713;  // rows 1..3713 have an entry
inline constexpr float kStatCellLimit = 1e12f;

// Header texts of columns 0..30 (column 0 has none).
extern const std::array<const char*, kStatGridColumns> kStatGridHeaders;

// The grid: row 0 the header row, rows 1.. the curves; every row has 31 cells.
class TStatGridTable {
public:
    using TRow = std::array<std::string, kStatGridColumns>;

    TStatGridTable();
    int RowCount() const { return static_cast<int>(rows_.size()); }
    void SetRowCount(int count);  // at least 2 (the header and one row)
    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);
    void ClearCells(int row, int fromCol, int toCol);
    const TRow& Row(int row) const { return rows_[row]; }

    // Told after every fill, so that a window showing the grid can update.
    std::function<void()> Changed;

private:
    std::vector<TRow> rows_;
};

extern TStatGridTable StatGrid;

struct TStatRowEntry {
    int16_t Area = 0;
    int16_t Slot = 0;
};
extern std::array<TStatRowEntry, kStatRowMapSize + 1> StatRowMap;  // area and slot of grid row r
extern std::atomic<bool> StatGridFilling;                          // a fill runs (shutdown waits for it)
extern uint8_t StatColumnsShown;        // the statistics columns 8..29 are filled in this pass
extern uint8_t CursorColumnsShown;      // the cursor columns 2..7 are filled in this pass
extern uint8_t DynamicStatGridRefresh;  // the cursor columns are also filled while monitoring runs

// The tool windows that follow the cursor values after every fill: the crown and flatness bars (with the
// grid's row count) and the SPC chart. Empty until those windows are set up.
struct TStatGridFollowers {
    std::function<void(int rows)> RefreshCrownBar;
    std::function<void(int rows)> RefreshFlatnessBar;
    std::function<void()> RefreshSPC;
};
extern TStatGridFollowers StatGridFollowers;

// Column 1 of a curve: "[port:signal]" followed by the name, the comment when the name is blank, or both
// with a blank between.
std::string StatGridName(const TCurveSlot& slot);
// A percentage cell: the integer 100 x count / n followed by "%".
std::string PercentText(int32_t count, int32_t n, uint8_t precisionCode);

void ResetStatGridState();
// Writes every row of the grid.
void FillStatGrid();
// Whether the grid's rows are the panel's curves as they are now (their places and names, in order): a
// curve put on the panel by any road, or taken from it, leaves the grid behind until it is filled again.
bool StatGridShowsView();

}  // namespace qor
