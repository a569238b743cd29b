// A load that reads the channel slots on several threads leaves exactly what a load on one thread leaves:
// every buffer and its header, the slots, the data and view window, and the damage log with its markers.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <sstream>
#include <thread>

#include "datasources/CompressedFixtures.h"
#include "datasources/LoadProgress.h"
#include "datasources/LoadWorkers.h"
#include "datasources/ReadersV32.h"
#include "datasources/SampleFileTest.h"
#include "datasources/SeriesSizes.h"
#include "model/DateTime.h"

namespace qortest::datafile {
namespace {

using qor::CurveSlots;

constexpr double kParallelDay = 44260.5;  // 2021-03-05 12:00
constexpr int16_t kChannels = 6;
constexpr float kParallelNaN = std::numeric_limits<float>::quiet_NaN();

// The head of a format 80 file of connection 7 (10 ms) with six number channels, for the blocks to come.
SampleSectionWriter SixChannels80(double startTime) {
    std::vector<FixtureChannel> channels;
    for (int16_t c = 1; c <= kChannels; ++c) channels.push_back(Channel("ch" + std::to_string(c)));
    BinaryHeaderFacts facts;
    facts.startTime = startTime;
    return SampleSectionWriter(
        80, BinaryDataFile(80, SectionLayout::Version2, {Connection80(7, channels)}, facts));
}

// A format 80 file of connection 7 (10 ms) with six number channels; channel c holds `frames` samples
// from `base` + 10 c on, some in runs of two; the channels named in `nanChannels` hold a NaN (damage).
Bytes File80(double startTime, float base, int frames, const std::vector<int16_t>& nanChannels = {}) {
    SampleSectionWriter file = SixChannels80(startTime);
    for (int16_t c = 1; c <= kChannels; ++c) {
        std::vector<std::pair<uint8_t, float>> runs;
        for (int k = 0; k < frames; ++k) runs.emplace_back(k % 3 == 0 ? 2 : 1, base + 10 * c + k);
        if (std::find(nanChannels.begin(), nanChannels.end(), c) != nanChannels.end())
            runs.emplace_back(1, kParallelNaN);
        // Two blocks per channel, so that the samples of one file follow one another too.
        const size_t half = runs.size() / 2;
        const std::vector<std::pair<uint8_t, float>> first(runs.begin(), runs.begin() + half);
        const std::vector<std::pair<uint8_t, float>> second(runs.begin() + half, runs.end());
        file.entry(7, 5, c, {file.floatBlock(first), file.floatBlock(second)});
    }
    return file.finish();
}

// Everything a load leaves that the comparison looks at.
struct LoadResult {
    std::vector<std::vector<float>> values;
    std::vector<std::vector<std::string>> strings;
    std::vector<std::vector<double>> times;
    std::vector<qor::TCurveBufferInfo> infos;
    std::vector<qor::TCurveSlot> slots;
    double window[4] = {};
    std::vector<std::string> damageLines;  // from the tag on: the log's time of day differs between loads
                                           // (damaged blocks and streams that do not inflate)
    std::vector<bool> markers;
};

class ParallelLoad : public SampleFileTest {
protected:
    void TearDown() override {
        qor::SetLoadProgressHook({});
        qor::SetCurveLoadThreads(0);
        qor::SetBlockReadSizes(0, 0);
        qor::SetBlockReadRoad(qor::TBlockReadRoad::Chosen);
        SampleFileTest::TearDown();
    }

    void openAll(bool sideBySide) {
        std::string list;
        for (const std::string& path : paths_) list += (list.empty() ? "" : ",") + path;
        ASSERT_TRUE(qor::OpenDataFiles(0, list, sideBySide));
        putSlots(sideBySide ? static_cast<int>(paths_.size()) : 1);
    }

    // One thread against four on both roads of the block reads, and a reload (into the buffers' kept
    // memory) against the first load.
    void expectSameOnEveryRoad() {
        const LoadResult serial = load(1);
        for (const qor::TBlockReadRoad road : kBlockReadRoads) {
            SCOPED_TRACE(RoadName(road));
            qor::SetBlockReadRoad(road);
            expectSameLoads(serial, load(4));
            expectSameLoads(serial, load(4));
            qor::EmptyCurveBuffers();
            expectSameLoads(serial, load(2));
        }
        qor::SetBlockReadRoad(qor::TBlockReadRoad::Chosen);
    }

    static constexpr qor::TBlockReadRoad kBlockReadRoads[] = {
        qor::TBlockReadRoad::InRuns, qor::TBlockReadRoad::ChannelGroups, qor::TBlockReadRoad::InPieces};
    static const char* RoadName(qor::TBlockReadRoad road) {
        if (road == qor::TBlockReadRoad::InRuns) return "in runs";
        return road == qor::TBlockReadRoad::InPieces ? "in pieces" : "in channel groups";
    }

    // Area 1: channels 1..6 of connection 7, channel 3 scaled, then channel 99 (not configured) and
    // channel 2 shown a second time in the same buffer with another gain; area 2: channels 6..1 in buffers
    // of their own. In side-by-side mode slot n reads row (n - 1) % rows.
    void putSlots(int rows) {
        int16_t buffer = 1;
        auto put = [&](int area, int n, int16_t channel, int16_t bufferIndex, float gain) {
            qor::TCurveSlot& slot = CurveSlots[area][n];
            slot.ConnectionNumber = 7;
            slot.ChannelNumber = channel;
            slot.BufferIndex = bufferIndex;
            slot.ValueKind = 5;
            slot.Gain = gain;
            slot.Offset = gain == 1 ? 0.0f : 1.5f;
            slot.FileRow = static_cast<int16_t>((n - 1) % rows);
            slot.ConnectionIndex = 1;
            slot.SamplePeriodMs = 0;
            qor::AreaCurveCounts[area] = std::max(qor::AreaCurveCounts[area], n);
            qor::AreaCount = std::max(qor::AreaCount, area);
            qor::EnsureCurveBufferIndex(bufferIndex);
        };
        for (int16_t c = 1; c <= kChannels; ++c) put(1, c, c, buffer++, c == 3 ? 2.0f : 1.0f);
        put(1, kChannels + 1, 99, buffer++, 1);
        put(1, kChannels + 2, 2, 2, 4.0f);
        for (int16_t c = kChannels; c >= 1; --c) put(2, kChannels + 1 - c, c, buffer++, 1);
    }

    LoadResult load(int threads) {
        for (const std::string& path : paths_) std::filesystem::remove(path + ".bad");
        std::filesystem::remove_all(scratch_.path() / "log");
        std::filesystem::create_directories(scratch_.path() / "log");
        for (auto& area : CurveSlots)
            for (qor::TCurveSlot& slot : area) slot.SamplePeriodMs = 0;
        qor::SetCurveLoadThreads(threads);
        qor::LoadAllCurveData(0);

        LoadResult result;
        result.values = qor::CurveValues;
        result.strings = qor::CurveStrings;
        result.times.assign(qor::CurveTimes.begin(), qor::CurveTimes.end());
        result.infos.assign(qor::CurveBufferInfos.begin(), qor::CurveBufferInfos.end());
        for (int area = 1; area <= 2; ++area)
            result.slots.insert(result.slots.end(), CurveSlots[area].begin(), CurveSlots[area].end());
        const double window[4] = {qor::DataBeginTime, qor::DataEndTime, qor::ViewBeginTime, qor::ViewEndTime};
        std::copy(std::begin(window), std::end(window), result.window);
        std::istringstream lines(logText());
        for (std::string line; std::getline(lines, line);) {
            size_t tag = line.find("sRead");
            if (tag == std::string::npos) tag = line.find("DeCompressBuf");
            if (tag != std::string::npos) result.damageLines.push_back(line.substr(tag));
        }
        for (const std::string& path : paths_) result.markers.push_back(markerExists(path));
        return result;
    }

    static void expectSameLoads(const LoadResult& serial, const LoadResult& parallel) {
        ASSERT_EQ(parallel.values.size(), serial.values.size());
        for (size_t b = 0; b < serial.values.size(); ++b)
            EXPECT_EQ(parallel.values[b], serial.values[b]) << b;
        EXPECT_EQ(parallel.strings, serial.strings);
        EXPECT_EQ(parallel.times, serial.times);
        for (size_t b = 0; b < serial.infos.size(); ++b) EXPECT_EQ(parallel.infos[b], serial.infos[b]) << b;
        EXPECT_EQ(parallel.slots, serial.slots);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(parallel.window[k], serial.window[k]) << k;
        EXPECT_EQ(parallel.damageLines, serial.damageLines);
        EXPECT_EQ(parallel.markers, serial.markers);
    }

    std::vector<std::string> paths_;
};

TEST_F(ParallelLoad, SeveralThreadsLoadWhatOneThreadLoads) {
    // File b is damaged in channels 4 and 2, file c in channel 5 only: one thread logs c (met by the slot
    // of channel 5 on its turn) after b (met by the slot of channel 2), each once.
    paths_ = {writeFile("a.dat", File80(kParallelDay, 0, 40)),
              writeFile("b.dat", File80(kParallelDay + 0.25, 1000, 25, {4, 2})),
              writeFile("c.dat", File80(kParallelDay + 0.5, 2000, 30, {5}))};
    for (const bool sideBySide : {false, true}) {
        SCOPED_TRACE(sideBySide ? "side by side" : "in a row");
        std::string list;
        for (const std::string& path : paths_) list += (list.empty() ? "" : ",") + path;
        ASSERT_TRUE(qor::OpenDataFiles(0, list, sideBySide));
        putSlots(sideBySide ? 3 : 1);

        const LoadResult serial = load(1);
        for (const qor::TBlockReadRoad road : kBlockReadRoads) {
            SCOPED_TRACE(RoadName(road));
            qor::SetBlockReadRoad(road);
            expectSameLoads(serial, load(4));
        }
        qor::SetBlockReadRoad(qor::TBlockReadRoad::Chosen);

        EXPECT_EQ(load(3).values, serial.values) << "a second parallel load gives the same samples again";
        ASSERT_FALSE(serial.values[2].empty());
        EXPECT_EQ(serial.values[2][0], ((sideBySide ? 1020 : 20) - 1.5f) * 4)
            << "the buffer shown twice holds the last slot's load";
        if (!sideBySide) {
            const std::string b = "\"" + paths_[1] + "\", 7:2!";
            const std::string c = "\"" + paths_[2] + "\", 7:5!";
            ASSERT_EQ(serial.damageLines.size(), 2u);
            EXPECT_NE(serial.damageLines[0].find(b), std::string::npos) << serial.damageLines[0];
            EXPECT_NE(serial.damageLines[1].find(c), std::string::npos) << serial.damageLines[1];
            EXPECT_EQ(serial.markers, (std::vector<bool>{false, true, true}));
            EXPECT_EQ(serial.values[1].size(), 54 + 34 + 40u) << "the three files follow one another";
        } else {
            EXPECT_EQ(serial.damageLines.size(), 1u) << "only channel 2 of file b is read damaged";
            EXPECT_EQ(serial.markers, (std::vector<bool>{false, true, false}));
        }
    }
}

// A format 80 file of the six channels in which most records stand for one sample: channel c holds 64
// samples from base + 10 c on, the 20th a run of three, channel 2 a NaN at the 40th; channel 6 lists its
// two blocks against file order.
Bytes SingleRuns80(double startTime, float base) {
    SampleSectionWriter file = SixChannels80(startTime);
    for (int16_t c = 1; c <= kChannels; ++c) {
        std::vector<std::pair<uint8_t, float>> runs;
        for (int k = 0; k < 64; ++k)
            runs.emplace_back(k == 20 ? 3 : 1, c == 2 && k == 40 ? kParallelNaN : base + 10 * c + k);
        const std::vector<std::pair<uint8_t, float>> first(runs.begin(), runs.begin() + 50);
        const std::vector<std::pair<uint8_t, float>> second(runs.begin() + 50, runs.end());
        const uint32_t a = file.floatBlock(first);
        const uint32_t b = file.floatBlock(second);
        file.entry(7, 5, c, c == kChannels ? std::vector<uint32_t>{b, a} : std::vector<uint32_t>{a, b});
    }
    return file.finish();
}

// A format 80 file of the six channels with many small blocks laid out as the recorder leaves them: block
// k of every channel before block k + 1 of any. Channel c holds 40 blocks of 5 + c records from base +
// 100 c on, every seventh record a run of two; channel 4 lists its blocks 10 and 11 the other way round.
Bytes Interleaved80(double startTime, float base) {
    SampleSectionWriter file = SixChannels80(startTime);
    constexpr int kBlocks = 40;
    std::vector<std::vector<uint32_t>> offsets(kChannels + 1);
    for (int k = 0; k < kBlocks; ++k)
        for (int16_t c = 1; c <= kChannels; ++c) {
            std::vector<std::pair<uint8_t, float>> runs;
            for (int r = 0; r < 5 + c; ++r) {
                const int sample = k * (5 + c) + r;
                runs.emplace_back(sample % 7 == 0 ? 2 : 1, base + 100 * c + static_cast<float>(sample));
            }
            offsets[c].push_back(file.floatBlock(runs));
        }
    std::swap(offsets[4][10], offsets[4][11]);
    for (int16_t c = 1; c <= kChannels; ++c) file.entry(7, 5, c, offsets[c]);
    return file.finish();
}

// Blocks of one channel read by different threads, in runs that end out of order and in a ring of slots
// far smaller than the file: every channel's blocks are still decoded in index order.
TEST_F(ParallelLoad, InterleavedBlocksDecodeInIndexOrderOnEveryThread) {
    paths_ = {writeFile("a.dat", Interleaved80(kParallelDay, 0)),
              writeFile("b.dat", Interleaved80(kParallelDay + 0.25, 5000))};
    for (const size_t window : {size_t{0}, size_t{1}, size_t{200}}) {
        SCOPED_TRACE("window and run bytes " + std::to_string(window));
        qor::SetBlockReadSizes(window, window);
        openAll(false);
        for (int round = 0; round < 3; ++round) expectSameOnEveryRoad();
        const std::vector<float>& first = qor::CurveValues[1];
        ASSERT_EQ(first.size(), 2 * (40 * 6 + (40 * 6 + 6) / 7));
        EXPECT_EQ(first[0], 100.0f) << "a run of two";
        EXPECT_EQ(first[1], 100.0f);
        EXPECT_EQ(first[2], 101.0f);
        EXPECT_EQ(first.back(), 5000.0f + 100 + 239);
        const std::vector<float>& fourth = qor::CurveValues[4];
        const size_t inBlock = 9;
        const size_t lead = 10 * inBlock + (10 * inBlock + 6) / 7;  // samples of blocks 0 .. 9
        EXPECT_EQ(fourth[lead], 400.0f + 11 * inBlock) << "block 11 is listed before block 10";
    }
}

// Channels 1..count of connection 7 in area 1, each in buffer c.
void PutManyChannels(int16_t count) {
    for (int16_t c = 1; c <= count; ++c) {
        qor::TCurveSlot& slot = CurveSlots[1][c];
        slot.ConnectionNumber = 7;
        slot.ChannelNumber = c;
        slot.BufferIndex = c;
        slot.ValueKind = 5;
        slot.Gain = 1;
        slot.ConnectionIndex = 1;
        qor::EnsureCurveBufferIndex(c);
    }
    qor::AreaCurveCounts[1] = count;
    qor::AreaCount = 1;
}

// What spoils the place a block of FullBlocks80 was placed at, or its samples.
enum class BlockFault { None, ShortBlock, RunOfTwo, DamagedCount, NaNs };

// A format 80 file of three number channels of full blocks (3000 records of one sample each) laid out as
// the recorder leaves them, block k of every channel before block k + 1 of any: channel c holds 5 + c
// blocks, its last one of 1000 + c records; sample s of channel c is 100000 c + s. The fault spoils
// channel 2's block 2 (2999 records; a run of two at record 17; a count beyond any block; a NaN, with
// another in channel 3's last block).
Bytes FullBlocks80(BlockFault fault) {
    SampleSectionWriter file = SixChannels80(kParallelDay);
    constexpr int kFull = 3000;
    std::vector<std::vector<uint32_t>> offsets(4);
    for (int k = 0; k < 9; ++k)
        for (int16_t c = 1; c <= 3; ++c) {
            const int blocks = 5 + c;
            if (k >= blocks) continue;
            const bool spoilt = c == 2 && k == 2;
            if (spoilt && fault == BlockFault::DamagedCount) {
                const uint32_t at = file.size();
                Bytes block(2 + kFull * 5, 0);
                block[0] = 0xE8;  // 65000 records
                block[1] = 0xFD;
                file.raw(block);
                offsets[static_cast<size_t>(c)].push_back(at);
                continue;
            }
            int records = k + 1 == blocks ? 1000 + c : kFull;
            if (spoilt && fault == BlockFault::ShortBlock) records = kFull - 1;
            std::vector<std::pair<uint8_t, float>> runs;
            for (int r = 0; r < records; ++r) {
                const float value = 100000.0f * c + static_cast<float>(k * kFull + r);
                const bool nan =
                    fault == BlockFault::NaNs && ((spoilt && r == 5) || (c == 3 && k == 7 && r == 9));
                runs.emplace_back(spoilt && fault == BlockFault::RunOfTwo && r == 17 ? 2 : 1,
                                  nan ? kParallelNaN : value);
            }
            offsets[static_cast<size_t>(c)].push_back(file.floatBlock(runs));
        }
    for (int16_t c = 1; c <= 3; ++c) file.entry(7, 5, c, offsets[static_cast<size_t>(c)]);
    return file.finish();
}

// The road in pieces decodes every block straight to its place in the buffer, the file cut into pieces at
// run ends anywhere among the channels' blocks; a block not where it was placed sends the channel's rest
// to the decoding in index order. Every sample lands where one thread puts it, for every fault, cut and
// count of threads, on a first load and a reload.
TEST_F(ParallelLoad, BlocksDecodedInPlaceLandWhereOneThreadPutsThem) {
    const struct {
        const char* Name;
        BlockFault Fault;
        size_t Channel2Samples;  // of the second file (the first is whole)
    } cases[] = {
        {"whole", BlockFault::None, 6 * 3000 + 1002},
        {"a short block", BlockFault::ShortBlock, 6 * 3000 + 1002 - 1},
        {"a run of two", BlockFault::RunOfTwo, 6 * 3000 + 1002 + 1},
        {"a count beyond any block", BlockFault::DamagedCount, 5 * 3000 + 1002},
        {"NaNs", BlockFault::NaNs, 6 * 3000 + 1002},
    };
    PutManyChannels(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        paths_ = {writeFile("a.dat", FullBlocks80(BlockFault::None)),
                  writeFile("b.dat", FullBlocks80(c.Fault))};
        ASSERT_TRUE(qor::OpenDataFiles(0, paths_[0] + "," + paths_[1], false));
        const LoadResult serial = load(1);
        for (const size_t runBytes : {size_t{1}, size_t{40000}}) {
            SCOPED_TRACE("run bytes " + std::to_string(runBytes));
            qor::SetBlockReadSizes(runBytes, runBytes);
            qor::SetBlockReadRoad(qor::TBlockReadRoad::InPieces);
            for (const int threads : {3, 4}) {
                qor::SetCurveLoadThreads(threads);
                qor::EmptyCurveBuffers();
                // A first load into fresh buffers, then a reload into their kept memory: the three buffers
                // compared (a whole comparison of every load costs far more).
                for (const char* pass : {"first load", "reload"}) {
                    qor::LoadAllCurveData(0);
                    for (size_t b = 1; b <= 3; ++b) {
                        EXPECT_EQ(qor::CurveValues[b], serial.values[b]) << pass << ", buffer " << b;
                        EXPECT_EQ(qor::CurveBufferInfos[b], serial.infos[b]) << pass << ", buffer " << b;
                    }
                }
            }
            qor::SetBlockReadRoad(qor::TBlockReadRoad::Chosen);
            qor::SetBlockReadSizes(0, 0);
        }
        qor::SetBlockReadRoad(qor::TBlockReadRoad::InPieces);
        expectSameLoads(serial, load(4));  // the marks and log lines too
        qor::SetBlockReadRoad(qor::TBlockReadRoad::Chosen);
        const std::vector<float>& second = qor::CurveValues[2];
        const size_t whole = 6 * 3000 + 1002;
        ASSERT_EQ(second.size(), whole + c.Channel2Samples);
        for (size_t s = 0; s < whole; s += 997) EXPECT_EQ(second[s], 200000.0f + s) << s;
        EXPECT_EQ(second[whole - 1], 200000.0f + whole - 1);
        EXPECT_EQ(second.back(), 200000.0f + 6 * 3000 + 1001) << "the last sample of the second file";
        EXPECT_EQ(qor::CurveValues[3].size(), 2 * (7 * 3000 + 1003u));
        EXPECT_EQ(serial.markers[1], c.Fault == BlockFault::DamagedCount || c.Fault == BlockFault::NaNs);
    }
}

// A format 80 file of connection 7 with `channels` number channels laid out as the recorder leaves them:
// block k of every channel before block k + 1 of any, channel c holding 30 blocks of 4 + c % 5 records
// from base + 100 c on (every fifth record a run of two), channel 5 listing its blocks 3 and 4 the other
// way round.
Bytes ManyChannels80(int16_t channels, float base) {
    std::vector<FixtureChannel> configured;
    for (int16_t c = 1; c <= channels; ++c) configured.push_back(Channel("ch" + std::to_string(c)));
    BinaryHeaderFacts facts;
    facts.startTime = kParallelDay;
    SampleSectionWriter file(
        80, BinaryDataFile(80, SectionLayout::Version2, {Connection80(7, configured)}, facts));
    std::vector<std::vector<uint32_t>> offsets(static_cast<size_t>(channels) + 1);
    for (int k = 0; k < 30; ++k)
        for (int16_t c = 1; c <= channels; ++c) {
            std::vector<std::pair<uint8_t, float>> runs;
            const int records = 4 + c % 5;
            for (int r = 0; r < records; ++r)
                runs.emplace_back(r % 5 == 0 ? 2 : 1, base + 100 * c + static_cast<float>(k * records + r));
            offsets[static_cast<size_t>(c)].push_back(file.floatBlock(runs));
        }
    std::swap(offsets[5][3], offsets[5][4]);
    for (int16_t c = 1; c <= channels; ++c) file.entry(7, 5, c, offsets[static_cast<size_t>(c)]);
    return file.finish();
}

// Enough channels that the groups of the road in groups hold several each, in every opened file.
TEST_F(ParallelLoad, ManyChannelsLoadInGroupsWhatOneThreadLoads) {
    constexpr int16_t kMany = 40;
    paths_ = {writeFile("a.dat", ManyChannels80(kMany, 0)), writeFile("b.dat", ManyChannels80(kMany, 50000))};
    std::string list = paths_[0] + "," + paths_[1];
    ASSERT_TRUE(qor::OpenDataFiles(0, list, false));
    PutManyChannels(kMany);
    expectSameOnEveryRoad();
    const std::vector<float>& fifth = qor::CurveValues[5];
    ASSERT_EQ(fifth.size(), 2u * (30 * 4 + 30));
    EXPECT_EQ(fifth[0], 500.0f) << "a run of two";
    EXPECT_EQ(fifth[15], 500.0f + 4 * 4) << "block 4 is listed before block 3";
    EXPECT_EQ(fifth.back(), 50000.0f + 500 + 119);
}

// A load the user sees comes in parts: after each part (a quarter of the channels here, at least two a
// thread) the arrived curves may be drawn, and no later channel holds samples yet. A cancel keeps what has
// arrived and reads no further part; the next load starts afresh and loads what a quiet load loads.
TEST_F(ParallelLoad, AShownLoadArrivesInPartsAndACancelKeepsWhatArrived) {
    constexpr int16_t kMany = 40;
    paths_ = {writeFile("a.dat", ManyChannels80(kMany, 0))};
    ASSERT_TRUE(qor::OpenDataFiles(0, paths_[0], false));
    PutManyChannels(kMany);
    qor::SetCurveLoadThreads(4);
    qor::LoadAllCurveData(0);
    const std::vector<std::vector<float>> quiet = qor::CurveValues;
    const double quietEnd = qor::DataEndTime;

    const auto filled = [] {
        int count = 0;
        for (int16_t c = 1; c <= kMany; ++c)
            count += qor::CurveValues[static_cast<size_t>(c)].empty() ? 0 : 1;
        return count;
    };
    const auto filledInOrder = [&] {
        const int count = filled();
        for (int16_t c = 1; c <= count; ++c)
            if (qor::CurveValues[static_cast<size_t>(c)].empty()) return false;
        return true;
    };
    std::vector<int> arrived;
    bool cancelAtFirst = false;
    qor::SetLoadProgressHook({[] {}, [](double) {}, [] {}});
    qor::SetArrivedCurvesHook([&] {
        EXPECT_TRUE(filledInOrder());
        EXPECT_TRUE(qor::CurveLoadBusy);
        arrived.push_back(filled());
        if (cancelAtFirst) qor::CancelLoad();
    });

    qor::LoadAllCurveData(0);
    EXPECT_EQ(arrived, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(qor::CurveValues, quiet) << "a load in parts loads what a quiet load loads";
    EXPECT_EQ(qor::DataEndTime, quietEnd);

    arrived.clear();
    cancelAtFirst = true;
    qor::LoadAllCurveData(0);
    EXPECT_EQ(arrived, std::vector<int>{10});
    EXPECT_EQ(filled(), 10) << "no part is read after the cancel";
    EXPECT_TRUE(filledInOrder());
    EXPECT_EQ(qor::CurveValues[10], quiet[10]);
    EXPECT_FALSE(qor::CurveLoadBusy);

    cancelAtFirst = false;
    qor::LoadAllCurveData(0);
    EXPECT_EQ(qor::CurveValues, quiet) << "the next load starts afresh";
    qor::SetArrivedCurvesHook({});
}

// Curves added for a later load (a drop) read, on the workers and in parts, what curves read as they
// are added read: found by their buffers after they moved within their area.
TEST_F(ParallelLoad, CurvesAddedForALaterLoadReadWhatAnAddReads) {
    constexpr int16_t kMany = 24;
    paths_ = {writeFile("a.dat", ManyChannels80(kMany, 0)), writeFile("b.dat", ManyChannels80(kMany, 50000))};
    ASSERT_TRUE(qor::OpenDataFiles(0, paths_[0] + "," + paths_[1], false));
    qor::TNewCurve curve;
    curve.ConnectionNumber = 7;
    curve.ConnectionIndex = 1;
    curve.ValueKind = 5;
    curve.Gain = 2;
    curve.Offset = 1;
    curve.PeriodMs = 10;
    for (int16_t c = 1; c <= kMany; ++c) {
        curve.ChannelNumber = c;
        ASSERT_TRUE(qor::AddCurveToArea(0, curve, 1));
    }
    std::vector<qor::TSampleReadRequest> pending;
    for (int16_t c = 1; c <= kMany; ++c) {
        curve.ChannelNumber = c;
        ASSERT_TRUE(qor::AddCurveToArea(0, curve, 2, &pending));
    }
    qor::AreaCount = 2;
    ASSERT_EQ(pending.size(), static_cast<size_t>(kMany));
    EXPECT_TRUE(qor::CurveValues[static_cast<size_t>(CurveSlots[2][1].BufferIndex)].empty());
    std::swap(CurveSlots[2][1], CurveSlots[2][kMany]);

    int arrivals = 0;
    qor::SetLoadProgressHook({[] {}, [](double) {}, [] {}});
    qor::SetArrivedCurvesHook([&] { ++arrivals; });
    qor::SetCurveLoadThreads(3);
    qor::LoadAddedCurves(0, pending);
    qor::SetArrivedCurvesHook({});
    EXPECT_EQ(arrivals, 3);
    for (int16_t c = 1; c <= kMany; ++c) {
        const auto added = static_cast<size_t>(c);
        const auto later = static_cast<size_t>(kMany + c);
        EXPECT_EQ(qor::CurveValues[later], qor::CurveValues[added]) << c;
        EXPECT_EQ(qor::CurveBufferInfos[later].SampleCount, qor::CurveBufferInfos[added].SampleCount) << c;
        EXPECT_EQ(qor::CurveBufferInfos[later].StartTime, qor::CurveBufferInfos[added].StartTime) << c;
        EXPECT_EQ(qor::CurveBufferInfos[later].DataMax, qor::CurveBufferInfos[added].DataMax) << c;
    }
    EXPECT_FALSE(qor::CurveValues[kMany + 1].empty());
    EXPECT_FALSE(qor::CurveLoadBusy);
}

// A format 86 file of the six channels, with no frame count in its header: channel c holds frames[c - 1]
// samples from base + 10 c on; the stream of channel `damaged` (0: none) has a flipped byte.
Bytes File86(double startTime, float base, const std::vector<int>& frames, int16_t damaged = 0) {
    std::vector<FixtureChannel> channels;
    for (int16_t c = 1; c <= kChannels; ++c) channels.push_back(Channel("ch" + std::to_string(c)));
    BinaryHeaderFacts facts;
    facts.startTime = startTime;
    CompressedFileBuilder file(
        86, BinaryDataFile(86, SectionLayout::Version2, {Connection80(7, channels)}, facts));
    for (int16_t c = 1; c <= kChannels; ++c) {
        std::vector<float> values(static_cast<size_t>(frames[static_cast<size_t>(c - 1)]));
        for (size_t k = 0; k < values.size(); ++k) values[k] = base + 10 * c + 0.5f * static_cast<float>(k);
        if (c != damaged) {
            file.addFloats(7, 5, c, values);
            continue;
        }
        Bytes stream = ZlibCompress(FloatBytes(values));
        stream[stream.size() / 2] ^= 0x55;
        file.addSeries(7, 5, c, stream, values.front(), values.back());
    }
    return file.finish();
}

Bytes File86(double startTime, float base, int frames, int16_t damaged = 0) {
    return File86(startTime, base, std::vector<int>(kChannels, frames), damaged);
}

TEST_F(ParallelLoad, BlocksReadInManyWindowsLoadWhatOneThreadLoads) {
    paths_ = {writeFile("a.dat", SingleRuns80(kParallelDay, 0)),
              writeFile("b.dat", SingleRuns80(kParallelDay + 0.25, 1000))};
    for (const size_t window : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(window == 0 ? "usual windows" : "one block a window");
        qor::SetBlockReadSizes(window, window);
        openAll(false);
        expectSameOnEveryRoad();
        EXPECT_EQ(qor::CurveValues[1].size(), 2 * 66u);
        EXPECT_EQ(qor::CurveValues[1][20], 30.0f);
        EXPECT_EQ(qor::CurveValues[1][22], 30.0f) << "the run of three";
        EXPECT_EQ(qor::CurveValues[2][42], (0 - 1.5f) * 4)
            << "a NaN is stored as 0 (and scaled by the last slot)";
        EXPECT_EQ(qor::CurveValues[6][0], 1000.0f - 1000 + 60 + 50)
            << "channel 6 reads its second block first";
        EXPECT_EQ(qor::CurveBufferInfos[1].DataMax, 1000.0 + 10 + 63);
        EXPECT_EQ(qor::CurveBufferInfos[1].DataMin, 10.0);
        EXPECT_EQ(qor::CurveBufferInfos[3].DataMin, (30 - 1.5) * 2.0) << "scaled";
    }
}

TEST_F(ParallelLoad, CompressedFilesLoadWhatOneThreadLoads) {
    // File b's channel 4 does not inflate: its log line comes on the slot of channel 4, in slot order.
    paths_ = {writeFile("a.dat", File86(kParallelDay, 0, 3000)),
              writeFile("b.dat", File86(kParallelDay + 0.25, 1000, 2000, 4))};
    for (const bool sideBySide : {false, true}) {
        SCOPED_TRACE(sideBySide ? "side by side" : "in a row");
        openAll(sideBySide);
        expectSameOnEveryRoad();
        const LoadResult loaded = load(4);
        EXPECT_EQ(loaded.damageLines.size(), sideBySide ? 1u : 2u) << "channel 4 is shown twice in a row";
        EXPECT_EQ(loaded.values[5].size(), sideBySide ? 3000u : 5000u);
        EXPECT_EQ(loaded.infos[5].DataMax, sideBySide ? 50 + 0.5 * 2999 : 1050 + 0.5 * 1999);
        EXPECT_EQ(loaded.infos[5].DataMin, 50.0);
    }
}

// Series whose size nothing tells (no frame count in the header, a file never loaded) are measured before
// they are inflated, one of a connection, kind and period at a time while the others wait for what it
// learns: every series comes whole on the first load on four threads, whether it ends inside the measuring
// window or on either side of its edge, holds as many samples as the one measured or not, or fails to
// inflate; and again on a reload.
TEST_F(ParallelLoad, SeriesOfUnknownSizeComeWholeOnTheFirstLoadOnManyThreads) {
    constexpr int kWindowSamples = (1 << 16) / 4;
    const std::vector<int> frames = {kWindowSamples + 1, 1,    kWindowSamples - 1, kWindowSamples,
                                     3 * kWindowSamples, 70001};
    paths_ = {writeFile("a.dat", File86(kParallelDay, 0, frames)),
              writeFile("b.dat", File86(kParallelDay + 0.25, 1000, std::vector<int>(kChannels, 5000), 1))};
    for (const bool sideBySide : {false, true}) {
        SCOPED_TRACE(sideBySide ? "side by side" : "in a row");
        openAll(sideBySide);
        qor::ForgetSeriesSamples();
        const LoadResult serial = load(1);
        // In a row, area 2 shows channel c of a and then of b (whose channel 1 does not inflate) in buffer
        // 14 - c.
        for (int16_t c = 1; c <= kChannels && !sideBySide; ++c) {
            const std::vector<float>& values = serial.values[static_cast<size_t>(2 * kChannels + 2 - c)];
            const size_t held = static_cast<size_t>(frames[static_cast<size_t>(c - 1)]);
            ASSERT_EQ(values.size(), c == 1 ? held : held + 5000) << c;
            EXPECT_EQ(values[held - 1], 10 * c + 0.5f * static_cast<float>(held - 1)) << c;
        }
        for (int pass = 0; pass < 3; ++pass) {
            qor::ForgetSeriesSamples();
            qor::EmptyCurveBuffers();
            expectSameLoads(serial, load(4));
            expectSameLoads(serial, load(4));
        }
    }
}

// A load that shows its progress: the caller waits for the workers (reporting meanwhile) and the load
// leaves what a load without progress leaves; the progress starts at 0, only grows, ends at 1, and is
// reported on the loading thread alone.
TEST_F(ParallelLoad, AShownProgressLoadsTheSameAndOnlyGrows) {
    struct TSeen {
        int Started = 0, Finished = 0;
        std::vector<double> Done;
        bool OtherThread = false;
    } seen;
    const std::thread::id loader = std::this_thread::get_id();
    const auto install = [&] {
        qor::SetLoadProgressHook({[&] { ++seen.Started; },
                                  [&](double done) {
                                      seen.Done.push_back(done);
                                      seen.OtherThread |= std::this_thread::get_id() != loader;
                                  },
                                  [&] { ++seen.Finished; }});
    };
    const std::vector<std::string> blockFiles = {writeFile("a.dat", SingleRuns80(kParallelDay, 0)),
                                                 writeFile("b.dat", SingleRuns80(kParallelDay + 0.25, 1000))};
    const struct {
        const char* Name;
        std::vector<std::string> Paths;
        size_t Window;
        qor::TBlockReadRoad Road;
    } files[] = {
        {"block files, one block a window", blockFiles, 1, qor::TBlockReadRoad::InRuns},
        {"block files, in channel groups", blockFiles, 0, qor::TBlockReadRoad::ChannelGroups},
        {"compressed files",
         {writeFile("c.dat", File86(kParallelDay, 0, 3000)),
          writeFile("d.dat", File86(kParallelDay + 0.25, 1000, 2000, 4))},
         0,
         qor::TBlockReadRoad::Chosen},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.Name);
        paths_ = file.Paths;
        qor::SetBlockReadSizes(file.Window, file.Window);
        qor::SetBlockReadRoad(file.Road);
        openAll(false);
        const LoadResult quiet = load(4);
        seen = {};
        install();
        const LoadResult shown = load(4);
        qor::SetLoadProgressHook({});
        expectSameLoads(quiet, shown);
        EXPECT_EQ(seen.Started, 1);
        EXPECT_EQ(seen.Finished, 1);
        EXPECT_FALSE(seen.OtherThread);
        ASSERT_GE(seen.Done.size(), 3u);
        EXPECT_EQ(seen.Done.front(), 0.0);
        EXPECT_EQ(seen.Done.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(seen.Done.begin(), seen.Done.end()));
    }
}

// A round with a waiting caller: the workers take every task, the caller's call runs meanwhile on its own
// thread with the count of tasks ended, and once more with all of them when the round ends, however soon.
TEST_F(ParallelLoad, AWaitingCallerLeavesTheTasksToTheWorkers) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        qor::TLoadWorkers workers(threads);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<std::atomic<int>> runs(6);
        std::atomic<bool> onCaller{false};
        std::vector<size_t> ended;
        workers.run(
            runs.size(),
            [&](size_t k) {
                if (threads > 1 && std::this_thread::get_id() == caller) onCaller = true;
                // own wait: a task that takes a while
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
                ++runs[k];
            },
            [&](size_t count) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                ended.push_back(count);
            });
        for (const std::atomic<int>& count : runs) EXPECT_EQ(count, 1);
        EXPECT_FALSE(onCaller);
        ASSERT_FALSE(ended.empty());
        EXPECT_TRUE(std::is_sorted(ended.begin(), ended.end()));
        EXPECT_EQ(ended.back(), runs.size()) << "the caller sees the round's end";
    }
}

}  // namespace
}  // namespace qortest::datafile
