// A reload of a file that was written anew since the last load (a recorder's file replaced while it is
// shown) loads into buffers that keep their memory and held the last load's samples: whatever they held,
// more samples or fewer, the buffers end with exactly the samples, count and range that a load into empty
// buffers gives, and their min/max summaries answer for the new samples alone. On both roads of the block
// reads, on one thread and on several, for numbers (usual blocks and records of other counts), bits and
// texts, and for a damaged file and one without samples.
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "datasources/SampleFileTest.h"
#include "model/CurveSummaries.h"

namespace qortest::datafile {
namespace {

constexpr int16_t kReloadChannels = 3;  // a number, a bit and a text channel of connection 1
constexpr uint8_t kReloadKinds[kReloadChannels] = {5, 9, 7};
constexpr int kReloadRecords = 1000;  // single records of a number block
// Records of the text channel's one block, and 100 more for each number block: at 50 bytes a record more
// than the first read of a block takes, so that the block is read whole when it is decoded.
constexpr int kReloadTextRecords = 350;

// The channels' samples from `blocks` blocks each. Number block k holds single records from base + 1000 k
// on (`middle` added to its records 100 .. 899), the last block then a record of three and an empty one
// (the rest of that block goes record by record); bit block k runs of two, one and four. Damaged: the
// second number block claims more records than a block can hold (it is passed over) and the last one ends
// with a NaN.
Bytes ReloadFile(int blocks, float base, bool damaged = false, float middle = 0) {
    SampleSectionWriter file(
        80, Head80({Connection80(1, {Channel("n"), Channel("b", "BIT"), Channel("t", "CHAR")})}));
    std::vector<uint32_t> numbers;
    std::vector<uint32_t> bits;
    for (int k = 0; k < blocks; ++k) {
        std::vector<std::pair<uint8_t, float>> runs;
        for (int r = 0; r < kReloadRecords; ++r)
            runs.emplace_back(
                1, base + static_cast<float>(k * kReloadRecords + r) + (r >= 100 && r < 900 ? middle : 0));
        if (k == blocks - 1) {
            runs.emplace_back(3, base - static_cast<float>(k));
            runs.emplace_back(0, base);
        }
        if (damaged && k == blocks - 1) runs.emplace_back(1, std::numeric_limits<float>::quiet_NaN());
        numbers.push_back(damaged && k == 1 ? file.block(3001, Bytes(5, 1)) : file.floatBlock(runs));
        bits.push_back(file.block(3, Concat({BitRecord(2, k % 2), BitRecord(1, 1), BitRecord(4, 0)})));
    }
    if (blocks > 0) {
        Bytes texts;
        const int records = 100 * blocks + kReloadTextRecords;
        for (int r = 0; r < records; ++r)
            texts = Concat({texts, TextRecord(1 + r % 2, std::to_string(static_cast<int>(base) + r))});
        const uint32_t text = file.block(static_cast<uint16_t>(records), texts);
        file.entry(1, 5, 1, numbers);
        file.entry(1, 9, 2, bits);
        file.entry(1, 7, 3, {text});
    }
    return file.finish();
}

// What a load leaves in the three buffers.
struct ReloadResult {
    std::vector<float> numbers;
    std::vector<float> bits;
    std::vector<std::string> texts;
    std::vector<qor::TCurveBufferInfo> infos;
    bool operator==(const ReloadResult&) const = default;
};

void PrintTo(const ReloadResult& result, std::ostream* out) {
    *out << result.numbers.size() << " numbers, " << result.bits.size() << " bits, " << result.texts.size()
         << " texts; counts";
    for (const qor::TCurveBufferInfo& info : result.infos)
        *out << " " << info.SampleCount << " [" << info.DataMin << ", " << info.DataMax << "]";
}

class ReloadOverOldSamples : public SampleFileTest {
protected:
    void TearDown() override {
        qor::SetCurveLoadThreads(0);
        qor::SetBlockReadRoad(qor::TBlockReadRoad::Chosen);
        SampleFileTest::TearDown();
    }

    // Area 1 shows channel c in buffer c.
    static void putSlots() {
        ShowChannelsInAreaOne(std::vector<uint8_t>(std::begin(kReloadKinds), std::end(kReloadKinds)));
    }

    static ReloadResult loaded() {
        qor::LoadAllCurveData(0);
        ReloadResult result{Values(1), Values(2), qor::CurveStrings[3], {}};
        for (int b = 1; b <= kReloadChannels; ++b) result.infos.push_back(Info(b));
        return result;
    }

    // The summary of a buffer answers what its samples give, also where the old samples lay beyond them.
    static void expectSummaryOfSamples(int buffer) {
        const std::vector<float>& values = qor::CurveValues[buffer];
        const auto count = static_cast<int64_t>(values.size());
        const qor::TCurveSummaryLease lease = qor::CurveSummaryOf(values);
        for (const auto& [from, to] :
             {std::pair<int64_t, int64_t>{0, count}, {count / 3, count}, {0, count / 2}}) {
            const qor::TSampleExtent summarised = lease.extent(from, to);
            const qor::TSampleExtent scanned = qor::ScanSampleExtent(values.data(), from, to);
            EXPECT_EQ(summarised.empty(), scanned.empty()) << buffer << " " << from << ".." << to;
            if (scanned.empty()) continue;
            EXPECT_EQ(summarised.Low, scanned.Low) << buffer << " " << from << ".." << to;
            EXPECT_EQ(summarised.High, scanned.High) << buffer << " " << from << ".." << to;
        }
    }
};

TEST_F(ReloadOverOldSamples, LeavesExactlyTheNewFilesSamples) {
    struct Case {
        const char* name;
        Bytes old;
        Bytes fresh;
    };
    // Old samples of larger values than the new ones: a summary still holding them would show.
    const Case cases[] = {
        {"more old samples", ReloadFile(4, 50000), ReloadFile(1, 0)},
        {"fewer old samples", ReloadFile(1, 50000), ReloadFile(4, 0)},
        {"a damaged file over a whole one", ReloadFile(4, 50000), ReloadFile(4, 0, true)},
        {"a file without samples", ReloadFile(3, 50000), ReloadFile(0, 0)},
        // The old samples differ from the new ones only inside the blocks: a summary taken over old samples
        // that were written over later would still match the array at its first and last summarised sample.
        {"fewer old samples, the same at their ends", ReloadFile(2, 0, false, 50000), ReloadFile(4, 0)},
    };
    constexpr std::pair<qor::TBlockReadRoad, const char*> kRoads[] = {
        {qor::TBlockReadRoad::InRuns, ", in runs"},
        {qor::TBlockReadRoad::ChannelGroups, ", in groups"},
        {qor::TBlockReadRoad::InPieces, ", in pieces"}};
    int written = 0;
    for (const Case& c : cases)
        for (const auto& [road, roadName] : kRoads)
            for (const int threads : {1, 3}) {
                SCOPED_TRACE(std::string(c.name) + roadName + ", threads " + std::to_string(threads));
                qor::SetBlockReadRoad(road);
                qor::SetCurveLoadThreads(threads);
                const std::string path = writeFile(std::to_string(++written) + ".dat", c.fresh);
                ASSERT_TRUE(qor::OpenDataFiles(0, path, false));
                putSlots();
                qor::EmptyCurveBuffers();
                const ReloadResult expected = loaded();

                writeFile(std::to_string(written) + ".dat", c.old);
                const ReloadResult old = loaded();
                ASSERT_FALSE(old.numbers.empty());
                ASSERT_NE(old, expected);
                writeFile(std::to_string(written) + ".dat", c.fresh);
                EXPECT_EQ(loaded(), expected);
                for (int b = 1; b <= kReloadChannels; ++b) ExpectConsistent(b);
                expectSummaryOfSamples(1);
                expectSummaryOfSamples(2);
            }
}

}  // namespace
}  // namespace qortest::datafile
