#include "curves/panel/MemoMark.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cstdint>

namespace qor {

std::vector<QPointer<TMark>> Marks(1);
uint16_t MarkCount = 0;
uint16_t PopupMarkIndex = 0;

TMark::TMark(QWidget* owner) : QPlainTextEdit(owner) {
    setFrameShape(QFrame::NoFrame);
    setFont(QFont(QStringLiteral("Arial"), 8));
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Qt::blue);
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    resize(kStartWidth, kLineHeight);
}

int MarkHeightForLines(int lines) {
    return std::max(lines, 1) * TMark::kLineHeight;
}

void TMark::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        pressX_ = at.x();
        pressY_ = at.y();
    } else if (event->button() == Qt::RightButton) {
        PopupMarkIndex = static_cast<uint16_t>(property("Tag").toInt());
        if (PopupMenuA != nullptr) PopupMenuA->popup(event->globalPosition().toPoint());
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void TMark::mouseMoveEvent(QMouseEvent* event) {
    // A press at the very edge (0) starts no drag, as the press position doubles as the drag flag.
    if (pressX_ > 0 && pressY_ > 0) {
        const QPoint at = event->position().toPoint();
        move(x() + at.x() - pressX_, y() + at.y() - pressY_);
        return;
    }
    QPlainTextEdit::mouseMoveEvent(event);
}

void TMark::mouseReleaseEvent(QMouseEvent* event) {
    pressX_ = pressY_ = 0;
    QPlainTextEdit::mouseReleaseEvent(event);
}

void TMark::keyPressEvent(QKeyEvent* event) {
    // The lines are counted before the key is handled: a new line shows at the next key press.
    setFixedHeight(MarkHeightForLines(document()->blockCount()));
    QPlainTextEdit::keyPressEvent(event);
}

void TMark::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // The right press has opened the mark pop-up already; the menu key opens it at the mark.
    if (event->reason() == QContextMenuEvent::Mouse) return;
    PopupMarkIndex = static_cast<uint16_t>(property("Tag").toInt());
    if (PopupMenuA != nullptr) PopupMenuA->popup(mapToGlobal(QPoint(0, height())));
}

TMark* AddMark(QWidget* panel, QMenu* popup) {
    // The mark count is 16 bits wide (the pop-up's index too): no mark past the last number.
    if (panel == nullptr || MarkCount == UINT16_MAX) return nullptr;
    SetAllMarksVisible(true);
    ++MarkCount;
    Marks.resize(static_cast<size_t>(MarkCount) + 1);
    auto* mark = new TMark(panel);
    mark->setProperty("Tag", static_cast<int>(MarkCount));
    mark->PopupMenuA = popup;
    Marks[MarkCount] = mark;
    mark->move((panel->width() - mark->width()) / 2, (panel->height() - mark->height()) / 2);
    mark->show();
    mark->setFocus();
    return mark;
}

void SetAllMarksVisible(bool visible) {
    for (size_t i = 1; i < Marks.size() && i <= MarkCount; ++i)
        if (Marks[i] != nullptr) Marks[i]->setVisible(visible);
}

void HidePopupMark() {
    if (PopupMarkIndex >= 1 && PopupMarkIndex < Marks.size() && Marks[PopupMarkIndex] != nullptr)
        Marks[PopupMarkIndex]->hide();
}

}  // namespace qor
