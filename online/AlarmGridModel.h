#pragma once
// A table model over an alarm list for QTableView: model row r is list row r + 1 (the list's row 0 is the
// horizontal header). Other threads change the list; Sync, called on the GUI thread by a timer, tells the
// view what changed since the last call (rows appended, cells filled, or everything).
#include <QAbstractTableModel>

#include <cstdint>

#include "online/AlarmGrid.h"

namespace qor {

class TAlarmGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    TAlarmGridModel(TAlarmGrid& grid, QObject* parent = nullptr);

    TAlarmGrid& Grid() const { return grid_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Returns true when rows were appended or replaced.
    bool Sync();

private:
    TAlarmGrid& grid_;
    int rows_ = 0;
    uint64_t revision_ = 0;
    uint64_t layoutRevision_ = 0;
};

}  // namespace qor
