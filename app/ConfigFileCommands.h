#pragma once
// The File-menu commands that replace the acquisition configuration from a file (a Config.csv file, the
// WinCC tag exports, KEPServerEX tag exports) or write the channel grouping out as Device.ini. The
// parsing lives in model/TagImports.h and model/DeviceIniExport.h; this class asks for the files, reports
// failures and brings the trees up to date after a successful import.
#include <QObject>

#include <functional>
#include <string>

#include "datasources/MessageBoxHook.h"

class QAction;
class QFileDialog;
class QMainWindow;
class QMenu;

namespace qor {

class TConfigFileCommands : public QObject {
    Q_OBJECT

public:
    TConfigFileCommands(QMainWindow* window, TOwnerWindow owner);

    // Adds the six items to the File menu before `before`.
    void AddMenuItems(QMenu* file, QAction* before);

    void Openconfigfile1Click();
    void OpenWinCCtag1Click();
    void OpenWinCCtagasOPC1Click();
    void OpenKEPServerEX1Click();
    void OpenWinCCtag2Click();
    void ExportDeviceini1Click();

    // What the commands do once a file is chosen (tests call these with their own files).
    bool OpenConfigFile(const std::string& fileName);
    // After a successful import: the chosen file names the configuration, the trees are rebuilt.
    void FinishImport(const std::string& fileName, bool withGroups);

private:
    // The open dialog of the imports: the chosen files, empty when cancelled.
    QStringList chooseFiles(const std::string& title, bool multiple, bool setFolder);
    void showFailure(const std::string& text);
    // After a tag import: which names lost characters the stored code page lacks, in one box.
    void showNotice();
    // One of the single-file imports: the dialog with that title, then the import under the curve data lock.
    void importOne(int titleKey, const std::function<bool(const std::string&)>& import);

    QMainWindow* window_;
    TOwnerWindow owner_;
};

}  // namespace qor
