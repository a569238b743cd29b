#include "app/AppStartup.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>

#include <utility>
#include <vector>

#include "analysis/ShownCurveValues.h"
#include "analysis/SpcWindow.h"
#include "app/DataFileOpening.h"
#include "app/LoadProgressView.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/MainWindowGlobals.h"
#include "app/MainWindowTimers.h"
#include "app/OnlineChannelFilesCommand.h"
#include "app/ProgramShutdown.h"
#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/drawing/ProfileMapDrawing.h"
#include "curves/drawing/TransformDrawing.h"
#include "curves/panel/PanelDrop.h"
#include "curves/statistics/CursorBroadcast.h"
#include "curves/statistics/StatGridRows.h"
#include "curves/templates/AnalysisFile.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/ConfigurationSource.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveLoading.h"
#include "datasources/DataFileWriter.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "formula/EngineFormulaHooks.h"
#include "formula/LogicalsIni.h"
#include "formula/TreeNodeLogicals.h"
#include "formula/editor/LogicalDefWindow.h"
#include "mill/WordReport.h"
#include "mill/profile/ProfileBarWindow.h"
#include "model/ClientSettings.h"
#include "model/ConfigCsv.h"
#include "model/DateTime.h"
#include "model/FileRoadTexts.h"
#include "model/LanguageIni.h"
#include "model/LogWriter.h"
#include "model/UnitLang.h"
#include "online/AlarmCheckHook.h"
#include "online/MonitorFeeder.h"
#include "online/MonitorFiles.h"
#include "online/ServerCommands.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"
#include "platform/WindowMessages.h"
#include "signals/ConnectionEdits.h"
#include "signals/PickedSignals.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeInstall.h"
#include "signals/SignalTreeWindow.h"
#include "signals/TreeCommandHooks.h"
#include "signals/TreeSelection.h"
#include "signals/config/ChannelEditor.h"
#include "signals/config/ConfigCsvFile.h"

namespace qor {

namespace {

constexpr int32_t kStartColorScheme = 2;
constexpr int16_t kStartBarGraphStyle = 3;
constexpr int32_t kBarGraphShown = -1;

// The files the program holds open as inputs, for the one writer: the shown data files, the analysis
// template in use, the configuration loaded, the logical signals' file and the report templates. Each is written only by its own
// road: an import that makes the shown data file anew (after the user said to replace it, then showing the
// new one), the save of the template, of the configuration, of the logical signals.
void ListHeldOpenFiles(std::vector<THeldFile>& held) {
    for (int32_t n = 0; n < OpenedDataFileCount && n < static_cast<int32_t>(OpenedDataFiles.size()); ++n)
        held.push_back({OpenedDataFiles[static_cast<size_t>(n)].FileName, THeldKind::DataFile,
                        KindHolder(THeldKind::DataFile)});
    held.push_back({AnalysisFileName, THeldKind::AnalysisTemplate, KindHolder(THeldKind::AnalysisTemplate)});
    held.push_back({OnlineConfigFileName, THeldKind::Configuration, KindHolder(THeldKind::Configuration)});
    held.push_back({LogicalsIniPath(), THeldKind::LogicalSignals, KindHolder(THeldKind::LogicalSignals)});
    ListReportTemplates(held);
}

// The first failure of a file that grows or is written in place (told again only after a write to it
// succeeded): a log line and a box, both on the window's thread once it is free. The writer that failed is
// often a worker (the online read cycle, the recorder) and goes on at once. A box the failing command shows
// meanwhile on the same thread (the failed save whose log line met the full disk) tells it in its own text:
// one box for one command.
void TellAppendFailure(const TWriteOutcome& outcome) {
    const std::string text = AppendFailedMessage(outcome);
    const uint64_t held = HoldFailureForNextBox(text);
    const auto tell = [text, held] {
        WriteLogLine(true, "FileWrite", 1, text);
        if (TakeHeldFailure(held))
            ShowMessageBox(MainWindowHandle, MessageBoxText(LangSection::Message, 0), text, TMessageIcon::Warning);
    };
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, tell, Qt::QueuedConnection);
    else
        TakeHeldFailure(held);
}

}  // namespace

void WireApplicationHooks() {
    TAppGlobalsHooks hooks;
    hooks.InitPanelDefaults = [] {
        ColorScheme = kStartColorScheme;
        BarGraphStyle = kStartBarGraphStyle;
    };
    hooks.InitWriterDefaults = InitWriterDefaults;
    SetAppGlobalsHooks(std::move(hooks));
    InstallFormulaHooks();  // logical curves load with their data
    InstallTransformDrawers();
    InstallProfileDrawers();
    InstallAlarmCheckHook();  // the live drawing checks every sample against its channel's limits
    InstallSystemReasonTexts(&UiCharset);  // a system's reason is shown in the chosen language's words
    SetHeldFilesLister(ListHeldOpenFiles);  // no save replaces a file the program holds open as an input
    SetAppendFailureReporter(TellAppendFailure);
    SendPlayerSync = [](const std::string& messageName, const TPlayerSyncParams& params) {
        TWindowMessage message;
        message.kind = TWindowMessage::Registered;
        message.name = messageName;
        message.wParam = params.WParam;
        message.lParam = params.LParam;
        // A newer cursor time follows soon: a client that does not read now misses this one.
        BroadcastWindowMessage(message, TSendMode::Droppable);
    };
    SetUndeliveredReporter(
        [](const std::string& line) { WriteLogLine(true, "PeerSend", 1, "message not delivered: " + line); });
    ShownValueSources.TransformedValue = [](int area, int slot, int index) {
        return static_cast<double>(GetTransformedValue(area, slot, index));
    };
    ShownValueSources.FilteredValue = FilteredSample;
    SystemDefaultLanguageId = SystemDefaultLangId();
    StatGridFollowers.RefreshSPC = RefreshSpcWindowFromPanel;
    StatGridFollowers.RefreshCrownBar = RefreshCrownBar;
    StatGridFollowers.RefreshFlatnessBar = RefreshFlatnessBar;
    // A data-file writer that leaves the monitor feed on serves the clients' request files.
    FeedMonitorsHook = FeedMonitors;
    RegisterWorkerStop([] { MonitorFeeder().Stop(); });
    // The server learns the shown channels from the request file (the state timer writes it again itself
    // when it vanished while monitoring).
    PanelCommands.UpdateMonitorRequestFile = UpdateMonitorRequestFile;
    InstallOnlineChannelFiles();
    // Spectra and FFT filters follow every change of the view window.
    PanelCommands.ComputeAreaTransforms = ComputeAreaTransforms;
    // A long load shows how far it is and lets the window answer meanwhile.
    InstallLoadProgressView();

    // What the panel's commands ask of the main window.
    PanelCommands.ShowMessage = [](const std::string& text) {
        ShowMessageBox(MainWindowHandle, MessageBoxText(LangSection::Message, 0), text,
                       TMessageIcon::Warning);
    };
    // The state timer shows which connections' own time stamps the last load read (entry 0: the common
    // time axis).
    StateTimerSources.PacketTimeAxisLoaded = [] {
        const TCurveDataLock lock = LockCurveData();
        return std::vector<uint8_t>(TimeStampedConnections.begin(), TimeStampedConnections.end());
    };
    PanelCommands.SetAnalysisCaptionPrefix = [](const std::string& prefix) {
        AnalysisCaptionPrefix = prefix;
        if (Form1 != nullptr) Form1->setWindowTitle(toQString(MainWindowCaption(), CurrentLang, UiCharset));
    };
    PanelCommands.ShowTimeBaseHints = [](const std::string& increase, const std::string& decrease,
                                         const std::string& toMinimum, const std::string& toMaximum) {
        if (Form1 == nullptr || Form1->CommandMenus() == nullptr) return;
        const std::pair<const char*, const std::string*> buttons[] = {{"ToolButton43", &increase},
                                                                      {"ToolButton44", &decrease},
                                                                      {"ToolButton45", &toMinimum},
                                                                      {"ToolButton14", &toMaximum}};
        for (const auto& [name, hint] : buttons) {
            QAction* button = Form1->CommandMenus()->Action(name);
            // The hints break their lines with a carriage return.
            if (button != nullptr)
                button->setToolTip(
                    toQString(*hint, CurrentLang, UiCharset).replace(QChar('\r'), QChar('\n')));
        }
    };
}

void ApplyClientSettingsToRuntime() {
    OnlineRefreshPausing = ClientSettings.OnlineRefreshPausing;
    BarGraphOn = ClientSettings.BarGraphOn ? kBarGraphShown : 0;
    UiCharset = ClientSettings.UiCharset;
    AutoScaleTimeLimit = ClientSettings.YAutoScaleTimeMs;
}

void CollectRuntimeSettings() {
    ClientSettings.OnlineRefreshPausing = OnlineRefreshPausing;
    ClientSettings.BarGraphOn = BarGraphOn != 0;
    ClientSettings.UiCharset = UiCharset;
    ClientSettings.YAutoScaleTimeMs = AutoScaleTimeLimit;
}

void WireSignalTree(TForm5& window, TfrmDragTipAI& dragTip, TPanelA& panel) {
    InstallSignalTree(window, dragTip, panel);
    // A press on the panel ends the tree's marking; a curve dragged from a legend row shows its name in
    // the drag tip's list; a release over the panel during a tree drag drops the marked signals there.
    PanelCommands.ClearTreeSelection = ClearTreeSelection;
    PanelPointer.ClearDragTipList = [] {
        DragTipRows.clear();
        if (DragTipRowsChanged) DragTipRowsChanged();
    };
    PanelPointer.AddDragTipItem = [](const std::string& item) {
        DragTipRows.push_back({item, 0});
        if (DragTipRowsChanged) DragTipRowsChanged();
    };
    PanelPointer.DropFromTree = [&panel](TMouseButton button, int x, int y) {
        if (button != TMouseButton::Left || !SignalDragPending()) return false;
        // The release is handled under the curve data lock; the load runs once it is let go.
        DropSignalsLater(panel, QPoint(x, y));
        return true;
    };
    SetConnectionLineParser(
        [](const std::string& line, TConnection& connection) { ParseConnectionHeader(line, connection); });
    // "Save config as...": the served Config.csv is written by the save sequence (what it replaces is named
    // first); a file that cannot be written is left as it was, and the user hears that nothing was saved.
    SetConfigCsvWriter([&window](const std::string& fileName, int row) {
        const TConfigSaveOutcome outcome =
            SaveConfigCsvAs(fileName, row, NowDateTime(), window.ConfigSaveCalls());
        return outcome != TConfigSaveOutcome::WriteFailed && outcome != TConfigSaveOutcome::Cancelled &&
               outcome != TConfigSaveOutcome::ReadAgain;
    });
    // The channel editor's expression memo opens the logical-signal editor in its expression mode.
    SetChannelExpressionEditor([](QWidget* parent, std::string& expression, const std::string& channelName) {
        return EditExpressionInLogicalDef(parent, expression, channelName);
    });
    // The tree's commands reach the logical signals of the formula library and the configuration switch.
    TreeCommandHooks.LoadLogicals = LoadLogicalsIni;
    TreeCommandHooks.CreateNodeLogical = [](TOwnerWindow owner, TNodeLogicalForm form,
                                            const TNodeLogicalRequest& request, int bit, int32_t area) {
        TTreeNodeInfo node;
        node.Level = request.Level;
        node.StateIndex = request.StateIndex;
        node.Text = request.Text;
        node.ParentText = request.ParentText;
        node.RootImageIndex = request.RootImageIndex;
        node.FromGroup = request.FromGroup;
        node.GroupSourceConnection = request.GroupSourceConnection;
        node.GroupSourceChannel = request.GroupSourceChannel;
        const TNodeLogicalKind kind = form == TNodeLogicalForm::Bit       ? TNodeLogicalKind::Bit
                                      : form == TNodeLogicalForm::Negated ? TNodeLogicalKind::Negated
                                                                          : TNodeLogicalKind::Integral;
        return CreateNodeLogical(owner, kind, node, bit, area);
    };
    TreeCommandHooks.SwitchConfigFile = [](const std::string& fileName) {
        TDeviceConfigSwitchCalls calls;
        calls.Owner = MainWindowHandle;
        return SwitchDeviceConfig(fileName, calls) == TConfigSwitchResult::Loaded;
    };
    TreeCommandHooks.RecordingServerRunning = [] { return !FindWindows(kServerWindowClass).empty(); };
    window.ApplyTreeFont(QFont("Arial", ClientSettings.TreeFontSize));
    RefreshRegisteredTrees();
}

void UnwireSignalTree() {
    PanelCommands.ClearTreeSelection = nullptr;
    PanelPointer.ClearDragTipList = nullptr;
    PanelPointer.AddDragTipItem = nullptr;
    PanelPointer.DropFromTree = nullptr;
    SetConfigCsvWriter(nullptr);
    SetChannelExpressionEditor(nullptr);
    TreeCommandHooks = {};
    UninstallSignalTree();
}

}  // namespace qor
