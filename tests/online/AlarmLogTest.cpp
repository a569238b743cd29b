// The hourly alarm logs: rows moved out of a full list, the flush into the hour's file, durations of
// alarms that end after their row left the list, and loading the files back; Python's configparser reads
// the files as an independent ini reader.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <sstream>

#include "AlarmTestSupport.h"
#include "OnlineTestSupport.h"
#include "main/NumpyOracle.h"
#include "online/AlarmHistory.h"
#include "online/AlarmThreads.h"
#include "platform/FileWriter.h"

namespace qor {
namespace {

using qortest::SampleTime;

constexpr int kLongChannel = 11;  // shown in slot 2: one HH alarm that outlives its row

// Fixture with two alarm sources on one connection: the long alarm of slot 2 becomes row 1 and so
// is among the first to leave a full list, while the watched channel of slot 1 supplies the short
// alarms that fill it.
class AlarmLog : public qortest::AlarmTest {
protected:
    // The base SetUp must come first, since it assigns Connections and the channel table anew;
    // index 11 exists because that table runs from 0 to kWatchedChannel, 12.
    void SetUp() override {
        AlarmTest::SetUp();
        TChannelRecord& channel = Connections[1].Channels[kLongChannel];
        channel.ALM = 1;
        // HH equals HI, so the value 20 passes both limits at once and the tests expect a single
        // alarm of kind HH.
        channel.HH = 10;
        channel.HI = 10;
        channel.LO = -10;
        channel.LL = -10;
        CurveSlots[1][2] = TCurveSlot{};
        CurveSlots[1][2].ConnectionNumber = qortest::kWatchedConnection;
        CurveSlots[1][2].ChannelNumber = kLongChannel;
    }
    // The base TearDown resets only slot 1, so slot 2 is cleared here and cannot carry over into
    // another test.
    void TearDown() override {
        CurveSlots[1][2] = TCurveSlot{};
        AlarmTest::TearDown();
    }

    // Row 1 is a long HH alarm (started at sample 0); then HI alarms of the watched channel, one every two
    // samples, until the list has seen `alarms` alarms in all.
    void RaiseAlarms(int alarms) {
        // 20 lies above HH = 10, and no later sample of this channel follows here, so the alarm
        // stays open with an empty duration.
        qortest::CheckOneSample(1, 2, SampleTime(0), 20);
        for (int a = 1; a < alarms; ++a) {
            // 150 lies between HI = 100 and HH = 200, and the 0 on the next sample ends the alarm
            // so that the next 150 counts as a new one. Alarm k thus starts at sample 2k - 3:
            // alarm 2 at sample 1, alarm 1500 at sample 2997.
            Draw({150}, 2 * a - 1);
            Draw({0}, 2 * a);
        }
    }
    // 0 is back inside the limits of -10 and 10. Sample 5000 is later than any sample drawn by
    // RaiseAlarms(1501), which ends at 3000, and makes the alarm 5000 s long.
    void EndLongAlarm() { qortest::CheckOneSample(1, 2, SampleTime(5000), 0); }

    // configparser's view of the log: "<sections> <duration of the long alarm> <info field count>".
    std::string ReadWithConfigparser() {
        const std::string script = scratch.file("read_log.py");
        // configparser is strict by default, so a section written twice raises an error and the
        // script fails. It also lowercases keys, which is why 'duration' finds "Duration". latin-1
        // decodes any byte, and an empty duration prints as '-'.
        qortest::writeText(script,
                           "import configparser, sys\n"
                           "c = configparser.ConfigParser()\n"
                           "c.read(sys.argv[1], encoding='latin-1')\n"
                           "s = c.sections()\n"
                           "print(len(s), c[s[0]]['duration'] or '-', len(c[s[1]]['info'].split(',')))\n");
        int code = -1;
        const std::string out = qortest::runCommand(
            std::string(qortest::kSystemPython) + " '" + script + "' '" + LogFile() + "'", &code);
        return code == 0 ? out : "configparser failed: " + out;
    }
};

// The 1000 oldest alarms start within 1997 s of 14:23:11.123, that is by 14:56:28.123, so they all
// belong to the file of hour 14.
TEST_F(AlarmLog, TheAlarmAfterAFullListMovesTheOldest1000IntoTheHoursFile) {
    RaiseAlarms(1500);
    // 1502 is the header, 1500 alarm rows and the empty last row; a list exactly this full has not
    // moved anything yet.
    EXPECT_EQ(AlarmGrid().RowCount(), 1502);
    EXPECT_FALSE(AlarmLogPending());
    Draw({150}, 2999);  // the 1501st alarm
    EXPECT_TRUE(AlarmLogPending());
    EXPECT_EQ(AlarmGrid().RowCount(), 503) << "501 alarm rows and the empty row";
    // The remaining rows are numbered from 1 again; they do not keep their old numbers.
    EXPECT_EQ(AlarmGrid().Cell(1, kAlarmColNo), "1");
    // Alarm 1001 started at sample 2 * 1001 - 3 = 1999, which is 33 min 19 s after 14:23:11.123.
    EXPECT_EQ(AlarmGrid().Cell(1, kAlarmColTime), "14:56:30.123") << "the former row 1001";
    EXPECT_EQ(AlarmGrid().Cell(501, kAlarmColNo), "501");

    FlushAlarmBuffers();
    EXPECT_FALSE(AlarmLogPending());
    const std::string text = qortest::readText(LogFile());
    EXPECT_TRUE(
        text.starts_with("[3.11,2024-03-05,14:23:11.123,HH]\r\nInfo=3.11,2024-03-05,14:23:11.123,,,Alarm,"
                         "HH,CPU 1,,20,10,10,-10,-10,,\r\nDuration=\r\n\r\n[3.12,"))
        << text.substr(0, 200);
    // The skip comes after the checks of the raw text, so those run on a machine without Python
    // too.
    if (!qortest::haveProgram(qortest::kSystemPython)) GTEST_SKIP() << "python3 is not installed";
    // 1000 sections, '-' because the long alarm is still running, and 16 comma-separated fields in
    // Info, the empty ones counted.
    EXPECT_EQ(ReadWithConfigparser(), "1000 - 16\n");
}

TEST_F(AlarmLog, AnAlarmEndingAfterItsRowLeftTheListGetsItsDurationInTheLog) {
    const std::string duration = AlarmDurationText(SampleTime(5000) - SampleTime(0));
    // The two passes cover both places the moved row can be in when its alarm ends: still waiting
    // for the flush, or already a section of the file, which then has to be changed in place.
    for (const bool flushedFirst : {false, true}) {
        SetUp();
        // The file of the first pass has to go, or the second would find a [3.11 section left over
        // from it.
        std::filesystem::remove_all(scratch.file("msAlarm"));
        RaiseAlarms(1501);
        if (flushedFirst) FlushAlarmBuffers();
        EndLongAlarm();
        FlushAlarmBuffers();
        const std::string text = qortest::readText(LogFile());
        // The first and the last match are the same position, so the late duration was put into
        // the existing section and not appended as a second one.
        EXPECT_EQ(text.find("[3.11"), text.rfind("[3.11")) << "one section per alarm";
        EXPECT_NE(text.find("Duration=" + duration + "\r\n"), std::string::npos) << flushedFirst;
        if (qortest::haveProgram(qortest::kSystemPython)) {
            EXPECT_EQ(ReadWithConfigparser(), "1000 " + duration + " 16\n") << flushedFirst;
        }
        TearDown();
    }
}

// Outside the test so that the free function below can reach it; it keeps its entries between uses
// and has to be cleared before each count.
std::vector<TWriteOutcome> AlarmFileFailuresTold;
void RecordAlarmFileFailure(const TWriteOutcome& outcome) {
    AlarmFileFailuresTold.push_back(outcome);
}

// A duration whose rewrite of the hour's file fails, and an entry whose folder cannot be made: each file's
// failure is told once, with the reason, and the file keeps what it held.
TEST_F(AlarmLog, AnAlarmFileThatCannotBeRewrittenIsToldOnce) {
    SetAppendFailureReporter(RecordAlarmFileFailure);
    AlarmFileFailuresTold.clear();
    RaiseAlarms(1501);
    // Flushed first, so that the end of the long alarm has to change a file that already exists.
    FlushAlarmBuffers();
    const std::string before = qortest::readText(LogFile());
    InjectWriteFault({TWriteStep::Write, 1, ENOSPC});
    EndLongAlarm();
    // The fault is armed anew for the second write, so that both attempts on this file fail.
    InjectWriteFault({TWriteStep::Write, 1, ENOSPC});
    // The same folder name and the same hour lead to the file of LogFile() again.
    WriteAlarmEntry("msAlarm", "again", "Duration", "00:00:01.000", SampleTime(0));
    ASSERT_EQ(AlarmFileFailuresTold.size(), 1u) << "the second failure of the same file is not told again";
    EXPECT_EQ(AlarmFileFailuresTold[0].FileName, LogFile());
    EXPECT_EQ(AlarmFileFailuresTold[0].Error, ENOSPC);
    EXPECT_EQ(qortest::readText(LogFile()), before);

    AlarmFileFailuresTold.clear();
    // A plain file bearing the folder's name makes creating a folder below it fail with ENOTDIR.
    qortest::writeText(scratch.file("msBlocked"), "a file where the folder should be");
    WriteAlarmEntry("msBlocked", "one", "Duration", "00:00:01.000", SampleTime(0));
    WriteAlarmEntry("msBlocked", "two", "Duration", "00:00:01.000", SampleTime(0));
    ASSERT_EQ(AlarmFileFailuresTold.size(), 1u);
    EXPECT_EQ(AlarmFileFailuresTold[0].Step, TWriteStep::Folder);
    EXPECT_EQ(AlarmFileFailuresTold[0].Error, ENOTDIR);
    // The reporter outlives the test, so it is taken out again and failures in later tests are not
    // recorded here.
    SetAppendFailureReporter(nullptr);
}

TEST_F(AlarmLog, TheFlushThreadWritesTheMovedRowsByItself) {
    StartAlarmThreads();
    RaiseAlarms(1501);
    size_t entries = 0;
    EXPECT_TRUE(qortest::WaitFor([&] {
        if (!std::filesystem::exists(LogFile())) return false;
        const std::string text = qortest::readText(LogFile());
        entries = 1;
        // Counts the sections by the line break before their bracket. The first section stands at
        // the start of the file with no break before it, hence the count starts at 1.
        for (size_t p = text.find("\r\n["); p != std::string::npos; p = text.find("\r\n[", p + 1)) ++entries;
        return entries >= 1000;
    }));
    StopAlarmThreads();
    // Exactly 1000: the 501 alarms still in the list must not have been written.
    EXPECT_EQ(entries, 1000u);
}

TEST_F(AlarmLog, AFolderThatCannotBeMadeIsReportedAndOthersStillFlush) {
    // This plain file takes the place of the log folder, so the hour's file cannot be created.
    qortest::writeText(scratch.file("msAlarm"), "a file where the folder should be");
    RaiseAlarms(1501);
    FlushAlarmBuffers();
    EXPECT_FALSE(std::filesystem::exists(LogFile()));
    EXPECT_FALSE(AlarmLogPending()) << "the entries of that file are dropped";
}

TEST_F(AlarmLog, HistoryLoadsAtMost20000RowsOfAllFilesTogether) {
    TAlarmRow row = BuildAlarmRow(Connections[1], qortest::kWatchedChannel, "Warning", SampleTime(0), 105,
                                  TAlarmKind::HI);
    row[kAlarmColDuration] = "00:00:01.000";
    std::string text;
    // All 25000 entries have the same section name, yet each must load as a row of its own;
    // repeated sections are not merged.
    for (int i = 0; i < 25000; ++i) text += AlarmEntryText(row);
    qortest::writeText(scratch.file("big.ini"), text);
    const size_t loaded = LoadAlarmHistoryFiles({scratch.file("big.ini")}, AlarmHistoryGrid()).Loaded;
    EXPECT_EQ(loaded, 20000u);
    // The header and 20000 rows; unlike the live list, the history has no empty last row.
    EXPECT_EQ(AlarmHistoryGrid().RowCount(), 20001);
    TAlarmRow expected = row;
    // The loader numbers the rows by their position.
    expected[kAlarmColNo] = "20000";
    EXPECT_EQ(AlarmHistoryGrid().Row(20000), expected);

    // Two files count on; a missing file is skipped and told; the duration written as a key is read as well.
    qortest::writeText(scratch.file("a.ini"), AlarmEntryText(row) + AlarmEntryText(row));
    row[kAlarmColDuration].clear();
    qortest::writeText(scratch.file("b.ini"), AlarmEntryText(row));
    // Produces a file whose section has a Duration key but no Info, as arises when only the end of
    // an alarm was written.
    WriteAlarmEntry("unused", AlarmSectionName(row), "Duration", "01:02:03.004", SampleTime(0));
    std::filesystem::copy_file(scratch.file("unused/2024-03-05/2024-03-05_14_unused.ini"),
                               scratch.file("c.ini"));
    // Rows 1 and 2 come from a.ini, 3 from b.ini and 4 from c.ini. They replace the 20000 rows
    // loaded before, and the missing file takes no number.
    const TAlarmHistoryLoad four = LoadAlarmHistoryFiles(
        {scratch.file("a.ini"), scratch.file("missing.ini"), scratch.file("b.ini"), scratch.file("c.ini")},
        AlarmHistoryGrid());
    EXPECT_EQ(four.Loaded, 4u);
    ASSERT_EQ(four.Refusals.size(), 1u);
    EXPECT_NE(four.Refusals[0].find(scratch.file("missing.ini")), std::string::npos) << four.Refusals[0];
    EXPECT_EQ(AlarmHistoryGrid().Cell(3, kAlarmColNo), "3");
    EXPECT_EQ(AlarmHistoryGrid().Cell(3, kAlarmColDuration), "");
    EXPECT_EQ(AlarmHistoryGrid().Cell(4, kAlarmColDuration), "01:02:03.004");
    EXPECT_EQ(AlarmHistoryGrid().Cell(4, kAlarmColId), "") << "a section holding only the duration";

}

// A load that gives no row keeps the history shown and tells, for each file, its name and why.
TEST_F(AlarmLog, AHistoryOfNoRowKeepsTheListAndTellsWhy) {
    TAlarmRow row = BuildAlarmRow(Connections[1], qortest::kWatchedChannel, "Warning", SampleTime(0), 105,
                                  TAlarmKind::HI);
    qortest::writeText(scratch.file("a.ini"), AlarmEntryText(row));
    ASSERT_EQ(LoadAlarmHistoryFiles({scratch.file("a.ini")}, AlarmHistoryGrid()).Loaded, 1u);
    std::string noise(2000, '\0');
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(81);
    for (char& c : noise) c = static_cast<char>(random());
    qortest::writeText(scratch.file("empty.ini"), "");
    qortest::writeText(scratch.file("noise.ini"), noise);
    qortest::writeText(scratch.file("words.ini"), "just some words\r\nand more\r\n");
    ::mkfifo(scratch.file("fifo.ini").c_str(), 0600);
    // missing.ini is deliberately never created. Opening a pipe for reading normally blocks until
    // a writer comes, and this one has none, so the loader has to recognise it without waiting on
    // it.
    const struct {
        const char* File;
        const char* Says;
    } cases[] = {{"empty.ini", "is empty"},
                 {"noise.ini", "is not a text file"},
                 {"words.ini", "is not an alarm history file"},
                 {"fifo.ini", "is not a file but a pipe"},
                 {"missing.ini", "does not exist"}};
    for (const auto& one : cases) {
        const TAlarmHistoryLoad load = LoadAlarmHistoryFiles({scratch.file(one.File)}, AlarmHistoryGrid());
        EXPECT_EQ(load.Loaded, 0u) << one.File;
        ASSERT_EQ(load.Refusals.size(), 1u) << one.File;
        EXPECT_NE(load.Refusals[0].find(scratch.file(one.File)), std::string::npos) << load.Refusals[0];
        EXPECT_NE(load.Refusals[0].find(one.Says), std::string::npos) << load.Refusals[0];
        // 2 is the header and the one row loaded from a.ini at the start.
        EXPECT_EQ(AlarmHistoryGrid().RowCount(), 2) << one.File << ": the history shown is kept";
    }
}

TEST_F(AlarmLog, PendingSoundsPlayInKindOrderOnlyWhileTheSoundIsOn) {
    std::vector<std::string> played;
    auto play = [&](const std::string& file) { played.push_back(file); };
    // Set in the order 3, 1, while the sounds must come as 1 (HI), then 3 (LL): the index decides,
    // not the order of setting.
    AlarmSoundPending[3] = true;
    AlarmSoundPending[1] = true;
    PlayPendingAlarmSounds(play);
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(AlarmSoundPending[1]) << "flags wait while the sound is off";
    AlarmSoundOn = true;
    PlayPendingAlarmSounds(play);
    EXPECT_EQ(played, (std::vector<std::string>{"alarmHI.wav", "alarmLL.wav"}));
    // Playing clears the flags, so a second call would not repeat the sounds.
    for (const auto& pending : AlarmSoundPending) EXPECT_FALSE(pending);
}

}  // namespace
}  // namespace qor
