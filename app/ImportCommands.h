#pragma once
// The import commands of the main window: the five CSV and text imports and the long-term builder's item
// in the File menu, the two fermentation imports in the Control menu. Each import asks for its input, asks
// before an existing data file is replaced (No opens the existing one), reads and writes on a thread of its
// own behind a progress dialog that can cancel, and opens the written file on the post-import open sequence.
// A refused input is reported with the line that was wrong; a failed or cancelled import leaves no file.
// Once the file is open, a box tells what the input held that the import could not read as it stands.
//
// The reading and writing are datasources/CsvImport.h, FermentationImport.h and ImportDataFile.h; the items
// here only choose files, ask and show.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "datasources/CsvImport.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/WorkProgress.h"

class QAction;
class QMenu;
class QWidget;

namespace qor {

class TfrmLongTerm;

class TImportCommands : public QObject {
    Q_OBJECT

public:
    struct TContext {
        QWidget* Window = nullptr;
        TOwnerWindow Owner = 0;
        std::function<void()> Opened;  // a data file was opened: the caption and the menu checks follow
    };
    explicit TImportCommands(TContext context);

    // The import items and the long-term builder's item into the File menu before `before`, the fermentation
    // items at the end of the Control menu.
    void AddMenuItems(QMenu* file, QAction* before, QMenu* control);

    // The commands once their files are chosen. True when a data file was opened.
    bool ImportCsv(TCsvImportKind kind, const std::vector<std::string>& files);
    bool ImportMotherLiquor(const std::string& file);
    bool ImportMainTank(const std::string& file);
    // "Seconds merge of long-term data...": the builder's window, made on first use, shown modally.
    void SecondsmergeoflongtermdataClick();
    TfrmLongTerm* LongTermWindow() const;

    // How the commands ask before replacing a file and how they wait for the work; tests replace them.
    std::function<bool(const std::string& outputName)> ConfirmOverwrite;
    std::function<std::string(const QString& title, TWorkProgress& progress,
                              const std::function<void()>& work)>
        RunInBackground;

private:
    struct TImportJob;
    bool Run(const TImportJob& job);
    // The post-import open sequence with the written (or kept) file.
    bool OpenOutput(const std::string& output);
    std::vector<std::string> ChooseFiles(const QString& title, const char* ending, bool multiple);
    void ShowBox(const std::string& text) const;

    TContext context_;
    QPointer<TfrmLongTerm> longTerm_;
};

}  // namespace qor
