#pragma once
// The File menu's commands that move data across the program's border: "Export data from file..." (the
// export window TfrmExport, made on first use and kept), "Open the third custom format data file" (a
// telegram file converted into a data file beside it and opened), "Create and open the third open
// uncompressed data file" (the demonstration file of the open text-header format, written into the
// program folder and opened) and the disabled item of its compressed sibling.
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

#include "datasources/MessageBoxHook.h"

class QAction;
class QMenu;
class QWidget;

namespace qor {

class TfrmExport;

class TForeignDataCommands : public QObject {
    Q_OBJECT

public:
    struct TContext {
        QWidget* Window = nullptr;
        TOwnerWindow Owner = 0;
        std::function<void()> Opened;  // a data file was opened: the caption and the menu checks follow
    };
    explicit TForeignDataCommands(TContext context);

    // The items into the File menu before `before`.
    void AddMenuItems(QMenu* file, QAction* before);

    void Exportdatafromfile1Click();
    TfrmExport* ExportWindow();
    // The telegram file once chosen: converted (unless its data file exists) and opened. True when opened.
    bool OpenThirdPartyData(const std::string& telegramFile);
    void OpenThirdPartyData1Click();
    // The demonstration file written (unless it exists) and opened. True when opened.
    bool Createthirddatafile1Click();

private:
    TContext context_;
    QPointer<TfrmExport> export_;
    std::string lastImportFolder_;
};

}  // namespace qor
