#pragma once
// The alarm lists: an 18-column text grid whose row 0 is the header and whose last row is always empty,
// ready for the next alarm. Detection writes the live list from the drawing thread, the history loader
// fills the history list from its own thread, and the window reads both on the GUI thread; every access
// goes through the grid's lock, and the counters tell the window's model what changed since it looked.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace qor {

inline constexpr int kAlarmColumnCount = 18;
using TAlarmRow = std::array<std::string, kAlarmColumnCount>;

// Columns of an alarm row.
enum TAlarmColumn : int {
    kAlarmColNo = 0,
    kAlarmColId = 1,
    kAlarmColDate = 2,
    kAlarmColTime = 3,
    kAlarmColName = 4,
    kAlarmColComment = 5,
    kAlarmColAlarmType = 6,
    kAlarmColEvent = 7,  // "HH", "HI", "LO" or "LL"
    kAlarmColSource = 8,
    kAlarmColFunction = 9,
    kAlarmColActive = 10,
    kAlarmColHH = 11,  // ..14: the four limits
    kAlarmColStatus = 15,
    kAlarmColDuration = 16,
    kAlarmColInfo = 17,
};

// A live list that holds this many alarm rows moves its oldest rows to the hourly logs.
inline constexpr int kAlarmListLimit = 1500;
inline constexpr int kAlarmRowsMovedOut = 1000;

class TAlarmGrid {
public:
    TAlarmGrid();  // the header row and one empty row

    int RowCount() const;
    TAlarmRow Row(int row) const;  // an empty row outside the grid
    std::string Cell(int row, int column) const;
    void SetHeader(const TAlarmRow& header);

    // Puts the alarm into the empty last row (column 0 gets the row's index) and adds a new empty row.
    // When the list already holds kAlarmListLimit alarm rows or more, rows 1..kAlarmRowsMovedOut are first
    // handed to moveOut (under the grid's lock) and the rows after them move up, each keeping its index.
    void AppendAlarm(TAlarmRow alarm, const std::function<void(std::span<const TAlarmRow>)>& moveOut);
    // The newest row whose id, date, time and kind match gets the duration and an empty status; false when
    // no row matches.
    bool EndAlarm(const std::string& id, const std::string& date, const std::string& time,
                  const std::string& kind, const std::string& duration);
    // Removes every alarm row (the empty last row stays) and returns them, oldest first.
    std::vector<TAlarmRow> TakeAlarmRows();
    // Rows 1.. become the given rows (one empty row when there are none); the header stays.
    void ReplaceRows(std::vector<TAlarmRow> rows);

    // Grows with every change of any cell.
    uint64_t Revision() const { return revision_.load(std::memory_order_acquire); }
    // Grows with every change other than appending rows and filling cells: rows moved or replaced.
    uint64_t LayoutRevision() const { return layoutRevision_.load(std::memory_order_acquire); }

private:
    void Changed(bool layout);

    mutable std::mutex mutex_;
    std::vector<TAlarmRow> rows_;
    std::atomic<uint64_t> revision_{0};
    std::atomic<uint64_t> layoutRevision_{0};
};

// The live list and the history list of the alarm window.
TAlarmGrid& AlarmGrid();
TAlarmGrid& AlarmHistoryGrid();

// The header texts of the current language.
TAlarmRow AlarmHeaderTexts();

}  // namespace qor
