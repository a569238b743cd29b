/*
 * Keeps the header and the alarm rows in one vector under one mutex; an append fills the last row
 * and adds a fresh one behind it. Readers get copies, so a later change can't invalidate what they
 * hold. Each change is counted through Changed while the lock is held, which lets a reader notice
 * it without locking.
 */
#include "online/AlarmGrid.h"

#include <iterator>
#include <utility>

#include "model/UnitLang.h"

namespace qor {

TAlarmGrid::TAlarmGrid() : rows_(2) {}

int TAlarmGrid::RowCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(rows_.size());
}

TAlarmRow TAlarmGrid::Row(int row) const {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    return rows_[static_cast<size_t>(row)];
}

std::string TAlarmGrid::Cell(int row, int column) const {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= kAlarmColumnCount)
        return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void TAlarmGrid::SetHeader(const TAlarmRow& header) {
    std::lock_guard lock(mutex_);
    rows_[0] = header;
    Changed(false);
}

void TAlarmGrid::AppendAlarm(TAlarmRow alarm,
                             const std::function<void(std::span<const TAlarmRow>)>& moveOut) {
    std::lock_guard lock(mutex_);
    bool layout = false;
    // The header and the last row don't count as alarms, hence the 2. With 1500 alarms the grid
    // has 1502 rows; dropping rows 1..1000 leaves 502, and the new alarm gets number 501.
    if (static_cast<int>(rows_.size()) - 2 >= kAlarmListLimit) {
        // Must come before the erase, since the span points into rows_. The callback must not call
        // this grid: the mutex is already held and is not recursive.
        if (moveOut) moveOut(std::span<const TAlarmRow>(rows_).subspan(1, kAlarmRowsMovedOut));
        rows_.erase(rows_.begin() + 1, rows_.begin() + 1 + kAlarmRowsMovedOut);
        for (size_t r = 1; r < rows_.size(); ++r) rows_[r][kAlarmColNo] = std::to_string(r);
        layout = true;
    }
    const size_t last = rows_.size() - 1;
    alarm[kAlarmColNo] = std::to_string(last);
    rows_[last] = std::move(alarm);
    rows_.emplace_back();
    Changed(layout);
}

bool TAlarmGrid::EndAlarm(const std::string& id, const std::string& date, const std::string& time,
                          const std::string& kind, const std::string& duration) {
    std::lock_guard lock(mutex_);
    // Searched from the end so that the newest match wins; stopping at 1 spares the header and
    // keeps the unsigned index from wrapping.
    for (size_t r = rows_.size() - 1; r >= 1; --r) {
        TAlarmRow& row = rows_[r];
        if (row[kAlarmColId] == id && row[kAlarmColDate] == date && row[kAlarmColTime] == time &&
            row[kAlarmColEvent] == kind) {
            row[kAlarmColDuration] = duration;
            row[kAlarmColStatus].clear();
            Changed(false);
            return true;
        }
    }
    return false;
}

std::vector<TAlarmRow> TAlarmGrid::TakeAlarmRows() {
    std::lock_guard lock(mutex_);
    std::vector<TAlarmRow> taken(std::make_move_iterator(rows_.begin() + 1),
                                 std::make_move_iterator(rows_.end() - 1));
    rows_.erase(rows_.begin() + 1, rows_.end() - 1);
    Changed(true);
    return taken;
}

void TAlarmGrid::ReplaceRows(std::vector<TAlarmRow> rows) {
    std::lock_guard lock(mutex_);
    // Saved first, because the assignment below discards the old rows, header included.
    TAlarmRow header = std::move(rows_[0]);
    rows_ = std::move(rows);
    rows_.insert(rows_.begin(), std::move(header));
    if (rows_.size() == 1) rows_.emplace_back();
    Changed(true);
}

// Call with the lock held. The layout counter goes first, so a reader who sees the new revision_
// also sees the layout change that belongs to it.
void TAlarmGrid::Changed(bool layout) {
    if (layout) layoutRevision_.fetch_add(1, std::memory_order_release);
    revision_.fetch_add(1, std::memory_order_release);
}

TAlarmGrid& AlarmGrid() {
    static TAlarmGrid grid;
    return grid;
}

TAlarmGrid& AlarmHistoryGrid() {
    static TAlarmGrid grid;
    return grid;
}

TAlarmRow AlarmHeaderTexts() {
    // Label keys of "No." .. "Info"; the limits and the comment share the channel editor's captions.
    static constexpr std::array<int, kAlarmColumnCount> kLabelKeys = {
        452, 453, 454, 455, 456, 10, 457, 458, 459, 460, 461, 15, 16, 17, 18, 462, 463, 464};
    TAlarmRow header;
    for (int c = 0; c < kAlarmColumnCount; ++c) header[c] = LangText(LangSection::Label, kLabelKeys[c]);
    return header;
}

}  // namespace qor
