// The long-term builder: the window's limit texts, span and range, the steps of the accumulated time
// against Python's float arithmetic, the names of snapshots and of the finished file, a build of one day read
// back through the format-80 reader (missing and short snapshots repeat the previous values), and the
// configuration, data folder and trigger put back after a build, a cancelled one and a failed one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "datasources/DataFileInfo.h"
#include "datasources/DataFileOpen.h"
#include "datasources/DataFileWriter.h"
#include "datasources/LongTermBuilder.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/ReaderTestSupport.h"
#include "datasources/RecordingTrigger.h"
#include "main/NumpyOracle.h"
#include "main/WaitFor.h"
#include "model/DateTime.h"
#include "model/FileRoadTexts.h"
#include "model/SystemSettings.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "platform/ByteLayout.h"
#include "platform/FileWriter.h"
#include "platform/SystemReason.h"

namespace qortest::datafile {
namespace {

const double kMarch1 = qor::EncodeDateTime(2024, 3, 1);

void RunHere(const std::function<void()>& work) {
    work();
}

class LongTermBuilderTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        qor::ResetSystemSettings();
        // Connection 3 of an enabled kind with three numbers; connection 7 of a self-timed kind keeps its own
        // period of 7 ms.
        addConnection(3, 20);
        qor::Connections[1].Kind = 1;
        for (const char* name : {"a", "b", "c"}) addChannel(1, name);
        addConnection(7, 7);
        qor::Connections[2].Kind = 0;
        for (const char* name : {"x", "y"}) addChannel(2, name);
        qor::BasePeriodMs = 20;
        qor::FinishConnectionSetup();
        qor::DataDir = "c:\\qorData";
        qor::TriggerMode = 1;
        qor::FileStartTime = 123.0;
        folder_ = scratch_.file("BigData") + "/";
    }
    void TearDown() override {
        qor::ResetSystemSettings();
        ReaderTest::TearDown();
    }

    // A snapshot of the second t: channel k of connection i holds i x 100 + k + value; `cut` bytes short.
    void writeSnapshot(double t, float value, size_t cut = 0) const {
        std::vector<uint8_t> bytes(static_cast<size_t>(qor::AllFramesSize), 0);
        for (int i = 1; i <= 2; ++i) {
            const qor::TConnection& connection = qor::Connections[i];
            for (int k = 1; k <= connection.ChannelCount; ++k)
                qor::putLE<float>(bytes.data(),
                                  static_cast<size_t>(connection.FrameOffset) + qor::kFrameHeaderBytes +
                                      static_cast<size_t>(connection.Channels[k].RingOffset),
                                  static_cast<float>(i * 100 + k) + value);
        }
        bytes.resize(bytes.size() - cut);
        const std::string name = qor::LongTermSnapshotName(folder_, t);
        std::filesystem::create_directories(std::filesystem::path(name).parent_path());
        writeBytes(name, bytes);
    }

    void expectSettingsBack() const {
        EXPECT_EQ(qor::BasePeriodMs, 20);
        EXPECT_EQ(qor::Connections[1].PeriodMs, 20);
        EXPECT_EQ(qor::Connections[2].PeriodMs, 7);
        EXPECT_EQ(qor::DataDir, "c:\\qorData");
        EXPECT_EQ(qor::TriggerMode, 1);
        EXPECT_EQ(qor::FileStartTime, 123.0);
        EXPECT_FALSE(qor::UseGivenStartTime);
        EXPECT_FALSE(qor::MonitorFeedOff);
    }

    // Every file below the snapshot folder that is not a snapshot.
    std::vector<std::string> otherFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
            const std::string relative = std::filesystem::relative(entry.path(), folder_).string();
            if (!relative.starts_with("2024-")) files.push_back(relative);
        }
        return files;
    }

    std::string folder_;
};

TEST_F(LongTermBuilderTest, WindowLimitsSpanAndRange) {
    struct Limit {
        int seconds;
        const char* days;
        const char* months;
        const char* years;
    };
    for (const Limit& l : {Limit{1, "31", "1.000", "0.085"}, Limit{60, "1860", "60.000", "5.096"}}) {
        const qor::TLongTermLimitTexts texts = qor::LongTermLimitTexts(l.seconds);
        EXPECT_EQ(texts.Days, l.days);
        EXPECT_EQ(texts.Months, l.months);
        EXPECT_EQ(texts.Years, l.years);
    }
    const double march10 = qor::EncodeDateTime(2024, 3, 10);
    EXPECT_EQ(qor::LongTermSpanDays(march10, kMarch1), 10);
    EXPECT_EQ(qor::LongTermSpanDays(kMarch1, kMarch1 + 0.7), 1);
    EXPECT_TRUE(qor::LongTermSpanAllowed(31, 1));
    EXPECT_FALSE(qor::LongTermSpanAllowed(32, 1));
    EXPECT_TRUE(qor::LongTermSpanAllowed(62, 2));
    const qor::TLongTermRange range = qor::LongTermRange(march10 + 0.3, kMarch1 + 0.9);
    EXPECT_EQ(range.Start, kMarch1);
    EXPECT_EQ(range.End, qor::EncodeDateTime(2024, 3, 10, 23, 59, 59, 999));

    // A time a few microseconds before a whole second is taken to the nearest millisecond first.
    EXPECT_EQ(qor::LongTermSnapshotName("/b/", qor::EncodeDateTime(2024, 3, 1, 7, 5, 10) - 1e-10),
              "/b/2024-03-01/07/070510.dat");
    EXPECT_EQ(qor::LongTermSnapshotName("/b", qor::EncodeDateTime(2024, 3, 1, 7, 5, 9, 999)),
              "/b/2024-03-01/07/070509.dat");
    EXPECT_EQ(qor::LongTermFileName("/b", "Line1", "", qor::LongTermRange(kMarch1, kMarch1 + 30)),
              "/b/Line1 20240301~20240331.dat");
    EXPECT_EQ(qor::LongTermFileName("/b/", "", "end", qor::LongTermRange(kMarch1, kMarch1)),
              "/b/20240301~20240301 end.dat");
}

TEST_F(LongTermBuilderTest, StepsAccumulateAsPythonsFloatsDo) {
    if (!haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    struct Case {
        int days;
        int seconds;
        int64_t steps;
    };
    // Python adds s / 86400 to a float and compares it with the end plus 3 ms exactly (as fractions).
    std::ostringstream script;
    script << "from fractions import Fraction as F\n"
              "def steps(start, end, s):\n"
              "    t, n, limit = start, 0, F(end) + F(3, 86400000)\n"
              "    while t < end or F(t) <= limit:\n"
              "        n += 1\n"
              "        t = t + s / 86400\n"
              "    return n\n";
    const Case cases[] = {{1, 1, 86400}, {1, 60, 1441}, {31, 1, 2678400}};
    for (const Case& c : cases) {
        const qor::TLongTermRange range = qor::LongTermRange(kMarch1, kMarch1 + c.days - 1);
        char line[160];
        std::snprintf(line, sizeof line, "print(steps(%.17g, %.17g, %d))\n", range.Start, range.End,
                      c.seconds);
        script << line;
    }
    const std::string path = scratch_.file("steps.py");
    writeText(path, script.str());
    int status = -1;
    std::istringstream answers(runCommand("python3 '" + path + "'", &status));
    ASSERT_EQ(status, 0);
    for (const Case& c : cases) {
        int64_t python = -1;
        answers >> python;
        EXPECT_EQ(python, c.steps);
        double last = 0;
        EXPECT_EQ(qor::ForEachLongTermStep(qor::LongTermRange(kMarch1, kMarch1 + c.days - 1), c.seconds,
                                           [&](double t) {
                                               last = t;
                                               return true;
                                           }),
                  c.steps);
        if (c.seconds == 60) {
            EXPECT_EQ(qor::DecodeDateTime(last).day, 2);  // 00:00:00 of the next day
        }
    }
}

// Without a single snapshot there is nothing to merge: no file of zeros is written, and the folder is named.
TEST_F(LongTermBuilderTest, NoSnapshotWritesNothingAndSaysSo) {
    writeSnapshot(kMarch1 + 30.0 / 86400, 0.5f, 1);  // one byte short: not used
    qor::TWorkProgress progress;
    const qor::TLongTermResult result =
        qor::RunLongTermBuild({folder_, kMarch1, kMarch1, 60}, progress, RunHere);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, "No snapshot was found in \"" + folder_ + "\": nothing was written.");
    EXPECT_TRUE(result.FileNames.empty());
    EXPECT_TRUE(otherFiles().empty());
    expectSettingsBack();
}

TEST_F(LongTermBuilderTest, OneDayAtAMinuteReadsBackWithRepeatedValuesWhereSnapshotsFail) {
    const double minute = 60.0 / 86400;
    writeSnapshot(kMarch1, 0.5f);
    writeSnapshot(kMarch1 + 2 * minute, 0.25f);
    writeSnapshot(kMarch1 + 3 * minute, 0.75f, 1);  // one byte short: not used
    writeSnapshot(kMarch1 + 4 * minute, 0.125f);
    {
        std::lock_guard<std::recursive_mutex> lock(qor::SystemSettingsMutex);
        qor::DataFilePrefix = "Line1";
    }
    qor::TWorkProgress progress;
    const qor::TLongTermResult result =
        qor::RunLongTermBuild({folder_, kMarch1, kMarch1, 60}, progress, RunHere);
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Steps, 1441);
    EXPECT_EQ(result.SnapshotsUsed, 3);
    EXPECT_EQ(result.Notice,
              "1438 of 1441 steps had no whole snapshot and repeat the values before them (zeros before the "
              "first).");
    EXPECT_EQ(progress.percent(), 100);
    ASSERT_EQ(result.FileNames.size(), 1u);
    EXPECT_EQ(result.FileNames[0], folder_ + "Line1 20240301~20240301.dat");
    EXPECT_EQ(otherFiles(), std::vector<std::string>{"Line1 20240301~20240301.dat"});
    expectSettingsBack();

    ASSERT_TRUE(qor::OpenDataFiles(kOwner, result.FileNames[0], false));
    ASSERT_EQ(qor::OpenedDataFiles[0].Format, qor::kFormatBinary80);
    EXPECT_EQ(qor::OpenedDataFiles[0].StartTime, kMarch1);
    EXPECT_EQ(qor::OpenedDataFiles[0].FrameCount, 1441);
    EXPECT_EQ(qor::Connections[1].PeriodMs, 60000);
    qor::SampleReaderForFormat(qor::kFormatBinary80)(request(0, 3, 2, 1));
    qor::SampleReaderForFormat(qor::kFormatBinary80)(request(0, 7, 1, 2));
    const std::vector<float> b = values(1);
    ASSERT_EQ(b.size(), 1441u);
    EXPECT_EQ((std::vector<float>(b.begin(), b.begin() + 6)),
              (std::vector<float>{102.5f, 102.5f, 102.25f, 102.25f, 102.125f, 102.125f}));
    EXPECT_EQ(b.back(), 102.125f);
    EXPECT_EQ(values(2)[4], 201.125f);  // the second connection's first channel
}

TEST_F(LongTermBuilderTest, CancelledAndFailedBuildsLeaveNoFileAndPutTheSettingsBack) {
    writeSnapshot(kMarch1, 1.0f);
    qor::TWorkProgress progress;
    // The user cancels once a tenth of the frames is written.
    const qor::TLongTermResult cancelled = qor::RunLongTermBuild(
        {folder_, kMarch1, kMarch1, 1}, progress, [&](const std::function<void()>& work) {
            std::thread user([&] {
                qortest::WaitFor([&] { return progress.percent() >= 10; });
                progress.cancel();
            });
            work();
            user.join();
        });
    EXPECT_GT(cancelled.Steps, 8640);
    EXPECT_LT(cancelled.Steps, 86400);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_FALSE(cancelled.Ok);
    EXPECT_TRUE(otherFiles().empty());
    expectSettingsBack();

    // A snapshot folder that cannot hold the work folder.
    writeText(scratch_.file("plain"), "a file, not a folder");
    qor::TWorkProgress again;
    const qor::TLongTermResult failed =
        qor::RunLongTermBuild({scratch_.file("plain"), kMarch1, kMarch1, 60}, again, RunHere);
    EXPECT_FALSE(failed.Ok);
    EXPECT_FALSE(failed.Error.empty());
    expectSettingsBack();

    // Without a configuration there is nothing to take apart.
    qor::ConnectionCount = 0;
    const qor::TLongTermResult empty = qor::RunLongTermBuild({folder_, kMarch1, kMarch1, 60}, again, RunHere);
    EXPECT_FALSE(empty.Ok);
    EXPECT_NE(empty.Error.find("No acquisition configuration"), std::string::npos);
}

std::vector<qor::TWriteOutcome> LongTermFailuresTold;
void RecordLongTermFailure(const qor::TWriteOutcome& outcome) {
    LongTermFailuresTold.push_back(outcome);
}

// A merge whose data file cannot be written says so once, in the shown language, with the system's reason;
// the writer's own telling of the failed file is left to it.
TEST_F(LongTermBuilderTest, AFailedWriteIsToldOnceWithItsReasonInTheShownLanguage) {
    writeSnapshot(kMarch1, 1.0f);
    qor::InitLanguageTexts();
    const qor::TSystemReasonHooks savedReasons = qor::SystemReasonHooks();
    qor::InstallSystemReasonTexts(nullptr);
    qor::SetAppendFailureReporter(RecordLongTermFailure);
    LongTermFailuresTold.clear();
    const int16_t savedLanguage = qor::CurrentLang;
    qor::CurrentLang = 1;
    // The disk is full when the data file's folder is to be made.
    qor::InjectWriteFault({qor::TWriteStep::Folder, 1, ENOSPC});
    qor::TWorkProgress progress;
    const qor::TLongTermResult failed = qor::RunLongTermBuild({folder_, kMarch1, kMarch1, 60}, progress, RunHere);
    qor::InjectWriteFault({});
    const std::string reason = qor::SystemReason(ENOSPC);
    qor::CurrentLang = savedLanguage;
    qor::SetAppendFailureReporter(nullptr);
    qor::SetSystemReasonHooks(savedReasons);
    EXPECT_FALSE(failed.Ok);
    EXPECT_TRUE(otherFiles().empty());
    EXPECT_TRUE(LongTermFailuresTold.empty()) << "one message for one failure";
    EXPECT_NE(failed.Error.find(reason), std::string::npos) << failed.Error;
    EXPECT_EQ(failed.Error.find("daily log"), std::string::npos) << failed.Error;
    expectSettingsBack();
}

}  // namespace
}  // namespace qortest::datafile
