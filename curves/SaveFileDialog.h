#pragma once
// The dialog of every save. A name typed without an ending takes the chosen filter's ending inside the
// dialog, so that every question below is asked of the file that will be written. Before Qt's question
// whether to replace a file, it asks the one writer whether
// the program holds the chosen file open as an input (a shown data file, the template in use, a
// configuration or screen being edited): such a name is refused with a message that names it as such, and
// the dialog stays open for another name. Tests may answer in place of the user (SetSaveFileAnswer); the
// answer passes the same check.
#include <QFileDialog>

#include <functional>
#include <string>

namespace qor {

class TSaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TSaveFileDialog(QWidget* parent = nullptr, const QString& title = QString());
    // Shows the dialog until a name is taken or the user cancels; Accepted with selectedFiles() as chosen.
    int exec() override;
    // Every save dialog made since the program started (the walk of the saves counts them by title).
    static int made();
    // The holder the save is made for (a window saving the file it edits may keep its name).
    void setWriter(const void* writer) { writer_ = writer; }
    // For a window that adds its ending to every name not ending with it ("grid.v2" written as
    // "grid.v2.csv"): the dialog takes the name so, and asks its questions of that file.
    void setEndingAlwaysAdded() { endingAlwaysAdded_ = true; }

public:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followFilter(const QString& filter);

    const void* writer_ = nullptr;
    bool endingAlwaysAdded_ = false;
};

// The ending of a name filter's first pattern ("Text (*.csv *.txt)" gives "csv"); "" for a filter that
// takes any name.
QString FilterEnding(const QString& filter);

// The name with the ending added when its last part has none (the file dialog's own rule for its default
// ending); with alwaysAdded, unless it already ends with it, in any case ("grid.v2" gives "grid.v2.csv").
QString WithEnding(const QString& name, const QString& ending, bool alwaysAdded = false);

// A file name as the system spells it (the 8-bit bytes of QFile::encodeName).
std::string SaveFileNameBytes(const QString& name);

// The message when the name is a file the program holds open, else "".
std::string HeldOpenRefusal(const std::string& fileName, const void* writer = nullptr);

// Tests: answers a save dialog (its title, its name filters) with a file name, "" for Cancel; null gives
// the dialogs back to the user.
using TSaveFileAnswer = std::function<QString(const QString& title, const QStringList& filters)>;
void SetSaveFileAnswer(TSaveFileAnswer answer);

}  // namespace qor
