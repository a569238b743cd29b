// The one opening for reading and the one conversion of a system reason: every way a file can fail to open
// is told by its true reason, in the chosen language and its code page.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "main/TestSupport.h"
#include "model/FileRoadTexts.h"
#include "model/FileWriteText.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"

namespace qortest {
namespace {

// A file that the system lets open but not read, for every user the tests may run as (root reads past
// permissions): the memory of the reading process itself refuses a read at offset 0.
void makeUnreadable(const std::string& name) {
    std::filesystem::create_symlink("/proc/self/mem", name);
}

class FileRoads : public ::testing::Test {
protected:
    void SetUp() override {
        qor::InitLanguageTexts();
        savedLanguage_ = qor::CurrentLang;
        qor::InstallSystemReasonTexts(nullptr);
    }
    void TearDown() override {
        qor::CurrentLang = savedLanguage_;
        qor::SetSystemReasonHooks({});
    }
    ScratchDir scratch;
    int16_t savedLanguage_ = 0;
};

TEST_F(FileRoads, EveryOpeningNamesItsTrueReason) {
    writeText(scratch.file("data.csv"), "1,2\n");
    writeText(scratch.file("empty.csv"), "");
    makeUnreadable(scratch.file("unreadable.csv"));
    ::mkfifo(scratch.file("pipe.csv").c_str(), 0600);
    struct TCase {
        const char* Name;
        qor::TReadOpeningStatus Status;
        const char* Told;  // what the English message says besides the name
    };
    const TCase cases[] = {
        {"data.csv", qor::TReadOpeningStatus::Opened, ""},
        {"missing.csv", qor::TReadOpeningStatus::Missing, "does not exist"},
        {"missing/inner.csv", qor::TReadOpeningStatus::Missing, "does not exist"},
        {"", qor::TReadOpeningStatus::Folder, "is a folder"},
        {"empty.csv", qor::TReadOpeningStatus::Empty, "is empty"},
        {"unreadable.csv", qor::TReadOpeningStatus::Unreadable, "cannot be read: the disk could not be read"},
        {"pipe.csv", qor::TReadOpeningStatus::NotAFile, "is not a file but a pipe"},
    };
    qor::CurrentLang = 0;
    for (const TCase& c : cases) {
        const std::string name = scratch.file(c.Name);
        const qor::TReadOpening opening = qor::OpenForReading(name);
        EXPECT_EQ(opening.Status, c.Status) << name;
        const std::string message = qor::ReadOpeningMessage(opening, name);
        EXPECT_NE(message.find(c.Told), std::string::npos) << message;
        if (c.Status != qor::TReadOpeningStatus::Opened) {
            EXPECT_NE(message.find(name), std::string::npos);
        }
        std::string bytes;
        int error = 0;
        EXPECT_EQ(qor::ReadWholeFile(name, bytes, error), c.Status) << name;
    }
    std::string bytes;
    int error = 0;
    EXPECT_EQ(qor::ReadWholeFile(scratch.file("empty.csv"), bytes, error, {.MayBeEmpty = true}),
              qor::TReadOpeningStatus::Opened);
    EXPECT_EQ(qor::ReadWholeFile(scratch.file("data.csv"), bytes, error), qor::TReadOpeningStatus::Opened);
    EXPECT_EQ(bytes, "1,2\n");
}

// A reason shown in Chinese is GBK like the text around it, and the words are the table's, whatever the
// system's own language; a reason the table lacks is converted, never pasted as UTF-8 bytes.
TEST_F(FileRoads, SystemReasonsJoinTheShownTextInItsCodePage) {
    const std::string name = scratch.file("数据.csv");
    makeUnreadable(name);
    for (const int language : {1, 2}) {
        qor::CurrentLang = static_cast<int16_t>(language);
        const std::string message = qor::ReadOpeningMessage(qor::OpenForReading(name), name);
        EXPECT_TRUE(qor::isValidGbk(message)) << message;
        const QString shown = qor::toQString(message, language);
        EXPECT_TRUE(shown.contains(QString::fromUtf8("数据.csv"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(language == 1 ? "无法读取" : "無法讀取")));
        EXPECT_TRUE(qor::isValidGbk(qor::SystemReason(ENOSPC)));
        EXPECT_TRUE(qor::isValidGbk(qor::SystemReason(QString::fromUtf8("设备上没有空间"))));
        EXPECT_EQ(qor::toQString(qor::SystemReason(QString::fromUtf8("设备上没有空间")), language),
                  QString::fromUtf8("设备上没有空间"));
        EXPECT_TRUE(qor::isValidGbk(qor::SystemReason(std::make_error_code(std::errc::too_many_links))));
    }
    qor::CurrentLang = 0;
    EXPECT_EQ(qor::SystemReason(EACCES), "permission denied");
    qor::SetSystemReasonHooks({});
    // Without the program's hooks nothing but ASCII leaves the conversion.
    EXPECT_TRUE(qor::isAscii(qor::SystemReason(QString::fromUtf8("设备上没有空间"))));
}

// A save that fails says what became of its target in every language: a file that was there keeps what it
// held; a name no file had before is left without a file, and the message does not speak of an old one.
TEST_F(FileRoads, AFailedSaveSaysWhetherAnOldFileWasKeptOrNoFileWasMade) {
    struct TLanguage {
        int16_t Lang;
        const char* Kept;
        const char* NoneMade;
    };
    const TLanguage languages[] = {
        {0, "The file keeps what it held before.", "No file was made."},
        {1, "该文件保持原有内容。", "未创建任何文件。"},
        {2, "該檔案保持原有內容。", "未建立任何檔案。"},
    };
    const qor::TWriteFault faults[] = {{qor::TWriteStep::Create, 1, EACCES}, {qor::TWriteStep::Flush, 1, ENOSPC},
                                       {qor::TWriteStep::Rename, 1, EIO}};
    const std::string old = scratch.file("old.csv");
    const std::string fresh = scratch.file("new.csv");
    writeText(old, "old bytes\n");
    for (const TLanguage& language : languages)
        for (const qor::TWriteFault& fault : faults)
            for (const bool existing : {true, false}) {
                qor::CurrentLang = language.Lang;
                const std::string& target = existing ? old : fresh;
                qor::InjectWriteFault(fault);
                const qor::TWriteOutcome outcome = qor::WriteWholeFile(target, "new bytes\n");
                qor::InjectWriteFault({});
                ASSERT_FALSE(outcome.ok());
                const QString shown = qor::toQString(qor::FileWriteMessage(outcome), language.Lang);
                const QString told = QString::fromUtf8(existing ? language.Kept : language.NoneMade);
                const QString untrue = QString::fromUtf8(existing ? language.NoneMade : language.Kept);
                EXPECT_TRUE(shown.contains(told) && !shown.contains(untrue))
                    << language.Lang << " " << static_cast<int>(fault.Step) << " " << shown.toStdString();
                EXPECT_TRUE(shown.contains(QString::fromStdString(existing ? "old.csv" : "new.csv")));
                EXPECT_EQ(std::filesystem::exists(target), existing);
            }
    EXPECT_EQ(readText(old), "old bytes\n");
}

// A save onto a pipe or device is told in the openings' own words for it, and that nothing went into it.
TEST_F(FileRoads, ASaveOntoAPipeSaysWhatItIsAndThatNothingWasWritten) {
    const std::string pipe = scratch.file("pipe.csv");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const qor::TWriteOutcome outcome = qor::WriteWholeFile(pipe, "new bytes\n");
    const std::pair<int16_t, const char*> languages[] = {
        {0, "\" is not a file but a pipe or a device. Nothing was written to it."},
        {1, "”不是文件，而是管道或设备。未向其写入任何内容。"},
        {2, "”不是檔案，而是管道或裝置。未向其寫入任何內容。"},
    };
    for (const auto& [lang, told] : languages) {
        qor::CurrentLang = lang;
        const QString shown = qor::toQString(qor::FileWriteMessage(outcome), lang);
        EXPECT_TRUE(shown.contains(QString::fromUtf8("pipe.csv" + std::string(told)))) << shown.toStdString();
    }
}

// A copy over a file in place that could not be put back either: the box names the copy of the old bytes
// instead of saying that the file kept them.
TEST_F(FileRoads, AFailedPuttingBackNamesTheCopyOfTheOldBytes) {
    qor::TWriteOutcome outcome;
    outcome.FileName = scratch.file("Config.csv");
    outcome.Step = qor::TWriteStep::Rename;
    outcome.Error = ENOSPC;
    outcome.KeptCopy = scratch.file("Config.csv.qor-kept-77");
    const std::pair<int16_t, const char*> languages[] = {
        {0, "Its former content could not be put back either; it is kept in \""},
        {1, "其原有内容也未能恢复，已保存在“"},
        {2, "其原有內容也未能恢復，已保存在「"},
    };
    for (const auto& [lang, told] : languages) {
        qor::CurrentLang = lang;
        const QString shown = qor::toQString(qor::FileWriteMessage(outcome), lang);
        EXPECT_TRUE(shown.contains(QString::fromUtf8(std::string(told) + outcome.KeptCopy)))
            << shown.toStdString();
    }
}

}  // namespace
}  // namespace qortest
