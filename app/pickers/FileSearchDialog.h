#pragma once
// TFormFileSearch, the search picker: data files below a folder whose names contain the conditions, found
// off the GUI thread with a progress the user can cancel, collected into the picked list. CheckBox3 tells
// the caller whether the files are appended into one view or shown side by side.
#include <array>
#include <functional>

#include "app/pickers/FilePickerBase.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace qor {

class TFormFileSearch : public TFilePickerBase {
    Q_OBJECT

public:
    explicit TFormFileSearch(QWidget* parent = nullptr);

    std::array<QLineEdit*, 6> Conditions{};  // Condition1..6
    std::array<QRadioButton*, 3> Kinds{};    // RadioGroup1: time, length, all data files
    QCheckBox* CheckBox3 = nullptr;          // "Append files on multiselect"
    QPushButton* BitBtn1 = nullptr;          // search
    QLabel* Label2 = nullptr;                // rows found

    // The search of the folder in Edit1 with the conditions and the kind.
    void Search();
    // The recorder's day folder of the date (the share's year folder and yyyy-mm-dd), searched at once.
    void SearchRecorderDay(double date);
    // Runs the search walk; replaceable so that a test can run it without a progress dialog.
    std::function<std::vector<TFoundFile>(const TFileSearchQuery&)> RunSearch;

protected:
    void folderChanged(const std::string& folder) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    QLabel* conditionsA_ = nullptr;
    QLabel* conditionsB_ = nullptr;
    QLabel* limit_ = nullptr;
    QPushButton* recorderDay_ = nullptr;
};

}  // namespace qor
