#include "model/LogWriter.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/ProgramFolders.h"
#include "model/SystemSettings.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"

namespace qor {
namespace {

using Clock = std::chrono::system_clock;

Clock::time_point localMoment(int year, int month, int day, int hour, int minute, int second, int ms) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(ms);
}

// What follows the time stamp "yyyy-mm-dd hh:mm:ss.zzz" at the start of a log line; "<no stamp>" when the
// line does not start with one.
std::string afterTimeStamp(const std::string& line) {
    static const std::string shape = "0000-00-00 00:00:00.000";
    if (line.size() < shape.size()) return "<no stamp>";
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool fits =
            shape[i] == '0' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i];
        if (!fits) return "<no stamp>";
    }
    return line.substr(shape.size());
}

// The text cut at every CR LF; a text that does not end in CR LF gives a last piece "<unterminated>".
std::vector<std::string> crLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back("<unterminated>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Points the log at a scratch folder with empty prefix and suffix, and puts everything back afterwards.
class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPrefix_ = DataFilePrefix;
        savedSuffix_ = DataFileSuffix;
        DataFilePrefix.clear();
        DataFileSuffix.clear();
        logFolder_ = scratch_.path() / "logs";
        SetLogFolder(logFolder_.string());
    }
    void TearDown() override {
        SetLogFolder("");
        DataFilePrefix = savedPrefix_;
        DataFileSuffix = savedSuffix_;
    }

    // The one log file written by the test (named for today, or tomorrow when midnight passed meanwhile).
    std::string onlyLogFileText() {
        const std::vector<std::string> names = filesIn(logFolder_);
        EXPECT_EQ(names.size(), 1u);
        if (names.empty()) return {};
        return qortest::readText((logFolder_ / names.front()).string());
    }

    qortest::ScratchDir scratch_;
    std::filesystem::path logFolder_;

private:
    std::string savedPrefix_, savedSuffix_;
};

class FakeMemo : public LogMemo {
public:
    void appendLine(const std::string& line) override { lines.push_back(line); }
    int lineCount() const override { return static_cast<int>(lines.size()); }
    void clear() override { lines.clear(); }
    std::vector<std::string> lines;
};

TEST(LogLineFormat, TimeStampThenTagCodeAndMessage) {
    const auto when = localMoment(2024, 3, 5, 7, 8, 9, 45);
    EXPECT_EQ(FormatLogLine(when, "Alarm", 1000, "x"), "2024-03-05 07:08:09.045, Alarm, 1000, x");
    EXPECT_EQ(FormatLogLine(when, "", 1000, "x"), "2024-03-05 07:08:09.045, 1000, x");
    EXPECT_EQ(FormatLogLine(when, "sData", -7, ""), "2024-03-05 07:08:09.045, sData, -7, ");
    // A box's sentences keep their breaks, on one line.
    EXPECT_EQ(FormatLogLine(when, "", 1, "C.dat\r\rThe data file ends early.\r\nIndex lost.\n"),
              "2024-03-05 07:08:09.045, 1, C.dat | The data file ends early. | Index lost.");
    EXPECT_EQ(FormatLogLine(when, "Alarm", 0, "ignored"), "");
}

TEST(LogLineFormat, DailyFileNameIsTrimmed) {
    const auto when = localMoment(2024, 3, 5, 23, 59, 59, 999);
    const struct {
        const char* prefix;
        const char* suffix;
        const char* name;
    } cases[] = {
        {"Line1", "", "Line1 20240305.log"},
        {"", "", "20240305.log"},
        {"", "B", "20240305 B.log"},
        {" A ", "B ", "A  20240305 B.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DailyLogFileName(when, c.prefix, c.suffix), c.name) << c.prefix << "|" << c.suffix;
}

TEST_F(LogWriterTest, AppendsLinesWithCrLfToTheDailyFileNamedByDateAlone) {
    const auto before = Clock::now();
    WriteLogLine(true, "Alarm", 1000, "x");
    WriteLogLine(true, "", 0, "empty line");
    WriteLogLine(true, "", 1001, "y");
    const auto after = Clock::now();

    // The missing log folder was created; the name carries no blank with empty prefix and suffix.
    const std::vector<std::string> names = filesIn(logFolder_);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names.front() == DailyLogFileName(before, "", "") ||
                names.front() == DailyLogFileName(after, "", ""));
    EXPECT_EQ(names.front().size(), std::string("yyyymmdd.log").size()) << names.front();

    const std::vector<std::string> lines = crLfLines(onlyLogFileText());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(afterTimeStamp(lines[0]), ", Alarm, 1000, x");
    EXPECT_EQ(lines[1], "");  // code 0: a bare CR LF
    EXPECT_EQ(afterTimeStamp(lines[2]), ", 1001, y");
}

TEST_F(LogWriterTest, PrefixAndSuffixNameTheFile) {
    DataFilePrefix = "Line1";
    DataFileSuffix = "mill";
    const auto before = Clock::now();
    WriteLogLine(true, "t", 1, "m");
    const auto after = Clock::now();
    const std::vector<std::string> names = filesIn(logFolder_);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names.front() == DailyLogFileName(before, "Line1", "mill") ||
                names.front() == DailyLogFileName(after, "Line1", "mill"));
    EXPECT_EQ(names.front().substr(0, 6), "Line1 ");
}

TEST_F(LogWriterTest, FilesGoToTheProgramFolderUnlessSetElsewhere) {
    const std::string savedExeDir = ExeDir;
    ExeDir = (scratch_.path() / "program").string();
    SetLogFolder("");
    EXPECT_EQ(LogFolder(), ExeDir);
    WriteLogLine(true, "t", 1, "m");
    EXPECT_EQ(filesIn(ExeDir).size(), 1u);

    SetLogFolder(logFolder_.string());
    EXPECT_EQ(LogFolder(), logFolder_.string());
    ExeDir = savedExeDir;
}

TEST_F(LogWriterTest, NothingHappensWithoutFileOrMemo) {
    WriteLogLine(false, "Alarm", 1000, "x");
    EXPECT_FALSE(std::filesystem::exists(logFolder_));
}

TEST_F(LogWriterTest, UnwritableFolderLosesTheLineQuietly) {
    qortest::writeText(scratch_.file("plain"), "not a folder");
    SetLogFolder((scratch_.path() / "plain" / "logs").string());
    FakeMemo memo;
    WriteLogLine(true, "Alarm", 1000, "x", &memo);
    EXPECT_EQ(memo.lines.size(), 1u);
    EXPECT_EQ(qortest::readText(scratch_.file("plain")), "not a folder");
}

TEST_F(LogWriterTest, MemoIsResetToTheNewestLineWhenItWouldPassFiveHundred) {
    FakeMemo memo;
    for (int i = 1; i <= LogMemoMaxLines; ++i)
        WriteLogLine(false, "Memo", i, "line " + std::to_string(i), &memo);
    ASSERT_EQ(memo.lineCount(), 500);
    EXPECT_NE(memo.lines.back().find(", Memo, 500, line 500"), std::string::npos);

    WriteLogLine(false, "Memo", 501, "line 501", &memo);
    ASSERT_EQ(memo.lineCount(), 1);
    EXPECT_NE(memo.lines.front().find(", Memo, 501, line 501"), std::string::npos);

    WriteLogLine(false, "", 0, "", &memo);  // code 0 adds an empty line to the memo too
    EXPECT_EQ(memo.lines, (std::vector<std::string>{memo.lines.front(), ""}));
    EXPECT_FALSE(std::filesystem::exists(logFolder_));  // memo only: no file
}

TEST_F(LogWriterTest, LinesOfManyThreadsArriveWholeAndComplete) {
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 10000;
    std::vector<std::thread> writers;
    for (int t = 1; t <= threadCount; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < linesPerThread; ++i)
                WriteLogLine(true, "Worker" + std::to_string(t), t, "message number " + std::to_string(i));
        });
    }
    for (std::thread& writer : writers) writer.join();

    // A day change during the run would split the lines over two files; read them all.
    std::string text;
    for (const std::string& name : filesIn(logFolder_))
        text += qortest::readText((logFolder_ / name).string());

    // Every line is whole: stamp, the writer's tag and code, and one of its message numbers, each seen once.
    std::vector<std::vector<bool>> seen(threadCount + 1, std::vector<bool>(linesPerThread, false));
    const std::vector<std::string> lines = crLfLines(text);
    for (const std::string& line : lines) {
        const std::string rest = afterTimeStamp(line);
        const std::string head = ", Worker";
        ASSERT_TRUE(rest.size() > head.size() + 1 && rest.compare(0, head.size(), head) == 0) << line;
        const int t = rest[head.size()] - '0';
        ASSERT_TRUE(t >= 1 && t <= threadCount) << line;
        const std::string middle = ", " + std::to_string(t) + ", message number ";
        ASSERT_EQ(rest.compare(head.size() + 1, middle.size(), middle), 0) << line;
        const std::string number = rest.substr(head.size() + 1 + middle.size());
        ASSERT_TRUE(!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) << line;
        const int i = std::stoi(number);
        ASSERT_TRUE(i < linesPerThread && !seen[t][i]) << line;
        seen[t][i] = true;
    }
    // No line seen twice and the total right: every line of every thread arrived.
    EXPECT_EQ(lines.size(), static_cast<size_t>(threadCount * linesPerThread));
}

// A log line that cannot be written (a full disk, a read-only program folder) is told while the log is
// free: the telling's box runs the window's timers, and the state timer reads the log folder; told under
// the log's lock, the window's thread would wait for itself for good.
bool LogFolderFreeWhileTold = false;
std::thread LogFolderReader;
void TellWhileReadingTheLogFolder(const TWriteOutcome&) {
    auto read = std::make_shared<std::atomic<bool>>(false);
    LogFolderReader = std::thread([read] {
        (void)LogFolder();
        *read = true;
    });
    LogFolderFreeWhileTold = qortest::WaitFor([read] { return read->load(); }, qortest::kWaitFloorMs);
}

TEST_F(LogWriterTest, AFailedLogLineIsToldWithTheLogFree) {
    SetAppendFailureReporter(TellWhileReadingTheLogFolder);
    LogFolderFreeWhileTold = false;
    InjectWriteFault({TWriteStep::Write, 1, 28});  // ENOSPC
    WriteLogLine(true, "Test", 1, "a line on a full disk");
    if (LogFolderReader.joinable()) LogFolderReader.join();  // the writer has let its lock go by now
    SetAppendFailureReporter(nullptr);
    EXPECT_TRUE(LogFolderFreeWhileTold);
}

// The user switches between Simplified and Traditional Chinese during a day: the day's file keeps the code
// page it was begun in (GBK for Simplified, Big5 for Traditional), one begun in English takes that of the
// first Chinese line, and one left by an earlier run keeps the code page its bytes are in. Read back in that
// one code page, every line says what was logged; a character Big5 lacks is written as UTF-8.
TEST_F(LogWriterTest, ADayFileKeepsOneChineseCodePageWhateverLanguageFollows) {
    const int16_t savedLang = CurrentLang;
    struct Line {
        int16_t lang;
        const char16_t* text;
    };
    struct Case {
        const char* name;
        const char16_t* earlierRun;  // what an earlier run left in the day's file, in `codePage`
        std::vector<Line> lines;
        const char* codePage;
    } cases[] = {
        {"begun in Simplified", nullptr, {{1, u"数据文件已打开"}, {2, u"資料檔案已開啟"}, {1, u"任务失败"}}, "GBK"},
        {"begun in Traditional", nullptr, {{2, u"資料檔案已開啟"}, {1, u"文件已打开"}, {2, u"監控已開啟"}}, "Big5"},
        {"begun in English", nullptr, {{0, u"job done"}, {2, u"監控已開啟"}, {1, u"任务失败"}}, "Big5"},
        {"an earlier run's Big5", u"報表任務失敗：找不到檔案", {{1, u"数据文件已打开"}, {2, u"監控已開啟"}}, "Big5"},
        {"an earlier run's GBK", u"监控已开启", {{2, u"資料檔案已開啟"}, {1, u"任务失败"}}, "GBK"},
    };
    int day = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case in a file of its own, which this run has not written before.
        std::filesystem::remove_all(logFolder_);
        DataFilePrefix = "case" + std::to_string(++day);
        std::vector<QString> logged;
        if (c.earlierRun != nullptr) {
            std::filesystem::create_directories(logFolder_);
            QStringEncoder encoder(c.codePage);
            logged.push_back(QString::fromUtf16(c.earlierRun));
            qortest::writeText((logFolder_ / DailyLogFileName(Clock::now(), DataFilePrefix, "")).string(),
                               "2026-12-16 06:00:00.000, 1, " + QByteArray(encoder(logged.back())).toStdString() +
                                   "\r\n");
        }
        for (const Line& line : c.lines) {
            CurrentLang = line.lang;
            logged.push_back(QString::fromUtf16(line.text));
            WriteLogLine(true, "", 1, fromQString(logged.back(), line.lang));
        }
        CurrentLang = savedLang;

        const std::vector<std::string> lines = crLfLines(onlyLogFileText());
        ASSERT_EQ(lines.size(), logged.size());
        QStringDecoder decoder(c.codePage);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string message = afterTimeStamp(lines[i]).substr(std::string(", 1, ").size());
            const QString read = decoder(QByteArray::fromStdString(message));
            // Big5 lacks 开 and 务: that line's text is UTF-8, the rest of the file Big5.
            const QString readAsUtf8 = QString::fromUtf8(message);
            EXPECT_TRUE(read == logged[i] || (std::string_view(c.codePage) == "Big5" && readAsUtf8 == logged[i]))
                << i << ": " << message;
        }
    }
}

}  // namespace
}  // namespace qor
