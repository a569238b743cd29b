/*
 * Presents an alarm list to Qt views with a row count of its own, which after construction changes
 * only in Sync. Cell texts are fetched when the view asks, so they can be newer than the announced
 * rows. Sync compares the list's counters with those it last saw and emits either a reset or
 * insertions plus a refresh.
 */
#include "online/AlarmGridModel.h"

#include "model/ClientSettings.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

TAlarmGridModel::TAlarmGridModel(TAlarmGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    revision_ = grid_.Revision();
    layoutRevision_ = grid_.LayoutRevision();
    rows_ = grid_.RowCount() - 1;
}

int TAlarmGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TAlarmGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kAlarmColumnCount;
}

QVariant TAlarmGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return toQString(grid_.Cell(index.row() + 1, index.column()), CurrentLang, ClientSettings.UiCharset);
}

QVariant TAlarmGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return toQString(grid_.Cell(0, section), CurrentLang, ClientSettings.UiCharset);
}

bool TAlarmGridModel::Sync() {
    // Read before the layout counter and the row count: a change that slips in between leaves a
    // newer revision, so the next Sync reports it.
    const uint64_t revision = grid_.Revision();
    if (revision == revision_) return false;
    const uint64_t layoutRevision = grid_.LayoutRevision();
    const int rows = grid_.RowCount() - 1;
    bool appended = false;
    // Fewer rows also force a reset, as rows may be moved out between the reading of the layout
    // counter and of the count.
    if (layoutRevision != layoutRevision_ || rows < rows_) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
        appended = true;
    } else {
        if (rows > rows_) {
            // Growing from 3 to 5 rows announces rows 3..4.
            beginInsertRows(QModelIndex(), rows_, rows - 1);
            rows_ = rows;
            endInsertRows();
            appended = true;
        }
        // The counters don't tell which cells changed, so all are refreshed.
        if (rows_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, kAlarmColumnCount - 1));
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, kAlarmColumnCount - 1);
    }
    revision_ = revision;
    layoutRevision_ = layoutRevision;
    return appended;
}

}  // namespace qor
