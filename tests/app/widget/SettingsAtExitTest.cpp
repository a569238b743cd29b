// The settings file at the program's end: File › Exit writes QORClient.ini through the writer. When the
// folder refuses the file or the disk fills at any step, the old settings stay byte for byte, no temporary
// file is left beside them, and one box names the file and the reason.
#include <QAction>
#include <QString>

#include <cerrno>
#include <filesystem>
#include <string>

#include "app/widget/MainWindowShow.h"
#include "model/ClientSettings.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"
#include "platform/IniFile.h"

namespace qortest::app {
namespace {

class SettingsAtExit : public ShownMainWindowTest {
protected:
    void TearDown() override {
        qor::InjectWriteFault({});
        ShownMainWindowTest::TearDown();
    }
};

TEST_F(SettingsAtExit, AFailedWriteKeepsTheOldSettingsAndSaysWhy) {
    struct TCase {
        const char* Name;
        qor::TWriteFault Fault;
    };
    const TCase cases[] = {
        {"read-only folder", {qor::TWriteStep::Create, 1, EACCES}},
        {"full disk at the flush", {qor::TWriteStep::Flush, 1, ENOSPC}},
        {"full disk at the sync", {qor::TWriteStep::Sync, 1, ENOSPC}},
        {"rename refused", {qor::TWriteStep::Rename, 1, EIO}},
    };
    const std::filesystem::path folder = scratch_.path();
    const std::string ini = (folder / qor::ClientIniFileName).string();
    for (const TCase& failing : cases) {
        SCOPED_TRACE(failing.Name);
        const std::string old = "[System]\nCurrentlang=0\n; kept: " + std::string(failing.Name) + "\n";
        writeText(ini, old);
        startMainWindow();
        boxes_.boxes.clear();
        qor::InjectWriteFault(failing.Fault);
        QAction* exit = window_->findChild<QAction*>(QStringLiteral("Exit1"));
        ASSERT_NE(exit, nullptr);
        exit->trigger();
        qor::InjectWriteFault({});
        EXPECT_FALSE(window_->isVisible());
        EXPECT_EQ(readText(ini), old);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
        int naming = 0;
        for (const RecordedBox& box : boxes_.boxes)
            naming += qor::toQString(box.Text, qor::CurrentLang).contains(qor::ClientIniFileName) ? 1 : 0;
        EXPECT_EQ(naming, 1) << (boxes_.boxes.empty() ? std::string("no box") : boxes_.boxes.front().Text);
        window_.reset();
    }
    // Nothing failing, the exit writes the settings.
    writeText(ini, "[System]\nCurrentlang=0\n");
    startMainWindow();
    window_->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
    EXPECT_NE(readText(ini).find("[SignalTree]"), std::string::npos) << readText(ini);
}

// Two windows of the program on one program folder: the other one saves a setting while this one runs; this
// one's exit keeps it, and stores the language its user picked.
TEST_F(SettingsAtExit, TheExitKeepsWhatAnotherWindowSavedMeanwhile) {
    const std::string ini = (scratch_.path() / qor::ClientIniFileName).string();
    writeText(ini, "[OnlineDataRefresh]\nPausing=1\n[System]\nCurrentlang=0\n[Peer]\nMode=2\n");
    startMainWindow();
    ASSERT_TRUE(qor::writePrivateProfileString(ini, "OnlineDataRefresh", "Pausing", "0"));
    ASSERT_TRUE(qor::writePrivateProfileString(ini, "Crown", "Left", "42"));
    switchLanguageTo(1);
    window_->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
    EXPECT_EQ(qor::getPrivateProfileString(ini, "OnlineDataRefresh", "Pausing", "?"), "0") << readText(ini);
    EXPECT_EQ(qor::getPrivateProfileString(ini, "Crown", "Left", "?"), "42");
    EXPECT_EQ(qor::getPrivateProfileString(ini, "System", "Currentlang", "?"), "1");
    EXPECT_EQ(qor::getPrivateProfileString(ini, "Peer", "Mode", "?"), "2");
}

}  // namespace
}  // namespace qortest::app
