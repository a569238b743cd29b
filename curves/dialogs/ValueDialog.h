#pragma once
// The frame of the small value dialogs: rows of a label, an edit and a hint, an OK and a Cancel button,
// the texts set anew at every showing. A dialog adds its rows, says what OK does and fills its edits when
// it is shown; Enter in an edit steps to the next control.
#include <QDialog>

#include <vector>

#include "curves/NumberEdits.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qor {

class TValueDialog : public QDialog {
    Q_OBJECT

public:
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    TValueDialog(QWidget* parent, const char* objectName);

    // A row: label, edit (object name `name`) and a hint after it.
    QLineEdit* addEdit(const char* name, QLabel*& label, QLabel** hint = nullptr);
    QLabel* addLabel(const char* name);
    QGridLayout* grid() const { return grid_; }
    // The buttons below the rows; the dialog's own controls above them are laid out first.
    void addButtons(bool withCancel);
    // The captions of OK ("Ok") and Cancel ("&Cancel") in the current language.
    void setButtonTexts();
    // Enter in each edit steps to the next, after the last one to OK.
    void chainEdits(const std::vector<QLineEdit*>& edits);

    // OK checks the edit's text by the rule before anything is applied: a text the rule refuses is named in a
    // message (by the label of the edit's row) and keeps the dialog open with the focus there. A disabled
    // edit is not checked.
    void checkNumber(QLineEdit* edit, const TNumberRule& rule) { numbers_.add(edit, rule); }
    // The value of a checked edit's accepted text.
    double numberValue(const QLineEdit* edit) const { return numbers_.value(edit); }

    // OK: applies the values; the dialog stays open when this returns false.
    virtual bool applyValues() = 0;
    // The show: texts and values; the focus goes to the first edit unless the dialog says otherwise.
    virtual void fillValues() = 0;

    void showEvent(QShowEvent* event) override;

    // The dialog's font follows the interface's character set (a few dialogs keep their own).
    bool fontFollowsCharset_ = true;

    // False (and the refusal shown) while a checked edit holds a text its rule refuses.
    bool numbersAccepted() { return numbers_.accepted(this); }

private:

    TNumberEdits numbers_;
    QGridLayout* grid_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace qor
