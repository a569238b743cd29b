#pragma once
// The menus of the main window that are filled from the file system while the program runs: "&Analysis"
// (the analysis templates of the template folders; a click applies one), "Select QORServer" (the server
// folders of QORServer.ini) and "P&lugins" (the PLUG*.exe programs of the program folder). Also the File
// menu's template commands (open, save, save as, close) and qorSwitch, the one road by which a template is
// applied: from these menus, the open command, the command line and the copy-data command of other
// programs. Finding the files is app/TemplateFolders.h; reading and writing templates
// curves/templates/AnalysisFile.h.
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;

namespace qor {

class TFrmSetQORServerPath;
class TMainCommandMenus;
class TPanelA;
struct TAnalysisTemplate;

struct TAnalysisMenusContext {
    QMainWindow* Window = nullptr;
    TPanelA* Panel = nullptr;
    QDockWidget* TreeDock = nullptr;
    QDockWidget* GridDock = nullptr;
    TMainCommandMenus* Commands = nullptr;  // its SyncChecks keeps the view toggles in step (CheckedRefresh)
    std::uintptr_t Owner = 0;
};

class TAnalysisMenus : public QObject {
    Q_OBJECT

public:
    explicit TAnalysisMenus(const TAnalysisMenusContext& context);
    ~TAnalysisMenus() override;

    QMenu* Analysis1() const { return analysisMenu_; }
    QMenu* SelectQORServer1() const { return serverMenu_; }
    QMenu* Plugins1() const { return pluginMenu_; }
    // The template items ever added, in the order they were added (each one's text is its full path).
    const std::vector<QAction*>& AnalysisMenuItems() const { return analysisItems_; }
    const std::vector<std::string>& ServerFolders() const { return serverFolders_; }
    const std::vector<QAction*>& PluginMenuItems() const { return pluginItems_; }

    // Puts "Open / Save / Save as / Close analysis file" after `after` in the File menu.
    void AddFileItems(QMenu* file, QAction* after);
    // Puts "Set paths of QORServer..." at the end of the Setup menu.
    void AddSetupItems(QMenu* setup);
    // "Set paths of QORServer...": the server folder window, made on first use and shown modally; a save
    // builds the "Select QORServer" menu anew.
    void SetpathsofQORServer1Click();

    // Adds the folder's templates not yet listed (compared without regard to letter case) to the menu.
    void MenuFileAdd(QMenu* menu, const std::string& folder, const std::string& extension);
    // MenuFileAdd for the folder, the program folder, the command-line template's folder, "c:\" and "d:\".
    void MenuFileScan(QMenu* menu, const std::string& folder, const std::string& extension);
    // Applies a template (see the comment of the definition for the steps). `checkedIndex` is the menu item
    // to check, or -1; fromDialog rescans the template's folder and checks the item of that file.
    void qorSwitch(const std::string& file, int checkedIndex, bool fromDialog);
    // The report jobs' template road: version check, clean view, template loaded, monitoring switched off
    // (and left off), playback stopped, the view loaded and drawn. False when the template was not applied.
    bool qorSwitchDOV(const std::string& file, const std::string& callerTag);
    // The same road for a template kept in memory (the user's view given back after a report job); the
    // open template and the caption are the caller's to give back.
    bool applyKeptTemplate(const TAnalysisTemplate& parsed);
    // Rebuilds "Select QORServer" and sets ServerDir.
    void QORServerPathGet();
    void PluginsAdd(QMenu* menu, const std::string& folder, const std::string& extension);

    // The start-up steps: at the first showing (the template scans, unless a template came on the command
    // line; the plug-ins; "config.qor"; the server folders), and at the deferred start (the server folder's
    // templates).
    void AtFormShow(bool templateOnCommandLine);
    void AtDeferredStart(const std::string& folder);

    // The File menu's template commands.
    void Openanalysisfile1Click();
    void ToolButton22Click();  // the tool button: refused while data are busy, stores the dock states
    void Saveanalysisfile1Click();
    void AnalysisfileSaveas1Click();
    void Closeanalysisfile1Click();

    // Chooses a template to open (empty: cancelled); replaceable so that tests open without a dialog.
    std::function<std::string()> ChooseTemplateToOpen;
    // Loads a server folder's acquisition configuration (online.cfg, else Config.csv).
    std::function<void(const std::string& folder)> LoadServerOnlineConfig;

private:
    void addServerItem(const std::string& folder);
    void checkItemsNamed(const std::string& file);
    void storeDockStates();
    void applyDockStates();
    void showAppliedTemplate();
    // qorSwitchDOV's steps around `apply`, which puts the template into the model.
    bool applyOverCleanView(const std::function<void()>& apply);
    std::string chooseWithDialog();

    TAnalysisMenusContext context_;
    QMenu* analysisMenu_ = nullptr;
    QMenu* serverMenu_ = nullptr;
    QMenu* pluginMenu_ = nullptr;
    std::vector<QAction*> analysisItems_;
    std::vector<std::string> serverFolders_;
    std::vector<QAction*> serverItems_;
    std::vector<QAction*> pluginItems_;
    QPointer<TPanelA> panelAlive_;
    QPointer<TFrmSetQORServerPath> serverFolderWindow_;
};

// The template road of other threads and programs (the copy-data command): applies a template on the GUI
// thread through the main window's menus; empty until the main window installs it.
extern std::function<void(const std::string& file)> ApplyTemplateFromOutside;

}  // namespace qor
