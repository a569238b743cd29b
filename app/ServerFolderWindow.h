#pragma once
// TFrmSetQORServerPath, "Set paths of QORServer": the list of recording-server folders the client can
// follow, edited in a grid of 20 rows and saved as QORServer.ini in the program folder, from which the
// main window builds its "Select QORServer" menu (app/AnalysisMenus.h). The file's text is a plain
// function, so that tests reach it without a window.
#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QTableWidget;

#include "platform/FileWriter.h"

namespace qor {

inline constexpr int kServerFolderRows = 20;
using TServerFolderRows = std::array<std::string, kServerFolderRows>;

// QORServer.ini as the window writes it: "[Path]", one line "n=folder" per row 1..20 (an empty row gives
// "n="), and "Selected=" with the selected folder only when it is not the program folder with its trailing
// backslash. Lines end with CR LF, except the last.
std::string ServerFolderIniText(const TServerFolderRows& rows, const std::string& selectedFolder,
                                const std::string& programFolder);

// Writes the file into the program folder through the one writer, replacing an existing one whole or not
// at all; the outcome says why when it was not written.
TWriteOutcome SaveServerFolderIni(const std::string& exeDir, const TServerFolderRows& rows,
                                  const std::string& selectedFolder);

class TFrmSetQORServerPath : public QDialog {
    Q_OBJECT

public:
    explicit TFrmSetQORServerPath(QWidget* owner);

    // The folders known to the main window (its server list), shown from row 1 at every showing; rows
    // beyond the list keep their text.
    std::function<std::vector<std::string>()> KnownFolders;
    // The file was saved: the main window builds its server menu anew.
    std::function<void()> Saved;

    QTableWidget* StringGrid1() const { return grid_; }
    QPushButton* BitBtn1() const { return save_; }
    QPushButton* BitBtn2() const { return close_; }

    void FormShow();
    // Saves QORServer.ini and closes; when the file cannot be written the window stays open.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TServerFolderRows rows() const;
    // The font of the chosen character set; the folder column and the window as wide as the widest folder.
    void fitToTexts();

    QTableWidget* grid_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace qor
