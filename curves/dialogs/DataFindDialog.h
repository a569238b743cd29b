#pragma once
// TfrmDataFind: finds the first sample of the curve the curve pop-up was opened on, from the first visible
// sample on, that meets a condition. The caller reads Result (0 when nothing was found) after the modal
// dialog and moves the view there.
#include <QDialog>

#include "curves/NumberEdits.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qor {

class TfrmDataFind : public QDialog {
    Q_OBJECT

public:
    explicit TfrmDataFind(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;  // the curve's name
    QLabel* Label2 = nullptr;  // its comment
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    double Result = 0;  // the time found (a date-time), 0 when nothing matched

    // The show: the curve of the pop-up, its texts and the condition that suits its kind.
    void FormShow();
    // The search; the dialog closes whether or not something matched.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int area_ = 0;
    int slot_ = 0;
    TNumberEdits numbers_;
};

}  // namespace qor
