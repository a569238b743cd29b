/*
 * Builds a table from the statistics grid and draws it under the curve view in one image.
 * StatisticsGridTable copies the cell texts and looks up each row's colour through StatRowMap, the
 * slot and its buffer. ViewAndStatisticsPicture takes the widths from StatisticsColumnWidths both
 * for the size of the image and for the place of each column, so the two always agree. The drawing
 * reads nothing but its arguments and can be given any table.
 */
#include "curves/commands/ViewStatisticsPicture.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <algorithm>

#include "curves/PanelState.h"
#include "curves/statistics/StatGridRows.h"
#include "curves/statistics/StatGridText.h"
#include "model/CurveModel.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kHeadCharWidth = 7;
constexpr int kCellCharWidth = 6;
constexpr int kColumnGap = 6;
constexpr int kTableTop = 15;  // below the view
constexpr int kTextTop = 20;
constexpr int kTableLeft = 5;
constexpr int kFirstColumnX = 8;
constexpr int kPictureMargin = 10;
constexpr int kTableBottomMargin = 30;

}  // namespace

// The widths are estimated from character counts, without measuring the font. A head of 3
// characters gives 21 and a cell of 6 gives 36, so that column becomes 36 wide.
std::vector<int> StatisticsColumnWidths(const TStatisticsTable& table) {
    std::vector<int> widths;
    for (size_t r = 0; r < table.Cells.size(); ++r) {
        const std::vector<QString>& row = table.Cells[r];
        // Rows may differ in length; a longer one adds columns that start at 0.
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(
                widths[c], static_cast<int>(row[c].size()) * (r == 0 ? kHeadCharWidth : kCellCharWidth));
    }
    return widths;
}

QImage ViewAndStatisticsPicture(const QImage& view, QSize panelSize, const TStatisticsTable& table) {
    const std::vector<int> widths = StatisticsColumnWidths(table);
    int tableWidth = 0;
    // Counts a gap after each column, the last included: widths 36 and 50 give 42 + 56 = 98.
    for (int width : widths) tableWidth += width + kColumnGap;
    const int rows = static_cast<int>(table.Cells.size());
    const int h = panelSize.height();
    QImage picture(std::max(panelSize.width(), tableWidth) + kPictureMargin,
                   h + rows * kPictureRowHeight + kTableBottomMargin, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QPen pen(QColor(128, 128, 128));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    // This is where the line of a row after the last would be, so the vertical lines end exactly
    // on the closing line.
    const int bottom = h + rows * kPictureRowHeight + kTableTop;
    int x = kFirstColumnX;
    for (size_t c = 0; c < widths.size(); ++c) {
        // The table's left edge and the line above the head are drawn thicker, as are the two
        // closing lines at the end.
        pen.setWidth(c == 0 ? 2 : 1);
        painter.setPen(pen);
        painter.drawLine(x - 3, h + kTableTop, x - 3, bottom);
        for (int r = 0; r < rows; ++r) {
            pen.setWidth(r == 0 ? 2 : 1);
            painter.setPen(pen);
            const int y = h + r * kPictureRowHeight + kTableTop;
            painter.drawLine(kTableLeft, y, tableWidth + kTableLeft, y);
            const std::vector<QString>& row = table.Cells[static_cast<size_t>(r)];
            // Skipped after the row line is drawn, so a short row keeps its line and just has an
            // empty cell.
            if (c >= row.size()) continue;
            font.setBold(r == 0);
            painter.setFont(font);
            const QColor color = r == 0 || static_cast<size_t>(r) >= table.RowColors.size()
                                     ? QColor(Qt::black)
                                     : table.RowColors[static_cast<size_t>(r)];
            painter.setPen(color);
            // drawText places the baseline, so the ascent is added to make kTextTop the top edge
            // of the text. The metrics are read after setFont because the head's bold font has its
            // own.
            painter.drawText(QPoint(x, h + r * kPictureRowHeight + kTextTop + painter.fontMetrics().ascent()),
                             row[c]);
        }
        x += widths[c] + kColumnGap;
    }
    // After the loop x stands one column past the last, which puts this line on the table's right
    // edge.
    pen.setWidth(2);
    painter.setPen(pen);
    painter.drawLine(x - 3, h + kTableTop, x - 3, bottom);
    painter.drawLine(kTableLeft, bottom, tableWidth + kTableLeft, bottom);
    // The source rectangle limits the view to the panel's size, so a larger image does not run
    // over the table.
    painter.drawImage(QPoint(0, 0), view, QRect(QPoint(0, 0), panelSize));
    return picture;
}

TStatisticsTable StatisticsGridTable() {
    TStatisticsTable table;
    const TGridCells grid = CellsOf(StatGrid);
    // A negative row count would turn into a huge size in the cast, so it is raised to 0 first.
    table.RowColors.assign(static_cast<size_t>(std::max(grid.Rows, 0)), QColor(Qt::black));
    for (int r = 0; r < grid.Rows; ++r) {
        std::vector<QString> row;
        for (int c = 0; c < grid.Cols; ++c) row.push_back(toQString(grid.Cell(c, r), CurrentLang, UiCharset));
        table.Cells.push_back(std::move(row));
        // The head and rows beyond the map keep the black assigned above, as do rows whose slot or
        // buffer is not found.
        if (r == 0 || r > kStatRowMapSize) continue;
        const TStatRowEntry& entry = StatRowMap[static_cast<size_t>(r)];
        const TCurveSlot* slot = CurveSlotAt(entry.Area, entry.Slot);
        const TCurveBufferInfo* info = slot != nullptr ? CurveBufferOf(*slot) : nullptr;
        if (info != nullptr) table.RowColors[static_cast<size_t>(r)] = ColorFromColorRef(info->Color);
    }
    return table;
}

}  // namespace qor
