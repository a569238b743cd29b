#pragma once
// "Copy view and statistics": the composed curve view with the statistics table drawn below it, one
// picture for the clipboard. Row 0 of the table is its head (bold, black); every other row is drawn in the
// colour of its curve.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace qor {

inline constexpr int kPictureRowHeight = 20;

struct TStatisticsTable {
    std::vector<std::vector<QString>> Cells;  // [row][column]; row 0 the head
    std::vector<QColor> RowColors;            // per row; missing rows are black
};

// The column widths: the longest text of each column, 7 pixels a character in the head and 6 below.
std::vector<int> StatisticsColumnWidths(const TStatisticsTable& table);

// A picture max(W, T) + 10 wide and H + rows x 20 + 30 high (W x H the panel, T the table's width): the
// view in its top left corner, the table's grid and texts below it.
QImage ViewAndStatisticsPicture(const QImage& view, QSize panelSize, const TStatisticsTable& table);

// The table of the statistics grid as it stands (its head row and fixed column included), with each row's
// curve colour (StatRowMap).
TStatisticsTable StatisticsGridTable();

}  // namespace qor
