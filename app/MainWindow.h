#pragma once
// TForm1, the main window: the curve panel in the scrolling centre frame, the dock sites of the signal tree
// (left) and the statistics grid (bottom), the File menu's open commands, and the order of the start-up
// and shutdown steps. The handlers stay thin: classification, the open road, the caption and the
// simulation data file are plain functions of app/.
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <string>

#include "datasources/MessageBoxHook.h"

class QAction;
class QDockWidget;
class QFileDialog;
class QScrollArea;

namespace qor {

class TAfterFirstPaint;
class TAnalysisMenus;
class TAreaDataMenus;
class TForeignDataCommands;
class TDigitalMetersForm;
class TOnlineEndpoints;
class TPanelA;
class TForm5;
class TfrmDragTipAI;
class TGraphModeMenus;
class TImportCommands;
class TConfigFileCommands;
class TLanguageSwitch;
class TMainCommandMenus;
class TMainWindowKeys;
class TMainWindowTimers;
class TPickerCommands;
class TReportJobs;

struct TStartupOptions {
    std::string ProgramFolder;  // ExeDir: QORClient.ini, the program's font and the default data folder
    std::string ProgramFile;  // registered for the file types after the first paint; empty = no registration
    QStringList Arguments;    // the command line without the program name; the first one counts
};

// The options of the running program: its folder and file, and the arguments after its name.
TStartupOptions StartupOptionsFromApplication();

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(TStartupOptions options, QWidget* parent = nullptr);
    ~TForm1() override;

    TPanelA* Panel1() const { return panel_; }
    QScrollArea* Frame21() const { return frame_; }
    QDockWidget* Panel2() const { return treeDock_; }
    QDockWidget* Panel5() const { return gridDock_; }
    TForm5* SignalTreeWindow() const { return form5_; }
    // The view commands' menus, tool bar and pop-ups.
    TMainCommandMenus* CommandMenus() const { return commandMenus_; }
    // The template, server-folder and plug-in menus and the File menu's template commands.
    TAnalysisMenus* AnalysisMenus() const { return analysisMenus_; }
    // The CSV, text and fermentation imports and the long-term builder's item.
    TImportCommands* ImportCommands() const { return importCommands_; }
    // The export window, the telegram conversion and the demonstration file of the File menu.
    TForeignDataCommands* ForeignData() const { return foreignData_; }
    // The area pop-up's exports, same-compare data, time shifts and view-and-statistics picture.
    TAreaDataMenus* AreaDataMenus() const { return areaDataMenus_; }
    TConfigFileCommands* ConfigFileCommands() const { return configFileCommands_; }
    // LangSwitch, CharsetSwitch and the language and font items; the keys; Timer2 and Timer3.
    TLanguageSwitch* Languages() const { return languages_; }
    TMainWindowKeys* Keys() const { return keys_; }
    TMainWindowTimers* Timers() const { return timers_; }
    // The file pickers and the UTC converter.
    TPickerCommands* Pickers() const { return pickers_; }
    TOwnerWindow OwnerHandle() const { return reinterpret_cast<TOwnerWindow>(this); }
    bool FirstPaintDone() const { return firstPaintDone_; }
    // The start-up work that waits for the first paint (or the first input before it).
    TAfterFirstPaint* AfterFirstPaint() const { return afterFirstPaint_; }

    // The File menu's commands.
    void Openonedatafile1Click();
    void OpenMultiDataFilesClick();
    void Compare1Click();
    void Createsimulationdata1Click();
    void Exportlogicals1Click();
    // File › "Save config as...": the configuration as a Config.csv file of the user's choice.
    void Exportsignaltree1Click();
    void Digitalmeters1Click();
    // The open-dialog road: shows the shared dialog with the title and opens what is chosen with the mode.
    void ToolButtonClick(const std::string& title, bool multiple, int16_t mode);
    // Opens the files chosen in a dialog (already joined or not) with the mode; sets the caption on success.
    bool OpenMemo_OpenDialog(const QStringList& chosenFiles, int16_t mode);

Q_SIGNALS:
    // The first paint's work is done: the command-line file opened and the panel refreshed.
    void firstPaintFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A wheel turned anywhere over the window acts on the panel (FormMouseWheel).
    void wheelEvent(QWheelEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void WMDeferredStart();
    void FormPaint();
    void FormClose();
    void FormDestroy();
    void Frame21Resize();
    void BuildLayout();
    void BuildFileMenu();
    void BuildSearchMenu();
    void ApplyDockSizes();

    TStartupOptions options_;
    TPanelA* panel_ = nullptr;
    QScrollArea* frame_ = nullptr;
    QDockWidget* treeDock_ = nullptr;
    QDockWidget* gridDock_ = nullptr;
    TForm5* form5_ = nullptr;           // the signal tree window in the left dock
    TfrmDragTipAI* dragTip_ = nullptr;  // the drag-tip window that follows a dragged signal
    QPointer<QFileDialog> dataOpenDialog_;
    std::unique_ptr<TOnlineEndpoints> onlineEndpoints_;
    TGraphModeMenus* graphModeMenus_ = nullptr;  // the Graph Mode menu and the graph-mode commands
    TMainCommandMenus* commandMenus_ = nullptr;  // the view commands' menus, tool bar and pop-ups
    TAnalysisMenus* analysisMenus_ = nullptr;
    TImportCommands* importCommands_ = nullptr;
    TForeignDataCommands* foreignData_ = nullptr;
    TAreaDataMenus* areaDataMenus_ = nullptr;
    TConfigFileCommands* configFileCommands_ = nullptr;
    TLanguageSwitch* languages_ = nullptr;
    TMainWindowKeys* keys_ = nullptr;
    TMainWindowTimers* timers_ = nullptr;
    TPickerCommands* pickers_ = nullptr;
    TAfterFirstPaint* afterFirstPaint_ = nullptr;
    std::unique_ptr<TReportJobs> reportJobs_;  // the report job thread, when both template folders exist

    QAction* fileMenuAction_ = nullptr;
    QAction* openOneAction_ = nullptr;
    QAction* openMultiAction_ = nullptr;
    QAction* compareAction_ = nullptr;
    QAction* searchAction_ = nullptr;
    QAction* simulationAction_ = nullptr;
    QAction* exportLogicalsAction_ = nullptr;
    QAction* exportSignalTreeAction_ = nullptr;
    QAction* digitalMetersAction_ = nullptr;
    TDigitalMetersForm* digitalMetersForm_ = nullptr;  // made on first use, kept until the program ends
    QAction* exitAction_ = nullptr;

    bool formShowDone_ = false;
    bool firstPaintDone_ = false;
    bool cmdLineDataFileGiven_ = false;
    bool closed_ = false;
    int lastFrameWidth_ = 0;
    int lastFrameHeight_ = 0;
};

// The main window while it exists.
extern TForm1* Form1;

}  // namespace qor
