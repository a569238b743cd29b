// The shell's own windows and checks: the about box's texts, layout and background, the expertise browser
// on a library in the program folder.
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "app/AppTestSupport.h"
#include "app/MainCommandMenus.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/ExpertiseWindow.h"
#include "app/shell/JpegFile.h"
#include "app/shell/ShellCommands.h"
#include "app/widget/MainWindowShow.h"
#include "curves/PanelState.h"
#include "curves/statistics/StatisticsSettingsDialog.h"
#include "datasources/DataFileInfo.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OpenedDataFiles.h"
#include "main/WaitFor.h"
#include "model/LanguageIni.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/WindowMessages.h"

namespace qortest::app {
namespace {

namespace fs = std::filesystem;

using ShellWindows = AppTest;

// Each picture is passed in by the test, so the expected positions follow from its width alone: a
// 100 pixel picture puts both labels at x = 110. The second half lets the window use its own
// picture and checks the texts, fonts and size worked out when it is shown.
TEST_F(ShellWindows, AboutBoxBackgroundFollowsThePictureWidthAndTheLabelsSitBesideIt) {
    // 282 and 281 differ by one pixel yet expect different colours, so a comparison that is off by
    // one fails here; 100 stands for a width that matches neither.
    const std::pair<int, QColor> cases[] = {
        {282, QColor(250, 215, 187)}, {281, QColor(226, 229, 236)}, {100, QColor(236, 233, 216)}};
    for (const auto& [width, colour] : cases) {
        QImage picture(width, 50, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        qor::TfrmAbout about(nullptr, picture);
        about.FormShow();
        EXPECT_EQ(about.palette().color(QPalette::Window), colour) << width;
        EXPECT_EQ(about.LabelVer()->x(), width + 10);
        EXPECT_EQ(about.Label2()->x(), width + 10);
    }
    qor::TfrmAbout about;
    // The charset is read when the window is shown, so it has to be set before FormShow: 1 gives
    // the 9 point font, 134 the 10 point one.
    qor::UiCharset = 1;
    about.FormShow();
    EXPECT_EQ(about.font().pointSize(), 9);
    EXPECT_EQ(about.windowTitle().toStdString(),
              qor::LangText(0, qor::LangSection::About) + " " + qor::LangText(0, qor::LangSection::SoftName));
    EXPECT_EQ(about.Button1()->text().toStdString(), qor::LangText(0, qor::LangSection::Confirm));
    EXPECT_EQ(about.Label4()->text().toStdString(), qor::LangText(0, qor::LangSection::Corporation));
    // Measured after FormShow, because that call sets the font and the texts the widths depend on.
    const QFontMetrics metrics(about.font());
    int widest = 0;
    for (const QLabel* label : {about.LabelVer(), about.Label1(), about.Label3(), about.Label4()})
        widest = std::max(widest, metrics.horizontalAdvance(label->text()));
    // Label2 is measured apart from the others: it can widen the window but does not move the
    // button. With widest = 200, an address of 260 and a button 80 wide, the window is 260 + 282 +
    // 20 = 562 wide and the button sits at 282 + 100 - 40 = 342.
    const int address = metrics.horizontalAdvance(about.Label2()->text());
    EXPECT_EQ(about.width(), std::max(widest, address) + 282 + 20);
    EXPECT_EQ(about.Button1()->x(), 282 + widest / 2 - about.Button1()->width() / 2);
    qor::UiCharset = 134;
    about.FormShow();
    EXPECT_EQ(about.font().pointSize(), 10);
    qor::UiCharset = 1;
}

// On an English system with Simplified Chinese chosen, a box raised by the data layer and a dialog's caption
// speak Chinese: on this platform every text reaches the screen whole, whatever the system's language.
TEST_F(ShellWindows, ChosenChineseShowsInBoxesAndCaptionsOnAnEnglishSystem) {
    // The system's language and the chosen one are separate variables; they are set to disagree so
    // that a text taken from the system's language would show.
    qor::SystemDefaultLanguageId = qor::LangIdEnglish;
    qor::CurrentLang = 1;
    qor::UiCharset = 134;
    qor::CandidateDataFileCount = 1;
    // The test never creates absent.dat, so the call ends in a message box, which is recorded in
    // boxes_ for the checks below.
    qor::GetRawDataFileInfo(kOwner, (scratch_.path() / "absent.dat").string(), 0);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Caption, qor::LangText(1, qor::LangSection::Message, 0));
    // Guards the check above: if both languages held the same caption, a box in the wrong language
    // would pass unnoticed.
    EXPECT_NE(boxes_.boxes[0].Caption, qor::LangText(0, qor::LangSection::Message, 0));
    qor::CandidateDataFileCount = 0;

    qor::TfrmAbout about;
    about.FormShow();
    // The title is a QString, so the stored text is converted as language 1 before comparing,
    // while the box caption above is compared in its stored form.
    EXPECT_EQ(about.windowTitle(), qor::toQString(qor::LangText(1, qor::LangSection::About), 1) + " " +
                                       qor::toQString(qor::LangText(1, qor::LangSection::SoftName), 1));
    EXPECT_NE(about.windowTitle().toStdString(),
              qor::LangText(0, qor::LangSection::About) + " " + qor::LangText(0, qor::LangSection::SoftName));
    qor::TfrmSetStat statistics;
    statistics.ApplyLanguage();
    EXPECT_EQ(statistics.windowTitle(), qor::toQString(qor::LangText(1, qor::LangSection::Label, 156), 1));
    qor::UiCharset = 1;
}

// The library is a folder per topic under Expertise, and a document is the files sharing a name:
// Crown.txt and Crown.jpg must give one node under Rolling, not two.
TEST_F(ShellWindows, ExpertiseBrowserListsADocumentOnceAndShowsItsTextAndPicture) {
    const fs::path topic = scratch_.path() / "Expertise" / "Rolling";
    fs::create_directories(topic);
    writeText((topic / "Crown.txt").string(), "Crown is the thickness difference.");
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 0));
    ASSERT_TRUE(qor::WriteJpegFileOnce(picture, (topic / "Crown.jpg").string(), 90));
    qor::TForm10 browser(nullptr, qor::ExeDir);
    browser.FormShow();
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Expertise"));
    QTreeWidgetItem* root = browser.TreeView1()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem* rolling = root->child(0);
    EXPECT_EQ(rolling->text(0), QStringLiteral("Rolling"));
    ASSERT_EQ(rolling->childCount(), 1);
    browser.ShowDocument(rolling);  // a topic shows nothing
    EXPECT_TRUE(browser.Memo1()->toPlainText().isEmpty());
    browser.ShowDocument(rolling->child(0));
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Expertise Rolling[Crown]"));
    EXPECT_EQ(browser.Memo1()->toPlainText(), QStringLiteral("Crown is the thickness difference."));
    // The size equals that of the picture written above, so it is shown unscaled.
    EXPECT_EQ(browser.Image1()->pixmap().size(), QSize(30, 20));
    // A second showing lists the library as it is now, not twice.
    browser.FormShow();
    EXPECT_EQ(browser.TreeView1()->topLevelItem(0)->childCount(), 1);
}

using QualitySearchButton = ShownMainWindowTest;

TEST_F(QualitySearchButton, StartsTheProgramOfTheProgramFolderOrNamesItMissing) {
    startMainWindow();
    QAction* button = window_->CommandMenus()->Action("ToolButton62");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(window_->CommandMenus()->ToolBar1()->actions().contains(button));
    // Drops whatever boxes the start raised, so that the counts below belong to the button.
    boxes_.boxes.clear();
    button->trigger();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Caption, "System information");
    EXPECT_EQ(boxes_.boxes[0].Text, "Lintrop.exe The file is not existent !");

    // Started in the program folder, without arguments.
    const std::string program = scratch_.file("Lintrop.exe");
    // A shell script plays the program. It writes to a relative path, so started.txt appears in
    // the scratch folder only if that is its working directory.
    writeText(program, "#!/bin/sh\npwd > started.txt\n");
    fs::permissions(program, fs::perms::owner_all);
    button->trigger();
    // Still the one box of the first click, as the list was not cleared in between.
    EXPECT_EQ(boxes_.boxes.size(), 1u);
    const std::string started = scratch_.file("started.txt");
    // The shell creates the file before pwd writes to it, so existence alone is too early; the
    // closing newline shows that the line is complete.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(started) && readText(started).ends_with("\n"); }));
    EXPECT_EQ(readText(started), fs::canonical(scratch_.path()).string() + "\n");
}

TEST_F(QualitySearchButton, RestoresTheRunningProgramOrSaysThatItDoesNotAnswer) {
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", scratch_.path().string());
    startMainWindow();
    QAction* button = window_->CommandMenus()->Action("ToolButton62");
    ASSERT_NE(button, nullptr);
    // This endpoint, opened in the test's own process under the class name the button looks for,
    // plays the running program.
    qor::TWindowEndpoint running(qor::kQualitySearchWindowClass, nullptr, false);
    ASSERT_TRUE(running.isOpen());
    boxes_.boxes.clear();
    button->trigger();
    // No Lintrop.exe exists here, so an attempt to start it would have raised the missing-file
    // box.
    EXPECT_TRUE(boxes_.boxes.empty());
    const std::optional<qor::TWindowMessage> restore = running.receive(1000);
    ASSERT_TRUE(restore.has_value());
    EXPECT_EQ(restore->kind, qor::TWindowMessage::SysCommand);
    // 0xF120 is SC_RESTORE, the Windows system command that restores a window.
    EXPECT_EQ(restore->wParam, 0xF120);

    // A program that reads nothing: the button returns after the short bound and names it to the user.
    while (qor::SendWindowMessage(running.path(), qor::TWindowMessage{}, qor::TSendMode::Droppable)) {
    }
    // The loop above sent droppable messages until one was refused, so this request finds the
    // queue full.
    button->trigger();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Text,
              "Lintrop.exe did not take the request in time: it may be busy or stopped.");
}

TEST_F(QualitySearchButton, AProgramThatEndedLeavingItsSocketIsStartedAnew) {
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", scratch_.path().string());
    startMainWindow();
    QAction* button = window_->CommandMenus()->Action("ToolButton62");
    ASSERT_NE(button, nullptr);
    // The socket of a window whose program no longer listens: nobody is there to take a request.
    const std::string stale = qor::WindowSocketFolder() + "/" + qor::kQualitySearchWindowClass + "." +
                              std::to_string(getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy below includes the terminating zero, so the path must be strictly shorter than the
    // array: with 108 bytes, 107 characters fit.
    ASSERT_LT(stale.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, stale.c_str(), stale.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing a bound Unix socket leaves its file in the folder, which gives a name without a
    // receiver.
    close(fd);
    // Shows that the search still lists the leftover socket, so the button does meet it. Its name
    // carries the test's own live process number, so only a failed send can tell that nobody
    // listens.
    ASSERT_EQ(qor::FindWindows(qor::kQualitySearchWindowClass), std::vector<std::string>{stale});
    boxes_.boxes.clear();
    button->trigger();
    // Treated as not running: the program is looked for in the program folder (here it is missing).
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Text, "Lintrop.exe The file is not existent !");
}

}  // namespace
}  // namespace qortest::app
