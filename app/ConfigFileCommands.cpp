/*
 * Runs the File-menu commands that load a configuration or tag lists from csv files, and one that
 * writes an ini file. An import goes from the file dialog to the loader, which works under the
 * curve data lock, and then either to a failure box or to FinishImport, which records the file and
 * refreshes the trees. The lock is released before a box opens or the trees are refreshed. Loaders
 * hand their texts back through the shared LastErrorText and TagImportNotice, which are cleared
 * once shown so that they don't turn up again after a later command.
 */
#include "app/ConfigFileCommands.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>

#include "curves/PanelState.h"
#include "curves/SaveFileDialog.h"
#include "datasources/ConfigurationSource.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/PanelHooks.h"
#include "datasources/SignalGroupHooks.h"
#include "model/ClientSettings.h"
#include "model/ConfigCsv.h"
#include "model/DeviceIniExport.h"
#include "model/FileDialogTexts.h"
#include "model/LastErrorText.h"
#include "model/TagImports.h"
#include "platform/CodePage.h"
#include "signals/config/ConfigTextKeys.h"

namespace qor {

namespace {

constexpr int kOpenConfigKey = 12;   // File 12 "Open config file"
constexpr int kWinCCS7Key = 488;     // Label 488 "Open WinCC tag by S7"
constexpr int kWinCCOpcKey = 425;    // Label 425 "Open WinCC tag by OPC"
constexpr int kKepServerKey = 424;   // Label 424 "Open KEPServerEX config by OPC"
constexpr int kDeviceIniKey = 515;   // Label 515 "Export signal group infomation"
constexpr int kConfigErrorKey = 62;  // Message 62 "The imported excel configure is error! "

// The loaders take file names as bytes in Qt's file name encoding; chooseFiles uses decodeName for
// the way back.
std::string chosenBytes(const QString& file) {
    return QFile::encodeName(file).toStdString();
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor does
// that on every return path, and copying is deleted because a copy would restore twice.
class TImportWaitCursor {
public:
    TImportWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TImportWaitCursor() { QApplication::restoreOverrideCursor(); }
    TImportWaitCursor(const TImportWaitCursor&) = delete;
    TImportWaitCursor& operator=(const TImportWaitCursor&) = delete;
};

}  // namespace

// The window is also the QObject parent and deletes this object with itself, so window_ doesn't
// outlive its target.
TConfigFileCommands::TConfigFileCommands(QMainWindow* window, TOwnerWindow owner)
    : QObject(window), window_(window), owner_(owner) {}

void TConfigFileCommands::AddMenuItems(QMenu* file, QAction* before) {
    // The order here is the order in the menu. Each name serves both as the action's first text
    // and as its object name.
    const struct {
        const char* Name;
        void (TConfigFileCommands::*Run)();
    } items[] = {{"Openconfigfile1", &TConfigFileCommands::Openconfigfile1Click},
                 {"OpenWinCCtag1", &TConfigFileCommands::OpenWinCCtag1Click},
                 {"OpenWinCCtagasOPC1", &TConfigFileCommands::OpenWinCCtagasOPC1Click},
                 {"OpenKEPServerEX1", &TConfigFileCommands::OpenKEPServerEX1Click},
                 {"OpenWinCCtag2", &TConfigFileCommands::OpenWinCCtag2Click},
                 {"ExportDeviceini1", &TConfigFileCommands::ExportDeviceini1Click}};
    for (const auto& item : items) {
        auto* action = new QAction(QString::fromLatin1(item.Name), window_);
        action->setObjectName(item.Name);
        connect(action, &QAction::triggered, this, item.Run);
        // Inserting each action before the same `before` keeps the table's order; the separator
        // added last ends up between the final item and `before`.
        file->insertAction(before, action);
    }
    file->insertSeparator(before);
}

QStringList TConfigFileCommands::chooseFiles(const std::string& title, bool multiple, bool setFolder) {
    QFileDialog dialog(window_);
    // With setFolder false the dialog isn't pointed at the remembered folder, yet an accepted
    // choice still updates it below.
    if (setFolder && !ClientSettings.LastConfigFolder.empty())
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(ClientSettings.LastConfigFolder)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(FileKindFilter({"csv"}));
    dialog.setWindowTitle(toQString(title, CurrentLang, UiCharset));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // Remembered as soon as the dialog is accepted, even if the import then fails.
    ClientSettings.LastConfigFolder =
        QFile::encodeName(QFileInfo(dialog.selectedFiles().front()).absolutePath()).toStdString();
    return dialog.selectedFiles();
}

void TConfigFileCommands::showFailure(const std::string& text) {
    ShowMessageBox(owner_, MessageBoxText(LangSection::Message, 0), text);
    // Cleared only after the box: importOne passes LastErrorText itself by reference, so clearing
    // it earlier would blank the message. Leaving it filled would defeat the empty() tests that
    // choose a fallback text.
    LastErrorText.clear();
}

// Only the Config.csv path passes withGroups as true; the tag imports leave the signal groups
// unbuilt here. Groups are built before the refresh so that the trees are filled from the new
// ones.
void TConfigFileCommands::FinishImport(const std::string& fileName, bool withGroups) {
    OnlineConfigFileName = fileName;
    DataSourceMode = kDataSourceConfigCsv;
    if (withGroups)
        for (int kind : kOpeningGroupKinds) BuildSignalGroups(kind);
    RefreshSignalTrees();
    CurvePanelHooksInUse().clearDragTip();
}

bool TConfigFileCommands::OpenConfigFile(const std::string& fileName) {
    bool loaded = false;
    // The callback runs while the curve data lock is held, so it only collects the texts. They are
    // shown after the scope below has ended, and no box waits for the user with the lock held.
    std::vector<std::pair<std::string, std::string>> messages;
    {
        const TCurveDataLock lock = LockCurveData();
        loaded = LoadConfigCsv(fileName, [&](const std::string& caption, const std::string& text) {
            messages.emplace_back(caption, text);
        });
    }
    // At most one box for the file: the refusal, or what the load has to say (which it tells at once).
    if (!loaded) {
        // A refused file drops the collected messages; the loader's own reason wins over the
        // general text.
        showFailure(LastErrorText.empty() ? LangText(LangSection::Message, kConfigErrorKey) : LastErrorText);
        return false;
    }
    for (const auto& [caption, text] : messages) ShowMessageBox(owner_, caption, text);
    FinishImport(fileName, true);
    return true;
}

void TConfigFileCommands::Openconfigfile1Click() {
    const QStringList files =
        chooseFiles(LangText(CurrentLang, LangSection::File, kOpenConfigKey), false, true);
    // The empty test must come first, since front() on an empty list is undefined.
    if (files.isEmpty() || !QFileInfo::exists(files.front())) return;
    const TImportWaitCursor waitCursor;
    OpenConfigFile(chosenBytes(files.front()));
}

// Shared path of the three single-file tag imports; `import` gets the encoded file name and
// returns true on success.
void TConfigFileCommands::importOne(int titleKey, const std::function<bool(const std::string&)>& import) {
    const QStringList files = chooseFiles(MessageBoxText(LangSection::Label, titleKey), false, true);
    if (files.isEmpty() || !QFileInfo::exists(files.front())) return;
    const TImportWaitCursor waitCursor;
    const std::string fileName = chosenBytes(files.front());
    bool imported = false;
    {
        const TCurveDataLock lock = LockCurveData();
        imported = import(fileName);
    }
    // There is no fallback text here, unlike in OpenConfigFile, so an import function that returns
    // false has to leave its reason in LastErrorText.
    if (!imported) return showFailure(LastErrorText);
    FinishImport(fileName, false);
    showNotice();
}

void TConfigFileCommands::showNotice() {
    if (!TagImportNotice.empty())
        ShowMessageBox(owner_, MessageBoxText(LangSection::Message, 0), TagImportNotice, TMessageIcon::Warning);
    TagImportNotice.clear();
}

void TConfigFileCommands::OpenWinCCtag1Click() {
    // The importer returns a status code; every value other than kImportDone counts as a failure.
    importOne(kWinCCS7Key, [](const std::string& file) { return ImportWinCCTags(file) == kImportDone; });
}

void TConfigFileCommands::OpenWinCCtagasOPC1Click() {
    importOne(kWinCCOpcKey,
              [](const std::string& file) { return ImportWinCCTagsAsOpc(file) == kImportDone; });
}

void TConfigFileCommands::OpenWinCCtag2Click() {
    importOne(kTextOpenWinCCTag, ImportWinCCTagList);
}

void TConfigFileCommands::OpenKEPServerEX1Click() {
    // Several files may be chosen, and the dialog isn't sent to the remembered folder.
    const QStringList files = chooseFiles(MessageBoxText(LangSection::Label, kKepServerKey), true, false);
    if (files.isEmpty()) return;
    const TImportWaitCursor waitCursor;
    std::vector<std::string> names;
    for (const QString& file : files) names.push_back(chosenBytes(file));
    bool imported = false;
    {
        const TCurveDataLock lock = LockCurveData();
        // All files go into one call under one lock, so they succeed or fail as a single import.
        imported = ImportKepServerTags(names);
    }
    if (!imported)
        return showFailure(LastErrorText.empty() ? LangText(LangSection::Label, kTextNoKepFile)
                                                 : LastErrorText);
    // The first file chosen stands for the whole set as the configuration's name.
    FinishImport(names.front(), false);
    showNotice();
}

void TConfigFileCommands::ExportDeviceini1Click() {
    TSaveFileDialog dialog(window_);
    dialog.setNameFilter(FileKindFilter({"ini"}));
    dialog.setWindowTitle(
        toQString(MessageBoxText(LangSection::Label, kDeviceIniKey), CurrentLang, UiCharset));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const TImportWaitCursor waitCursor;
    // The export reports through this local text instead of LastErrorText, so showFailure isn't
    // involved.
    std::string errorText;
    if (!ExportDeviceIni(chosenBytes(dialog.selectedFiles().front()), errorText))
        ShowMessageBox(owner_, MessageBoxText(LangSection::Message, 0), errorText, TMessageIcon::Warning);
}

}  // namespace qor
