// The program as it starts: the main window made and shown as the program block does. After that every
// upward hook of the lower layers is installed, every command of the menus, the tool bar and the pop-ups
// has a handler, and every one of them shows its text from the text table in English and in Simplified
// Chinese. A hook left empty, a command without a handler or a caption that stays in the design language
// is how a window or a command silently fails to reach the user.
#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QToolBar>
#include <QTranslator>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/ShownCurveValues.h"
#include "app/AnalysisMenus.h"
#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/LanguageSwitch.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/MainWindowTimers.h"
#include "app/QtTranslations.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/ReachableActions.h"
#include "curves/PanelCommandHooks.h"
#include "curves/PanelExtensions.h"
#include "curves/TransformSeriesHook.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/CursorBroadcast.h"
#include "curves/statistics/StatGridRows.h"
#include "curves/statistics/StatisticsWindow.h"
#include "datasources/ChannelAlarmHook.h"
#include "datasources/DataFileWriter.h"
#include "datasources/FormulaHooks.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/PanelHooks.h"
#include "datasources/SignalGroupHooks.h"
#include "model/ClientSettings.h"
#include "model/FileTypes.h"
#include "online/MonitoringSwitch.h"
#include "online/OnlineChannelFiles.h"
#include "online/OnlineData.h"
#include "signals/ConnectionEdits.h"
#include "signals/SignalTreeWindow.h"
#include "signals/TreeCommandHooks.h"
#include "signals/TreeSelection.h"
#include "signals/config/ChannelEditor.h"

namespace qortest::app {
namespace {

// QObject keeps the question whether a signal has receivers to itself and its subclasses; a pointer to
// the member taken through a subclass asks it of any object.
struct SignalReceivers : QObject {
    static bool Connected(const QObject* object, const QMetaMethod& signal) {
        const auto ask = &SignalReceivers::isSignalConnected;
        return (object->*ask)(signal);
    }
};

struct HookCheck {
    const char* Name;
    std::function<bool()> Installed;
};

std::vector<HookCheck> hookChecks() {
    using namespace qor;
    const TPanelCommandHooks& c = PanelCommands;
    const TPanelPointerHooks& p = PanelPointer;
    const TPanelExtensions& e = PanelExtensions;
    return {
        {"PanelCommands.AllRefresh", [&] { return bool(c.AllRefresh); }},
        {"PanelCommands.ComposeView", [&] { return bool(c.ComposeView); }},
        {"PanelCommands.RecomposeIfIdle", [&] { return bool(c.RecomposeIfIdle); }},
        {"PanelCommands.HighlightSelectedArea", [&] { return bool(c.HighlightSelectedArea); }},
        {"PanelCommands.PlaceAreaControls", [&] { return bool(c.PlaceAreaControls); }},
        {"PanelCommands.SetPlayTimer", [&] { return bool(c.SetPlayTimer); }},
        {"PanelCommands.FrameClientHeight", [&] { return bool(c.FrameClientHeight); }},
        {"PanelCommands.ClearPanelWindow", [&] { return bool(c.ClearPanelWindow); }},
        {"PanelCommands.ComputeAreaTransforms", [&] { return bool(c.ComputeAreaTransforms); }},
        {"PanelCommands.ShowStatGridFirstPage", [&] { return bool(c.ShowStatGridFirstPage); }},
        {"PanelCommands.CloseAnalysisFile", [&] { return bool(c.CloseAnalysisFile); }},
        {"PanelCommands.UpdateMonitorRequestFile", [&] { return bool(c.UpdateMonitorRequestFile); }},
        {"PanelCommands.ClearTreeSelection", [&] { return bool(c.ClearTreeSelection); }},
        {"PanelCommands.ShowTimeBaseHints", [&] { return bool(c.ShowTimeBaseHints); }},
        {"PanelCommands.SetAnalysisCaptionPrefix", [&] { return bool(c.SetAnalysisCaptionPrefix); }},
        {"PanelCommands.ShowMessage", [&] { return bool(c.ShowMessage); }},
        {"PanelPointer.PopupCurveMenu", [&] { return bool(p.PopupCurveMenu); }},
        {"PanelPointer.PopupAreaMenu", [&] { return bool(p.PopupAreaMenu); }},
        {"PanelPointer.SetPanelCursor", [&] { return bool(p.SetPanelCursor); }},
        {"PanelPointer.ShowRubberBand", [&] { return bool(p.ShowRubberBand); }},
        {"PanelPointer.ShowInsertionMark", [&] { return bool(p.ShowInsertionMark); }},
        {"PanelPointer.GrabPointer", [&] { return bool(p.GrabPointer); }},
        {"PanelPointer.TakeFocus", [&] { return bool(p.TakeFocus); }},
        {"PanelPointer.ClearDragTipList", [&] { return bool(p.ClearDragTipList); }},
        {"PanelPointer.AddDragTipItem", [&] { return bool(p.AddDragTipItem); }},
        {"PanelPointer.RepaintStatGrid", [&] { return bool(p.RepaintStatGrid); }},
        {"PanelPointer.DropFromTree", [&] { return bool(p.DropFromTree); }},
        {"PanelExtensions.DrawAreasRealtime", [&] { return bool(e.DrawAreasRealtime); }},
        {"PanelExtensions.DrawSpectrumCurves", [&] { return bool(e.DrawSpectrumCurves); }},
        {"PanelExtensions.DrawFilterCurves", [&] { return bool(e.DrawFilterCurves); }},
        {"PanelExtensions.DrawXYMapTimeBase", [&] { return bool(e.DrawXYMapTimeBase); }},
        {"PanelExtensions.DrawMapTimeBase", [&] { return bool(e.DrawMapTimeBase); }},
        {"PanelExtensions.DrawMoldWidthTimeBase", [&] { return bool(e.DrawMoldWidthTimeBase); }},
        {"PanelExtensions.DrawMapRealtime", [&] { return bool(e.DrawMapRealtime); }},
        {"PanelExtensions.DrawXYMapRealtime", [&] { return bool(e.DrawXYMapRealtime); }},
        {"PanelExtensions.DrawMoldWidthRealtime", [&] { return bool(e.DrawMoldWidthRealtime); }},
        {"PanelExtensions.NavigatorPanelSize", [&] { return bool(e.NavigatorPanelSize); }},
        {"PanelExtensions.NavigatorPageShown", [&] { return bool(e.NavigatorPageShown); }},
        {"PanelExtensions.NavigatorDragging", [&] { return bool(e.NavigatorDragging); }},
        {"PanelExtensions.NavigatorRefresh", [&] { return bool(e.NavigatorRefresh); }},
        {"PanelExtensions.DrawNavigatorTimeBase", [&] { return bool(e.DrawNavigatorTimeBase); }},
        {"PanelExtensions.ComposeNavigator", [&] { return bool(e.ComposeNavigator); }},
        {"PanelExtensions.CursorStatistics", [&] { return bool(e.CursorStatistics); }},
        {"PanelExtensions.FillStatGrid", [&] { return bool(e.FillStatGrid); }},
        {"PanelExtensions.BroadcastCursorTime", [&] { return bool(e.BroadcastCursorTime); }},
        {"PanelExtensions.ComposeReadouts", [&] { return bool(e.ComposeReadouts); }},
        {"PanelExtensions.SetBusyCursor", [&] { return bool(e.SetBusyCursor); }},
        {"TransformSeriesAccess.Series", [] { return bool(TransformSeriesAccess.Series); }},
        {"TransformSeriesAccess.TransformedValue",
         [] { return bool(TransformSeriesAccess.TransformedValue); }},
        {"StatGridFollowers.RefreshCrownBar", [] { return bool(StatGridFollowers.RefreshCrownBar); }},
        {"StatGridFollowers.RefreshFlatnessBar", [] { return bool(StatGridFollowers.RefreshFlatnessBar); }},
        {"StatGridFollowers.RefreshSPC", [] { return bool(StatGridFollowers.RefreshSPC); }},
        {"StatGrid.Changed", [] { return bool(StatGrid.Changed); }},
        {"ShownValueSources.TransformedValue", [] { return bool(ShownValueSources.TransformedValue); }},
        {"ShownValueSources.FilteredValue", [] { return bool(ShownValueSources.FilteredValue); }},
        {"SendPlayerSync", [] { return bool(SendPlayerSync); }},
        {"ApplyTemplateFromOutside", [] { return bool(ApplyTemplateFromOutside); }},
        {"FeedMonitorsHook", [] { return bool(FeedMonitorsHook); }},
        {"DragTipRowsChanged", [] { return bool(DragTipRowsChanged); }},
        {"StateTimerSources.PacketTimeAxisLoaded",
         [] { return bool(StateTimerSources.PacketTimeAxisLoaded); }},
        {"CurvePanelHooks", [] { return typeid(CurvePanelHooksInUse()) != typeid(CurvePanelHooks); }},
        {"SignalGroupHooks", [] { return SignalGroupHooksInstalled(); }},
        {"FormulaHooks", [] { return typeid(FormulaHooksInUse()) != typeid(FormulaHooks); }},
        {"ChannelAlarmHook", [] { return typeid(ChannelAlarmHookInUse()) != typeid(ChannelAlarmHook); }},
        {"MessageBoxSink", [] { return CurrentMessageBoxSink() != nullptr; }},
        {"AppGlobalsHooks", [] { return AppGlobalsHooksInstalled(); }},
        {"ConnectionLineParser", [] { return ConnectionLineParserInstalled(); }},
        {"ConfigCsvWriter", [] { return ConfigCsvWriterInstalled(); }},
        {"ChannelExpressionEditor", [] { return ChannelExpressionEditorInstalled(); }},
        {"TreeCommandHooks", [] { return TreeCommandHooksInstalled(); }},
        {"MonitoringSwitch", [] { return MonitoringSwitchInstalled(); }},
        {"OnlineCycleCalls", [] { return OnlineCycleCallsInstalled(); }},
        {"OnlineChannelFilesNotice", [] { return OnlineChannelFilesNoticeInstalled(); }},
    };
}

// The calls the windows made at start-up hand to each other.
std::vector<HookCheck> windowHookChecks(qor::TForm1& window) {
    qor::TPanelA& panel = *window.Panel1();
    qor::TfrmSingalGrid& grid = *qor::frmSingalGrid;
    qor::TForm5& tree = *window.SignalTreeWindow();
    qor::TAnalysisMenus& menus = *window.AnalysisMenus();
    return {
        {"TPanelA.CreateAreaControls", [&] { return bool(panel.CreateAreaControls); }},
        {"TPanelA.StatGridRowCount", [&] { return bool(panel.StatGridRowCount); }},
        {"TPanelA.SelectStatGridRow", [&] { return bool(panel.SelectStatGridRow); }},
        {"TPanelA.ClearDragTipHook", [&] { return bool(panel.ClearDragTipHook); }},
        {"TfrmSingalGrid.AddToFit", [&] { return bool(grid.AddToFit); }},
        {"TfrmSingalGrid.PickedCurve", [&] { return bool(grid.GridModel()->PickedCurve); }},
        {"TForm5.CharsetChosen", [&] { return bool(tree.CharsetChosen); }},
        {"TAnalysisMenus.LoadServerOnlineConfig", [&] { return bool(menus.LoadServerOnlineConfig); }},
        {"TMainCommandMenus.StateTimerTick", [&] { return bool(window.CommandMenus()->StateTimerTick); }},
    };
}

// The hooks of views and windows this program does not have yet: empty until such a view lands, and
// whoever builds one installs its hook and takes it off this list.
const std::set<std::string> kAwaitingTheirViews = {};

class StartupCheck : public ShownMainWindowTest {
protected:
    void SetUp() override {
        // The program block's order: the message boxes, the application's hooks, the main window.
        ShownMainWindowTest::SetUp();
        startMainWindow();
    }
};

TEST_F(StartupCheck, EveryHookIsInstalled) {
    std::vector<HookCheck> checks = hookChecks();
    for (HookCheck& check : windowHookChecks(*window_)) checks.push_back(std::move(check));
    std::string empty, installedAhead;
    for (const HookCheck& hook : checks) {
        const bool awaited = kAwaitingTheirViews.count(hook.Name) != 0;
        if (!awaited && !hook.Installed()) empty += std::string(hook.Name) + "\n";
        if (awaited && hook.Installed()) installedAhead += std::string(hook.Name) + "\n";
    }
    EXPECT_TRUE(empty.empty()) << "empty after start-up:\n" << empty;
    EXPECT_TRUE(installedAhead.empty()) << "installed now, take off the awaited list:\n" << installedAhead;
}

// The items the menus list from the disk (templates, server folders, plug-ins) show file names.
bool listsFiles(QAction* action, qor::TForm1& window) {
    const qor::TAnalysisMenus& menus = *window.AnalysisMenus();
    for (const QMenu* menu : {menus.Analysis1(), menus.SelectQORServer1(), menus.Plugins1()})
        if (menu->actions().contains(action) && action->menu() == nullptr) return true;
    return false;
}

TEST_F(StartupCheck, EveryCommandHasAHandler) {
    const QMetaMethod triggered = QMetaMethod::fromSignal(&QAction::triggered);
    std::string missing;
    for (QAction* action : ReachableActions(*window_)) {
        if (action->menu() != nullptr || !action->isEnabled()) continue;
        if (!SignalReceivers::Connected(action, triggered))
            missing += action->objectName().toStdString() + " \"" + action->text().toStdString() + "\"\n";
    }
    EXPECT_TRUE(missing.empty()) << missing;
}

// What a language shows of every command (caption and tool tip), and what the text table says it should
// show: the entries of the component's table targets, by use.
struct ShownTexts {
    QString Caption;
    QString Hint;
    std::optional<QString> TableCaption;
    std::optional<QString> TableHint;
};
std::map<QAction*, ShownTexts> textsIn(qor::TForm1& window, int16_t language) {
    // On an English system: tool tips, like every other text, follow the chosen language.
    qor::SystemDefaultLanguageId = 1033;
    window.Languages()->SelectLanguage(language);
    std::map<QAction*, ShownTexts> texts;
    for (QAction* action : ReachableActions(window)) {
        ShownTexts& shown = texts[action];
        shown.Caption = action->text();
        shown.Hint = action->toolTip();
        for (const qor::TLangTextTarget& target : qor::MainWindowLangTargets()) {
            if (action->objectName() != QLatin1String(target.Component)) continue;
            (target.Use == qor::TLangTextUse::Hint ? shown.TableHint : shown.TableCaption) =
                qor::ShownLangText(target);
        }
    }
    return texts;
}

TEST_F(StartupCheck, EveryCommandShowsItsTextFromTheTableInEnglishAndChinese) {
    const std::map<QAction*, ShownTexts> english = textsIn(*window_, 0);
    const std::map<QAction*, ShownTexts> chinese = textsIn(*window_, 1);
    const std::set<std::string> composed(std::begin(qor::kComposedTextComponents),
                                         std::end(qor::kComposedTextComponents));
    QToolBar* toolBar = window_->CommandMenus()->ToolBar1();
    std::string faults;
    for (const auto& [action, en] : english) {
        if (listsFiles(action, *window_)) continue;
        const std::string name = action->objectName().toStdString();
        const ShownTexts& zh = chinese.at(action);
        // A tool button shows its hint; every other command its caption.
        const bool button = toolBar->actions().contains(action);
        const QString& enText = button ? en.Hint : en.Caption;
        const QString& zhText = button ? zh.Hint : zh.Caption;
        const std::optional<QString>& enTable = button ? en.TableHint : en.TableCaption;
        const std::optional<QString>& zhTable = button ? zh.TableHint : zh.TableCaption;
        const std::string shown =
            name + " \"" + enText.toStdString() + "\" / \"" + zhText.toStdString() + "\"";
        if (name.empty()) {
            faults += "no component name: " + shown + "\n";
        } else if (composed.count(name)) {
            // Composed of entries and the state: it changes with the language.
            if (enText.isEmpty() || enText == zhText)
                faults += "composed text not translated: " + shown + "\n";
        } else if (!enTable || !zhTable) {
            faults += "not in the text table: " + shown + "\n";
        } else if (enText != *enTable || zhText != *zhTable || enText.isEmpty() || zhText.isEmpty()) {
            faults += "not the table's text: " + shown + "\n";
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

// Qt's own texts (the buttons of its boxes, its file dialogs) speak the chosen language as well.
TEST_F(StartupCheck, QtsOwnTextsFollowTheLanguage) {
    if (qor::QtTranslationName(1).isEmpty() ||
        !QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/" + qor::QtTranslationName(1) +
                       ".qm"))
        GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    const auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    window_->Languages()->SelectLanguage(1);
    EXPECT_EQ(cancelText(), QString::fromUtf8("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QString::fromUtf8("文件名称(&N)："));
    EXPECT_EQ(QLocale().territory(), QLocale::China);  // sizes and dates of Qt's file dialogs
    // Straight on to Traditional Chinese without a restart: Qt's Traditional texts replace the Simplified.
    window_->Languages()->SelectLanguage(2);
    QTranslator traditional;
    ASSERT_TRUE(
        traditional.load(qor::QtTranslationName(2), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    const QString traditionalName = traditional.translate("QFileDialog", "File &name:");
    ASSERT_FALSE(traditionalName.isEmpty());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), traditionalName);
    EXPECT_EQ(QLocale().script(), QLocale::TraditionalChineseScript);
    window_->Languages()->SelectLanguage(0);
    EXPECT_EQ(cancelText(), "Cancel");
    EXPECT_EQ(QLocale().language(), QLocale::English);
}

// A component of the signal tree window that shares its name with one of the main window's keeps its own
// row of the text table: the channel menu's "Copy1" copies a channel, the area menu's copies the view.
TEST_F(StartupCheck, TheChannelMenusCopyKeepsItsOwnCaption) {
    for (const int16_t language : {int16_t{0}, int16_t{1}}) {
        window_->Languages()->SelectLanguage(language);
        window_->Languages()->LangSwitch();
        const QString channelCopy = window_->SignalTreeWindow()->MenuItem("Copy1")->text();
        EXPECT_EQ(channelCopy, qor::CaptionText(qor::LangSection::Popu, 66)) << language;
        EXPECT_NE(channelCopy, qor::CaptionText(qor::LangSection::Popu, 37)) << language;
    }
}

// The work the start leaves until the window is painted is done by then.
class AroundTheFirstPaint : public ShownMainWindowTest {
protected:
    void TearDown() override {
        ShownMainWindowTest::TearDown();
        qor::SetFileTypeDataHome(std::string());
        qor::SetFileTypeCacheUpdate(nullptr);
    }

    // The window made as the program makes it; a system language other than the machine's when given.
    void startWith(qor::TStartupOptions startup, int systemLanguageId = 0) {
        qor::WireApplicationHooks();
        if (systemLanguageId != 0) qor::SystemDefaultLanguageId = systemLanguageId;
        startup.ProgramFolder = scratch_.path().string();
        window_ = std::make_unique<qor::TForm1>(startup);
    }
};

TEST_F(AroundTheFirstPaint, TheProgramsFileTypesAreRegisteredOnceTheWindowIsPainted) {
    const std::filesystem::path share = scratch_.path() / "share";
    qor::SetFileTypeDataHome(share.string());
    std::vector<std::string> cacheUpdates;
    qor::SetFileTypeCacheUpdate(
        [&](const std::string& program, const std::string&) { cacheUpdates.push_back(program); });
    qor::TStartupOptions startup;
    startup.ProgramFile = (scratch_.path() / "QORClient").string();
    startWith(startup);
    EXPECT_FALSE(std::filesystem::exists(share));
    showMainWindowAndWait(*window_);
    EXPECT_TRUE(std::filesystem::exists(share / "mime" / "packages" / "qorclient-dat.xml"));
    EXPECT_EQ(cacheUpdates.size(), 2u);
}

// The start writes the texts the window shows at once before its first paint and the rest (items inside
// menus, their check marks, every hint) right after it: together, what a whole language switch writes.
// In Chinese, with Chinese hints, so that no text could pass for the one an item was made with.
TEST_F(AroundTheFirstPaint, TheTextsWrittenAroundTheFirstPaintAreThoseOfAWholeLanguageSwitch) {
    writeText(scratch_.file("QORClient.ini"), "[System]\r\nCurrentlang=1\r\n");
    startWith({}, 2052);
    showMainWindowAndWait(*window_);
    ASSERT_EQ(qor::CurrentLang, 1);
    const std::vector<QAction*> actions = ReachableActions(*window_);
    struct Shown {
        QString Caption;
        QString Hint;
        bool Checked;
    };
    std::vector<Shown> atStart;
    for (const QAction* action : actions)
        atStart.push_back({action->text(), action->toolTip(), action->isChecked()});
    window_->Languages()->LangSwitch();
    std::string differences;
    for (size_t i = 0; i < actions.size(); ++i) {
        const QAction& action = *actions[i];
        if (action.text() != atStart[i].Caption || action.toolTip() != atStart[i].Hint ||
            action.isChecked() != atStart[i].Checked)
            differences += action.objectName().toStdString() + " \"" + atStart[i].Caption.toStdString() +
                           "\" / \"" + action.text().toStdString() + "\"\n";
    }
    EXPECT_TRUE(differences.empty()) << differences;
}

}  // namespace
}  // namespace qortest::app
