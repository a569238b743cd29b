/*
 * Fills menus from folders and turns a click on a template into a new view of the curves. A
 * template item carries its file path as its text, and a click hands that path to qorSwitch, which
 * reads the file, empties the view, writes the template into the program-wide model variables and
 * has the view drawn again. The report road shares the drawing and dock steps but ends paused and
 * with monitoring off. Server and plug-in items work through lambdas that keep an index or a path.
 * The constructor makes the menus, so it comes before AtFormShow, which fills them, and
 * AtDeferredStart, which adds one more folder.
 */
#include "app/AnalysisMenus.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "app/CommandLine.h"
#include "app/DataFileOpening.h"
#include "app/MainCommandMenus.h"
#include "app/ServerFolderWindow.h"
#include "app/TemplateFolders.h"
#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/StatGridRows.h"
#include "curves/statistics/StatisticsSettingsDialog.h"
#include "curves/templates/AnalysisFile.h"
#include "curves/templates/AnalysisSaveDialog.h"
#include "curves/templates/TemplateViewSettings.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OpenedDataFiles.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/FileDialogTexts.h"
#include "model/ProgramFolders.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "online/CommandEndpoints.h"
#include "platform/CodePage.h"
#include "platform/NamedLock.h"

namespace qor {

// Set by the constructor and emptied by the destructor. A caller has to test it first, because
// calling an empty std::function throws.
std::function<void(const std::string& file)> ApplyTemplateFromOutside;

namespace {

constexpr const char* kTemplateExtension = ".qor";
constexpr const char* kPluginExtension = ".exe";
constexpr const char* kStartTemplateName = "config.qor";
constexpr double kHighRateOnlineTimeSpan = 60000.0;
// The wait is a sleep of the calling thread, so a window on that thread does not react for this
// half second.
constexpr unsigned long kMonitoringSettleMs = 500;
constexpr int kPluginWatchMs =
    250;  // how often a running plug-in is looked for  // the online reader finishes its cycle meanwhile

// Text-table keys.
constexpr int kAnalysisMenuKey = 0;  // Analysis 0 "&Analysis"
constexpr int kSaveAsKey = 4;        // File 4 "Save analysis as"
constexpr int kCloseKey = 5;         // File 5 "&Close analysis file"
constexpr int kPluginsKey = 24;      // File 24 "P&lugins"
constexpr int kOpenTitleKey = 1;     // ShowTip 1 "Open Analysis file"
constexpr int kSaveTitleKey = 2;     // ShowTip 2 "Save Analysis"

// The detour over unsigned char is needed because std::toupper is undefined for negative values,
// which bytes above 127 have where char is signed. The result serves comparisons; files are opened
// by their unchanged names.
std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

QString menuText(const std::string& text) {
    return toQString(text, CurrentLang, UiCharset);
}

// Counterpart of fileBytes: names go into menu items with this one and come back with the other.
// Table texts go through menuText instead, since they are in the interface's character set and not
// in the file system's.
QString fileText(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string fileBytes(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// A relative name is resolved against the current directory, and the result ends in a slash:
// "/data/t.qor" gives "/data/".
std::string folderOf(const std::string& file) {
    return fileBytes(QFileInfo(fileText(file)).absolutePath()) + "/";
}

// The item's text is the one place where its path is kept, so changing the text of a template or
// server item would change the file or folder it stands for.
std::string itemFile(const QAction* item) {
    return fileBytes(item->text());
}

}  // namespace

// The window must not be null: it becomes the parent of this object, the menus and the actions.
// The panel is also held in a QPointer, which turns null when the panel is destroyed; later code
// tests that one before drawing.
TAnalysisMenus::TAnalysisMenus(const TAnalysisMenusContext& context)
    : QObject(context.Window), context_(context), panelAlive_(context.Panel) {
    QMainWindow* window = context_.Window;
    analysisMenu_ = new QMenu(menuText(LangText(LangSection::Analysis, kAnalysisMenuKey)), window);
    analysisMenu_->menuAction()->setObjectName("Analysis1");
    serverMenu_ = new QMenu(QStringLiteral("Select QORServer"), window);
    serverMenu_->menuAction()->setObjectName("SelectQORServer1");
    pluginMenu_ = new QMenu(menuText(LangText(LangSection::File, kPluginsKey)), window);
    pluginMenu_->menuAction()->setObjectName("Plugins1");

    // The File menu's template tool buttons; the command menus place them on the tool bar by name.
    auto button = [&](const char* name, int hintKey, void (TAnalysisMenus::*run)()) {
        auto* action = new QAction(menuText(LangText(LangSection::ShowTip, hintKey)), window);
        action->setObjectName(name);
        action->setToolTip(action->text());
        connect(action, &QAction::triggered, this, run);
    };
    button("ToolButton9", kOpenTitleKey, &TAnalysisMenus::Openanalysisfile1Click);
    button("ToolButton22", kSaveTitleKey, &TAnalysisMenus::ToolButton22Click);

    // The file name is captured by value because a queued call runs after the caller has returned.
    // On this object's own thread the template is applied before the call returns; from another
    // thread the caller goes on at once. With -1 no item's index matches, so applying the template
    // leaves every template item unchecked.
    ApplyTemplateFromOutside = [this](const std::string& file) {
        QMetaObject::invokeMethod(
            this, [this, file] { qorSwitch(file, -1, false); },
            QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
    };
    PanelCommands.CloseAnalysisFile = CloseAnalysisFile;
}

TAnalysisMenus::~TAnalysisMenus() {
    // The installed function holds a pointer to this object, so it must not outlive it.
    ApplyTemplateFromOutside = nullptr;
}

// Each item is inserted before the same action, the one that follows `after`, which keeps the four
// in the order of the calls below. With A, B, C in the menu and `after` = A, they land between A
// and B. When `after` is last or not in the menu, `before` is null and insertAction appends.
void TAnalysisMenus::AddFileItems(QMenu* file, QAction* after) {
    const QList<QAction*> actions = file->actions();
    const qsizetype at = actions.indexOf(after);
    QAction* before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
    auto item = [&](const char* name, const QString& caption, void (TAnalysisMenus::*run)()) {
        auto* action = new QAction(caption, context_.Window);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, run);
        file->insertAction(before, action);
    };
    item("Openanalysisfile1", QStringLiteral("&Open analysis file"), &TAnalysisMenus::Openanalysisfile1Click);
    item("Saveanalysisfile1", QStringLiteral("&Save analysis file"), &TAnalysisMenus::Saveanalysisfile1Click);
    item("AnalysisfileSaveas1", menuText(LangText(LangSection::File, kSaveAsKey) + "..."),
         &TAnalysisMenus::AnalysisfileSaveas1Click);
    item("Closeanalysisfile1", menuText(LangText(LangSection::File, kCloseKey)),
         &TAnalysisMenus::Closeanalysisfile1Click);
}

// ---- The Analysis menu ----

void TAnalysisMenus::MenuFileAdd(QMenu* menu, const std::string& folder, const std::string& extension) {
    for (const std::string& file : FilesEndingWith(folder, extension)) {
        const std::string lower = lowerCase(file);
        // The search covers the items of all menus filled so far, not just this one, so a file
        // already listed in a submenu is not listed again elsewhere.
        const bool listed =
            std::any_of(analysisItems_.begin(), analysisItems_.end(),
                        [&](const QAction* item) { return lowerCase(itemFile(item)) == lower; });
        if (listed) continue;
        auto* item = new QAction(fileText(file), context_.Window);
        // Taken before the push_back, so it is the item's own position: with three items listed,
        // the new one gets index 3. The click handler and the check marks in qorSwitch rely on it,
        // so items must not be removed from analysisItems_ or reordered.
        const int index = static_cast<int>(analysisItems_.size());
        item->setCheckable(true);
        item->setToolTip(item->text());
        connect(item, &QAction::triggered, this, [this, index] {
            qorSwitch(itemFile(analysisItems_[static_cast<size_t>(index)]), index, false);
        });
        analysisItems_.push_back(item);
        menu->addAction(item);
    }
}

void TAnalysisMenus::MenuFileScan(QMenu* menu, const std::string& folder, const std::string& extension) {
    // The places may overlap, for instance when the given folder is the program folder;
    // MenuFileAdd skips what an earlier place has already listed.
    for (const std::string& place :
         {folder, ExeDir + "\\", CmdLineAnalysisFolder, std::string("c:\\"), std::string("d:\\")})
        MenuFileAdd(menu, place, extension);
}

// Also clears the marks of all other items; when the file is not listed, no item stays checked.
void TAnalysisMenus::checkItemsNamed(const std::string& file) {
    const std::string wanted = upperCase(file);
    for (QAction* item : analysisItems_) item->setChecked(upperCase(itemFile(item)) == wanted);
}

// Applies a template: the file is checked and read whole before anything changes; then monitoring is
// switched off, the view emptied and the template put into it, the data reloaded (or the panel redrawn
// when no data file is open), the time base kept within the loaded range, the docks shown as saved, and
// monitoring and the pause restored.
void TAnalysisMenus::qorSwitch(const std::string& file, int checkedIndex, bool fromDialog) {
    const TOwnerWindow owner = context_.Owner;
    const std::string tag = "TForm1.qorSwitch";
    std::optional<TAnalysisTemplate> parsed;
    // Nothing has been touched up to here, so a file that fails the check or the reading leaves
    // view, monitoring and pause as they were.
    if (CheckAnalysisFileVersion(file, owner, tag)) parsed = ReadAnalysisTemplateFile(file, owner, tag);
    if (parsed) {
        // Both states are noted before the first change, because the steps below switch monitoring
        // off and the end of the method needs the earlier values.
        const bool wasMonitoring = MonitoringOn;
        const bool wasPaused = ViewPaused;
        if (wasMonitoring) {
            // This is a toggle, not an "off" command: called while monitoring is off it would
            // start it, hence the test before each call.
            ToggleMonitoringSwitch();
            QThread::msleep(kMonitoringSettleMs);
        }
        if (HasHighRatePacketConnection()) OnlineTimeSpan = kHighRateOnlineTimeSpan;
        if (ShowCurveClean()) {
            ApplyAnalysisTemplateFile(file, *parsed);
            if (context_.Commands != nullptr) context_.Commands->SyncChecks();
            if (fromDialog) {
                // The scan has to come before the check mark: a file chosen from a folder not
                // listed so far gets its menu item only here.
                MenuFileScan(analysisMenu_, folderOf(file), kTemplateExtension);
                checkItemsNamed(file);
            } else {
                for (size_t i = 0; i < analysisItems_.size(); ++i)
                    analysisItems_[i]->setChecked(static_cast<int>(i) == checkedIndex);
            }
            showAppliedTemplate();
            if (PanelCommands.UpdateMonitorRequestFile) PanelCommands.UpdateMonitorRequestFile();
            applyDockStates();
        }
        // Runs even when the view could not be emptied, since monitoring was stopped before that
        // attempt. The second test keeps the toggle from switching monitoring off if it is already
        // on again.
        if (wasMonitoring && !MonitoringOn) ToggleMonitoringSwitch();
        // Only an earlier pause is brought back; if the view was running, ViewPaused is left as
        // the steps above set it.
        if (wasPaused) {
            ViewPaused = true;
            SetPlayTimerEnabled(false);
        }
    }
    // The legend hit is forgotten on every path, also when the template was refused.
    LegendHitArea = 0;
    LegendHitSlot = 0;
}

// The view of a template just applied: curves counted, loaded and drawn, the time base fitted to the data.
void TAnalysisMenus::showAppliedTemplate() {
    CountAreaCurves();
    StatGridDirty = 1;
    if (OpenedDataFileCount >= 1)
        ResetViewAfterOpen(context_.Owner);
    else if (panelAlive_ != nullptr)
        panelAlive_->AllRefresh();
    // The times are in days, so the quotient is milliseconds per pixel at which the whole range
    // just fills the plot. Half a day over 1000 pixels gives 43200: a time base of 60000 comes
    // down to 43200, one of 20000 stays. The tests keep out an empty range and a division by a
    // zero width.
    if (DataEndTime > DataBeginTime && PlotWidth > 0) {
        const double fullRange = (DataEndTime - DataBeginTime) * kMsPerDay / PlotWidth;
        if (fullRange < TimeBase) TimeBase = fullRange;
    }
    // Comes last and applies without data too, so the minimum wins over the fit when a very short
    // range gives a smaller value.
    TimeBase = std::max(TimeBase, kMinTemplateTimeBase);
}

// The report jobs' road: the menus' check marks and the monitor request file stay as they are, and
// monitoring, once switched off for the template, stays off.
bool TAnalysisMenus::qorSwitchDOV(const std::string& file, const std::string& callerTag) {
    const TOwnerWindow owner = context_.Owner;
    const std::string tag = callerTag + "  TForm1.qorSwitch";
    if (!CheckAnalysisFileVersion(file, owner, tag)) return false;
    const std::optional<TAnalysisTemplate> parsed = ReadAnalysisTemplateFile(file, owner, tag);
    if (!parsed) return false;
    // The lambda may hold references to these locals because applyOverCleanView calls it before
    // returning and does not keep it.
    return applyOverCleanView([&] { ApplyAnalysisTemplateFile(file, *parsed); });
}

bool TAnalysisMenus::applyKeptTemplate(const TAnalysisTemplate& parsed) {
    return applyOverCleanView([&] { ApplyAnalysisTemplate(parsed); });
}

bool TAnalysisMenus::applyOverCleanView(const std::function<void()>& apply) {
    // Monitoring is stopped before the template replaces the view, so that no online cycle writes into the
    // buffers being emptied.
    if (MonitoringOn) {
        ToggleMonitoringSwitch();
        QThread::msleep(kMonitoringSettleMs);
    }
    // On this early return the template is not applied and the pause and play timer are untouched,
    // but monitoring stays off if it was on.
    if (!ShowCurveClean()) return false;
    apply();
    // The view stands still for its picture: this program draws the areas of a template only while the
    // view is paused (a running view is drawn by the play timer, which is stopped here).
    SetPlayTimerEnabled(false);
    ViewPaused = true;
    if (context_.Commands != nullptr) context_.Commands->SyncChecks();
    showAppliedTemplate();
    applyDockStates();
    LegendHitArea = 0;
    LegendHitSlot = 0;
    return true;
}

void TAnalysisMenus::applyDockStates() {
    // The saved values are read when this array is built, so the template must already be in the
    // model. A missing dock is skipped.
    const std::pair<QDockWidget*, int32_t> docks[] = {{context_.TreeDock, SavedTreeVisible},
                                                      {context_.GridDock, SavedGridVisible}};
    for (const auto& [dock, shown] : docks)
        if (dock != nullptr) dock->setVisible(shown != 0);
}

void TAnalysisMenus::storeDockStates() {
    // A missing dock is stored as hidden. isVisible is also false for a dock whose main window is
    // hidden, so the states are meant to be taken while the window is showing.
    SavedTreeVisible = context_.TreeDock != nullptr && context_.TreeDock->isVisible() ? 1 : 0;
    SavedGridVisible = context_.GridDock != nullptr && context_.GridDock->isVisible() ? 1 : 0;
}

// ---- Server folders ----

void TAnalysisMenus::QORServerPathGet() {
    for (QAction* item : serverItems_) {
        serverMenu_->removeAction(item);
        // Deleted later rather than at once, so that an item whose signal is still being handled
        // survives until control is back in the event loop.
        item->deleteLater();
    }
    serverItems_.clear();
    const TServerFolders found = ReadServerFolders(ExeDir, IsNamedLockHeld(kRecordingServerLockName));
    // This list and serverItems_ run in parallel: the same index means the same folder in both.
    // The items are cleared above and added in the list's order, and the click handlers depend on
    // that.
    serverFolders_ = found.Folders;
    for (const std::string& folder : serverFolders_) addServerItem(folder);
    ServerDir = found.Selected;
    for (QAction* item : serverItems_) item->setChecked(itemFile(item) == ServerDir);
}

void TAnalysisMenus::addServerItem(const std::string& folder) {
    auto* item = new QAction(fileText(folder), context_.Window);
    item->setCheckable(true);
    const size_t index = serverItems_.size();
    connect(item, &QAction::triggered, this, [this, index] {
        // Qt has already flipped the clicked item's mark by now. Clearing all marks and setting
        // this one makes the choice exclusive and keeps a second click on the current folder from
        // unchecking it.
        for (QAction* other : serverItems_) other->setChecked(false);
        serverItems_[index]->setChecked(true);
        // Monitoring stops before ServerDir changes, so it is not running while the folder and its
        // configuration are exchanged. It is not started again here.
        if (MonitoringOn) ToggleMonitoringSwitch();
        ServerDir = serverFolders_[index];
        if (LoadServerOnlineConfig) LoadServerOnlineConfig(ServerDir);
        // Adds to the list only: templates of the folder chosen before stay in the menu.
        MenuFileScan(analysisMenu_, ServerDir, kTemplateExtension);
    });
    serverItems_.push_back(item);
    serverMenu_->addAction(item);
}

void TAnalysisMenus::AddSetupItems(QMenu* setup) {
    setup->addSeparator();
    auto* item = new QAction(QStringLiteral("Set paths of QORServer..."), context_.Window);
    item->setObjectName("SetpathsofQORServer1");
    connect(item, &QAction::triggered, this, &TAnalysisMenus::SetpathsofQORServer1Click);
    setup->addAction(item);
}

void TAnalysisMenus::SetpathsofQORServer1Click() {
    // The QPointer is null before the first use and again if the dialog has been destroyed, so the
    // dialog and its two callbacks are then made anew. KnownFolders reads the list at each call
    // and so gives the folders as last rebuilt.
    if (serverFolderWindow_ == nullptr) {
        serverFolderWindow_ = new TFrmSetQORServerPath(context_.Window);
        serverFolderWindow_->KnownFolders = [this] { return serverFolders_; };
        serverFolderWindow_->Saved = [this] { QORServerPathGet(); };
    }
    serverFolderWindow_->exec();
}

// ---- Plug-ins ----

void TAnalysisMenus::PluginsAdd(QMenu* menu, const std::string& folder, const std::string& extension) {
    // There is no search for items already listed, unlike in MenuFileAdd: adding the same folder
    // twice lists its plug-ins twice.
    for (const TPluginFile& plugin : PluginFiles(folder, extension)) {
        auto* item = new QAction(fileText(plugin.Caption), context_.Window);
        item->setToolTip(fileText(plugin.Path));
        const std::string path = plugin.Path;
        connect(item, &QAction::triggered, this, [this, path] {
            // The program may have been removed since the menu was filled; the click then does
            // nothing.
            if (!QFileInfo::exists(fileText(path))) return;
            QMainWindow* window = context_.Window;
            // The plug-in gets the window's id and enables the window again with copy-data command 0; a
            // plug-in that ends without sending it (a crash) enables it by ending. It is started detached, so
            // that it outlives the client as before, and watched by its process id.
            qint64 pid = 0;
            // The window is disabled only after a successful start; otherwise there would be no
            // process whose end enables it again.
            if (!QProcess::startDetached(fileText(path), {QString::number(window->winId())}, {}, &pid))
                return;
            window->setEnabled(false);
            auto* watch = new QTimer(window);
            connect(watch, &QTimer::timeout, window, [window, watch, pid] {
                // Signal 0 delivers nothing and only asks whether the process exists. Success
                // means it runs, and an error such as EPERM means it exists but may not be
                // signalled; only ESRCH says it is gone. Enabling a window that is already enabled
                // has no effect, so this does not disturb the copy-data road.
                if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return;
                window->setEnabled(true);
                watch->deleteLater();
            });
            watch->start(kPluginWatchMs);
        });
        pluginItems_.push_back(item);
        menu->addAction(item);
    }
}

// ---- Start-up ----

void TAnalysisMenus::AtFormShow(bool templateOnCommandLine) {
    // The report jobs' template folders, each as a submenu of its own, only when both exist.
    if (MissingReportTemplateFolder(ExeDir).empty()) {
        // Paired by position with kReportTemplateFolders, so a folder added there needs a name
        // here, or the loop reads past the end of this array.
        const char* const objectNames[] = {"TimeTemplateMenu", "LenTemplateMenu"};
        for (size_t at = 0; at < std::size(kReportTemplateFolders); ++at) {
            QMenu* submenu = analysisMenu_->addMenu(QString::fromLatin1(kReportTemplateFolders[at]));
            submenu->menuAction()->setObjectName(objectNames[at]);
            MenuFileAdd(submenu, ExeDir + "\\" + kReportTemplateFolders[at] + "\\", kTemplateExtension);
        }
    }
    // A template on the command line skips only these scans; the report submenus, the plug-ins,
    // the start template and the server folders are handled either way.
    if (!templateOnCommandLine) {
        MenuFileScan(analysisMenu_, ExeDir + "\\", kTemplateExtension);
        MenuFileScan(analysisMenu_, "c:\\temp\\", kTemplateExtension);
        MenuFileScan(analysisMenu_, ExeDir + "\\Lintrop\\", kTemplateExtension);
    }
    PluginsAdd(pluginMenu_, ExeDir + "\\", kPluginExtension);

    const std::string startTemplate = MappedFolder(ExeDir) + kStartTemplateName;
    // The tests run from left to right, so a missing start template is passed over before anything
    // tries to read it. Loading goes directly and not through qorSwitch: the view is not emptied
    // first, and monitoring and pause are left alone.
    if (QFileInfo::exists(fileText(startTemplate)) &&
        CheckAnalysisFileVersion(startTemplate, context_.Owner, "TForm1.FormShow") &&
        LoadAnalysisFile(startTemplate, context_.Owner, "TForm1.FormShow")) {
        // The item exists only if a scan above found the file; otherwise this just clears the
        // marks.
        checkItemsNamed(startTemplate);
        if (context_.Commands != nullptr) context_.Commands->SyncChecks();
        if (panelAlive_ != nullptr) panelAlive_->PlaceAreaControls(AreaCount);
        // The template brought a new set of curves: the grid lists them at once.
        StatGridDirty = 1;
        CursorStatistics();
        FillStatGrid();
        applyDockStates();
    }
    QORServerPathGet();
}

void TAnalysisMenus::AtDeferredStart(const std::string& folder) {
    // The hook has to be set before this step runs, or the configuration is silently left out. The
    // templates are then taken from this one folder, without the further places of MenuFileScan.
    if (LoadServerOnlineConfig) LoadServerOnlineConfig(folder);
    MenuFileAdd(analysisMenu_, folder, kTemplateExtension);
}

// ---- The File menu's template commands ----

std::string TAnalysisMenus::chooseWithDialog() {
    QFileDialog dialog(context_.Window);
    // With no folder remembered, the dialog keeps Qt's own starting directory.
    if (!ClientSettings.AnalysisDialogFolder.empty())
        dialog.setDirectory(fileText(ClientSettings.AnalysisDialogFolder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FileKindFilter({"qor"}));
    dialog.setWindowTitle(menuText(MessageBoxText(LangSection::ShowTip, kOpenTitleKey)));
    // An empty name stands for "nothing chosen", and Openanalysisfile1Click stops on it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return fileBytes(dialog.selectedFiles().front());
}

void TAnalysisMenus::Openanalysisfile1Click() {
    // While curves are being loaded or drawn the command does nothing, because applying a template
    // empties and reloads the very view that work uses.
    if (CurveLoadBusy || CurveDrawBusy) return;
    const std::string file = ChooseTemplateToOpen ? ChooseTemplateToOpen() : chooseWithDialog();
    if (file.empty()) return;
    // Remembered before the template is applied, so the next dialog opens in this folder even if
    // the file is refused.
    ClientSettings.AnalysisDialogFolder = folderOf(file);
    qorSwitch(file, -1, true);
}

void TAnalysisMenus::ToolButton22Click() {
    if (CurveLoadBusy || CurveDrawBusy) return;
    // The dock states must be in the saved variables before the save, since applying a template
    // reads them back from there.
    storeDockStates();
    SaveAnalysisFile(context_.Window, 0, LangText(LangSection::ShowTip, kSaveTitleKey));
}

void TAnalysisMenus::Saveanalysisfile1Click() {
    SaveAnalysisFile(context_.Window, 0, MessageBoxText(LangSection::ShowTip, kSaveTitleKey));
}

void TAnalysisMenus::AnalysisfileSaveas1Click() {
    // The open template is closed before the save, and a save that does not succeed returns
    // without opening it again.
    CloseAnalysisFile();
    storeDockStates();
    if (!SaveAnalysisFile(context_.Window, 0, MessageBoxText(LangSection::File, kSaveAsKey))) return;
    // AnalysisFileName is read only after the save has succeeded. The scan comes first, so that a
    // newly written file has a menu item to check.
    MenuFileScan(analysisMenu_, folderOf(AnalysisFileName), kTemplateExtension);
    checkItemsNamed(AnalysisFileName);
}

void TAnalysisMenus::Closeanalysisfile1Click() {
    CloseAnalysisFile();
}

}  // namespace qor
