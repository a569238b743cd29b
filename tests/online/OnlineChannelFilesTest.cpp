#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "model/ClientSettings.h"
#include "online/OnlineChannelFiles.h"
#include "platform/ByteLayout.h"
#include "platform/FileWriter.h"

namespace qor {
namespace {

using qortest::readBytes;

class OnlineChannelFiles : public qortest::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        TConnection& c = qortest::UseConnection3000(std::vector<std::string>(13, "REAL"));
        c.Channels[12].Name = "Speed";
        c.Channels[12].AdrNote = "DB1.DBD48";
        c.Channels[12].Unit = "m/s";
        c.Channels[12].Offset = 2;
        c.Channels[12].Gain = 10;
        ASSERT_TRUE(FinishConnectionSetup().allAccepted());
        oldFolder = ClientSettings.OnlineDataFolder;
        ClientSettings.OnlineDataFolder = scratch.path().string() + "\\qorOnlineData";
        ASSERT_TRUE(SwitchOnlineChannelFiles(true));
    }
    void TearDown() override {
        SwitchOnlineChannelFiles(false);
        ClientSettings.OnlineDataFolder = oldFolder;
        OnlineTest::TearDown();
    }

    // Writes count samples: values start, start + 1, ...; times 100000 + the value.
    void Write(int16_t channel, int count, float start, uint8_t kind = 5, uint32_t timeLine = 0) {
        std::vector<uint8_t> values(4 * count), times(8 * count);
        for (int i = 0; i < count; ++i) {
            putLE<float>(values.data(), 4 * i, start + static_cast<float>(i));
            putLE<double>(times.data(), 8 * i, 100000.0 + start + i);
        }
        WriteOnlineChannelFiles(3000, channel, kind, values.data(), times.data(), count, timeLine);
    }
    std::string File(const std::string& name) { return scratch.file("qorOnlineData/" + name); }

    std::string oldFolder;
};

TEST_F(OnlineChannelFiles, HeaderValuesAndTimesOfAChannel) {
    Write(12, 3, 1.0f);
    const std::vector<uint8_t> data = readBytes(File("3000CH12.data"));
    const std::vector<uint8_t> time = readBytes(File("3000CH12.time"));
    ASSERT_EQ(data.size(), 244u + 12u);
    ASSERT_EQ(time.size(), 24u);
    EXPECT_EQ(data[0], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[1])), "Speed");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[161])), "DB1.DBD48");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[224])), "m/s");
    EXPECT_EQ(getLE<float>(data.data(), 236), 2.0f);
    EXPECT_EQ(getLE<float>(data.data(), 240), 10.0f);
    EXPECT_EQ(getLE<float>(data.data(), 244 + 8), 3.0f);  // raw, before offset and gain
    EXPECT_EQ(getLE<double>(time.data(), 16), 100003.0);
    // Text channels have no files.
    Write(13, 1, 0.0f, 7);
    EXPECT_FALSE(std::filesystem::exists(File("3000CH13.data")));
}

std::vector<TWriteOutcome> ToldChannelFailures;
void RecordChannelFailure(const TWriteOutcome& outcome) {
    ToldChannelFailures.push_back(outcome);
}

// A write that fails, in the value file or in the time file, is told once for the failing file and takes no
// place: the next samples go where it would have gone, and every stamp kept belongs to a value kept.
TEST_F(OnlineChannelFiles, AFailedWriteIsToldOnceAndLeavesNoUnwrittenSampleBehind) {
    struct TCase {
        int NthWrite;  // of the two writes of one batch: 1 the values, 2 the times
        const char* Told;
    };
    for (const TCase& failing : {TCase{1, "3000CH12.data"}, TCase{2, "3000CH12.time"}}) {
        SCOPED_TRACE(failing.Told);
        SwitchOnlineChannelFiles(false);
        ASSERT_TRUE(SwitchOnlineChannelFiles(true));
        ToldChannelFailures.clear();
        SetAppendFailureReporter(RecordChannelFailure);
        Write(12, 3, 1.0f);
        for (const float lost : {10.0f, 20.0f}) {
            InjectWriteFault({TWriteStep::Write, failing.NthWrite, ENOSPC});
            Write(12, 2, lost);
        }
        Write(12, 2, 30.0f);
        SetAppendFailureReporter(nullptr);
        ASSERT_EQ(ToldChannelFailures.size(), 1u);
        EXPECT_EQ(std::filesystem::path(ToldChannelFailures[0].FileName).filename(), failing.Told);
        EXPECT_EQ(ToldChannelFailures[0].Error, ENOSPC);
        const std::vector<uint8_t> data = readBytes(File("3000CH12.data"));
        const std::vector<uint8_t> time = readBytes(File("3000CH12.time"));
        ASSERT_GE(data.size(), 244u + 20u);
        ASSERT_EQ(time.size(), 40u);
        const float kept[] = {1, 2, 3, 30, 31};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(getLE<float>(data.data(), 244 + 4 * i), kept[i]) << i;
            EXPECT_EQ(getLE<double>(time.data(), 8 * i), 100000.0 + kept[i]) << i;
        }
    }
}

TEST_F(OnlineChannelFiles, BothFilesWrapTogetherPastTheLimit) {
    Write(12, 30000, 0.0f);  // value position 244 + 120000 = 120244
    Write(12, 2, 50000.0f);
    const std::vector<uint8_t> data = readBytes(File("3000CH12.data"));
    const std::vector<uint8_t> time = readBytes(File("3000CH12.time"));
    EXPECT_EQ(data.size(), 120244u);  // the older samples stay behind the new ones
    EXPECT_EQ(getLE<float>(data.data(), 244), 50000.0f);
    EXPECT_EQ(getLE<float>(data.data(), 248), 50001.0f);
    EXPECT_EQ(getLE<float>(data.data(), 252), 2.0f);
    EXPECT_EQ(getLE<double>(time.data(), 0), 150000.0);
    EXPECT_EQ(getLE<double>(time.data(), 16), 100002.0);
}

// Laps end where a write passes the wrap position, so they differ in length: the files end where the last
// lap ended, and behind the new samples lie that lap's, in order, never the rest of an older, longer one.
TEST_F(OnlineChannelFiles, AWrapCutsTheFilesAtTheEndOfTheLapJustWritten) {
    Write(12, 30500, 0.0f);       // lap 1 ends at 244 + 122000
    Write(12, 30000, 40000.0f);   // lap 2 ends at 244 + 120000
    Write(12, 2, 80000.0f);       // lap 3
    const std::vector<uint8_t> data = readBytes(File("3000CH12.data"));
    const std::vector<uint8_t> time = readBytes(File("3000CH12.time"));
    ASSERT_EQ(data.size(), 120244u);
    ASSERT_EQ(time.size(), 240000u);
    EXPECT_EQ(getLE<double>(time.data(), 0), 180000.0);
    for (size_t i = 3; i < time.size() / 8; ++i)
        ASSERT_GT(getLE<double>(time.data(), i * 8), getLE<double>(time.data(), (i - 1) * 8)) << i;
}

// The channel's time line started anew (the server's clock went back, or forward): the pair starts at the
// front and is cut there, so that it holds the new time line only, in order; then it goes on as before.
TEST_F(OnlineChannelFiles, ANewTimeLineStartsThePairAnewFromTheFront) {
    for (const float stepped : {-50000.0f, 50000.0f}) {
        Write(12, 100, 60000.0f, 5, 0);
        Write(12, 10, 60000.0f + stepped, 5, 1);
        Write(12, 5, 60010.0f + stepped, 5, 1);
        const std::vector<uint8_t> data = readBytes(File("3000CH12.data"));
        const std::vector<uint8_t> time = readBytes(File("3000CH12.time"));
        ASSERT_EQ(data.size(), 244u + 15 * 4) << stepped;
        ASSERT_EQ(time.size(), 15u * 8) << stepped;
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(getLE<float>(data.data(), 244 + 4 * i), 60000.0f + stepped + i) << stepped;
            EXPECT_EQ(getLE<double>(time.data(), 8 * i), 160000.0 + stepped + i) << stepped;
        }
        SwitchOnlineChannelFiles(false);
        ASSERT_TRUE(SwitchOnlineChannelFiles(true));
    }
}

TEST_F(OnlineChannelFiles, SwitchingOffAndOnStartsNewFiles) {
    Write(12, 10, 0.0f);
    EXPECT_EQ(OnlineChannelFileCount(), 1u);
    SwitchOnlineChannelFiles(false);
    EXPECT_EQ(OnlineChannelFileCount(), 0u);
    Write(12, 10, 0.0f);  // off: nothing is written
    EXPECT_EQ(readBytes(File("3000CH12.data")).size(), 244u + 40u);
    ASSERT_TRUE(SwitchOnlineChannelFiles(true));
    Write(12, 1, 7.0f);
    EXPECT_EQ(readBytes(File("3000CH12.data")).size(), 244u + 4u);
    EXPECT_EQ(readBytes(File("3000CH12.time")).size(), 8u);
}

TEST_F(OnlineChannelFiles, AFolderThatCannotBeMadeIsReportedAndRetried) {
    qortest::writeText(scratch.file("blocker"), "");
    ClientSettings.OnlineDataFolder = scratch.path().string() + "\\blocker\\sub";
    std::string problem;
    EXPECT_FALSE(SwitchOnlineChannelFiles(true, &problem));
    EXPECT_NE(problem.find("cannot be created"), std::string::npos);
    Write(12, 1, 0.0f);
    EXPECT_EQ(OnlineChannelFileCount(), 0u);
}

// Many channels need two descriptors each: the writer raises the soft limit as they grow, and reports
// clearly when the hard limit does not allow it. Both run in a child process whose limits may be lowered.
int RunInChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(OnlineChannelFiles, TheOpenFileLimitIsRaisedOrTheShortageReported) {
    const int raised = RunInChild([this] {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 300;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max < 1200) return 0;  // nothing to show
        for (int16_t k = 1; k <= 400; ++k) {
            const float value = k;
            const double time = k;
            WriteOnlineChannelFiles(3000, k, 5, reinterpret_cast<const uint8_t*>(&value),
                                    reinterpret_cast<const uint8_t*>(&time), 1);
        }
        return OnlineChannelFileCount() == 400 ? 0 : 1;
    });
    EXPECT_EQ(raised, 0);

    const int reported = RunInChild([this] {
        rlimit limit{100, 100};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
        std::string notice;
        SetOnlineChannelFilesNotice([&](const std::string& text) { notice += text; });
        for (int16_t k = 1; k <= 100; ++k) {
            const float value = k;
            const double time = k;
            WriteOnlineChannelFiles(3000, k, 5, reinterpret_cast<const uint8_t*>(&value),
                                    reinterpret_cast<const uint8_t*>(&time), 1);
        }
        const size_t kept = OnlineChannelFileCount();
        if (kept == 0 || kept >= 50) return 3;
        return notice.find("open-file limit of 100") != std::string::npos ? 0 : 4;
    });
    EXPECT_EQ(reported, 0);
}

}  // namespace
}  // namespace qor
