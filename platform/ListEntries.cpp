/*
 * Holds editable combo boxes to their entries through a validator that judges each edit and
 * completes a beginning to its entry. Qt asks it while the user types and on Enter or loss of
 * focus; ListEntryText() runs the same two steps for code that reads the text earlier. The table
 * delegate builds its editors with HoldToEntries() and stores through ListEntryText().
 */
#include "platform/ListEntries.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QValidator>

namespace qor {
namespace {

// The first entry that `text` begins (in any case); -1 where it begins none.
int EntryBegunBy(const QComboBox& list, const QString& text) {
    // An empty text begins any entry, so callers deal with it first.
    for (int i = 0; i < list.count(); ++i)
        if (list.itemText(i).startsWith(text, Qt::CaseInsensitive)) return i;
    return -1;
}

class TEntriesValidator : public QValidator {
public:
    TEntriesValidator(QComboBox* list) : QValidator(list), list_(*list) {}

    State validate(QString& input, int&) const override {
        // An exact entry is settled before beginnings are tried: with "Reddish" and "Red", typing
        // "Red" stays, while "red" is Intermediate and completes to "Reddish", the first match.
        if (list_.findText(input, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) return Acceptable;
        return input.isEmpty() || EntryBegunBy(list_, input) >= 0 ? Intermediate : Invalid;
    }
    void fixup(QString& input) const override {
        // A cleared field stays empty instead of taking the first entry.
        if (input.isEmpty()) return;
        if (const int entry = EntryBegunBy(list_, input); entry >= 0) input = list_.itemText(entry);
    }

private:
    const QComboBox& list_;
};

class TEntriesDelegate : public QStyledItemDelegate {
public:
    TEntriesDelegate(const QStringList& entries, QObject* parent)
        : QStyledItemDelegate(parent), entries_(entries) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* list = new QComboBox(parent);
        list->setEditable(true);
        list->addItems(entries_);
        HoldToEntries(list);
        return list;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = ListEntryText(static_cast<QComboBox*>(editor));
        // A text that completes to no entry is dropped here and the model is not touched.
        if (entries_.contains(text)) model->setData(index, text, Qt::EditRole);
    }

private:
    const QStringList entries_;
};

}  // namespace

void HoldToEntries(QComboBox* list) {
    list->setInsertPolicy(QComboBox::NoInsert);
    // The list must be editable by now, since QComboBox passes the validator to its line edit. As
    // a child of the list it is deleted with it, so its reference stays valid.
    list->setValidator(new TEntriesValidator(list));
}

void HoldColumnToEntries(QAbstractItemView* view, int column, const QStringList& entries) {
    // The view does not own its delegates; the parent given here deletes it.
    view->setItemDelegateForColumn(column, new TEntriesDelegate(entries, view));
}

QString ListEntryText(const QComboBox* list) {
    QString text = list->currentText();
    const QValidator* validator = list->validator();
    int at = 0;
    if (validator != nullptr && validator->validate(text, at) == QValidator::Intermediate) validator->fixup(text);
    return text;
}

}  // namespace qor
