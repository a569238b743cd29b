#pragma once
// The dialog of every save. It proposes the untitled name in the shown language (a window may propose
// another); an open dialog proposes none, as there is no file to open by that name. A name typed that does
// not end with one of the chosen filter's endings takes its ending inside the dialog ("plant.v2" becomes
// "plant.v2.csv", so that the file is listed by the open dialog of its kind), and every question below is
// asked of the file that will be written. Before Qt's question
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

public:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followFilter(const QString& filter);

    // The endings the chosen filter names, else the dialog's default ending.
    QStringList chosenEndings() const;

    const void* writer_ = nullptr;
};

// The endings of a name filter's patterns ("Text (*.csv *.txt)" gives "csv", "txt"); none for a filter that
// takes any name.
QStringList FilterEndings(const QString& filter);

// The name as it is when it ends with one of the endings (in any case), else with the first one added
// ("grid" and "grid.v2" give "grid.csv" and "grid.v2.csv"); a folder or no ending leaves it as it is.
QString WithEnding(const QString& name, const QStringList& endings);

// A file name as the system spells it (the 8-bit bytes of QFile::encodeName).
std::string SaveFileNameBytes(const QString& name);

// The message when the name is a file the program holds open, else "".
std::string HeldOpenRefusal(const std::string& fileName, const void* writer = nullptr);

// Tests: answers a save dialog (its title, its name filters) with a file name, "" for Cancel; null gives
// the dialogs back to the user.
using TSaveFileAnswer = std::function<QString(const QString& title, const QStringList& filters)>;
void SetSaveFileAnswer(TSaveFileAnswer answer);

}  // namespace qor
