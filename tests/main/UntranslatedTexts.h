#pragma once
// The captions a window leaves in English while a Chinese language is chosen: a title, label, button, group
// box title, tab, list item of a fixed list or column head with Latin words and no Chinese character, that
// the chosen language's own text table does not hold (a translator may keep "HH" or "ms"). The captions
// whose only text is English by design are listed apart. One line for each, empty when all speak the
// chosen language.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

#include <string>

#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qortest {

// Captions that are English in every language by design (each given only in English for its window), and
// the names of data formats and units that stay as they are written.
inline const QSet<QString>& EnglishByDesign() {
    // clang-format off
    static const QSet<QString> texts = {
        "Integral factor:",  // the integral dialog's factor
        // The two-curve fit's transforms, written in the formula language.
        "X = x", "X = 1/x", "X = sqrt(x)", "X = cubt(x)", "X = exp(x)", "X = sin(x)",
        // The stretch fit's sides (operator side, drive side) and units.
        "Os", "Ds", "Os+Ds", "kN", "Hz",
        // Data types, as the configuration stores them.
        "REAL", "SINT", "INT", "DINT", "BYTE", "WORD", "DWORD", "DOUBLE", "DATETIME", "CHAR", "STRING",
        "LSTRING", "BIT",
    };
    // clang-format on
    return texts;
}

// A text with a Latin word of two letters or more and no Chinese character.
inline bool LooksEnglish(const QString& text) {
    int run = 0;
    bool word = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF01 && u <= 0xFF5E))
            return false;
        run = (u < 0x80 && c.isLetter()) ? run + 1 : 0;
        word = word || run >= 2;
    }
    return word;
}

// Every text of the chosen language's table, whole and line by line.
inline QSet<QString> TableTexts(int language) {
    QSet<QString> texts;
    for (int position = 0; position < qor::LangEntryCount; ++position) {
        const QString text = qor::toQString(qor::LangTexts[language].at(position), language).remove('&');
        texts.insert(text.trimmed());
        for (const QString& line : text.split(QRegularExpression("[\r\n]+"))) texts.insert(line.trimmed());
    }
    return texts;
}

inline std::string UntranslatedTexts(QWidget& window) {
    const int language = qor::CurrentLang;
    if (language != 1 && language != 2) return {};
    const QSet<QString> table = TableTexts(language);
    std::string found;
    const auto check = [&](const QObject& where, QString text, const char* what) {
        text.remove('&');
        text = text.trimmed();
        if (!LooksEnglish(text) || table.contains(text) || EnglishByDesign().contains(text)) return;
        found +=
            "  \"" + text.toStdString() + "\" (" + where.objectName().toStdString() + ", " + what + ")\n";
    };
    check(window, window.windowTitle(), "title");
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&window) || child->isWindow()) continue;
        if (auto* label = qobject_cast<QLabel*>(child)) {
            if (label->textFormat() != Qt::RichText && !label->text().contains('<'))
                for (const QString& line : label->text().split('\n')) check(*child, line, "label");
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            check(*child, button->text(), "button");
        } else if (auto* box = qobject_cast<QGroupBox*>(child)) {
            check(*child, box->title(), "group");
        } else if (auto* tabs = qobject_cast<QTabBar*>(child)) {
            for (int i = 0; i < tabs->count(); ++i) check(*child, tabs->tabText(i), "tab");
        } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
            // A fixed list: an editable one takes the user's own texts.
            if (!combo->isEditable())
                for (int i = 0; i < combo->count(); ++i) check(*child, combo->itemText(i), "list item");
        } else if (auto* table = qobject_cast<QTableWidget*>(child)) {
            for (int c = 0; c < table->columnCount(); ++c)
                if (table->horizontalHeaderItem(c) != nullptr && !table->horizontalHeader()->isHidden())
                    check(*child, table->horizontalHeaderItem(c)->text(), "column head");
        } else if (auto* tree = qobject_cast<QTreeWidget*>(child)) {
            if (!tree->isHeaderHidden())
                for (int c = 0; c < tree->columnCount(); ++c)
                    check(*child, tree->headerItem()->text(c), "column head");
        }
    }
    return found;
}

}  // namespace qortest
