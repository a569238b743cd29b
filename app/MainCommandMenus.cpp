/*
 * Builds the main window's menus, pop-up menus and tool bar from tables whose entries name a menu
 * item, a tool button, the call both run and, for some, a test of a state. addCommand turns an
 * entry into actions and keeps the tests in checks_; after a command has run, SyncChecks asks them
 * again, so check marks follow the program's state and not the clicks. The buttons are gathered
 * first and reach the bar in placeToolButtons, which AddFileItems calls at its end. The panel's
 * mouse code opens the pop-ups through two PanelPointer hooks, set by the constructor and cleared
 * by the destructor.
 */
#include "app/MainCommandMenus.h"

#include <QAction>
#include <QColorDialog>
#include <QDialog>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "analysis/PointTableFitWindow.h"
#include "analysis/SpcWindow.h"
#include "analysis/TwoCurveFitWindow.h"
#include "app/DataFileOpening.h"
#include "app/GraphModeMenus.h"
#include "app/MainWindowTimers.h"
#include "app/MillCommands.h"
#include "app/OnlineChannelFilesCommand.h"
#include "app/ProgramShutdown.h"
#include "app/ToolButtonIcons.h"
#include "app/ViewPictures.h"
#include "app/WindowModule.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/commands/PanelScaleCommands.h"
#include "curves/commands/ViewCommands.h"
#include "curves/dialogs/ViewDialogOpeners.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/MemoMark.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/StatGridRows.h"
#include "curves/statistics/StatisticsSettingsDialog.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/MessageBoxHook.h"
#include "formula/editor/LogicalDefWindow.h"
#include "mill/MillReportCommands.h"
#include "mill/profile/ProfileBarWindow.h"
#include "model/HelpDocuments.h"
#include "model/SystemInformationKey.h"
#include "online/AlarmThreads.h"
#include "online/AlarmWindow.h"
#include "online/CommandEndpoints.h"
#include "online/EndDataFileWindow.h"
#include "online/OnlineChannelFiles.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeNode.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"

namespace qor {

namespace {

// ToggleStatistics raises a dock that comes up lower than this, so that some rows can be seen.
constexpr int kMinGridDockHeight = 80;
constexpr int kToolButtonIconSize = 16;
constexpr int kNotExistingOrOpenedKey = 76;  // Message 76 " is not existing or is opened!\r\rPlease check!"

// Both the stored design caption and the caption sought in ApplyAreaChecks go through this
// conversion; a different one on either side could stop them from matching.
QString latinMenuText(const char* text) {
    return QString::fromLatin1(text);
}

// While either flag is set, ToggleSignalTree leaves the tree as it is.
bool dataBusy() {
    return CurveLoadBusy || CurveDrawBusy;
}

// Areas count from 1. One area with its grid shown is enough to check the "Area Grid" item, even
// if the others hide theirs.
bool anyAreaGridShown() {
    for (int area = 1; area <= kAreaCount; ++area)
        if (AreaSettings[area].GridHidden == 0) return true;
    return false;
}

}  // namespace

// One command: its menu item, its tool button (either may be absent) and what it does.
struct TMainCommandMenus::TCommand {
    // The constructor lets table entries leave out the state test. The texts are kept as bare
    // pointers, so what they point to must live at least until addCommand has read the entry;
    // string literals do.
    TCommand(const char* item, const char* caption, const char* button, const char* hint,
             std::function<void()> run, std::function<bool()> checked = {})
        : Item(item),
          Caption(caption),
          Button(button),
          Hint(hint),
          Run(std::move(run)),
          Checked(std::move(checked)) {}
    // Object name of the menu item, by which Action() can find it; null makes no menu item.
    const char* Item = nullptr;
    const char* Caption = nullptr;
    // Name of the tool button, also its key in the order table of placeToolButtons; null makes no
    // button.
    const char* Button = nullptr;
    // Text and tool tip of the button; when null, the caption serves for both.
    const char* Hint = nullptr;
    std::function<void()> Run;
    std::function<bool()> Checked;  // empty: the command shows no state
};

// SyncChecks comes last because it needs the full list of tests, and actions start unchecked
// whatever the state is. The window is the parent of this object and of the actions, so none of
// them outlives it.
TMainCommandMenus::TMainCommandMenus(const TMainCommandContext& context)
    : QObject(context.Window), context_(context), panelAlive_(context.Panel) {
    toolBar_ = new QToolBar(latinMenuText("ToolBar1"), context_.Window);
    toolBar_->setObjectName("ToolBar1");
    buildMenus();
    buildPopups();
    // The position handed over is ignored: the menu opens at the mouse pointer. popup() returns at
    // once, so the panel's mouse handling is not held up while the menu is open.
    PanelPointer.PopupCurveMenu = [this](int, int) { curvePopup_->popup(QCursor::pos()); };
    // The area's states are put on the items before the menu opens, as they can differ from one
    // area to the next.
    PanelPointer.PopupAreaMenu = [this](int, const std::vector<std::pair<std::string, bool>>& checks) {
        ApplyAreaChecks(checks);
        areaPopup_->popup(QCursor::pos());
    };
    // Lets eventFilter see when the statistics dock changes size.
    if (context_.GridDock != nullptr) context_.GridDock->installEventFilter(this);
    SyncChecks();
}

// The hooks hold this object's address and are not members of it; left set, the next right click
// on the panel would call into a deleted object.
TMainCommandMenus::~TMainCommandMenus() {
    PanelPointer.PopupCurveMenu = nullptr;
    PanelPointer.PopupAreaMenu = nullptr;
}

// A resize of the statistics dock makes the panel go over its area controls again. The event is
// only watched, not consumed, so the dock still handles it. The panel is tested first, as dock
// events can still come while the window is being taken down.
bool TMainCommandMenus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == context_.GridDock && event->type() == QEvent::Resize && panelAlive_ != nullptr)
        panelAlive_->HideUnusedAreaControls();
    return QObject::eventFilter(watched, event);
}

// The window is the parent, not the menu, so that Action() finds the item by its object name from
// the window. The name must therefore be unique among the window's actions.
QAction* TMainCommandMenus::newAction(const char* name, const char* caption,
                                      const std::function<void()>& run) {
    auto* action = new QAction(latinMenuText(caption), context_.Window);
    action->setObjectName(name);
    // The area pop-up's checks find their items by this caption, whatever language the item shows.
    action->setProperty(kDesignCaptionProperty, latinMenuText(caption));
    // Qt has already flipped the mark of a checkable action when triggered arrives. SyncChecks
    // then sets it to the real state: if "Signal Tree" is clicked while data are busy, Qt flips
    // the mark, ToggleSignalTree returns without doing anything, and the mark is put back. This
    // object is the connection's context, so no call comes after it is gone.
    connect(action, &QAction::triggered, this, [this, run] {
        // Run may be empty, as for "Print Preview", which has no command.
        if (run) run();
        SyncChecks();
    });
    return action;
}

// Menu item and tool button are two actions with their own names and texts but the same call. A
// null menu makes the button alone, whatever item name the entry carries. The item is appended, so
// the table's order is the menu's order.
QAction* TMainCommandMenus::addCommand(QMenu* menu, const TCommand& command) {
    QAction* item = nullptr;
    if (command.Item != nullptr && menu != nullptr) {
        item = newAction(command.Item, command.Caption, command.Run);
        menu->addAction(item);
    }
    QAction* button = nullptr;
    if (command.Button != nullptr) {
        button = newAction(command.Button, command.Hint ? command.Hint : command.Caption, command.Run);
        button->setToolTip(latinMenuText(command.Hint ? command.Hint : command.Caption));
        // Kept so that Action() can find the button before it is on the bar and without searching
        // the window.
        toolButtons_.emplace_back(command.Button, button);
    }
    // Both actions get the same test, so the menu item and its button cannot show different states
    // after SyncChecks. An entry without a test stays uncheckable.
    for (QAction* action : {item, button}) {
        if (action == nullptr || !command.Checked) continue;
        action->setCheckable(true);
        checks_.emplace_back(action, command.Checked);
    }
    return item ? item : button;
}

// Makes the menus and gathers them in menus_ in the order of their making, but does not put them
// on the menu bar. The state tests are only stored here; they first run in SyncChecks at the end
// of the constructor.
void TMainCommandMenus::buildMenus() {
    QMainWindow& window = *context_.Window;
    // The object name goes to the menu's action, not to the menu, so a whole menu can be found by
    // name like any other action.
    auto menu = [&](const char* name, const char* caption) {
        QMenu* m = new QMenu(latinMenuText(caption), &window);
        m->menuAction()->setObjectName(name);
        menus_.push_back(m);
        return m;
    };
    // These helpers bind a code to its command, which gives the tables calls without arguments.
    // The code is captured by value, since the calls live on long after the helper has returned.
    auto play = [](int code) { return [code] { PlayCommand(code); }; };
    auto zoom = [](int code) { return [code] { Zoom(code); }; };
    auto scale = [](int area, int code) { return [area, code] { ScaleCommand(area, code); }; };
    auto option = [](int code) { return [code] { ToggleViewOption(code); }; };

    QMenu* p = menu("Control1", "&Play");
    // The keys in these captions (F1, F2, Home and so on) are plain text. No shortcut is set on
    // the actions, so a key changed elsewhere has to be changed here by hand.
    const TCommand playCommands[] = {
        {"Gobegin1", "Go &begin                      Home", "ToolButton19", "Go begin   Home",
         play(kPlayToBegin)},
        {"Acceleratereturn1", "Accelerate return", "ToolButton4", "Accelerate return",
         play(kPlayBackwardFaster)},
        {"NormalorDeceleratereturn1", "Normal or Decelerate return   F2", "ToolButton3",
         "Normal or Decelerate return   F2", play(kPlayBackwardSlower)},
        {"Stopplay1", "Stop play                     Pause", "ToolButton1", "Stop play   Pause",
         StopPlayCommand},
        {"NormalorDecelerateplay1", "Normal or Decelerate play     F1", "ToolButton5",
         "Normal or Decelerate play   F1", play(kPlayForwardSlower)},
        {"Accelerateplay1", "Accelerate play", "ToolButton7", "Accelerate play", play(kPlayForwardFaster)},
        {"Goend1", "Go end                        End", "ToolButton13", "Go end    End", play(kPlayToEnd)},
        {"Returnstepbystep1", "Return step by step           PgDn", "ToolButton20",
         "Return step by step   PgDn", play(kPlayStepBack)},
        {"Playstepbystep1", "Play step by step             PgUp", "ToolButton17", "Play step by step   PgUp",
         play(kPlayStepForward)},
    };
    for (const TCommand& c : playCommands) addCommand(p, c);

    QMenu* v = menu("Search1", "&View");
    // The tests read the program's own switches, so a change made by a key or another window shows
    // at the next SyncChecks too. Tool bar and docks are asked with isHidden, not isVisible:
    // inside a main window that is not on screen nothing is visible, yet a bar need not be hidden,
    // and its mark must stay.
    const TCommand viewCommands[] = {
        {"N8", "x1 x2                F11", "ToolButton6", "x1 x2 On/Off   F11", ToggleXCursorsFromButton,
         [] { return ShowX1X2 != 0; }},
        {"YmarkF121", "Y mark               F12", "ToolButton53", "Y mark", [] { ToggleYMark(); },
         [] { return YMarkOn != 0; }},
        {"y1y2OnOff1", "y1 y2 On/Off", "ToolButton27", "y1 y2 On/Off",
         [this] { ToggleYCursorsFromButton(context_.Panel->FrameScrollY()); }, [] { return ShowY1Y2 != 0; }},
        {"ValueDisplayONOFF1", "Hand Value", "ToolButton36", "Value Display On/Off   F12",
         [] { ToggleValueDisplayCommand(); }, [] { return ValueDisplayOn != 0; }},
        {"SelectBargraph1", "Select Bar graph     F10", "ToolButton2", "Select Bar graph   F10",
         SelectBarGraph},
        {"SwitchBargraph1", "Bar graph            F8", "ToolButton12", "Bar graph On/Off   F8",
         option(kToggleBarGraph), [] { return BarGraphOn != 0; }},
        {"GridONOFF1", "Area Grid", "ToolButton32", "Grid On/Off", option(kToggleGrid), anyAreaGridShown},
        {"YcoordinatedisplayOnOff1", "Y-coordinate", "ToolButton41", "Y-coordinate display On/Off",
         option(kToggleYCoordinate), [] { return ShowYCoordinate != 0; }},
        {"VariablenamedisplayOnOff1", "Variable name", "ToolButton42", "Variable name display On/Off",
         option(kToggleVariableName), [] { return ShowVariableName != 0; }},
        {"ShowToolbar1", "Toolbar", nullptr, nullptr,
         [this] { toolBar_->setVisible(!toolBar_->isVisible()); }, [this] { return !toolBar_->isHidden(); }},
        {"SignalGrid1", "Statistics", "ToolButton37", "Show statistics On/Off",
         [this] { ToggleStatistics(); },
         [this] { return context_.GridDock && !context_.GridDock->isHidden(); }},
        {"ShowSignalTree1", "Signal Tree", "ToolButton11", "Show Signal Tree On/Off",
         [this] { ToggleSignalTree(); },
         [this] { return context_.TreeDock && !context_.TreeDock->isHidden(); }},
    };
    for (const TCommand& c : viewCommands) addCommand(v, c);

    QMenu* z = menu("Zoom1", "&Zoom");
    const TCommand zoomCommands[] = {
        {"Zoomoutback2", "Zoomout back      F5", "ToolButton29", "Zoomout back   F5", zoom(kZoomBack)},
        {"Zoomoutall2", "Zoomout all       F6", "ToolButton30", "Zoomout all   F6", zoom(kZoomAll)},
        {"Zoomoutforward2", "Zoomout forward   F7", "ToolButton31", "Zoomout forword   F7",
         zoom(kZoomForward)},
    };
    for (const TCommand& c : zoomCommands) addCommand(z, c);

    QMenu* c = menu("Control2", "&Control");
    // Several of these open a dialog with exec(), which runs its own event loop. The command
    // returns, and SyncChecks runs, only when that dialog has been closed.
    const TCommand controlCommands[] = {
        {"CompressYrange2", "Compress Y range", "ToolButton34", "Compress Y range",
         scale(kAllAreas, kScaleYCompress)},
        {"ExpendYrange2", "Expend Y range", "ToolButton35", "Expend Y range",
         scale(kAllAreas, kScaleYExpand)},
        {"SwitchCurveColor2", "Switch Curve Color   F9", "ToolButton10", "Switch Curve Color   F9",
         option(kNextColorScheme)},
        {"MultiColumnSwitch1", "Multi Column Switch", "ToolButton39", "Multi Column Switch",
         option(kNextColumnCount)},
        {"Curvefit2", "Curve fit...", nullptr, nullptr, [] { TwoCurveFitWindow()->exec(); }},
        {"RequestQORServerEndthecurrentdatafile1", "Request QORServer End the current data file", nullptr,
         nullptr,
         [this] {
             // Made at the first use and then kept, so later calls show the same dialog; the main
             // window is its parent and deletes it.
             if (endDataFile_ == nullptr) endDataFile_ = new TFormEndthecurrentdatafile(context_.Window);
             endDataFile_->exec();
         }},
        {"Alarm1", "Alarm Infomation", nullptr, nullptr, [this] { ShowAlarmWindow(); }},
        {"StrFit1", "Stretch FitA...", nullptr, nullptr, [this] { ShowOilFilmFitWindow(context_.Window); }},
        {"StretchFitB1", "Stretch FitB...", nullptr, nullptr,
         [this] { ShowStretchFitWindow(context_.Window); }},
        {"Createfilmtable1", "Create film table", nullptr, nullptr,
         [this] { CreateFilmTableCommand(context_.Window); }},
        {"Millstiffnesstracereport2", "Mill stiffness trace report", nullptr, nullptr,
         [this] { ShowStiffnessTraceWindow(context_.Window); }},
    };
    for (const TCommand& command : controlCommands) addCommand(c, command);

    QMenu* s = menu("Setup3", "&Setup");
    // The time base commands pass area 0, unlike the Y range commands above, which pass kAllAreas.
    const TCommand setupCommands[] = {
        {"Increasetimebasetomax1", "Increase time base to &Max", "ToolButton14", "Increase time base to Max",
         scale(0, kScaleTimeBaseMax)},
        {"Increasetimebase1", "Increase time base ", "ToolButton43", "Increase time base",
         scale(0, kScaleTimeBaseUp)},
        {"Decreasetimebase1", "Decrease time base ", "ToolButton44", "Decrease time base",
         scale(0, kScaleTimeBaseDown)},
        {"RestominconnTB1", "Restore to minimum of connection time base", "ToolButton45",
         "Restore to minimum of connection time base", scale(0, kScaleTimeBaseMin)},
        {"Set1", "Statistics time setup ...", nullptr, nullptr, [this] { ShowStatisticsTimeSetup(); }},
        {"Definelogicalsignals1", "Define logical signals", "ToolButton55", "Define logical signals",
         [this] { ShowLogicalDefinitions(context_.Window); }},
    };
    for (const TCommand& command : setupCommands) addCommand(s, command);
    // The setup items come ready made from GraphModes. Without it they are left out, and the
    // separator below still follows the other items.
    if (context_.GraphModes != nullptr) s->addAction(context_.GraphModes->FastFourierSetupAction());
    if (context_.GraphModes != nullptr) s->addAction(context_.GraphModes->MoldWidthSetupAction());
    s->addSeparator();
    // Each entry here has a test, so after a click the mark shows the value of the switch even if
    // the toggle left it unchanged.
    const TCommand setupOptions[] = {
        {"Realtimeclock1", "Use realtime clock for data files", nullptr, nullptr,
         [this] { ToggleRealtimeClock(context_.Owner); }, [] { return bool(UseRealtimeClock); }},
        {"Ondatarefwhenpausing1", "Online data refresh when pausing", nullptr, nullptr,
         [] { ToggleOnlineRefreshPausing(); }, [] { return bool(OnlineRefreshPausing); }},
        {"EnabledynamicStat1", "Enable dynamic stat", nullptr, nullptr, [] { ToggleDynamicStat(); },
         [] { return DynamicStatEnabled != 0; }},
        {"EnabledynamicStatGridRefresh1", "Enable dynamic Stat Grid Refresh", nullptr, nullptr,
         [] { ToggleDynamicStatGridRefresh(); }, [] { return DynamicStatGridRefresh != 0; }},
        {"EnableUPA1", "Enable UPA", nullptr, nullptr, [] { ToggleEnableUpa(); },
         [] { return EnableUPA != 0; }},
        {"Showus1", "Show us", nullptr, nullptr, [] { ToggleShowMicroseconds(); },
         [] { return ShowMicroseconds != 0; }},
    };
    for (const TCommand& command : setupOptions) addCommand(s, command);
    // Set by the three-second state timer only.
    QAction* autoScaleSelected = s->addAction(latinMenuText("AutoScale all selected"));
    // Made without addCommand, so checks_ has no entry for it and SyncChecks does not overwrite
    // what the timer sets. The object name is what the item can be found by.
    autoScaleSelected->setObjectName("AutoScaleallselected1");
    autoScaleSelected->setCheckable(true);
    // Disabled, so that a click cannot flip a mark that only reports a state.
    autoScaleSelected->setEnabled(false);
    // The time-base buttons show the current time base while the pointer is over them.
    for (const char* name : {"ToolButton14", "ToolButton43", "ToolButton44", "ToolButton45"})
        connect(Action(name), &QAction::hovered, this, [] { ShowTimeBase(); });

    QMenu* r = menu("Record1", "&Record");
    addCommand(r, {"Monitoringonoff1", "Monitoring on/off", "ToolButton40", "Monitoring on/off",
                   ToggleMonitoringSwitch, [] { return bool(MonitoringOn); }});
    addCommand(r, {"Createconlinedata1", "&Create \"c:\\qorOnlineData\\\"", nullptr, nullptr,
                   ToggleOnlineChannelFiles, [] { return bool(OnlineChannelFilesOn); }});
    r->addSeparator();
    // States only: the three-second timer keeps their checks.
    const struct {
        const char* Name;
        const char* Caption;
    } states[] = {{"PacketalonetimeaxialOK1", "Packet alone time axial is OK"},
                  {"CommontimeaxisisOK1", "Common time axis is OK"},
                  {"isRealtimeData1", "Realtime data"},
                  {"Ramonline1", "RAM online"}};
    for (const auto& state : states) {
        QAction* item = r->addAction(latinMenuText(state.Caption));
        // These items bypass addCommand as well, and for the same reason: their marks are set from
        // outside, by object name, and must survive SyncChecks.
        item->setObjectName(state.Name);
        item->setCheckable(true);
        item->setEnabled(false);
    }

    QMenu* h = menu("Help1", "&Help");
    addCommand(h, {"Manual1", "Manual", nullptr, nullptr, [this] { OpenManual(); }});

    // Tool buttons without a menu twin.
    const TCommand buttonsOnly[] = {
        {nullptr, nullptr, "ToolButton25", "Hide / show spare variable", [this] { ToggleSpareVariables(); },
         [] { return ShowSpareVariables; }},
        {nullptr, nullptr, "ToolButton61", "AutoScale off",
         [this] {
             // The timer's work is done at once when a handler is set; otherwise the states it
             // keeps could lag behind the click by up to three seconds.
             AutoScaleOff();
             if (StateTimerTick) StateTimerTick();
         }},
        {nullptr, nullptr, "ToolButton54", "AutoScale all",
         [this] {
             AutoScaleAll();
             if (StateTimerTick) StateTimerTick();
         }},
        {nullptr, nullptr, "ToolButton70", "Colour scheme 2", SelectColorScheme2},
        {nullptr, nullptr, "ToolButton50", "Line width", CycleLineWidths},
        {nullptr, nullptr, "ToolButton51", "Bit curve size", SwitchBitCurveSize},
        {nullptr, nullptr, "ToolButton63", "SPC",
         [] {
             // show() leaves the main window usable, and raise() brings the window to the front if
             // it was open behind others.
             TfrmSPC* spc = SpcWindow();
             spc->show();
             spc->raise();
         }},
        {nullptr, nullptr, "ToolButton60", "Flatness profile", [] { FlatnessBarWindow()->show(); }},
        {nullptr, nullptr, "ToolButton46", "Crown profile", [] { CrownBarWindow()->show(); }},
        {nullptr, nullptr, "ToolButton47", "Print screen", [this] { Print(); }},
    };
    // With a null menu, addCommand makes the buttons only.
    for (const TCommand& command : buttonsOnly) addCommand(nullptr, command);
    // "RT" only shows whether the shown data carry time stamps: no command, its picture says it.
    auto* realtime = new QAction(latinMenuText("RT"), context_.Window);
    realtime->setObjectName("ToolButton8");
    realtime->setEnabled(false);
    // Entered by hand, as addCommand is not used for it; with no call connected, the button does
    // nothing when triggered.
    toolButtons_.emplace_back("ToolButton8", realtime);
}

// Call this once, when the File menu already has its own items: every call makes new actions with
// the same names. The order in the menu becomes New analysis, a separator, the existing items, and
// the print group in front of the given action.
void TMainCommandMenus::AddFileItems(QMenu* file, QAction* before) {
    // In an empty menu this is null; insertAction then appends the item, and the separator below
    // it is left out.
    QAction* first = file->actions().isEmpty() ? nullptr : file->actions().front();
    const TCommand newAnalysis{"Newanalysisfile1", "&New analysis file", "ToolButton24", "New Analysis", [] {
                                   ShowCurveClean();
                                   StatGridDirty = 1;
                                   NewAnalysis();
                               }};
    // addCommand can only append to a menu, but this item must stand first. So the button is made
    // here without a menu, and the item is made and inserted by hand with the same call.
    addCommand(nullptr, newAnalysis);  // the tool button
    file->insertAction(first, newAction(newAnalysis.Item, newAnalysis.Caption, newAnalysis.Run));
    if (first != nullptr) file->insertSeparator(first);

    QAction* print = newAction("Print1", "&Print...", [this] { Print(); });
    // Has no command and stays greyed out; it only holds its place between Print and Print Setup.
    QAction* preview = newAction("PrintPreview1", "Print Pre&view", nullptr);
    preview->setEnabled(false);
    QAction* setup = newAction("PrintSetup1", "P&rint Setup...", [this] {
        // The module is looked up at each click, not once at the start; when there is none, the
        // click does nothing.
        if (const TWindowModule* module = WindowModule(context_.Window))
            module->ShowPrintSetup(context_.Window);
    });
    // The three actions go in as one block, and the separator then lands between them and the
    // given action.
    file->insertActions(before, {print, preview, setup});
    file->insertSeparator(before);
    // The bar is filled only now because the New analysis button is first made in this method;
    // filled in the constructor, the bar would lack it.
    placeToolButtons();
}

// Makes the three pop-ups: for a curve, for an area and for a mark. Their items go through
// addCommand like the menu items, so they too carry the design caption and are followed by
// SyncChecks.
void TMainCommandMenus::buildPopups() {
    QWidget* window = context_.Window;
    curvePopup_ = new QMenu(window);
    curvePopup_->setObjectName("PopupMenu1");
    const TCommand curveCommands[] = {
        {"Modifycolor1", "Select color...", nullptr, nullptr, [this] { SelectCurveColor(); }},
        {"RemoveSingal1", "Remove Signal", nullptr, nullptr, RemoveSelectedCurve},
        {"N110", "* (-1)", nullptr, nullptr, [] { NegatePopupCurve(); }},
        {"xReverse1", "x-Reverse", nullptr, nullptr, [] { ReversePopupCurve(); }},
    };
    for (const TCommand& c : curveCommands) addCommand(curvePopup_, c);

    areaPopup_ = new QMenu(window);
    areaPopup_->setObjectName("PopupMenu2");
    // SelectedArea is read when a command runs, not when the table is built, so the command acts
    // on the area selected at the time of the click.
    const TCommand areaCommands[] = {
        {"AutoScale1", "AutoScale", nullptr, nullptr, [] { AutoScaleArea(SelectedArea); }},
        {"Setaewamaxandmin1", "Set area max and min...", nullptr, nullptr, [this] { SetAreaMaxMin(); }},
        {"Showorhideareagrid1", "Show or hide area grid", nullptr, nullptr,
         [] { ToggleAreaGrid(SelectedArea); }},
        {"Removegrapharea1", "Remove graph ", nullptr, nullptr, [] { RemoveArea(SelectedArea); }},
        {"Fixedgraphheight1", "Fixed graph height", nullptr, nullptr,
         [] { ToggleFixedAreaHeight(SelectedArea); }},
        {"Spacegraphsequally1", "Space graphs equally", nullptr, nullptr,
         [this] { SpaceGraphsEqually(context_.Panel->FrameSize().ClientHeight); }},
        {"Fixallgraphstoheightofcurrentgraph1", "Fix all graphs to height of current graph", nullptr, nullptr,
         [] { FixAllGraphsToHeightOf(SelectedArea); }},
    };
    for (const TCommand& c : areaCommands) addCommand(areaPopup_, c);
    areaPopup_->addSeparator();
    // GraphModes adds its own items to this pop-up; ApplyAreaChecks finds them as well, by their
    // text if they carry no design caption.
    if (context_.GraphModes != nullptr) context_.GraphModes->AddAreaPopupItems(areaPopup_);
    addCommand(areaPopup_, {"N3D1", "3D view", nullptr, nullptr, [this] {
                                if (const TWindowModule* module = WindowModule(context_.Window))
                                    module->ShowView3D(context_.Window);
                            }});
    addCommand(areaPopup_, {"Curvefit1", "Curve fit", nullptr, nullptr, [] { CurveFitWindow()->exec(); }});
    addCommand(areaPopup_, {"N3DSurface1", "3D Surface", nullptr, nullptr,
                            [this] { ShowSurfaceView(context_.Window, context_.Panel); }});
    addCommand(areaPopup_, {"Millstiffnesstracereport1", "Mill stiffness trace report", nullptr, nullptr,
                            [this] { ShowStiffnessTraceWindow(context_.Window); }});
    areaPopup_->addSeparator();
    QMenu* marks = areaPopup_->addMenu(latinMenuText("Mark"));
    marks->menuAction()->setObjectName("Mark2");
    // markPopup_ is made further down, but the call reads the member only at the click, when the
    // constructor has long finished. Do not capture its value here: it would not be the finished
    // menu.
    addCommand(marks,
               {"mark1", "Add mark", nullptr, nullptr, [this] { AddMark(context_.Panel, markPopup_); }});
    addCommand(marks,
               {"Hideallmarks1", "Hide all marks", nullptr, nullptr, [] { SetAllMarksVisible(false); }});
    addCommand(marks,
               {"Showallmarks1", "Show all marks", nullptr, nullptr, [] { SetAllMarksVisible(true); }});
    addCommand(areaPopup_, {"Copy1", "Copy view", nullptr, nullptr, [this] { CopyView(); }});
    areaPopup_->addSeparator();
    QMenu* cylinderTests = areaPopup_->addMenu(latinMenuText("Report"));
    cylinderTests->menuAction()->setObjectName("Cylindertestreport1");
    // The text is copied into the action and the call into its connection, so the command list may
    // go when the loop ends.
    for (const TMillReportCommand& c : CylinderReportCommands(window))
        addCommand(cylinderTests, {c.Item, c.Caption, nullptr, nullptr, c.Run});
    const TMillReportCommand strip = StripQualityReportCommand(window);
    addCommand(areaPopup_, {strip.Item, strip.Caption, nullptr, nullptr, strip.Run});

    markPopup_ = new QMenu(window);
    markPopup_->setObjectName("PopupMenu3");
    // Commands that also stand in the area pop-up get actions of their own here, with slightly
    // different names (Hideallmark1 beside Hideallmarks1), so that a search by name stays
    // unambiguous.
    addCommand(markPopup_, {"Hide1", "Hide mark", nullptr, nullptr, HidePopupMark});
    addCommand(markPopup_,
               {"Hideallmark1", "Hide all mark", nullptr, nullptr, [] { SetAllMarksVisible(false); }});
    addCommand(markPopup_,
               {"Showallmark1", "Show all mark", nullptr, nullptr, [] { SetAllMarksVisible(true); }});
}

// Starts from an empty bar each time. clear() takes the buttons off without deleting them, as the
// window owns them, so the bar can be filled again when more buttons exist.
void TMainCommandMenus::placeToolButtons() {
    // The tool bar's order ("|" a separator); buttons whose commands are not part of this program are left
    // out. Each button shows its picture, with its hint as the tool tip.
    // clang-format off
    static const char* const order[] = {
        "ToolButton24", "ToolButton9", "ToolButton22", "|",
        "ToolButton48", "ToolButton47", "ToolButton49", "ToolButton62", "ToolButton26", "ToolButton65",
        "ToolButton64", "|",
        "ToolButton25", "ToolButton40", "ToolButton55", "|",
        "ToolButton19", "ToolButton4", "ToolButton3", "ToolButton1", "ToolButton5", "ToolButton7",
        "ToolButton13", "ToolButton20", "ToolButton17", "|",
        "ToolButton6", "ToolButton53", "ToolButton27", "ToolButton61", "ToolButton54", "ToolButton70",
        "ToolButton10", "ToolButton29", "ToolButton30", "ToolButton31", "ToolButton50", "ToolButton51", "|",
        "ToolButton11", "ToolButton37", "ToolButton2", "ToolButton12", "ToolButton32", "ToolButton36",
        "ToolButton41", "ToolButton42", "|",
        "ToolButton34", "ToolButton35", "ToolButton14", "ToolButton43", "ToolButton44", "ToolButton45", "|",
        "ToolButton56", "ToolButton57", "ToolButton58", "ToolButton59", "|",
        "ToolButton52", "ToolButton39", "ToolButton8", "ToolButton63", "ToolButton60", "ToolButton46"};
    // clang-format on
    toolBar_->clear();
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar_->setIconSize(QSize(kToolButtonIconSize, kToolButtonIconSize));
    // A separator is only noted here and drawn when a button follows it, so empty groups leave no
    // double line and none at the end. If ToolButton56 to ToolButton59 are all absent, the "|"
    // before and the "|" after them set the same flag, and the next button found gets one
    // separator.
    bool separatorDue = false;
    for (const char* name : order) {
        if (std::strcmp(name, "|") == 0) {
            // While the bar is still empty nothing is noted, so the bar cannot begin with a
            // separator.
            separatorDue = !toolBar_->actions().isEmpty();
            continue;
        }
        // The lookup covers the whole window, so buttons made by other classes are placed too if
        // their object name is in the table.
        QAction* button = Action(name);
        if (button == nullptr) continue;
        // A button that shows a state has its picture for that state already.
        if (!button->property(kStatePictureProperty).isValid()) button->setIcon(ToolButtonIcon(name));
        if (separatorDue) toolBar_->addSeparator();
        separatorDue = false;
        toolBar_->addAction(button);
    }
    // Done after the plain icons, so that buttons whose picture depends on a state end up with the
    // right one.
    applyStatePictures();
}

// Takes a snapshot of four states and lets the picture code find the buttons by name through
// Action(). It runs with every SyncChecks, so a command's effect shows on the buttons as soon as
// it returns.
void TMainCommandMenus::applyStatePictures() {
    TToolButtonStates states;
    states.Paused = ViewPaused;
    states.Monitoring = MonitoringOn;
    states.RealtimeData = RealtimeDataMode;
    states.AllAutoScaled = AllAreasAutoScaled();
    ApplyStatePictures([this](const char* name) { return Action(name); }, states);
}

// Looks first among the gathered buttons, then through all actions below the window by object
// name, which also covers menu items. Returns null when neither has the name; among equal names
// the first found wins.
QAction* TMainCommandMenus::Action(const std::string& componentName) const {
    for (const auto& [name, action] : toolButtons_)
        if (name == componentName) return action;
    return context_.Window->findChild<QAction*>(QString::fromStdString(componentName));
}

// setChecked emits toggled but not triggered, so setting a mark here never runs the command behind
// it. The tests run after every command and should therefore stay quick and free of side effects.
void TMainCommandMenus::SyncChecks() {
    for (auto& [action, checked] : checks_) action->setChecked(checked());
    applyStatePictures();
}

// Sets the marks of the area pop-up from pairs of caption and state. Captions must match to the
// letter, and "Remove graph " ends in a space. A caption without an item is passed over, and an
// item without a pair keeps its last mark.
void TMainCommandMenus::ApplyAreaChecks(const std::vector<std::pair<std::string, bool>>& checks) {
    // The items of the pop-up and its submenus, found by their captions.
    std::vector<QAction*> items;
    std::vector<QMenu*> pending{areaPopup_};
    // Walks the menu tree with a stack instead of recursion. The order of the items does not
    // matter, as they are matched by caption, and the entry that opens a submenu is not itself a
    // candidate.
    while (!pending.empty()) {
        QMenu* menu = pending.back();
        pending.pop_back();
        for (QAction* action : menu->actions()) {
            if (action->menu() != nullptr)
                pending.push_back(action->menu());
            else
                items.push_back(action);
        }
    }
    for (const auto& [caption, on] : checks) {
        const QString text = latinMenuText(caption.c_str());
        for (QAction* action : items) {
            // The shown text may be translated, so the design caption comes first and the text is
            // used only for items without one.
            const QVariant design = action->property(kDesignCaptionProperty);
            if ((design.isValid() ? design.toString() : action->text()) != text) continue;
            // Without this the item would show no mark. The loop goes on after a match, so all
            // items with the same caption get the state.
            action->setCheckable(true);
            action->setChecked(on);
        }
    }
}

// ---- Commands that need the window ----

void TMainCommandMenus::ShowAlarmWindow() {
    if (alarm_ == nullptr) {
        // Window and thread stop belong together in this branch: the stop is registered once,
        // however often the window is opened.
        alarm_ = new TfrmAlarm(context_.Window);
        // The sound and log threads it starts run until the program ends; the last queued entries reach
        // their files then.
        RegisterWorkerStop(StopAlarmThreads);
    }
    alarm_->exec();
}

// "Statistics time setup ...": the time lengths and the data range; an accepted change reloads the view.
void TMainCommandMenus::ShowStatisticsTimeSetup() {
    if (setStat_ == nullptr) {
        setStat_ = new TfrmSetStat(context_.Window);
        // Captures the owner by value and not this object, so the call does not depend on the
        // menus.
        setStat_->ResetView = [owner = context_.Owner] { ResetViewAfterOpen(owner); };
    }
    setStat_->exec();
}

void TMainCommandMenus::OpenManual() {
    const std::string name = ManualDocumentName();
    // A non-empty result means the document was opened, and nothing is left to do.
    if (!OpenHelpDocument(name).empty()) return;
    // Missing, or no viewer took it: the message names the file found, else the first place looked at.
    const std::vector<std::string> candidates = HelpDocumentCandidates(name);
    // With an error code, a path that cannot be examined counts as not there; the plain form of
    // exists() would throw.
    std::error_code error;
    const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const std::string& file) {
        return std::filesystem::exists(file, error);
    });
    // With candidates a and b and only b on disk, the message names b; with neither there it names
    // a; with an empty list it names the bare document name.
    const std::string file = found != candidates.end() ? *found
                             : candidates.empty()      ? name
                                                       : candidates.front();
    ShowMessageBox(context_.Owner, MessageBoxText(LangSection::Message, kSystemInformationKey),
                   file + MessageBoxText(LangSection::Message, kNotExistingOrOpenedKey),
                   TMessageIcon::Warning);
}

void TMainCommandMenus::Print() {
    // Taken before the module is called, so that no dialog it may open can get into the picture.
    const QImage picture = WindowScreenPicture(*context_.Window);
    if (const TWindowModule* module = WindowModule(context_.Window))
        module->PrintWindowPicture(context_.Window, picture);
}

// Needs a panel, as the pointer is used without a test. The panel's current size goes along with
// the picture.
void TMainCommandMenus::CopyView() {
    TPanelA& panel = *context_.Panel;
    PutPictureOnClipboard(CopiedViewPicture(WholePanelPicture(), panel.size()));
}

// Works on the curve the pop-up was opened for, found by area and slot. If the slot or its buffer
// is gone, the color dialog simply starts from black.
void TMainCommandMenus::SelectCurveColor() {
    const TCurveSlot* slot = CurveSlotAt(PopupCurveArea, PopupCurveSlot);
    const TCurveBufferInfo* buffer = slot ? CurveBufferOf(*slot) : nullptr;
    const QColor start = buffer ? ColorFromColorRef(buffer->Color) : QColor(Qt::black);
    const QColor chosen = QColorDialog::getColor(start, context_.Window);
    // An invalid color means the dialog was cancelled; the curve keeps its color.
    if (!chosen.isValid()) return;
    // Packs the color with red in the lowest byte, the order of a Windows COLORREF: red 255, green
    // 128, blue 0 gives 255 + 128 * 256 = 33023.
    SetCurveColor(static_cast<int32_t>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
}

void TMainCommandMenus::SetAreaMaxMin() {
    ShowAreaMaxMinDialog(context_.Window);
}

// Refused while curves are being loaded or drawn. The item's mark is right even then, because the
// click ends in SyncChecks.
void TMainCommandMenus::ToggleSignalTree() {
    if (dataBusy() || context_.TreeDock == nullptr) return;
    QDockWidget& dock = *context_.TreeDock;
    if (!dock.isHidden()) {
        dock.hide();
        return;
    }
    dock.show();
    // The keyboard focus goes to the tree, so that it can be used with the keys at once.
    if (context_.Tree != nullptr && context_.Tree->TreeView1() != nullptr)
        context_.Tree->TreeView1()->setFocus();
}

void TMainCommandMenus::ToggleStatistics() {
    if (context_.GridDock == nullptr) return;
    QDockWidget& dock = *context_.GridDock;
    if (!dock.isHidden()) {
        dock.hide();
        return;
    }
    dock.show();
    // Checked after show(), when the dock has its place. The height is asked of the main window,
    // because its layout decides the size of docked widgets and would undo a resize of the dock
    // itself. The change also reaches eventFilter, which updates the panel's area controls.
    if (dock.height() < kMinGridDockHeight)
        context_.Window->resizeDocks({&dock}, {kMinGridDockHeight}, Qt::Vertical);
}

void TMainCommandMenus::ToggleSpareVariables() {
    // The qor:: is needed: inside the class the plain name means this method, which hides the free
    // function. Without a tree the function gets null.
    qor::ToggleSpareVariables(context_.Tree != nullptr ? &context_.Tree->TreeOfPage(0) : nullptr);
}

}  // namespace qor
