// The main window's keys, language items, timers and watchdog as a user meets them: arrow keys zoom once
// per 200 ms unless a tree has the focus, Space plays the whole range at five base periods per pixel, the
// language items switch texts, character set and tree font, the watchdog answers its own error boxes, and
// a load error kept from the start is shown at the first paint.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>

#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/KeyMap.h"
#include "app/LanguageSwitch.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/MainWindowTimers.h"
#include "app/widget/MainWindowShow.h"
#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/PanelTestModel.h"
#include "curves/commands/PanelScaleCommands.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/templates/TemplateViewSettings.h"
#include "main/WaitFor.h"
#include "model/ConfigurationSnapshot.h"
#include "model/DateTime.h"
#include "model/LastErrorText.h"
#include "model/Systems.h"
#include "online/MonitorFiles.h"
#include "platform/CodePage.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"

namespace qortest::app {
namespace {

using Clock = qor::THookDebounce::TClock;

// The tests send real key presses to a shown main window, trigger its items and call its timer
// handlers directly, then check the globals, texts and files that result. The window is built by
// showWindow() inside each test and not in SetUp, so that a test can prepare state the start has
// to find. Key repeat is measured with now_, which showWindow() puts in place of the key hook's
// clock, so a test decides how much time passes between two presses. TearDown destroys the window
// and resets the character set, the name font and the kept error text, which are globals.
class MainWindowKeys : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        qor::WireApplicationHooks();
    }
    // The font settings are reset before CreatePanelFonts() runs, so that the shared fonts are
    // rebuilt at normal size for the next test.
    void TearDown() override {
        window_.reset();
        qor::UiCharset = 1;
        qor::LargeNameFont = 0;
        qor::LegendRowPitch = 16;
        qor::CreatePanelFonts();
        qor::LastErrorText.clear();
        AppTest::TearDown();
    }

    void showWindow() {
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        window_ = std::make_unique<qor::TForm1>(startup);
        showMainWindowAndWait(*window_);
        // A widget receives the keyboard focus only in the active window, and the key tests depend
        // on that focus.
        QApplication::setActiveWindow(window_.get());
        // The hook's clock stands still unless a test moves it.
        window_->Keys()->Now = [this] { return now_; };
    }

    // A minute of data with two views in the zoom history behind the current one.
    void viewWithZoomHistory() {
        qor::DataBeginTime = qor::EncodeDateTime(2024, 3, 1, 10, 0, 0);
        qor::DataEndTime = qor::DataBeginTime + 60000.0 / qor::kMsPerDay;
        qor::ViewBeginTime = qor::DataBeginTime;
        qor::ViewEndTime = qor::DataEndTime;
        qortest::addTestCurve(1, qortest::numberCurve({1, 2, 3, 4, 5, 6}));
        window_->Panel1()->AllRefresh();
        // The history starts from the whole minute. Two views are pushed, seconds 10 to 40 and
        // then 20 to 30, and two steps back return to the first. The count ends at 1 with both
        // pushed views still there, so each accepted Up adds one and each Down takes one off.
        qor::ResetZoomHistory();
        const double second = 1000.0 / qor::kMsPerDay;
        qor::PushZoomStep(qor::DataBeginTime + 10 * second, qor::DataBeginTime + 40 * second, 0, 0);
        qor::PushZoomStep(qor::DataBeginTime + 20 * second, qor::DataBeginTime + 30 * second, 0, 0);
        qor::Zoom(qor::kZoomBack);
        qor::Zoom(qor::kZoomBack);
        ASSERT_EQ(qor::ZoomHistoryCount, 1);
    }

    // The focus is checked before the key is sent, because the tests turn on which widget holds
    // it. A failed check leaves this helper but not the calling test.
    void pressUp(QWidget* focus) {
        focus->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, Qt::Key_Up);
    }

    std::string logText() const { return FolderFilesText(scratch_.path() / "log"); }

    std::unique_ptr<qor::TForm1> window_;
    // It starts an hour past the clock's zero, which keeps the first press well clear of any zero
    // time stamp.
    Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);
};

TEST_F(MainWindowKeys, UpTwiceWithin200MsZoomsOnceAndNotWithATreeFocused) {
    showWindow();
    viewWithZoomHistory();
    pressUp(window_->Panel1());
    // 150 ms is inside the 200 ms limit, so the second press is dropped: the count goes from 1 to
    // 2 and stays there.
    now_ += std::chrono::milliseconds(150);
    pressUp(window_->Panel1());
    EXPECT_EQ(qor::ZoomHistoryCount, 2);  // press, release and the second click fell within 200 ms

    // A full second has passed, so the limit cannot be what stops this press; the focused tree is.
    now_ += std::chrono::seconds(1);
    pressUp(window_->SignalTreeWindow()->TreeView1());
    EXPECT_EQ(qor::ZoomHistoryCount, 2);

    now_ += std::chrono::seconds(1);
    pressUp(window_->Panel1());
    EXPECT_EQ(qor::ZoomHistoryCount, 3);
    now_ += std::chrono::seconds(1);
    window_->Panel1()->setFocus();
    QTest::keyClick(window_->Panel1(), Qt::Key_Down);
    EXPECT_EQ(qor::ZoomHistoryCount, 2);
}

TEST_F(MainWindowKeys, SpaceWithTheWholeRangeShownPlaysAtFiveBasePeriodsPerPixel) {
    showWindow();
    viewWithZoomHistory();
    // With a base period of 2 ms, playing has to run at 5 * 2 = 10 ms per pixel.
    qor::BasePeriodMs = 2.0;
    // Space picks this speed when the whole range is shown, so the time base is set to exactly
    // that, with the view paused.
    qor::TimeBase = qor::WholeDataTimeBase();
    qor::ViewPaused = true;
    window_->Panel1()->setFocus();
    QTest::keyClick(window_->Panel1(), Qt::Key_Space);
    EXPECT_FALSE(qor::ViewPaused);
    EXPECT_DOUBLE_EQ(qor::TimeBase, 5 * qor::BasePeriodMs);
    EXPECT_TRUE(qor::PlayTimerEnabled);
    QTest::keyClick(window_->Panel1(), Qt::Key_Pause);
    EXPECT_TRUE(qor::ViewPaused);
    EXPECT_FALSE(qor::PlayTimerEnabled);
    // The base period is global and is not reset in TearDown.
    qor::BasePeriodMs = 0.05;
}

TEST_F(MainWindowKeys, ChineseOnAnEnglishSystemSwitchesCharsetTextsAndTreeFont) {
    showWindow();
    // 1033 is the Windows id for US English, so the change of character set below comes from the
    // chosen item and not from the system's language.
    qor::SystemDefaultLanguageId = 1033;
    qor::TMainCommandMenus& menus = *window_->CommandMenus();
    QAction* chinese = menus.Action("Chinese1");
    QAction* english = menus.Action("English1");
    ASSERT_NE(chinese, nullptr);
    ASSERT_NE(english, nullptr);
    EXPECT_TRUE(english->isChecked());
    EXPECT_EQ(qor::ClientSettings.TreeFontSize, 8);
    // The English caption is remembered so that switching back can be shown to restore it exactly.
    const QString englishView = menus.Action("Search1")->text();

    chinese->trigger();
    EXPECT_EQ(qor::CurrentLang, 1);
    EXPECT_EQ(qor::UiCharset, 134);
    EXPECT_EQ(qor::ClientSettings.TreeFontSize, 10);
    EXPECT_EQ(window_->SignalTreeWindow()->TreeView1()->font().pointSize(), 10);
    EXPECT_TRUE(chinese->isChecked());
    EXPECT_FALSE(english->isChecked());
    // The expected text is decoded as language 1, because the table's bytes depend on the language
    // they belong to.
    const QString chineseView = qor::toQString(qor::LangText(1, qor::LangSection::View, 0), 1);
    EXPECT_EQ(menus.Action("Search1")->text(), chineseView);
    // Hints speak Chinese as well, on an English system too.
    EXPECT_EQ(menus.Action("ToolButton31")->toolTip(),
              qor::toQString(qor::LangText(1, qor::LangSection::ShowTip, 33), 1));

    english->trigger();
    EXPECT_EQ(qor::CurrentLang, 0);
    EXPECT_EQ(qor::UiCharset, 1);
    EXPECT_EQ(qor::ClientSettings.TreeFontSize, 8);
    EXPECT_EQ(window_->SignalTreeWindow()->TreeView1()->font().pointSize(), 8);
    EXPECT_EQ(menus.Action("Search1")->text(), englishView);

    // The language keys change the texts and leave the character set alone.
    window_->Panel1()->setFocus();
    // The item set the character set to 134, but the key leaves it at 1 while the captions and the
    // check still change.
    QTest::keyClick(window_->Panel1(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(qor::CurrentLang, 1);
    EXPECT_EQ(qor::UiCharset, 1);
    EXPECT_EQ(menus.Action("Search1")->text(), chineseView);
    EXPECT_TRUE(chinese->isChecked());
}

TEST_F(MainWindowKeys, LargeNameFontWidensTheLegendRowsAndTheLabelFont) {
    showWindow();
    // Measured before the switch, as the same call returns the large font afterwards.
    const int normal = QFontMetrics(qor::PanelFonts().Label).height();
    QAction* item = window_->CommandMenus()->Action("Switchvariablenamefontsize1");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(qor::LegendRowPitch, 20);
    EXPECT_TRUE(item->isChecked());
    EXPECT_GT(QFontMetrics(qor::PanelFonts().Label).height(), normal);
    // The larger font must still fit its row: at most 17 pixels high in rows 20 apart.
    EXPECT_LE(QFontMetrics(qor::PanelFonts().Label).height(), 17);
    item->trigger();
    EXPECT_EQ(qor::LegendRowPitch, 16);
    EXPECT_FALSE(item->isChecked());
}

TEST_F(MainWindowKeys, TheWatchdogAnswersAnInvalidPointerBoxWithEnter) {
    showWindow();
    // The box deletes itself when closed, and QPointer then turns null. That makes the test in the
    // wait and the delete at the end valid whether or not the box is already gone.
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Critical, "QORClient", "Invalid pointer operation.");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    QCoreApplication::processEvents();
    window_->Timers()->WatchErrorBoxes();
    // The answer may take effect through the event loop, so the test waits for it. The main window
    // must survive this kind of error.
    EXPECT_TRUE(WaitFor([&] { return box == nullptr || !box->isVisible(); }));
    EXPECT_TRUE(window_->isVisible());
    delete box;
}

TEST_F(MainWindowKeys, TheWatchdogLogsAMemoryErrorBoxAndClosesTheWindow) {
    showWindow();
    // A value other than 0 shows that the log line reports the current state: it must contain
    // x1x2Show=1.
    qor::ShowX1X2 = 1;
    QMessageBox box(
        QMessageBox::Critical, "qorclient",
        "Access violation at address 00401234 in module 'QORClient.exe'. Read of address 00000000.");
    box.show();
    QCoreApplication::processEvents();
    window_->Timers()->WatchErrorBoxes();
    // Unlike the invalid pointer box, a memory error closes the main window, and by the time the
    // call returns.
    EXPECT_FALSE(window_->isVisible());
    const std::string log = logText();
    EXPECT_NE(log.find(", QORClient, 1000, memory error!OnLineStatus=0,x1x2Show=1,"), std::string::npos)
        << log;
    qor::ShowX1X2 = 0;
}

TEST_F(MainWindowKeys, TheStateTimerChecksTheAutoScaleAndRealtimeItems) {
    showWindow();
    qor::AreaCount = 1;
    // One area with a rescale request is enough for the auto-scale item to be checked, since it is
    // the only area counted.
    qor::AreaRescaleRequests[1] = 1;
    qor::RealtimeDataMode = true;
    // The handler is called directly, so the test does not wait for the timer to fire.
    window_->Timers()->Timer3Timer();
    qor::TMainCommandMenus& menus = *window_->CommandMenus();
    EXPECT_TRUE(menus.Action("AutoScaleallselected1")->isChecked());
    EXPECT_TRUE(menus.Action("isRealtimeData1")->isChecked());
    EXPECT_FALSE(menus.Action("Ramonline1")->isChecked());
    qor::AreaRescaleRequests[1] = 0;
    qor::RealtimeDataMode = false;
    window_->Timers()->Timer3Timer();
    EXPECT_FALSE(menus.Action("AutoScaleallselected1")->isChecked());
    EXPECT_FALSE(menus.Action("isRealtimeData1")->isChecked());
    // Timer2 ends itself once a 3D template is shown.
    EXPECT_TRUE(window_->Timers()->Timer2()->isActive());
    qor::TemplateIs3D = 1;
    window_->Timers()->Timer2Timer();
    EXPECT_FALSE(window_->Timers()->Timer2()->isActive());
    qor::TemplateIs3D = 0;
}

TEST_F(MainWindowKeys, TheStateTimerWritesAVanishedRequestFileAgainWhileMonitoring) {
    showWindow();
    qortest::addTestCurve(1, qortest::numberCurve({1, 2, 3}));
    qor::AreaCount = 1;
    qor::ConnectionCount = 1;
    qor::PublishWorkingConfiguration();  // as a load does: the request file reads the published table
    qor::MonitorId = "5eed";
    qor::MonitoringOn = true;
    qor::UpdateMonitorRequestFile();
    // The name is copied because the global is cleared at the end, while the file is looked up
    // several times.
    const std::string requestFile = qor::MonitorRequestFileName;
    ASSERT_TRUE(std::filesystem::exists(requestFile));
    // The file is removed behind the program's back, and one tick of the timer has to bring it
    // back.
    std::filesystem::remove(requestFile);
    window_->Timers()->Timer3Timer();
    EXPECT_TRUE(std::filesystem::exists(requestFile));
    // With monitoring off the same removal must stay: the timer restores the file just while
    // monitoring runs.
    qor::MonitoringOn = false;
    std::filesystem::remove(requestFile);
    window_->Timers()->Timer3Timer();
    EXPECT_FALSE(std::filesystem::exists(requestFile));
    qor::MonitorId.clear();
    qor::MonitorRequestFileName.clear();
}

TEST_F(MainWindowKeys, ALoadErrorKeptFromTheStartIsShownAtTheFirstPaint) {
    // The text is set before the window exists, as an error during loading would be. Showing the
    // window brings the box, and the text is then emptied so that a later paint has nothing left
    // to report.
    qor::LastErrorText = "c:\\plant\\Config.csv is error!";
    showWindow();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Caption, "System information");
    EXPECT_EQ(boxes_.boxes[0].Text, "c:\\plant\\Config.csv is error!");
    EXPECT_EQ(boxes_.boxes[0].Icon, qor::TMessageIcon::Information);
    EXPECT_TRUE(qor::LastErrorText.empty());
}

}  // namespace
}  // namespace qortest::app
