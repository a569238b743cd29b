#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "app/AfterFirstPaint.h"
#include "app/AnalysisMenus.h"
#include "app/AppStartup.h"
#include "app/AreaButtons.h"
#include "app/AreaDataMenus.h"
#include "app/CommandLine.h"
#include "app/ConfigFileCommands.h"
#include "app/DataFileOpening.h"
#include "app/DovImportCommand.h"
#include "app/ForeignDataCommands.h"
#include "app/Frame2.h"
#include "app/GraphModeMenus.h"
#include "app/ImportCommands.h"
#include "app/KeyMap.h"
#include "app/LanguageSwitch.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindowGlobals.h"
#include "app/MainWindowTimers.h"
#include "app/OnlineEndpoints.h"
#include "app/PendingErrorBox.h"
#include "app/ProgramFont.h"
#include "app/ProgramShutdown.h"
#include "app/SimulationCommand.h"
#include "app/StatisticsWindowDock.h"
#include "app/TemplateFolders.h"
#include "app/ViewDialogMenus.h"
#include "app/WindowLanguage.h"
#include "app/WindowsAtExit.h"
#include "app/pickers/PickerCommands.h"
#include "app/shell/ReportJobWiring.h"
#include "app/shell/ShellCommands.h"
#include "curves/PanelState.h"
#include "curves/SaveFileDialog.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/commands/PanelScaleCommands.h"
#include "curves/panel/PanelA.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/ViewRange.h"
#include "formula/LogicalsIni.h"
#include "formula/editor/LogicalDefWindow.h"
#include "mill/profile/ProfileBarWindow.h"
#include "mimic/DigitalMetersForm.h"
#include "model/ClientSettings.h"
#include "model/FileDialogTexts.h"
#include "model/FileTypes.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"
#include "online/ServerOnlineConfig.h"
#include "platform/CodePage.h"
#include "platform/MenuSkin.h"
#include "platform/TitleFit.h"
#include "signals/DragTipWindow.h"
#include "signals/SignalTreeWindow.h"

namespace qor {

TForm1* Form1 = nullptr;

namespace {

constexpr const char* kLogTag = "TForm1";
constexpr int kScreenCentreHeight = 410;
constexpr int kScreenCentreWidth = 993;
constexpr int kResizeRetryMs = 100;  // a resize met by a busy data side is looked at again after this
// The work the first window does not show waits for its paint at most this long.
constexpr int kAfterFirstPaintLatestMs = 1000;

// Text-table keys of the captions and titles used here.
constexpr int kOpenOneKey = 4;      // ShowTip 4 "Open one data file"
constexpr int kOpenMultiKey = 5;    // ShowTip 5 "Open multi data files"
constexpr int kOpenAloneKey = 500;  // Label 500 "Open multi data files alone"

constexpr int kSaveLogicalsKey = 578;    // Label 578 "Save Logicals as"
constexpr int kSaveConfigTitleKey = 14;  // File 14 "Save config as"

QString Caption(LangSection section, int key, const char* suffix = "") {
    return toQString(LangText(section, key) + suffix, CurrentLang, UiCharset);
}

std::string FileNameBytes(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

QString FileNameText(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string FolderOf(const QString& file) {
    return FileNameBytes(QFileInfo(file).absolutePath());
}

}  // namespace

TStartupOptions StartupOptionsFromApplication() {
    TStartupOptions options;
    options.ProgramFolder = FileNameBytes(QCoreApplication::applicationDirPath());
    options.ProgramFile = FileNameBytes(QCoreApplication::applicationFilePath());
    options.Arguments = QCoreApplication::arguments().mid(1);
    return options;
}

TForm1::TForm1(TStartupOptions options, QWidget* parent) : QMainWindow(parent), options_(std::move(options)) {
    Form1 = this;
    BuildLayout();
    afterFirstPaint_ = new TAfterFirstPaint(panel_, this);
    FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
    if (Form1 == this) Form1 = nullptr;
}

// ---- Start-up ----

void TForm1::BuildLayout() {
    frame_ = new TFrame2(this);
    frame_->setObjectName("Frame21");
    frame_->setWidgetResizable(false);
    frame_->setFrameShape(QFrame::NoFrame);
    panel_ = new TPanelA();
    panel_->setObjectName("Panel1");
    frame_->setWidget(panel_);
    auto* areaButtons = new TAreaButtons(panel_, this);
    panel_->CreateAreaControls = [areaButtons](int area) { return areaButtons->CreateAreaButtons(area); };
    frame_->installEventFilter(this);
    setCentralWidget(frame_);

    // Dock sites of the signal tree and the statistics grid; their windows arrive with their own parts.
    auto makeDock = [this](const char* name, Qt::DockWidgetArea area) {
        auto* dock = new QDockWidget(this);
        dock->setObjectName(name);
        auto* noTitle = new QWidget(dock);
        noTitle->setFixedHeight(0);  // docked without a title, as the windows sit in their panels
        dock->setTitleBarWidget(noTitle);
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        auto* site = new QWidget(dock);
        site->setMinimumSize(1, 1);
        dock->setWidget(site);
        addDockWidget(area, dock);
        return dock;
    };
    treeDock_ = makeDock("Panel2", Qt::LeftDockWidgetArea);
    form5_ = new TForm5(treeDock_);
    delete treeDock_->widget();
    treeDock_->setWidget(form5_);
    dragTip_ = new TfrmDragTipAI(this);
    gridDock_ = makeDock("Panel5", Qt::BottomDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    BuildFileMenu();
    graphModeMenus_ = new TGraphModeMenus(this);
    commandMenus_ = new TMainCommandMenus(
        {this, panel_, frame_, treeDock_, gridDock_, form5_, graphModeMenus_, OwnerHandle()});
    // Made before the File items so that the tool bar finds the template buttons.
    analysisMenus_ = new TAnalysisMenus({this, panel_, treeDock_, gridDock_, commandMenus_, OwnerHandle()});
    analysisMenus_->LoadServerOnlineConfig = [owner = OwnerHandle()](const std::string& folder) {
        LoadServerOnlineConfig(folder, owner);
    };
    AddViewDialogItems(*this, *commandMenus_, *pickers_);
    new TShellCommands(*this, *commandMenus_);
    commandMenus_->AddFileItems(fileMenuAction_->menu(), exitAction_);
    analysisMenus_->AddFileItems(fileMenuAction_->menu(), commandMenus_->Action("Newanalysisfile1"));
    importCommands_ =
        new TImportCommands({this, OwnerHandle(), [this] {
                                 setWindowTitle(toQString(MainWindowCaption(), CurrentLang, UiCharset));
                                 commandMenus_->SyncChecks();
                             }});
    QAction* control = commandMenus_->Action("Control2");
    importCommands_->AddMenuItems(fileMenuAction_->menu(), simulationAction_,
                                  control ? control->menu() : nullptr);
    foreignData_ =
        new TForeignDataCommands({this, OwnerHandle(), [this] {
                                      setWindowTitle(toQString(MainWindowCaption(), CurrentLang, UiCharset));
                                      commandMenus_->SyncChecks();
                                  }});
    foreignData_->AddMenuItems(fileMenuAction_->menu(), simulationAction_);
    areaDataMenus_ = new TAreaDataMenus({this, panel_, OwnerHandle()});
    areaDataMenus_->AddAreaPopupItems(commandMenus_->AreaPopup());
    configFileCommands_ = new TConfigFileCommands(this, OwnerHandle());
    configFileCommands_->AddMenuItems(fileMenuAction_->menu(), simulationAction_);
    form5_->OpenConfigFile = [this] { configFileCommands_->Openconfigfile1Click(); };
    form5_->ReadConfigFile = [this](const std::string& fileName) {
        return configFileCommands_->OpenConfigFile(fileName);
    };
    for (QMenu* menu : commandMenus_->Menus()) menuBar()->addMenu(menu);
    BuildSearchMenu();
    QAction* help = commandMenus_->HelpMenu()->menuAction();
    menuBar()->insertMenu(help, graphModeMenus_->GraphModeMenu());
    for (QMenu* menu :
         {analysisMenus_->Analysis1(), analysisMenus_->SelectQORServer1(), analysisMenus_->Plugins1()})
        menuBar()->insertMenu(help, menu);
    addToolBar(Qt::TopToolBarArea, commandMenus_->ToolBar1());
    for (QWidget* beside : std::initializer_list<QWidget*>{commandMenus_->ToolBar1(), treeDock_, gridDock_})
        DisarmAreaMoveOver(beside);
    languages_ = new TLanguageSwitch({this, commandMenus_, form5_, panel_});
    QAction* setup = commandMenus_->Action("Setup3");
    languages_->AddMenuItems(commandMenus_->HelpMenu(), setup ? setup->menu() : nullptr);
    if (setup != nullptr) analysisMenus_->AddSetupItems(setup->menu());
    keys_ = new TMainWindowKeys({this, commandMenus_, panel_, languages_});
    FitDialogTitles(this);              // every dialog as wide as its title in the manager's frame
    FollowLanguageInEveryWindow(this);  // every window re-reads its texts at a language switch
    // Ctrl+F shows the tree's find dialog; Ctrl+N, Ctrl+P and Ctrl+E search again with the kept text.
    keys_->FindData = [this](int mode) { form5_->KeyFind(mode); };
    timers_ = new TMainWindowTimers(this, commandMenus_);
}

void TForm1::BuildFileMenu() {
    QMenu* file = menuBar()->addMenu(QString());
    fileMenuAction_ = file->menuAction();
    openOneAction_ = file->addAction(QString(), this, &TForm1::Openonedatafile1Click);
    pickers_ = new TPickerCommands(this, [this](const std::vector<std::string>& files, int16_t mode) {
        QStringList names;
        for (const std::string& name : files) names << FileNameText(name);
        return OpenMemo_OpenDialog(names, mode);
    });
    openMultiAction_ = file->addAction(QString(), pickers_, &TPickerCommands::OpenMultiDataFiles);
    compareAction_ = file->addAction(QString(), pickers_, &TPickerCommands::Compare);
    searchAction_ = file->addAction(QString(), pickers_, &TPickerCommands::SearchDataFiles);
    file->addSeparator();
    simulationAction_ = file->addAction(QString(), this, &TForm1::Createsimulationdata1Click);
    exportLogicalsAction_ = file->addAction(QString(), this, &TForm1::Exportlogicals1Click);
    QAction* importDov = file->addAction(QString(), this, [this] { ImportDovConfigCommand(this); });
    exportSignalTreeAction_ = file->addAction(QString(), this, &TForm1::Exportsignaltree1Click);
    digitalMetersAction_ = file->addAction(QString(), this, &TForm1::Digitalmeters1Click);
    file->addSeparator();
    exitAction_ = file->addAction(QString(), this, &QWidget::close);
    // The component names by which the language switch finds the items.
    const std::pair<QAction*, const char*> names[] = {{fileMenuAction_, "F1"},
                                                      {openOneAction_, "Openonedatafile1"},
                                                      {openMultiAction_, "Addnewdatafile1"},
                                                      {compareAction_, "Compare1"},
                                                      {searchAction_, "Searchdatafiles1"},
                                                      {simulationAction_, "Createsimulationdata1"},
                                                      {exportLogicalsAction_, "Exportlogicals1"},
                                                      {importDov, "ImportQDRconfigtologicalsini1"},
                                                      {exportSignalTreeAction_, "Exportsignaltree1"},
                                                      {digitalMetersAction_, "Digitalmeters1"},
                                                      {exitAction_, "Exit1"}};
    for (const auto& [action, name] : names) action->setObjectName(name);
    // The tool buttons of two open commands; the command menus place them on the tool bar by name.
    const struct {
        const char* Name;
        void (TForm1::*Run)();
    } buttons[] = {{"ToolButton26", &TForm1::OpenMultiDataFilesClick},
                   {"ToolButton48", &TForm1::Compare1Click}};
    for (const auto& button : buttons) {
        auto* action = new QAction(this);
        action->setObjectName(button.Name);
        connect(action, &QAction::triggered, this, button.Run);
    }
    const struct {
        const char* Name;
        void (TPickerCommands::*Run)();
    } pickerButtons[] = {{"ToolButton49", &TPickerCommands::SearchDataFiles},
                         {"ToolButton64", &TPickerCommands::OpenByDateRange},
                         {"ToolButton65", &TPickerCommands::OpenByTimeRange}};
    for (const auto& button : pickerButtons) {
        auto* action = new QAction(this);
        action->setObjectName(button.Name);
        connect(action, &QAction::triggered, pickers_, button.Run);
    }
}

// The Search menu: each item opens the signal tree's find dialog in its direction.
void TForm1::BuildSearchMenu() {
    QMenu* search = new QMenu(QStringLiteral("&Search"), this);
    search->menuAction()->setObjectName("Search2");
    const char* items[] = {"FindfromtopCtrlF1", "FindNextCtrlN1", "FindPrevCtrlP1", "FindfromendCtrlE1"};
    for (int mode = 0; mode < 4; ++mode) {
        QAction* action = search->addAction(QString::fromLatin1(items[mode]));
        action->setObjectName(items[mode]);
        connect(action, &QAction::triggered, this, [this, mode] { form5_->OpenFind(mode); });
    }
    QAction* view = commandMenus_->Action("Search1");
    QList<QAction*> bar = menuBar()->actions();
    const int at = view != nullptr ? bar.indexOf(view) : -1;
    menuBar()->insertMenu(at >= 0 && at + 1 < bar.size() ? bar[at + 1] : nullptr, search);
}

void TForm1::FormCreate() {
    ProgramClosing = false;
    StopOnlinePoll = false;
    MainWindowHandle = OwnerHandle();
    ExeDir = options_.ProgramFolder;
    InitLanguageTexts();
    ExportTimeBase = 10.0;
    VScrollBarWidth = static_cast<int16_t>(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    RegisterProgramFont(ProgramFontCandidates(ExeDir));
    OnlineReadBusy = false;
    // The server's messages and the monitoring switch are served from right after the first paint.
    afterFirstPaint_->Add([this] { onlineEndpoints_ = std::make_unique<TOnlineEndpoints>(this); });
    // The deferred start runs after the first showing, before the first paint's work.
    QMetaObject::invokeMethod(this, &TForm1::WMDeferredStart, Qt::QueuedConnection);
    OnlineRefreshPausing = true;
    PlayStep = 150.0;
    PlayStepBase = 25.0;
    ApplyClientSettingsAtStart();
    ApplyClientSettingsToRuntime();
    if (!options_.Arguments.isEmpty()) {
        const TCmdLineKind kind =
            ApplyCommandLineArgument(OwnerHandle(), FileNameBytes(options_.Arguments.front()));
        cmdLineDataFileGiven_ = kind == kCmdLineDataFile;
        if (options_.Arguments.size() > 1) ApplyCommandLineTemplate(FileNameBytes(options_.Arguments[1]));
    }
    // The flat look of the main menu and the pop-ups; menus not yet opened take it after the first paint.
    auto* menuSkin = new TXPMenu(this);
    menuSkin->ActivateMenuBarFirst();
    afterFirstPaint_->Add([menuSkin] { menuSkin->SkinPendingMenus(); });
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (formShowDone_) return;
    FormShow();
}

void TForm1::FormShow() {
    // The file types are registered with the desktop after the first paint: nothing of the window shows them.
    InitAppGlobals(std::string());
    SetViewRange(DataBeginTime, DataEndTime);  // an empty view over the empty data range
    if (!options_.ProgramFile.empty())
        afterFirstPaint_->Add([program = options_.ProgramFile] { RegisterProgramFileTypes(program); });
    const QString title = Caption(LangSection::SoftName, 0);
    setWindowTitle(title);
    ApplyDockSizes();
    panel_->InitDrawing();
    DockStatisticsWindow(gridDock_, panel_);
    panel_->SetParentFrame(frame_);
    // The panel installed its own data hooks in InitDrawing; they carry calls from other threads over
    // to the GUI thread.
    WireSignalTree(*form5_, *dragTip_, *panel_);
    exportSignalTreeAction_->setEnabled(ConfigCsvWriterInstalled());
    // A double-clicked signal's new area comes into view.
    const auto scrollToLastArea = [this] {
        frame_->verticalScrollBar()->setValue(frame_->verticalScrollBar()->maximum());
    };
    form5_->SetAreaAdded(scrollToLastArea);
    LogicalAreaAdded = scrollToLastArea;
    ExeDir = options_.ProgramFolder;
    if (const QScreen* screen = this->screen()) {
        ScreenCentreTop = (screen->geometry().height() - kScreenCentreHeight) / 2;
        ScreenCentreLeft = (screen->geometry().width() - kScreenCentreWidth) / 2;
    }
    analysisMenus_->AtFormShow(CmdLineKind == kCmdLineAnalysisFile);
    afterFirstPaint_->Add([this] { reportJobs_ = StartReportJobs(*this, *analysisMenus_, *panel_); });
    // The character set first: the texts are converted with it. The template submenus exist by now. The
    // texts not shown at once (items inside menus, hints) are written after the first paint.
    languages_->CharsetSwitch();
    languages_->LangSwitch(TLangItems::Visible);
    afterFirstPaint_->Add([this] { languages_->LangSwitch(TLangItems::Hidden); });
    afterFirstPaint_->RunAfterAtLatest(kAfterFirstPaintLatestMs);
    formShowDone_ = true;
    ShowTimeBase();  // the time-base buttons' hints with the current time base
    if (ServerDir.empty()) ServerDir = MappedFolder(ExeDir);
    // The first paint's work follows the deferred start in the queue.
    QMetaObject::invokeMethod(this, &TForm1::FormPaint, Qt::QueuedConnection);
}

void TForm1::ApplyDockSizes() {
    resizeDocks({treeDock_}, {ClientSettings.TreePanelWidth}, Qt::Horizontal);
    resizeDocks({gridDock_}, {ClientSettings.StatGridHeight}, Qt::Vertical);
}

void TForm1::WMDeferredStart() {
    // Unless a data file came on the command line, the server folder's configuration and the folder's
    // templates.
    if (!cmdLineDataFileGiven_) {
        const std::string folder = ServerDir.empty() ? MappedFolder(ExeDir) : ServerDir;
        analysisMenus_->AtDeferredStart(folder);
    }
}

void TForm1::FormPaint() {
    if (closed_) return;
    if (CmdLineKind == kCmdLineDataFile) {
        CmdLineKind = kCmdLineNone;
        if (OpenDataFileList(OwnerHandle(), CmdLineDataFile, kOpenModeInRow)) {
            setWindowTitle(toQString(MainWindowCaption(), CurrentLang, UiCharset));
            firstPaintDone_ = true;
        }
        // A template given after the data file shows the opened data its way.
        if (!CmdLineAnalysisFile.empty()) analysisMenus_->qorSwitch(CmdLineAnalysisFile, -1, true);
    } else if (CmdLineKind == kCmdLineAnalysisFile) {
        CmdLineKind = kCmdLineNone;
        analysisMenus_->qorSwitch(CmdLineAnalysisFile, -1, true);
    }
    ShowPendingErrorText(OwnerHandle());
    if (!firstPaintDone_) panel_->AllRefresh();
    firstPaintDone_ = true;
    Q_EMIT firstPaintFinished();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frame_ && event->type() == QEvent::Resize) Frame21Resize();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::wheelEvent(QWheelEvent* event) {
    panel_->MouseWheel(event->globalPosition().toPoint(), event->angleDelta().y());
    event->accept();
}

void TForm1::Frame21Resize() {
    if (frame_->width() == lastFrameWidth_ && frame_->height() == lastFrameHeight_) return;
    const bool shown = formShowDone_ && !closed_;
    // The new size counts as taken only once the panel could be laid out for it: while curves are
    // still loaded or drawn, the size is left unstored and looked at again shortly.
    if (shown && !WaitDataIdle()) {
        QTimer::singleShot(kResizeRetryMs, this, [this] { Frame21Resize(); });
        return;
    }
    lastFrameWidth_ = frame_->width();
    lastFrameHeight_ = frame_->height();
    if (!shown) return;
    if (firstPaintDone_) panel_->AllRefresh();
}

// ---- The File menu ----

void TForm1::Openonedatafile1Click() {
    ToolButtonClick(MessageBoxText(LangSection::ShowTip, kOpenOneKey), false, kOpenModeInRow);
}

void TForm1::OpenMultiDataFilesClick() {
    ToolButtonClick(MessageBoxText(LangSection::ShowTip, kOpenMultiKey), true, kOpenModeInRow);
}

void TForm1::Compare1Click() {
    ToolButtonClick(MessageBoxText(LangSection::Label, kOpenAloneKey), true, kOpenModeSideBySide);
}

void TForm1::ToolButtonClick(const std::string& title, bool multiple, int16_t mode) {
    if (dataOpenDialog_ == nullptr) dataOpenDialog_ = new QFileDialog(this);
    QFileDialog& dialog = *dataOpenDialog_;
    if (!ClientSettings.DataDialogFolder.empty())
        dialog.setDirectory(FileNameText(ClientSettings.DataDialogFolder));
    dialog.selectFile(QString());
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(FileKindFilter({"dat"}));
    dialog.setWindowTitle(toQString(title, CurrentLang, UiCharset));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ClientSettings.DataDialogFolder = FolderOf(dialog.selectedFiles().front());
    OpenMemo_OpenDialog(dialog.selectedFiles(), mode);
}

bool TForm1::OpenMemo_OpenDialog(const QStringList& chosenFiles, int16_t mode) {
    std::vector<std::string> names;
    for (const QString& file : chosenFiles) names.push_back(FileNameBytes(file));
    if (!OpenDataFileList(OwnerHandle(), JoinFileList(names), mode)) return false;
    setWindowTitle(toQString(MainWindowCaption(), CurrentLang, UiCharset));
    return true;
}

void TForm1::Createsimulationdata1Click() {
    if (CreateAndOpenSimulationDataFile(OwnerHandle()))
        setWindowTitle(toQString(MainWindowCaption(), CurrentLang, UiCharset));
}

// The mimic screen, shown modally; it keeps its screen and state from one showing to the next.
void TForm1::Digitalmeters1Click() {
    if (!digitalMetersForm_) digitalMetersForm_ = new TDigitalMetersForm(this);
    digitalMetersForm_->exec();
}

// Writes the logical signals to a file the user chooses (refused while curve data are loading).
void TForm1::Exportsignaltree1Click() {
    form5_->SaveConfigAs(
        toQString(MessageBoxText(LangSection::File, kSaveConfigTitleKey), CurrentLang, UiCharset), 0);
}

void TForm1::Exportlogicals1Click() {
    if (CurveLoadBusy) return;
    TSaveFileDialog dialog(this);
    if (!ClientSettings.LastConfigFolder.empty())
        dialog.setDirectory(FileNameText(ClientSettings.LastConfigFolder));
    dialog.setNameFilter(FileKindFilter({"ini"}));
    dialog.setWindowTitle(
        toQString(MessageBoxText(LangSection::Label, kSaveLogicalsKey), CurrentLang, UiCharset));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString chosen = dialog.selectedFiles().front();
    ClientSettings.LastConfigFolder = FolderOf(chosen);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExportLogicalsCommand(OwnerHandle(), FileNameBytes(chosen));
    QApplication::restoreOverrideCursor();
}

// ---- Shutdown ----

void TForm1::closeEvent(QCloseEvent* event) {
    // The mimic screen outlives its showings: edits left in it unsaved are asked about before the end.
    if (!closed_ && digitalMetersForm_ && !digitalMetersForm_->mayDropEdits()) {
        event->ignore();
        return;
    }
    if (!closed_) FormClose();
    event->accept();
}

void TForm1::FormClose() {
    closed_ = true;
    afterFirstPaint_->DropPending();
    BeginProgramClose();
    ClientSettings.StatGridHeight = static_cast<uint16_t>(std::clamp(gridDock_->height(), 0, 0xFFFF));
    ClientSettings.TreePanelWidth = static_cast<uint16_t>(std::clamp(treeDock_->width(), 0, 0xFFFF));
    CloseProfileBarWindows();
    CloseWindowsBeside(this);  // the program ends with its main window
    CollectRuntimeSettings();
    std::string error;
    if (!SaveClientIni(&error)) {
        // The settings file keeps what it held; the user is told that this session's settings are lost.
        WriteLogLine(true, kLogTag, 3, "SaveClientIni failed: " + error);
        ShowMessageBox(OwnerHandle(), MessageBoxText(LangSection::Message, 0), error, TMessageIcon::Warning);
    }
    SaveSelectedServerFolder();
}

void TForm1::FormDestroy() {
    afterFirstPaint_->DropPending();
    if (!closed_) {
        closed_ = true;
        BeginProgramClose();  // a window destroyed without closing still stops its workers first
    }
    reportJobs_.reset();
    onlineEndpoints_.reset();
    UnwireSignalTree();
    panel_->FreeDrawing();
}

}  // namespace qor
