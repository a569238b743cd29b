#pragma once
// The texts a window's layout cuts: a label, check box, radio button or button narrower than its text, a
// read-only line or note that cannot show its text whole, a grid's cell narrower than its text, a control
// reaching past the window's edge, and a title wider than the window (with room for the title bar's buttons).
// One line for each, empty when all are whole.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QWidget>

#include <string>

#include "platform/TextFit.h"
#include "platform/TitleFit.h"

namespace qortest {

inline std::string CutTexts(QWidget& window) {
    // The layout as the texts the window set while showing make it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (window.layout() != nullptr) window.layout()->activate();
    std::string cut;
    const auto report = [&cut](const QWidget& child, const QString& text, const std::string& what) {
        cut += "  \"" + text.toStdString() + "\" (" + child.objectName().toStdString() + ") " + what + "\n";
    };
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&window) || child->isWindow()) continue;
        QString text;
        int needed = 0;
        int room = child->contentsRect().width();
        if (auto* label = qobject_cast<QLabel*>(child)) {
            if (label->wordWrap() || label->text().contains('<') || !label->pixmap().isNull()) continue;
            text = label->text();
            room -= 2 * label->margin() + label->indent() * (label->indent() > 0);
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            text = button->text();
            // A check box or radio button keeps its indicator and the space beside it; a push button a
            // little frame on either side.
            const bool indicator = qobject_cast<QCheckBox*>(child) || qobject_cast<QRadioButton*>(child);
            QStyle* style = child->style();
            room = child->width() -
                   (indicator ? style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, child) +
                                    style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, child)
                              : 4);
        } else if (auto* line = qobject_cast<QLineEdit*>(child)) {
            // A read-only line shows a text the user cannot scroll to; an edited field may scroll.
            if (!line->isReadOnly() || !line->isEnabled()) continue;
            text = line->text();
            needed = qor::LineEditWidthFor(*line, text);
            room = line->width();
        } else if (auto* table = qobject_cast<QTableWidget*>(child)) {
            // A cell of a grid narrower than its text (a folder, a name): its column should have grown.
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < table->columnCount(); ++column) {
                    const QTableWidgetItem* item = table->item(row, column);
                    if (item == nullptr || table->isColumnHidden(column) || item->text().isEmpty()) continue;
                    const int cellNeeds = QFontMetrics(item->font().resolve(table->font()))
                                              .horizontalAdvance(item->text().split('\n').first());
                    if (cellNeeds > table->columnWidth(column) - 4)
                        report(*child, item->text(),
                               "cell " + std::to_string(cellNeeds) + " > " +
                                   std::to_string(table->columnWidth(column)));
                }
            continue;
        } else if (auto* note = qobject_cast<QPlainTextEdit*>(child)) {
            // A read-only note the user is not meant to scroll: every line in sight.
            if (!note->isReadOnly()) continue;
            if (note->horizontalScrollBar()->maximum() > 0)
                report(*child, note->toPlainText(), "wider than the note");
            if (note->verticalScrollBar()->maximum() > 0)
                report(*child, note->toPlainText(), "below the note's bottom");
            continue;
        } else {
            continue;
        }
        text.remove('&');
        if (text.isEmpty()) continue;
        if (needed == 0) needed = child->fontMetrics().horizontalAdvance(text.split('\n').first());
        if (needed > room) report(*child, text, std::to_string(needed) + " > " + std::to_string(room));
        const QRect inWindow(child->mapTo(&window, QPoint(0, 0)), child->size());
        if (!window.rect().contains(inWindow)) report(*child, text, "past the window's edge");
    }
    if (window.width() < qor::TitleWidth(window))
        cut += "  title \"" + window.windowTitle().toStdString() + "\"\n";
    return cut;
}

}  // namespace qortest
