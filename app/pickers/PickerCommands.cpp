/*
 * Runs the picker windows and turns what they collected into one call of the opening callback.
 * Each command makes its window on first use, shows it modally and, once accepted, reads the file
 * names and passes them on with an open mode. The two multi-file commands share one window and
 * differ only in title and mode. The UTC window is just shown and gives nothing back.
 */
#include "app/pickers/PickerCommands.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>

#include <utility>

#include "app/DataFileOpening.h"
#include "app/pickers/DatePickers.h"
#include "app/pickers/FileSearchDialog.h"
#include "app/pickers/FileSelectDialog.h"
#include "app/pickers/UtcDialog.h"
#include "curves/commands/PanelMouseGestures.h"
#include "datasources/MessageBoxHook.h"
#include "model/ClientSettings.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kOpenMultiTipKey = 5;       // ShowTip 5 "Open multi data files"
constexpr int kOpenAloneLabelKey = 500;   // Label 500 "Open multi data files alone"
constexpr int kSearchDataFilesKey = 567;  // Label 567 "Search data files"

QString pickerTitle(LangSection section, int key) {
    return toQString(MessageBoxText(section, key), CurrentLang, UiCharset);
}

// Turns a memo into file names, one per line, in the file name encoding; empty lines are dropped,
// so "a", an empty line and "b" give two names.
std::vector<std::string> memoLines(const QPlainTextEdit* memo) {
    std::vector<std::string> lines;
    for (const QString& line : memo->toPlainText().split('\n', Qt::SkipEmptyParts))
        lines.push_back(QFile::encodeName(line).toStdString());
    return lines;
}

}  // namespace

TPickerCommands::TPickerCommands(QWidget* window, TOpenFiles open)
    : QObject(window), window_(window), open_(std::move(open)) {}

TFormFileSelect* TPickerCommands::FileSelect() const {
    return fileSelect_;
}

TFormFileSearch* TPickerCommands::FileSearch() const {
    return fileSearch_;
}

// An accepted picker without files, or a missing callback, opens nothing.
void TPickerCommands::openPicked(const std::vector<std::string>& files, int16_t mode) {
    if (!files.empty() && open_) open_(files, mode);
}

void TPickerCommands::runFileSelect(int16_t mode) {
    // The QPointer turns null if the window is destroyed, so a new one is made then instead of
    // using a dangling pointer.
    if (fileSelect_ == nullptr) fileSelect_ = new TFormFileSelect(window_);
    if (fileSelect_->exec() != QDialog::Accepted) return;
    ClientSettings.DataDialogFolder = fileSelect_->SelectedFolder();
    const std::vector<std::string> files = fileSelect_->PickedFiles();
    // The names are already copied; clearing the memo lets the kept window start with an empty
    // list next time. A cancel returns earlier and leaves the memo as it was.
    fileSelect_->Memo1->clear();
    openPicked(files, mode);
    LegendHitArea = 0;
    LegendHitSlot = 0;
}

void TPickerCommands::OpenMultiDataFiles() {
    // Made here already, because the title must be set before runFileSelect shows the window.
    if (fileSelect_ == nullptr) fileSelect_ = new TFormFileSelect(window_);
    fileSelect_->setWindowTitle(pickerTitle(LangSection::ShowTip, kOpenMultiTipKey));
    runFileSelect(kOpenModeInRow);
}

void TPickerCommands::Compare() {
    if (fileSelect_ == nullptr) fileSelect_ = new TFormFileSelect(window_);
    fileSelect_->setWindowTitle(pickerTitle(LangSection::Label, kOpenAloneLabelKey));
    runFileSelect(kOpenModeSideBySide);
}

void TPickerCommands::SearchDataFiles() {
    if (fileSearch_ == nullptr) fileSearch_ = new TFormFileSearch(window_);
    fileSearch_->setWindowTitle(pickerTitle(LangSection::Label, kSearchDataFilesKey));
    if (fileSearch_->exec() != QDialog::Accepted) return;
    ClientSettings.SearchDialogFolder = fileSearch_->SelectedFolder();
    const std::vector<std::string> files = fileSearch_->PickedFiles();
    fileSearch_->Memo1->clear();
    // The check box is read after the dialog has closed, which works because the window is kept,
    // not deleted.
    openPicked(files, fileSearch_->CheckBox3->isChecked() ? kOpenModeInRow : kOpenModeSideBySide);
    LegendHitArea = 0;
    LegendHitSlot = 0;
}

void TPickerCommands::OpenByDateRange() {
    if (dateRange_ == nullptr) dateRange_ = new TFormDateRange(window_);
    if (dateRange_->exec() == QDialog::Accepted) openPicked(memoLines(dateRange_->Memo1), kOpenModeInRow);
}

void TPickerCommands::OpenByTimeRange() {
    if (timeRange_ == nullptr) timeRange_ = new TFormTimeRange(window_);
    if (timeRange_->exec() == QDialog::Accepted) openPicked(memoLines(timeRange_->Memo1), kOpenModeInRow);
}

void TPickerCommands::ShowUtc() {
    if (utc_ == nullptr) utc_ = new TfrmUTC(window_);
    utc_->exec();
}

}  // namespace qor
