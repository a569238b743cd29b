#pragma once
// TfrmLongTerm, the window of the long-term data file builder: the start and end days, the time base of 1
// to 60 seconds with the longest span it allows, and the snapshot folder. OK builds the file
// (datasources/LongTermBuilder.h) behind a progress dialog and closes the window when the file is done.
#include <QDialog>

#include <functional>
#include <string>

#include "datasources/LongTermBuilder.h"

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qor {

class TfrmLongTerm : public QDialog {
    Q_OBJECT

public:
    explicit TfrmLongTerm(QWidget* parent = nullptr);

    // Edit4, the snapshot folder.
    void SetFolder(const std::string& folder);
    std::string Folder() const;

    void ComboBox1Change();
    void Button1Click();
    void BitBtn1Click();

    QCalendarWidget* MonthCalendar1() const { return startDay_; }
    QCalendarWidget* MonthCalendar2() const { return endDay_; }
    QComboBox* ComboBox1() const { return timeBase_; }
    QLineEdit* Edit(int number) const;

    // How the build waits for its frames (a progress dialog); tests replace it.
    std::function<std::string(const QString& title, TWorkProgress& progress,
                              const std::function<void()>& work)>
        RunInBackground;
    // The result of the last build.
    const TLongTermResult& LastResult() const { return lastResult_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    QCalendarWidget* startDay_ = nullptr;
    QCalendarWidget* endDay_ = nullptr;
    QComboBox* timeBase_ = nullptr;
    QLineEdit* edits_[4] = {};
    QPushButton* selectFolder_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* labels_[5] = {};
    TLongTermResult lastResult_;
};

}  // namespace qor
