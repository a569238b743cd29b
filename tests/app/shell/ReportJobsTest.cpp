// Report jobs: picture names, taking the job file, one job through fake view steps with real JPEG files,
// and the job thread's cycle.
#include "app/shell/ReportJobs.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QString>
#include <QStringDecoder>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "app/shell/JpegFile.h"
#include "app/shell/ReportJobTexts.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/LogWriter.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/PlatformPaths.h"

namespace qortest::app {
namespace {

namespace fs = std::filesystem;

TEST(ReportPictureName, TemplateNameWithoutEveryQor) {
    EXPECT_EQ(qor::ReportPictureName("D:\\data\\coil0815", "C:\\prog\\Time\\Overview.qor", false),
              "D:\\data\\coil0815.Overview.jpg");
    EXPECT_EQ(qor::ReportPictureName("/d/coil", "/p/Len/a.qor.qor", true), "/d/coil.Len.a.jpg");
    EXPECT_EQ(qor::ReportPictureName("/d/coil", "/p/Time/a.qor.qor", false), "/d/coil.a.jpg");
}

TEST(JpegFile, WrittenOnceAndReadBack) {
    ScratchDir dir;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 60));
    const std::string file = dir.file("p.jpg");
    ASSERT_TRUE(qor::WriteJpegFileOnce(picture, file, 100));
    const auto firstBytes = readBytes(file);
    QImage other(8, 8, QImage::Format_RGB32);
    other.fill(Qt::blue);
    EXPECT_FALSE(qor::WriteJpegFileOnce(other, file, 100));  // never overwritten
    EXPECT_EQ(readBytes(file), firstBytes);
    const QImage read = qor::ReadJpegFile(file);
    ASSERT_EQ(read.size(), QSize(40, 20));
    const QColor middle = read.pixelColor(20, 10);
    EXPECT_NEAR(middle.red(), 200, 3);
    EXPECT_NEAR(middle.green(), 30, 3);
    EXPECT_NEAR(middle.blue(), 60, 3);
    writeBytes(dir.file("bad.jpg"), {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'});
    EXPECT_TRUE(qor::ReadJpegFile(dir.file("bad.jpg")).isNull());
    EXPECT_TRUE(qor::ReadJpegFile(dir.file("none.jpg")).isNull());
}

class ReportJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool textsLoaded = [] {
            qor::InitLanguageTexts();
            return true;
        }();
        (void)textsLoaded;
        fs::create_directories(program_);
        fs::create_directories(data_);
    }

    // Steps that record what the job asks for and give a picture per template.
    qor::TReportJobSteps steps() {
        qor::TReportJobSteps s;
        s.NewAnalysis = [this] { return record("new"), true; };
        s.OpenDataFile = [this](const std::string& file) {
            record("open " + fs::path(file).filename().string());
            return file.find("refused") == std::string::npos;
        };
        s.ApplyTemplate = [this](const std::string& file) {
            record("apply " + fs::path(file).filename().string());
            return true;
        };
        s.Busy = [] { return false; };
        s.Picture = [] {
            QImage picture(64, 32, QImage::Format_RGB32);
            picture.fill(QColor(10, 120, 200));
            return picture;
        };
        s.Templates = [](bool lengthBased) {
            if (lengthBased) return std::vector<std::string>{"/p/Len/L.qor"};
            return std::vector<std::string>{"/p/Time/one.qor", "/p/Time/two.qor", "/p/Time/three.qor.qor"};
        };
        return s;
    }
    void record(const std::string& step) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(step);
    }
    std::string base(const std::string& name) const { return (data_ / name).string(); }
    // The job file once its writer is done: the second look finds it as the first did.
    std::optional<std::vector<std::string>> takeSettled() {
        qor::TReportJobFileLooks looks;
        if (qor::TakeReportJobFile(program_.string(), looks)) ADD_FAILURE() << "taken at the first look";
        return qor::TakeReportJobFile(program_.string(), looks);
    }

    ScratchDir dir_;
    fs::path program_ = dir_.path() / "program";
    fs::path data_ = dir_.path() / "data";
    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::atomic<bool> stop_{false};
};

TEST_F(ReportJobTest, TwoLinesThreeTemplatesGiveSixDecodablePicturesThenTheLengthFiles) {
    writeText(base("a.dat"), "x");
    writeText(base("b.dat"), "x");
    writeText(base("b.Len.dat"), "x");
    EXPECT_EQ(qor::RunReportJob({base("a"), base("b")}, steps(), stop_).Written, 7);
    EXPECT_EQ(calls_,
              (std::vector<std::string>{"new", "open a.dat", "apply one.qor", "apply two.qor",
                                        "apply three.qor.qor", "open b.dat", "apply one.qor", "apply two.qor",
                                        "apply three.qor.qor", "open b.Len.dat", "apply L.qor"}));
    for (const char* picture :
         {"a.one.jpg", "a.two.jpg", "a.three.jpg", "b.one.jpg", "b.two.jpg", "b.three.jpg", "b.Len.L.jpg"}) {
        const std::string file = (data_ / picture).string();
        ASSERT_TRUE(fs::exists(file)) << picture;
        if (haveProgram("djpeg")) {
            int status = -1;
            const std::string header = runCommand("djpeg -pnm '" + file + "' | head -c 2", &status);
            EXPECT_EQ(status, 0) << picture;
            EXPECT_EQ(header, "P6") << picture;
        }
    }
    if (!haveProgram("djpeg")) GTEST_SKIP() << "djpeg is not installed: the pictures were not decoded by it";
}

TEST_F(ReportJobTest, MissingAndRefusedFilesAreSkippedAndExistingPicturesKept) {
    writeText(base("refused.dat"), "x");
    writeText(base("c.dat"), "x");
    writeText(base("c.one.jpg"), "kept");
    EXPECT_EQ(qor::RunReportJob({base("missing"), base("refused"), base("c")}, steps(), stop_).Written, 2);
    EXPECT_EQ(readText(base("c.one.jpg")), "kept");
    EXPECT_TRUE(fs::exists(base("c.two.jpg")));
    EXPECT_FALSE(fs::exists(base("refused.one.jpg")));
}

TEST_F(ReportJobTest, EveryLineEndAndEncodingOfAJobFileNamesTheSameFiles) {
    const std::string a = base("a"), b = base("b");
    std::string wide = "\xFF\xFE";
    for (const char c : a + "\r\n" + b + "\r\n") wide += std::string{c, '\0'};
    const std::string shapes[] = {a + "\r" + b + "\r", a + "\n" + b, "\xEF\xBB\xBF" + a + "\r\n" + b + "\r\n",
                                  a + " \r\n\r\n" + b + "\n", a + "\t\r\n" + b + "\r\n\x1A", wide};
    for (const std::string& shape : shapes) {
        writeText((program_ / "job.DOV").string(), shape);
        const auto lines = takeSettled();
        ASSERT_TRUE(lines);
        EXPECT_EQ(*lines, (std::vector<std::string>{a, b})) << shape;
    }
}

// A job's lines are file names: a folder with Chinese or other letters beyond ASCII is named as the system
// spells it, whatever the shown language's code page (which may not hold the letters at all).
TEST_F(ReportJobTest, AJobNamesFilesInFoldersWithLettersBeyondAscii) {
    const int16_t savedLang = qor::CurrentLang;
    for (const char* folder : {"\xE6\x95\xB0\xE6\x8D\xAE", "caf\xC3\xA9"}) {  // 数据, café
        fs::create_directories(data_ / folder);
        const std::string file = (data_ / folder / "D").string();
        writeText(file + ".dat", "x");
        for (const int16_t lang : {0, 1}) {
            SCOPED_TRACE(std::string(folder) + " in language " + std::to_string(lang));
            qor::CurrentLang = lang;
            // Written in UTF-8, and in the shown language's code page (where it holds the name) by a program
            // of that language.
            const std::string inCodePage = qor::fromQString(QString::fromStdString(file), lang);
            const bool codePageHoldsIt = qor::toQString(inCodePage, lang) == QString::fromStdString(file);
            for (const std::string& written : {file, codePageHoldsIt ? inCodePage : file}) {
                writeText((program_ / "job.dov").string(), written + "\r\n");
                const auto lines = takeSettled();
                ASSERT_TRUE(lines);
                ASSERT_EQ(lines->size(), 1u);
                EXPECT_EQ(lines->front(), file);
            }
        }
    }
    qor::CurrentLang = savedLang;
}

TEST_F(ReportJobTest, TheJobFileIsDeletedBeforeTheWorkAndTheThreadRunsIt) {
    writeText(base("d.dat"), "x");
    writeText((program_ / "job.DOV").string(), base("d") + "\r\n\r\n");
    const auto lines = takeSettled();
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, std::vector<std::string>{base("d")});
    EXPECT_FALSE(fs::exists(program_ / "job.DOV"));
    EXPECT_FALSE(takeSettled());

    qor::TReportJobThread thread(program_.string(), steps(), std::chrono::milliseconds(20));
    thread.Start();
    writeText((program_ / "next.dov").string(), base("d") + "\n");
    WaitFor([&] { return fs::exists(base("d.three.jpg")); });
    thread.Stop();
    EXPECT_TRUE(fs::exists(base("d.one.jpg")));
    EXPECT_TRUE(fs::exists(base("d.three.jpg")));
    EXPECT_FALSE(fs::exists(program_ / "next.dov"));
}

TEST_F(ReportJobTest, AJobFileIsTakenOnlyOnceItsWriterIsDone) {
    // Its writer adds the second line after the first look; an empty file is never taken.
    const std::string job = (program_ / "a.dov").string();
    writeText((program_ / "b.dov").string(), "");
    writeText(job, base("one") + "\r\n");
    qor::TReportJobFileLooks looks;
    EXPECT_FALSE(qor::TakeReportJobFile(program_.string(), looks));
    writeText(job, base("one") + "\r\n" + base("two") + "\r\n");
    EXPECT_FALSE(qor::TakeReportJobFile(program_.string(), looks));
    const auto lines = qor::TakeReportJobFile(program_.string(), looks);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string>{base("one"), base("two")}));
    for (int look = 0; look < 3; ++look) EXPECT_FALSE(qor::TakeReportJobFile(program_.string(), looks));
    EXPECT_TRUE(fs::exists(program_ / "b.dov"));
}

// A job file that cannot be removed (a drop folder this program may not delete in) is not run: run, it would
// be taken again at every other look and replace the user's view each time. Written anew, it is a new job.
bool RefuseJobRemoval(const std::string&, std::error_code& error) {
    error = std::make_error_code(std::errc::permission_denied);
    return false;
}

TEST_F(ReportJobTest, AJobFileThatCannotBeRemovedIsNotRunAgainAndAgain) {
    const std::string job = (program_ / "a.dov").string();
    writeText(job, base("one") + "\r\n");
    qor::TReportJobFileLooks looks;
    looks.Remove = RefuseJobRemoval;
    for (int look = 0; look < 6; ++look) EXPECT_FALSE(qor::TakeReportJobFile(program_.string(), looks)) << look;
    EXPECT_TRUE(fs::exists(job));
    looks.Remove = qor::TReportJobFileLooks::RemoveJobFile;
    writeText(job, base("second") + "\r\n");
    EXPECT_FALSE(qor::TakeReportJobFile(program_.string(), looks));
    const auto lines = qor::TakeReportJobFile(program_.string(), looks);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, std::vector<std::string>{base("second")});
}

TEST_F(ReportJobTest, NothingChangesTheViewWhileBusyAndTheJobRunsOnceItEnds) {
    // Busy stands for curves being loaded or drawn: not even the new analysis runs.
    writeText(base("a.dat"), "x");
    std::atomic<bool> busy{true};
    qor::TReportJobSteps s = steps();
    s.Busy = [&busy] { return busy.load(); };
    int pictures = -1;
    std::thread job([&] { pictures = qor::RunReportJob({base("a")}, s, stop_).Written; });
    EXPECT_TRUE(HoldsFor(
        [&] {
            std::lock_guard<std::mutex> lock(mutex_);
            return calls_.empty();
        },
        100));
    busy = false;
    job.join();
    EXPECT_EQ(pictures, 3);
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_.front(), "new");
}

TEST_F(ReportJobTest, AStopEndsTheJobBetweenSteps) {
    writeText(base("e.dat"), "x");
    qor::TReportJobSteps s = steps();
    s.ApplyTemplate = [this](const std::string&) {
        stop_ = true;
        return true;
    };
    EXPECT_EQ(qor::RunReportJob({base("e")}, s, stop_).Written, 1);
}

// What keeps a job file from being taken is told once per file, however many cycles pass: a file that is
// still empty (taken once its writer has filled it, the telling then taken back), and any job file while
// the program folder lacked a template folder at the start (never taken then).
TEST_F(ReportJobTest, WhatKeepsAJobFileFromBeingTakenIsToldOnceAndAFilledFileIsTaken) {
    writeText(base("d.dat"), "x");
    const struct {
        const char* Case;
        const char* MissingFolder;
        const char* Mark;     // the byte-order mark its writer begins it with
        const char* Written;  // what the job file holds at first
        int Key;
    } cases[] = {
        {"empty job file", "", "", "", qor::ReportJobTextKey::EmptyJobFile},
        {"UTF-8 mark alone", "", "\xEF\xBB\xBF", "", qor::ReportJobTextKey::EmptyJobFile},
        {"UTF-16 mark alone", "", "\xFF\xFE", "", qor::ReportJobTextKey::EmptyJobFile},
        {"no Len folder", "Len", "", "d", qor::ReportJobTextKey::NoTemplateFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const std::string job = (program_ / "w.dov").string();
        writeText(job, c.Mark + (c.Written[0] != '\0' ? base(c.Written) + "\r\n" : ""));
        std::mutex toldMutex;
        std::vector<qor::TReportJobTelling> told, withdrawn;
        qor::TReportJobSteps s = steps();
        s.MissingTemplateFolder = [&c] { return std::string(c.MissingFolder); };
        s.Tell = [&](const std::vector<qor::TReportJobTelling>& tellings) {
            const std::lock_guard lock(toldMutex);
            told.insert(told.end(), tellings.begin(), tellings.end());
        };
        s.Withdraw = [&](const qor::TReportJobTelling& telling) {
            const std::lock_guard lock(toldMutex);
            withdrawn.push_back(telling);
        };
        const auto toldCount = [&] {
            const std::lock_guard lock(toldMutex);
            return told.size();
        };
        qor::TReportJobThread thread(program_.string(), s, std::chrono::milliseconds(20));
        thread.Start();
        ASSERT_TRUE(WaitFor([&] { return toldCount() > 0; }));
        // Many cycles later: still told once, and the file is where its writer left it.
        EXPECT_TRUE(HoldsFor([&] { return toldCount() == 1; }, 300));
        EXPECT_TRUE(fs::exists(job));
        {
            const std::lock_guard lock(toldMutex);
            // The entry and its arguments, not finished text: the window words it.
            EXPECT_EQ(told.front().Kind, qor::TReportJobTelling::TKind::Entry);
            EXPECT_EQ(told.front().Key, c.Key);
            EXPECT_EQ(qor::ReportJobTellingText(told.front()), qor::ReportJobText(c.Key, {"w.dov", "Len"}));
        }
        if (c.MissingFolder[0] == '\0') {
            // Filled by its writer, it is taken as any job file, and what was told about it is taken back.
            std::string filled = base("d") + "\r\n";
            if (std::string(c.Mark) == "\xFF\xFE") {
                filled.clear();
                for (const char letter : base("d") + "\r\n") filled += std::string{letter, '\0'};
            }
            writeText(job, c.Mark + filled);
            EXPECT_TRUE(WaitFor([&] { return fs::exists(base("d.one.jpg")); }));
            EXPECT_FALSE(fs::exists(job));
            const std::lock_guard lock(toldMutex);
            EXPECT_EQ(withdrawn, told);
        }
        thread.Stop();
        fs::remove(job);
        for (const char* name : {"d.one.jpg", "d.two.jpg", "d.three.jpg"}) fs::remove(base(name));
    }
}

// The log lines of a job come from the text table in the shown language: under Chinese no English word of
// the job's results is left, and the whole file is in the language's code page.
// The log holds each language in its log code page: Windows-1252 (here ASCII) for English, GBK for
// Simplified and Big5 for Traditional Chinese, whose table texts are GBK.
TEST_F(ReportJobTest, TheJobsLogLinesAreInTheShownLanguageAndItsCodePage) {
    const int16_t savedLang = qor::CurrentLang;
    writeText(base("refused.dat"), "x");
    writeText(base("c.dat"), "x");
    const struct {
        int16_t Lang;
        const char* Failed;  // the word "failed" in the language (UTF-8)
    } languages[] = {{0, "failed:"}, {1, "\xE5\xA4\xB1\xE8\xB4\xA5"}, {2, "\xE5\xA4\xB1\xE6\x95\x97"}};
    for (const auto& language : languages) {
        SCOPED_TRACE("language " + std::to_string(language.Lang));
        qor::CurrentLang = language.Lang;
        const fs::path logFolder = dir_.path() / ("log" + std::to_string(language.Lang));
        fs::create_directories(logFolder);
        qor::SetLogFolder(logFolder.string());
        qor::TReportJobThread thread(program_.string(), steps(), std::chrono::milliseconds(20));
        writeText((program_ / "l.dov").string(),
                  base("absent") + "\r\n" + base("refused") + "\r\n" + base("c") + "\r\n");
        thread.Start();
        const std::string resultLine = qor::inLogCodePage(
            qor::ReportJobText(qor::ReportJobTextKey::DoneWithFailures, {"3", "2"}), language.Lang);
        std::string log;
        const auto logged = [&] {
            log.clear();
            for (const auto& entry : fs::directory_iterator(logFolder)) log += readText(entry.path().string());
            return log.find(resultLine) != std::string::npos;
        };
        EXPECT_TRUE(WaitFor(logged)) << log;
        thread.Stop();
        qor::SetLogFolder("");
        QStringDecoder logDecoder(qor::logCodePageName(language.Lang));
        const QString shown = logDecoder(QByteArray::fromStdString(log));
        EXPECT_FALSE(logDecoder.hasError()) << log;
        EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter)) << log;
        EXPECT_TRUE(shown.contains(QString::fromUtf8(language.Failed))) << log;
        if (language.Lang != 0) {
            for (const char* english : {"failed", "job ", "pictures", "not opened", "missing"})
                EXPECT_FALSE(shown.contains(QLatin1String(english))) << english << " in " << log;
        }
        for (const char* name : {"c.one.jpg", "c.two.jpg", "c.three.jpg"}) fs::remove(base(name));
    }
    qor::CurrentLang = savedLang;
}

}  // namespace
}  // namespace qortest::app
