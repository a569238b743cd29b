// End to end: the recording-server simulator runs as its own process; the client's configuration reader,
// shared-memory layer and ring copy read its known signals back.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "SimulatorRun.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "online/MonitorFiles.h"
#include "online/OnlineCfg.h"
#include "online/OnlineData.h"
#include "online/RingCopy.h"
#include "online/ServerCommands.h"
#include "platform/ByteLayout.h"
#include "tools/SimulatorSignals.h"

namespace qor {
namespace {

class Simulator : public qortest::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        folder = scratch.file("server");
        ASSERT_TRUE(simulator.Start(scratch.path().string(), shmPrefix, folder,
                                    {"--connection", "1:8:1", "--connection", "5:4:1"}))
            << simulator.Output;
    }
    void TearDown() override {
        simulator.Stop();
        OnlineTest::TearDown();
    }

    qortest::SimulatorRun simulator;
    std::string folder;
};

// Checks every item of a block against the simulator's signals: the counter channel of connection 1 gives
// each of its frames' sequence numbers, from which every other value follows. The server feeds each
// connection's frames apart, so a block of another connection may end a frame earlier or later: its sequence
// numbers follow from its stamps (a frame every millisecond), which are then checked by its values.
void CheckBlock(const std::vector<uint8_t>& block, double& startDays, int& checkedFrames) {
    size_t p = 0;
    std::vector<uint64_t> sequences;
    std::vector<uint64_t> stampSequences;
    while (p + 13 <= block.size()) {
        const int32_t number = getLE<int32_t>(block.data(), p);
        const uint8_t kind = block[p + 6];
        const int16_t channel = getLE<int16_t>(block.data(), p + 7);
        const int32_t n = getLE<int32_t>(block.data(), p + 9);
        ASSERT_GT(n, 0);
        ASSERT_LE(p + 13 + 12 * static_cast<size_t>(n), block.size());
        const uint8_t* values = block.data() + p + 13;
        const uint8_t* stamps = values + 4 * n;
        if (number == 1 && channel == 1) {
            sequences.clear();
            for (int i = 0; i < n; ++i)
                sequences.push_back(static_cast<uint64_t>(getLE<float>(values, i * 4)));
            for (size_t i = 1; i < sequences.size(); ++i) ASSERT_EQ(sequences[i], sequences[i - 1] + 1);
            if (startDays == 0) startDays = getLE<double>(stamps, 0) - sequences[0] * 1.0 / 86400000.0;
        }
        const std::vector<uint64_t>* itemSequences = &sequences;
        if (number == 1) {
            ASSERT_EQ(static_cast<size_t>(n), sequences.size()) << "the counter channel comes first";
        } else {
            ASSERT_NE(startDays, 0) << "the counter channel comes first";
            stampSequences.clear();
            for (int i = 0; i < n; ++i)
                stampSequences.push_back(static_cast<uint64_t>(
                    std::llround((getLE<double>(stamps, i * 8) - startDays) * 86400000.0)));
            for (size_t i = 1; i < stampSequences.size(); ++i)
                ASSERT_EQ(stampSequences[i], stampSequences[i - 1] + 1);
            itemSequences = &stampSequences;
        }
        for (int i = 0; i < n; ++i) {
            const uint64_t s = (*itemSequences)[i];
            if (kind == kValueKindBit) {
                ASSERT_EQ(getLE<float>(values, i * 4), qorsim::BitValue(channel, s) ? 1.0f : 0.0f);
            } else {
                ASSERT_EQ(getLE<float>(values, i * 4), qorsim::RealValue(channel, s)) << channel << " " << s;
            }
            ASSERT_NEAR(getLE<double>(stamps, i * 8), qorsim::FrameTime(startDays, 1.0, s), 1e-9);
            ++checkedFrames;
        }
        p += 13 + 12 * static_cast<size_t>(n);
    }
    EXPECT_EQ(p, block.size());
}

TEST_F(Simulator, TheClientReadsTheKnownSignalsBackAndClosesTheServer) {
    ASSERT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
    ComputeBlockCount();
    ASSERT_EQ(ConnectionCount, 2);
    EXPECT_EQ(SamplesPerMap, 2000);
    EXPECT_TRUE(std::filesystem::exists(folder + "/Config.csv"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/System.ini"));

    // Channels 1..4 of the first connection and 1, 4 of the second are shown.
    const std::vector<std::pair<int, int>> shown = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 4}};
    for (size_t s = 0; s < shown.size(); ++s) {
        TCurveSlot& slot = CurveSlots[1][s + 1];
        slot = TCurveSlot{};
        slot.ConnectionIndex = static_cast<int16_t>(shown[s].first);
        slot.ConnectionNumber = Connections[shown[s].first].Number;
        slot.ChannelNumber = static_cast<int16_t>(shown[s].second);
    }
    AreaCount = 1;
    AreaCurveCounts[1] = static_cast<int32_t>(shown.size());
    MonitoringOn = true;
    RealtimeDataMode = true;
    ViewPaused = false;
    LastRingIndex = -1;

    // Blocks follow the ring's pace, so their length varies with the machine's load, and under load a block
    // may end before the second connection's newest frame: copy until the samples of every record, not the
    // blocks or the first record's frames, are enough.
    std::vector<std::vector<uint8_t>> blocks;
    size_t samplesCopied = 0;
    EXPECT_TRUE(qortest::CopyOnlineBlocks(
        [&](const std::vector<uint8_t>& block) {
            blocks.push_back(block);
            for (size_t p = 0; p + 13 <= block.size();) {
                const int32_t n = std::max(getLE<int32_t>(block.data(), p + 9), 0);
                samplesCopied += static_cast<size_t>(n);
                p += 13 + 12 * static_cast<size_t>(n);
            }
        },
        [&] { return blocks.size() >= 4 && samplesCopied >= 4 * 6 * 100; }));
    ASSERT_GE(blocks.size(), 4u);
    double startDays = 0;
    int checkedFrames = 0;
    for (const std::vector<uint8_t>& block : blocks) CheckBlock(block, startDays, checkedFrames);
    EXPECT_GE(checkedFrames, 4 * 6 * 100);

    // The UDP command to end the data file is recognised; the window close ends the simulator.
    std::mt19937 random(3);
    ASSERT_TRUE(SendServerCommand("127.0.0.1", BuildEndDataFileCommand(random), simulator.UdpPort));
    EXPECT_TRUE(simulator.WaitForOutput("command: end the current data file")) << simulator.Output;
    EXPECT_GE(EndQORServer([](int) {}), 1);
    ASSERT_TRUE(simulator.Process.waitForFinished(qortest::kWaitBoundMs)) << simulator.Output;
    EXPECT_EQ(simulator.Process.exitCode(), 0);

    // Once the client lets go too, no shared-memory object of the run is left.
    ReleaseConnectionFileMaps();
    CloseServerFileMap();
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
        EXPECT_EQ(entry.path().filename().string().find(shmPrefix), std::string::npos) << entry.path();
}

// A machine that stalls the simulator longer than its ring holds beyond two blocks (2,000 frames of 1 ms,
// blocks of 100: 1.8 s) makes it write over frames no reader could take; it says so, with the stall.
TEST_F(Simulator, AStallPastWhatItsRingHoldsIsSaid) {
    const auto process = static_cast<pid_t>(simulator.Process.processId());
    ASSERT_GT(process, 0);
    ASSERT_EQ(kill(process, SIGSTOP), 0);
    qortest::LetTimePass(2500);
    ASSERT_EQ(kill(process, SIGCONT), 0);
    ASSERT_TRUE(simulator.WaitForOutput("stalled for ")) << simulator.Output;
    const std::string stall = qortest::SimulatorRun::MachineStall(simulator.Output);
    EXPECT_GE(std::atoi(stall.c_str() + 12), 2500) << stall;
    EXPECT_NE(stall.find(" ms before frame "), std::string::npos) << stall;
}

TEST_F(Simulator, ItServesTheClientsMonitorRequestWithTheKnownSignals) {
    ASSERT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
    ComputeBlockCount();
    // The counter channel first: CheckBlock takes the sequence numbers from it.
    const std::vector<std::pair<int, int>> shown = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 4}};
    for (size_t s = 0; s < shown.size(); ++s) {
        TCurveSlot& slot = CurveSlots[1][s + 1];
        slot = TCurveSlot{};
        slot.ConnectionIndex = static_cast<int16_t>(shown[s].first);
        slot.ConnectionNumber = Connections[shown[s].first].Number;
        slot.ChannelNumber = static_cast<int16_t>(shown[s].second);
        slot.ValueKind = qorsim::IsBitChannel(shown[s].second) ? kValueKindBit : kValueKindNumber;
    }
    AreaCount = 1;
    AreaCurveCounts[1] = static_cast<int32_t>(shown.size());
    MonitoringOn = true;
    const std::string oldServerDir = ServerDir;
    qortest::ReadMonitorFileOf(folder);

    // A block about every 1.3 s, from the first build after the simulator found the request.
    std::vector<std::vector<uint8_t>> blocks;
    uint32_t lastCounter = 0, length = 0;
    std::chrono::steady_clock::time_point writtenAt{};
    std::vector<uint8_t> buffer;
    EXPECT_TRUE(qortest::WaitFor([&] {
        if (MonitorDataFile.ReadBlock(lastCounter, buffer, length, writtenAt) == TMonitorRead::NewBlock)
            blocks.emplace_back(buffer.begin(), buffer.begin() + length);
        return blocks.size() >= 2;
    }));
    DeleteMonitorRequestFile();
    MonitorDataFile.Close();
    ServerDir = oldServerDir;
    MonitorId.clear();
    double startDays = 0;
    int checkedFrames = 0;
    for (const std::vector<uint8_t>& block : blocks) CheckBlock(block, startDays, checkedFrames);
    EXPECT_GE(checkedFrames, 5 * 1000);  // well over a second of frames per block
}

}  // namespace
}  // namespace qor
