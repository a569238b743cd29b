#pragma once
// How a cell of an alarm list is drawn: the row's kind colours it (HH and LL red with white text, HI and
// LO yellow), the chosen and the remembered row are blue, the number column looks like a header, and the
// status column shows a mark (red or yellow while the alarm is active, green once it has ended).
#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

#include "online/AlarmGrid.h"

namespace qor {

enum class TAlarmMark { None, Red, Yellow, Green };

struct TAlarmCellStyle {
    QColor Background;
    QColor Text;
    bool Bold = false;
    Qt::Alignment Alignment;
    TAlarmMark Mark = TAlarmMark::None;  // drawn instead of the text in the status column
};

// The style of the cell at list row `row` (0 is the header), column `column`, of a row whose kind and
// duration are given. `selected`: the view draws the cell as selected; `rememberedRow`: the row last
// chosen in the list (0 for none), of a list of rowCount rows.
TAlarmCellStyle AlarmCellStyle(int row, int column, const std::string& kind, const std::string& duration,
                               bool selected, int rememberedRow, int rowCount);

// The 14 x 14 status marks.
QPixmap AlarmMarkPixmap(TAlarmMark mark);

// Paints the cells of an alarm list view by AlarmCellStyle; the remembered row comes from the window.
class TAlarmCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    TAlarmCellDelegate(const TAlarmGrid& grid, std::function<int()> rememberedRow, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const TAlarmGrid& grid_;
    std::function<int()> rememberedRow_;
};

}  // namespace qor
