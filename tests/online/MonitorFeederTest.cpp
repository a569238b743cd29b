#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "model/ProgramFolders.h"
#include "online/MonitorFeeder.h"
#include "online/MonitorFiles.h"
#include "online/OnlineBlock.h"
#include "platform/ByteLayout.h"

namespace qor {
namespace {

using qortest::haveProgram;
using qortest::readBytes;
using qortest::runCommand;
using qortest::writeBytes;

class MonitorFeederTest : public qortest::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        qortest::UseConnection3000({"REAL", "BIT", "REAL"});
        ASSERT_TRUE(FinishConnectionSetup().allAccepted());
        folder = scratch.path().string() + "/";
        feeder.SetServerFolder(folder);
        std::filesystem::create_directories(scratch.file("System Volume Infarmation"));
    }
    void TearDown() override {
        feeder.Stop();
        OnlineTest::TearDown();
    }

    void Request(const std::string& fileName, const std::vector<TMonItem>& items) {
        writeBytes(scratch.file("System Volume Infarmation/" + fileName), EncodeMonitorRequest(items, 99));
    }
    // Frame k: channel 1 = k, channel 3 = -k, the bit set on odd frames; time 45000 + k.
    void Feed(int first, int count) {
        const TConnection& c = Connections[1];
        for (int k = first; k < first + count; ++k) {
            std::vector<uint8_t> frame(c.RingFrameBytes, 0);
            putLE<double>(frame.data(), 6, 45000.0 + k);
            putLE<float>(frame.data(), c.Channels[1].FramePosition, static_cast<float>(k));
            putLE<float>(frame.data(), c.Channels[3].FramePosition, static_cast<float>(-k));
            if (k % 2)
                frame[c.Channels[2].FramePosition] |= static_cast<uint8_t>(1u << c.Channels[2].BitNumber);
            feeder.CollectMonitorSamples(1, frame.data(), static_cast<int32_t>(frame.size()));
        }
    }
    // The client's view of a monitor data file.
    std::vector<uint8_t> ClientBlock(const std::string& name) {
        TMonitorDataReader reader;
        reader.SetFileName(folder + name + ".dat");
        uint32_t last = 0, length = 0;
        std::chrono::steady_clock::time_point writtenAt{};
        std::vector<uint8_t> buffer;
        if (reader.ReadBlock(last, buffer, length, writtenAt) != TMonitorRead::NewBlock) return {};
        buffer.resize(length);
        return buffer;
    }

    TMonitorFeeder feeder;
    std::string folder;
};

TEST_F(MonitorFeederTest, ServesEachRequestWithTheSamplesCollected) {
    Request("PC1.mon", {{3000, 1, 5, 1, 0}, {3000, 1, 9, 2, 0}});
    Request("pc2.mon", {{3000, 1, 5, 1, 0}, {3000, 1, 5, 3, 0}});
    feeder.ScanMonitorFiles();
    Feed(0, 5);
    feeder.BuildMonitorData();
    feeder.WriteMonitorFiles();

    const std::vector<uint8_t> pc1 = ClientBlock("pc1");  // the name lower-cased
    const auto ch1 = FindOnlineItem(pc1.data(), pc1.size(), {3000, 1, 5, 1}, 4);
    const auto ch2 = FindOnlineItem(pc1.data(), pc1.size(), {3000, 1, 9, 2}, 4);
    ASSERT_TRUE(ch1 && ch2);
    EXPECT_EQ(ch1->Count, 5);
    EXPECT_EQ(getLE<float>(pc1.data(), ch1->ValuesOffset + 4 * 4), 4.0f);
    EXPECT_EQ(getLE<double>(pc1.data(), ch1->TimesOffset + 8 * 4), 45004.0);
    EXPECT_EQ(getLE<float>(pc1.data(), ch2->ValuesOffset + 4), 1.0f);
    EXPECT_EQ(getLE<float>(pc1.data(), ch2->ValuesOffset + 8), 0.0f);
    // Both clients get channel 1, sampled once per frame.
    const std::vector<uint8_t> pc2 = ClientBlock("pc2");
    EXPECT_EQ(FindOnlineItem(pc2.data(), pc2.size(), {3000, 1, 5, 1}, 4)->Count, 5);
    EXPECT_EQ(FindOnlineItem(pc2.data(), pc2.size(), {3000, 1, 5, 3}, 4)->Count, 5);

    if (haveProgram("python3")) {
        const std::string decoded =
            runCommand("/usr/bin/python3 " QOR_TEST_SOURCE_DIR "/online/oracles/monitor_files.py data '" +
                       folder + "pc2.dat'");
        EXPECT_EQ(decoded.substr(0, decoded.find('\n')),
                  "3000 1 5 1 5 0 1 2 3 4 45000.000000000 45001.000000000 45002.000000000 45003.000000000 "
                  "45004.000000000");
    }

    // The next block holds only the samples since; a shorter block leaves the old tail behind.
    Feed(5, 2);
    feeder.BuildMonitorData();
    feeder.WriteMonitorFiles();
    const std::vector<uint8_t> next = ClientBlock("pc1");
    EXPECT_EQ(FindOnlineItem(next.data(), next.size(), {3000, 1, 5, 1}, 4)->Count, 2);
    EXPECT_GT(readBytes(folder + "pc1.dat").size(), 8 + next.size());
}

TEST_F(MonitorFeederTest, EmptyVanishedAndUnservableRequests) {
    Request("zero.mon", {});                                                        // count 0: ignored
    Request("bad.mon", {{3000, 0, 5, 1, 0}, {3000, 1, 5, 9, 0}, {7, 1, 5, 1, 0}});  // nothing servable
    writeBytes(scratch.file("System Volume Infarmation/short.mon"), {1, 2, 3, 4, 0x70, 0x3E, 0});
    feeder.ScanMonitorFiles();
    std::vector<TMon> monitors = feeder.Monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].name, "bad");
    Feed(0, 3);
    feeder.BuildMonitorData();
    feeder.WriteMonitorFiles();
    // Heads alone for the entries that pass the connection test: none here.
    EXPECT_EQ(readBytes(folder + "bad.dat").size(), 8u);

    // A request whose file vanished frees its entry, which the next client reuses.
    std::filesystem::remove(scratch.file("System Volume Infarmation/bad.mon"));
    feeder.WriteMonitorFiles();
    monitors = feeder.Monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_TRUE(monitors[0].name.empty());
    Request("next.mon", {{3000, 1, 5, 1, 0}});
    feeder.ScanMonitorFiles();
    monitors = feeder.Monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].name, "next");
}

// A client's request file that grew huge (a sparse terabyte) is read only as far as a request can reach.
TEST_F(MonitorFeederTest, ARequestFileIsReadNoFurtherThanItsFormatReaches) {
    Request("big.mon", {{3000, 1, 5, 1, 0}});
    std::filesystem::resize_file(scratch.file("System Volume Infarmation/big.mon"), uint64_t{1} << 40);
    feeder.ScanMonitorFiles();
    const std::vector<TMon> monitors = feeder.Monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].name, "big");
}

TEST_F(MonitorFeederTest, TheWorkerWritesAfterABuildFromTheFrameStream) {
    Request("live.mon", {{3000, 1, 5, 1, 0}});
    const TConnection& c = Connections[1];
    std::vector<uint8_t> frame(c.RingFrameBytes, 0);
    // The first frame builds (nothing yet) and wakes the worker, whose scan finds the request.
    feeder.FeedMonitors(1, frame.data(), static_cast<int32_t>(frame.size()));
    ASSERT_TRUE(qortest::WaitFor([&] { return !feeder.Monitors().empty(); }));
    // The worker's scan may end before or after that frame is collected: a build takes whatever it got.
    feeder.BuildMonitorData();
    feeder.FeedMonitors(1, frame.data(), static_cast<int32_t>(frame.size()));
    feeder.BuildMonitorData();
    feeder.WriteMonitorFiles();
    const std::vector<uint8_t> block = ClientBlock("live");
    EXPECT_EQ(FindOnlineItem(block.data(), block.size(), {3000, 1, 5, 1}, 4)->Count, 1);
}

}  // namespace
}  // namespace qor
