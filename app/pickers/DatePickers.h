#pragma once
// The pickers by date: TFormDate (one day, for the recorder share of the search picker), TFormDateRange
// (long-term files from a start date over a number of days) and TFormTimeRange (data files of a time range
// of at most 360 minutes). The two range pickers fill Memo1 with the files found and end with OK.
#include <QDialog>

#include <array>

#include "curves/NumberEdits.h"

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace qor {

class TFormDate : public QDialog {
    Q_OBJECT

public:
    explicit TFormDate(QWidget* parent = nullptr);
    QCalendarWidget* Calendar = nullptr;
    QPushButton* Btn1 = nullptr;
    double SelectedDate() const;

protected:
    void showEvent(QShowEvent* event) override;
};
// The date picker of the search picker, made on first use and kept.
TFormDate& RecorderDateDialog(QWidget* owner);

class TFormDateRange : public QDialog {
    Q_OBJECT

public:
    explicit TFormDateRange(QWidget* parent = nullptr);
    QCalendarWidget* Calendar = nullptr;
    QLineEdit* Edit1 = nullptr;  // number of days
    std::array<QCheckBox*, 3> Levels{};
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Btn1 = nullptr;
    // The days text checked (above 1095 becomes 1095) and the resolution boxes set.
    void Check();
    void Btn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    // The texts are written again in the language switched to while the window is open.
    void changeEvent(QEvent* event) override;

private:
    void applyTexts();
    QLabel* startLabel_ = nullptr;
    QLabel* daysLabel_ = nullptr;
    TNumberEdits numbers_;
    QLabel* pathLabel_ = nullptr;
};

class TFormTimeRange : public QDialog {
    Q_OBJECT

public:
    explicit TFormTimeRange(QWidget* parent = nullptr);
    std::array<QCalendarWidget*, 2> Calendars{};  // start, end
    std::array<QSpinBox*, 2> Hours{};
    std::array<QSpinBox*, 2> Minutes{};
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Btn1 = nullptr;
    double StartTime() const;
    double EndTime() const;
    void Check();
    void Btn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    // The texts are written again in the language switched to while the window is open.
    void changeEvent(QEvent* event) override;

private:
    void applyTexts();
    QLabel* Label1 = nullptr;
    QLabel* pathLabel_ = nullptr;
};

}  // namespace qor
