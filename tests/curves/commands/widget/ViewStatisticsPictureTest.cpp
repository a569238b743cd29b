// "Copy view and statistics": the picture's size from the panel and the table, the view in its corner and
// the rows in their curves' colours.
#include <gtest/gtest.h>

#include "curves/commands/ViewStatisticsPicture.h"

namespace qor {
namespace {

TEST(ViewStatisticsPicture, ThreeRowsAddNinetyPixelsBelowTheView) {
    QImage view(300, 200, QImage::Format_RGB32);
    view.fill(QColor(0, 0, 255));
    TStatisticsTable table;
    table.Cells = {{"Name", "Max"}, {"speed", "12.5"}, {"a much longer name of a curve", "1"}};
    table.RowColors = {Qt::black, Qt::red, Qt::green};
    const QImage picture = ViewAndStatisticsPicture(view, QSize(300, 200), table);
    EXPECT_EQ(picture.height(), 200 + 90);
    const std::vector<int> widths = StatisticsColumnWidths(table);
    EXPECT_EQ(widths, (std::vector<int>{29 * 6, 4 * 6}));  // "12.5" outgrows the head "Max"
    EXPECT_EQ(picture.width(), 300 + 10);                  // the table is narrower than the view
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(0, 0, 255));

    // A wide table widens the picture; some pixel of the second row shows its red.
    table.Cells[1][1] = QString(80, QLatin1Char('8'));
    const QImage wide = ViewAndStatisticsPicture(view, QSize(300, 200), table);
    EXPECT_EQ(wide.width(), 29 * 6 + 80 * 6 + 12 + 10);
    bool red = false;
    for (int x = 0; x < wide.width() && !red; ++x)
        for (int y = 200 + 35; y < 200 + 60 && !red; ++y) {
            const QColor pixel = wide.pixelColor(x, y);
            red = pixel.red() > 150 && pixel.green() < 100 && pixel.blue() < 100;  // smoothed glyph edges
        }
    EXPECT_TRUE(red);
}

}  // namespace
}  // namespace qor
