#include "platform/ListEntries.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

namespace qor {
namespace {

// The first entry that `text` begins (in any case); -1 where it begins none.
int EntryBegunBy(const QComboBox& list, const QString& text) {
    for (int i = 0; i < list.count(); ++i)
        if (list.itemText(i).startsWith(text, Qt::CaseInsensitive)) return i;
    return -1;
}

class TEntriesValidator : public QValidator {
public:
    TEntriesValidator(QComboBox* list) : QValidator(list), list_(*list) {}

    State validate(QString& input, int&) const override {
        if (list_.findText(input, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) return Acceptable;
        return input.isEmpty() || EntryBegunBy(list_, input) >= 0 ? Intermediate : Invalid;
    }
    void fixup(QString& input) const override {
        if (input.isEmpty()) return;
        if (const int entry = EntryBegunBy(list_, input); entry >= 0) input = list_.itemText(entry);
    }

private:
    const QComboBox& list_;
};

}  // namespace

void HoldToEntries(QComboBox* list) {
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setValidator(new TEntriesValidator(list));
}

QString ListEntryText(const QComboBox* list) {
    QString text = list->currentText();
    const QValidator* validator = list->validator();
    int at = 0;
    if (validator != nullptr && validator->validate(text, at) == QValidator::Intermediate) validator->fixup(text);
    return text;
}

}  // namespace qor
