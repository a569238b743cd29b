/*
 * Decides the colours, alignment and mark of an alarm list cell and paints it. The delegate reads
 * the row from the grid, asks AlarmCellStyle for the look, and then draws either the mark or the
 * model's text. AlarmCellStyle applies its colour rules in order and later ones override earlier
 * ones, so moving a step changes the result.
 */
#include "online/AlarmCellStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace qor {

namespace {

const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kChosen(128, 128, 255);

}  // namespace

TAlarmCellStyle AlarmCellStyle(int row, int column, const std::string& kind, const std::string& duration,
                               bool selected, int rememberedRow, int rowCount) {
    TAlarmCellStyle style;
    const bool leftAligned =
        row > 0 && (column == kAlarmColName || column == kAlarmColComment || column == kAlarmColInfo);
    style.Alignment = (leftAligned ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    const bool severe = kind == "HH" || kind == "LL";
    const bool warning = kind == "HI" || kind == "LO";
    style.Background = severe ? kRed : warning ? kYellow : QColor(Qt::white);
    if (selected) style.Background = kChosen;
    // Settled after the selection but before the remembered row: a selected HH row gets black
    // text, while one that is only remembered keeps white text on blue.
    style.Text = style.Background == kRed ? QColor(Qt::white) : QColor(Qt::black);
    if (rememberedRow > 0 && rememberedRow < rowCount && row == rememberedRow) style.Background = kChosen;
    // Comes last among the colours, so the header row and the number column keep the button look
    // even when selected or remembered.
    if (column == kAlarmColNo || row == 0) {
        style.Background = QApplication::palette().color(QPalette::Button);
        style.Text = Qt::black;
        style.Bold = true;
    }
    if (column == kAlarmColStatus && row > 0) {
        // A filled-in duration means the alarm has ended, so it outranks the kind.
        if (!duration.empty())
            style.Mark = TAlarmMark::Green;
        else
            style.Mark = severe ? TAlarmMark::Red : warning ? TAlarmMark::Yellow : TAlarmMark::None;
    }
    return style;
}

QPixmap AlarmMarkPixmap(TAlarmMark mark) {
    QPixmap pixmap(14, 14);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    if (mark == TAlarmMark::None) return pixmap;
    const QColor colour = mark == TAlarmMark::Red      ? kRed
                          : mark == TAlarmMark::Yellow ? QColor(230, 200, 0)
                                                       : QColor(0, 170, 0);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(150), 1));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return pixmap;
}

// Keeps only a reference to the grid, so the grid must outlive the delegate.
TAlarmCellDelegate::TAlarmCellDelegate(const TAlarmGrid& grid, std::function<int()> rememberedRow,
                                       QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid), rememberedRow_(std::move(rememberedRow)) {}

void TAlarmCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // Model row 0 is the first alarm, but grid row 0 is the header, hence the shift by one.
    const int row = index.row() + 1;
    const TAlarmRow cells = grid_.Row(row);
    const TAlarmCellStyle style =
        AlarmCellStyle(row, index.column(), cells[kAlarmColEvent], cells[kAlarmColDuration],
                       (option.state & QStyle::State_Selected) != 0, rememberedRow_ ? rememberedRow_() : 0,
                       grid_.RowCount());
    painter->save();
    painter->fillRect(option.rect, style.Background);
    if (index.column() == kAlarmColStatus) {
        // Subtracting 7, half the mark's width, centres it: in a 100-pixel cell it starts 43
        // pixels in.
        if (style.Mark != TAlarmMark::None)
            painter->drawPixmap(option.rect.left() + option.rect.width() / 2 - 7, option.rect.top() + 1,
                                AlarmMarkPixmap(style.Mark));
    } else {
        QFont font = option.font;
        font.setBold(style.Bold);
        painter->setFont(font);
        painter->setPen(style.Text);
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), static_cast<int>(style.Alignment),
                          index.data().toString());
    }
    painter->restore();
}

}  // namespace qor
