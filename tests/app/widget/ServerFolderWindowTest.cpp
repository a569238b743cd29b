// The server folder list as a user edits it: Setup › "Set paths of QORServer..." shows the known folders,
// saves them as QORServer.ini in the program folder and builds the "Select QORServer" menu anew; the file
// has the form the recording server's tools read, and a list with a gap loses what follows the gap.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/AnalysisMenus.h"
#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/LanguageSwitch.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/ServerFolderWindow.h"
#include "app/widget/MainWindowShow.h"
#include "main/CutTexts.h"
#include "model/LanguageIni.h"
#include "platform/FileWriter.h"
#include "platform/PlatformPaths.h"
#include "platform/SystemReason.h"

namespace qortest::app {
namespace {

class ServerFolderWindow : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        startMainWindow();
    }

    // Opens the window from its menu item, lets `act` work on it while it is shown, and closes it unless
    // `act` did.
    void withWindow(const std::function<void(qor::TFrmSetQORServerPath&)>& act) {
        QAction* item = window_->CommandMenus()->Action("SetpathsofQORServer1");
        ASSERT_NE(item, nullptr);
        bool acted = false;
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<qor::TFrmSetQORServerPath*>(QApplication::activeModalWidget());
            if (shown == nullptr) return;
            acted = true;
            act(*shown);
            if (shown->isVisible()) shown->reject();
        });
        item->trigger();
        EXPECT_TRUE(acted) << "the item shows the window modally";
    }

    std::string iniText() const {
        std::ifstream in(scratch_.path() / "QORServer.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QStringList serverMenuItems() const {
        QStringList items;
        for (QAction* action : window_->AnalysisMenus()->SelectQORServer1()->actions())
            items << action->text();
        return items;
    }
};

TEST_F(ServerFolderWindow, WithoutAFileTheProgramFolderAndDriveWAreSavedAsTheFirstTwoOfTwentyKeys) {
    // Shown and saved as this system's folders.
    const std::string programFolder = scratch_.path().string() + "/";
    const std::string driveW = qor::mapWindowsPath("w:\\");
    withWindow([&](qor::TFrmSetQORServerPath& shown) {
        EXPECT_EQ(shown.windowTitle(), "Set paths of QORServer");
        EXPECT_EQ(shown.BitBtn1()->text(), "Save as\nQORServer.ini");
        EXPECT_EQ(shown.BitBtn2()->text(), "&Close");
        QTableWidget& grid = *shown.StringGrid1();
        ASSERT_EQ(grid.rowCount(), 20);
        EXPECT_EQ(grid.item(0, 0)->text(), "1");
        EXPECT_EQ(grid.item(19, 0)->text(), "20");
        EXPECT_EQ(grid.item(0, 1)->text().toStdString(), programFolder);
        EXPECT_EQ(grid.item(1, 1)->text().toStdString(), driveW);
        EXPECT_TRUE(grid.item(2, 1)->text().isEmpty());
        shown.BitBtn1()->click();
        EXPECT_FALSE(shown.isVisible()) << "a save closes the window";
    });
    std::string expected = "[Path]\r\n1=" + programFolder + "\r\n2=" + driveW + "\r\n";
    for (int key = 3; key <= 20; ++key) expected += std::to_string(key) + "=" + (key < 20 ? "\r\n" : "");
    EXPECT_EQ(iniText(), expected) << "no \"Selected\" line while the program folder is the server";
}

TEST_F(ServerFolderWindow, ASavedFolderJoinsTheServerMenuAndAGapEndsTheList) {
    const std::string server = (scratch_.path() / "server").string();
    const std::string lost = (scratch_.path() / "lost").string();
    withWindow([&](qor::TFrmSetQORServerPath& shown) {
        shown.StringGrid1()->item(2, 1)->setText(QString::fromStdString(server));
        shown.StringGrid1()->item(4, 1)->setText(QString::fromStdString(lost));  // after an empty row 4
        shown.BitBtn1()->click();
    });
    EXPECT_NE(iniText().find("\r\n3=" + server + "\r\n4=\r\n5=" + lost + "\r\n"), std::string::npos);
    const QStringList items = serverMenuItems();
    ASSERT_EQ(items.size(), 3) << items.join(" | ").toStdString();
    EXPECT_EQ(items[2].toStdString(), server + "/");

    // Chosen from the menu, the folder becomes the server folder and is written as the selected one.
    window_->AnalysisMenus()->SelectQORServer1()->actions()[2]->trigger();
    EXPECT_EQ(qor::ServerDir, server + "/");
    withWindow([&](qor::TFrmSetQORServerPath& shown) {
        EXPECT_EQ(shown.StringGrid1()->item(2, 1)->text().toStdString(), server + "/");
        EXPECT_EQ(shown.StringGrid1()->item(4, 1)->text().toStdString(), lost) << "rows beyond the list stay";
        shown.BitBtn1()->click();
    });
    EXPECT_TRUE(iniText().ends_with("\r\n20=\r\nSelected=" + server + "/")) << iniText();
}

TEST_F(ServerFolderWindow, AFileThatCannotBeWrittenKeepsTheWindowOpen) {
    std::filesystem::create_directory(scratch_.path() / "QORServer.ini");
    bool savedClosed = true;
    withWindow([&](qor::TFrmSetQORServerPath& shown) {
        shown.BitBtn1()->click();
        savedClosed = !shown.isVisible();
    });
    EXPECT_FALSE(savedClosed);
    EXPECT_EQ(serverMenuItems().size(), 2);
}

// A read-only folder, or a full disk at any step of the write: the old file stays byte for byte, the window
// stays open with the rows typed, and one box names the file and the reason.
TEST_F(ServerFolderWindow, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    const std::string old = "[Path]\r\n1=/plant/server\\\r\n";
    qortest::writeText((scratch_.path() / "QORServer.ini").string(), old);
    struct TCase {
        qor::TWriteFault Fault;
        int Error;
    };
    for (const TCase& test : {TCase{{qor::TWriteStep::Create, 1, EACCES}, EACCES},
                              TCase{{qor::TWriteStep::Write, 1, ENOSPC}, ENOSPC},
                              TCase{{qor::TWriteStep::Flush, 1, ENOSPC}, ENOSPC},
                              TCase{{qor::TWriteStep::Sync, 1, EIO}, EIO},
                              TCase{{qor::TWriteStep::Rename, 1, EROFS}, EROFS}}) {
        SCOPED_TRACE(static_cast<int>(test.Fault.Step));
        boxes_.boxes.clear();
        bool savedClosed = true;
        withWindow([&](qor::TFrmSetQORServerPath& shown) {
            qor::InjectWriteFault(test.Fault);
            shown.BitBtn1()->click();
            savedClosed = !shown.isVisible();
        });
        EXPECT_FALSE(savedClosed);
        EXPECT_EQ(iniText(), old);
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        EXPECT_NE(boxes_.boxes[0].Text.find("QORServer.ini"), std::string::npos) << boxes_.boxes[0].Text;
        EXPECT_NE(boxes_.boxes[0].Text.find(qor::SystemReason(test.Error)), std::string::npos)
            << boxes_.boxes[0].Text;
    }
}

TEST_F(ServerFolderWindow, TheWindowSpeaksChineseOnAnEnglishSystem) {
    qor::SystemDefaultLanguageId = qor::LangIdEnglish;
    window_->Languages()->SelectLanguage(1);
    withWindow([&](qor::TFrmSetQORServerPath& shown) {
        EXPECT_EQ(shown.windowTitle(), QString::fromUtf8("设置QORServer路径"));
        EXPECT_EQ(shown.BitBtn1()->text(), QString::fromUtf8("另存为\nQORServer.ini"));
        EXPECT_EQ(shown.BitBtn2()->text(), QString::fromUtf8("关闭(&C)"));
    });
    QAction* item = window_->CommandMenus()->Action("SetpathsofQORServer1");
    EXPECT_EQ(item->text(), QString::fromUtf8("设置QORServer路径..."));
}

// A long server folder, saved in English, is shown whole once Chinese (and its larger font) is chosen.
TEST_F(ServerFolderWindow, ALongFolderIsShownWholeInChinese) {
    const std::string server =
        (scratch_.path() / "recordings_of_the_hot_strip_mill_finishing_stands_F1_to_F7_since_2019").string();
    withWindow([&](qor::TFrmSetQORServerPath& shown) {
        shown.StringGrid1()->item(2, 1)->setText(QString::fromStdString(server));
        shown.BitBtn1()->click();
    });
    window_->Languages()->SelectLanguage(1);
    withWindow([&](qor::TFrmSetQORServerPath& shown) {
        EXPECT_TRUE(shown.StringGrid1()->item(2, 1)->text().startsWith(QString::fromStdString(server)));
        EXPECT_EQ(qortest::CutTexts(shown), "");
    });
}

}  // namespace
}  // namespace qortest::app
