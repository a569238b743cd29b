// Data files that end early (cut short, or still being written): opened for what they hold, with a message
// that names them and what is missing; a format-80 file without its index gives the samples of its whole
// blocks, each in its own channel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DataFileTestSupport.h"
#include "WriterFixtures.h"
#include "datasources/DataExport.h"
#include "datasources/DataFileEnd.h"
#include "datasources/DataFileOpen.h"
#include "datasources/DataFileWriter.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/ReadersV32.h"
#include "datasources/RecordingTrigger.h"
#include "datasources/SampleBlocks.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/ByteLayout.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using qortest::MakeConnection;
using qortest::RingFrame;

double Now = 0;
double FakeClock() {
    return Now;
}

// One signal of the recording: where it stands and what every frame gave it.
struct TSignal {
    int32_t Connection;
    int16_t ConnectionIndex;
    int16_t Channel;
    uint8_t ValueKind;
    uint32_t FramesPerBlock;  // every frame a new value: a full block holds its capacity of frames
    bool OnlyOfItsKind;       // without the index, only the one signal of a kind can own its blocks
};
const std::vector<TSignal> kSignals = {
    {41, 1, 1, kValueKindNumber, 3000, false}, {41, 1, 2, kValueKindNumber, 3000, false},
    {41, 1, 3, kValueKindBit, 7500, false},    {41, 1, 4, kValueKindBit, 7500, false},
    {41, 1, 5, kValueKindText, 300, true},     {42, 2, 1, kValueKindNumber, 3000, false},
};
constexpr int32_t kSharedKindSignals = 5;
constexpr int kFrames = 16000;
constexpr int64_t kFullBlockBytes = 15002;
constexpr int64_t kBlocksStart = 66 + 358 * 2 + 1321 * 6;  // header and the connection section

class CutDataFileTest : public qortest::datafile::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ResetSystemSettings();
        ResetTriggerState();
        DataDir = scratch_.file("data");
        fs::create_directories(DataDir);
        TriggerMode = kTriggerNone;
        Now = EncodeDateTime(2024, 3, 5, 14, 7, 9);
        savedClock_ = RecordingClock;
        RecordingClock = &FakeClock;
        record(false);
    }
    void TearDown() override {
        CloseOpenedDataFiles();
        EmptyCurveBuffers();
        ReleaseBlockIndexes();
        RecordingClock = savedClock_;
        ResetSystemSettings();
        ResetTriggerState();
        DataFileTest::TearDown();
    }

    // Every frame changes every signal: the numbers count, the bits toggle, the text names the frame; in a
    // steady run every number but the first keeps one value, and a file without a text has a number there.
    void record(bool steadyOthers, bool noText = false) {
        noText_ = noText;
        qortest::BeginWriterRun(
            {MakeConnection(41, 1, 2,
                            {{"REAL"},
                             {"REAL"},
                             {"BIT"},
                             {"BIT"},
                             noText ? qortest::ChannelSpec{"REAL"} : qortest::ChannelSpec{"CHAR", 6}}),
             MakeConnection(42, 1, 2, {{"REAL"}})});
        for (int i = 0; i < kFrames; ++i) {
            WriterCommonTimes[ActiveBufferSet].push_back(Now);
            for (int32_t r = 1; r <= ConnectionCount; ++r) {
                RingFrame frame(r, Now);
                if (r == 1) {
                    frame.number(1, static_cast<float>(i))
                        .number(2, steadyOthers ? 7.0f : -0.5f * static_cast<float>(i))
                        .bit(3, i % 2 == 0)
                        .bit(4, i % 2 == 1);
                    if (noText)
                        frame.number(5, static_cast<float>(i));
                    else
                        frame.text(5, std::to_string(i % 100000));
                } else {
                    frame.number(1, steadyOthers ? 9.0f : 1000.0f + static_cast<float>(i));
                }
                ASSERT_TRUE(WriteFrame(r, kDataFrameKind, frame.data(), frame.size()));
            }
            Now += BasePeriodMs / kMsPerDay;
        }
        MonitorFeedOff = false;
        ASSERT_TRUE(FlushDataFile(ActiveBufferSet));
        whole_ = CurrentDataFileName;
    }

    // Opens the file and reads every signal into buffer = its place in kSignals + 1.
    void openAndLoad(const std::string& file) {
        boxes_.boxes.clear();
        ASSERT_TRUE(OpenDataFiles(kOwner, file, false));
        EmptyCurveBuffers();
        for (size_t s = 0; s < kSignals.size(); ++s) {
            TSampleReadRequest request;
            request.ConnectionNumber = kSignals[s].Connection;
            request.ConnectionIndex = kSignals[s].ConnectionIndex;
            request.ChannelNumber = kSignals[s].Channel;
            request.BufferIndex = static_cast<int32_t>(s + 1);
            request.ValueKind = kSignals[s].ValueKind;
            ReadChannelSamplesV32(request);
        }
    }
    size_t samplesOf(size_t s) const {
        return kSignals[s].ValueKind == kValueKindText ? CurveStrings[s + 1].size()
                                                       : CurveValues[s + 1].size();
    }
    // The frames of a signal's full blocks that lie whole before `cut`, by the uncut file's own index.
    size_t wholeFramesBefore(size_t s, int64_t cut) const {
        const std::shared_ptr<const TBlockIndex> index = BlockIndexOfFile(0);
        const TSignalKey key =
            BuildSignalKey(kFormatBinary80, kSignals[s].Connection,
                           SignalKindCode(kFormatBinary80, kSignals[s].ValueKind, 0), kSignals[s].Channel);
        size_t frames = 0;
        for (const uint32_t position : index->positionsOf(key)) {
            TIndexEntry entry;
            if (!index->entryAt(position, entry)) break;
            for (uint32_t k = 0; k < entry.ListedBlocks; ++k) {
                const int64_t offset = index->blockOffset(entry, k);
                const uint32_t records = getLE<uint16_t>(bytes_.data(), static_cast<size_t>(offset));
                const uint32_t capacity = kSignals[s].ValueKind == kValueKindBit    ? 7500
                                          : kSignals[s].ValueKind == kValueKindText ? 300
                                                                                    : 3000;
                if (records == capacity && offset + kFullBlockBytes <= cut)
                    frames += kSignals[s].FramesPerBlock;
            }
        }
        return std::min<size_t>(frames, kFrames);
    }

    // The samples of every signal, read through the file's own index.
    void loadWhole(std::vector<std::vector<float>>& values, std::vector<std::vector<std::string>>& texts) {
        openAndLoad(whole_);
        EXPECT_TRUE(boxes_.boxes.empty());
        values.assign(kSignals.size(), {});
        texts.assign(kSignals.size(), {});
        for (size_t s = 0; s < kSignals.size(); ++s) {
            if (noText_ && kSignals[s].ValueKind == kValueKindText) continue;
            ASSERT_EQ(samplesOf(s), static_cast<size_t>(kFrames)) << s;
            values[s] = CurveValues[s + 1];
            texts[s] = CurveStrings[s + 1];
        }
        bytes_ = qortest::readBytes(whole_);
    }

    std::string whole_;
    bool noText_ = false;
    std::vector<uint8_t> bytes_;
    double (*savedClock_)() = nullptr;
};

TEST_F(CutDataFileTest, AFormat80FileCutAnywhereHoldsTheSamplesOfEveryWholeBlock) {
    std::vector<std::vector<float>> values;
    std::vector<std::vector<std::string>> texts;
    loadWhole(values, texts);
    const std::vector<uint8_t>& bytes = bytes_;
    const int64_t indexStart = BlockIndexOfFile(0)->start();
    // Inside the first block, on a block's end, inside blocks further on, just before the index.
    for (const int64_t cut :
         {kBlocksStart + 100, kBlocksStart + 7 * kFullBlockBytes, kBlocksStart + 23 * kFullBlockBytes + 4321,
          (kBlocksStart + indexStart) / 2 + 7, indexStart - 1, indexStart + 3}) {
        SCOPED_TRACE(cut);
        std::vector<size_t> expected(kSignals.size());
        openAndLoad(whole_);
        for (size_t s = 0; s < kSignals.size(); ++s)
            expected[s] = kSignals[s].OnlyOfItsKind ? wholeFramesBefore(s, cut) : 0;
        CloseOpenedDataFiles();
        const std::string cutFile =
            writeFile("cut.dat", qortest::datafile::Bytes(bytes.begin(), bytes.begin() + cut));
        openAndLoad(cutFile);
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        EXPECT_NE(boxes_.boxes[0].text.find(cutFile), std::string::npos);
        EXPECT_NE(boxes_.boxes[0].text.find(LangText(LangSection::Label, 882)), std::string::npos);
        EXPECT_NE(boxes_.boxes[0].text.find(
                      FillNumberFields(LangText(LangSection::Label, 884), {kSharedKindSignals})),
                  std::string::npos);
        for (size_t s = 0; s < kSignals.size(); ++s) {
            SCOPED_TRACE(s);
            ASSERT_EQ(samplesOf(s), expected[s]);
            if (kSignals[s].ValueKind == kValueKindText)
                EXPECT_TRUE(
                    std::equal(CurveStrings[s + 1].begin(), CurveStrings[s + 1].end(), texts[s].begin()));
            else
                EXPECT_TRUE(
                    std::equal(CurveValues[s + 1].begin(), CurveValues[s + 1].end(), values[s].begin()));
        }
        // The export of the cut file holds those rows.
        TDataExportJob job;
        for (const TSignal& signal : kSignals) {
            TExportChannel channel;
            ASSERT_TRUE(MakeExportChannel(signal.ConnectionIndex, signal.Channel, channel));
            job.Channels.push_back(channel);
        }
        job.FileStartTime = FileStartTime;
        const TCsvTable table = BuildExportCsvTable(job);
        EXPECT_EQ(table.rowCount(), *std::max_element(expected.begin(), expected.end()));
        CloseOpenedDataFiles();
    }
}

// Block counts, run counts and the writer's order do not tell apart two changing numbers beside two steady
// ones and one changing number beside three steady ones: without the index no number is given another
// one's blocks, and a file whose every channel shares its kind says that its samples cannot be found.
TEST_F(CutDataFileTest, ASteadySignalIsNeverGivenTheBlocksOfAnotherOfItsKind) {
    CloseOpenedDataFiles();
    record(true, true);
    std::vector<std::vector<float>> values;
    std::vector<std::vector<std::string>> texts;
    loadWhole(values, texts);
    CloseOpenedDataFiles();
    // The two changing numbers' first four blocks, before any bit block.
    const std::string cutFile = writeFile(
        "cut.dat",
        qortest::datafile::Bytes(bytes_.begin(), bytes_.begin() + kBlocksStart + 4 * kFullBlockBytes));
    openAndLoad(cutFile);
    for (size_t s = 0; s < kSignals.size(); ++s) {
        SCOPED_TRACE(s);
        if (kSignals[s].ValueKind == kValueKindText) continue;
        ASSERT_LE(CurveValues[s + 1].size(), values[s].size());
        EXPECT_TRUE(std::equal(CurveValues[s + 1].begin(), CurveValues[s + 1].end(), values[s].begin()));
    }
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text.find(LangText(LangSection::Label, 882)), std::string::npos);
    EXPECT_NE(boxes_.boxes[0].text.find(LangText(LangSection::Label, 883)), std::string::npos);
}

// A file cut inside its index: the index's entries that are left whole are read, so every signal whose
// entry is whole shows all its samples, whatever its kind; the others stay empty, and the box says so.
TEST_F(CutDataFileTest, AFormat80FileCutInsideItsIndexShowsEverySignalWithAWholeEntry) {
    std::vector<std::vector<float>> values;
    std::vector<std::vector<std::string>> texts;
    loadWhole(values, texts);
    const std::shared_ptr<const TBlockIndex> index = BlockIndexOfFile(0);
    const int64_t indexStart = index->start();
    // Where each signal's entry ends in the whole file's index.
    std::vector<int64_t> entryEnds(kSignals.size());
    for (size_t s = 0; s < kSignals.size(); ++s) {
        const TSignalKey key =
            BuildSignalKey(kFormatBinary80, kSignals[s].Connection,
                           SignalKindCode(kFormatBinary80, kSignals[s].ValueKind, 0), kSignals[s].Channel);
        TIndexEntry entry;
        ASSERT_FALSE(index->positionsOf(key).empty());
        ASSERT_TRUE(index->entryAt(index->positionsOf(key).front(), entry));
        entryEnds[s] = indexStart + entry.FirstOffsetAt + 4 * static_cast<int64_t>(entry.DeclaredBlocks);
    }
    // On the end of each entry, inside its last block offset, and inside the trailer; a cut that leaves no
    // whole entry is a file without its index (above).
    const int64_t firstEnd = *std::min_element(entryEnds.begin(), entryEnds.end());
    std::vector<int64_t> cuts(entryEnds);
    for (const int64_t end : entryEnds)
        if (end - 3 > firstEnd) cuts.push_back(end - 3);
    cuts.push_back(static_cast<int64_t>(bytes_.size()) - 2);
    CloseOpenedDataFiles();
    ReleaseBlockIndexes();
    for (const int64_t cut : cuts) {
        SCOPED_TRACE(cut);
        const std::string cutFile =
            writeFile("cut.dat", qortest::datafile::Bytes(bytes_.begin(), bytes_.begin() + cut));
        openAndLoad(cutFile);
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        EXPECT_NE(boxes_.boxes[0].text.find(LangText(LangSection::Label, 889)), std::string::npos);
        size_t shown = 0;
        for (size_t s = 0; s < kSignals.size(); ++s) {
            SCOPED_TRACE(s);
            if (entryEnds[s] > cut) {
                EXPECT_EQ(samplesOf(s), 0u);
                continue;
            }
            ++shown;
            if (kSignals[s].ValueKind == kValueKindText)
                EXPECT_EQ(CurveStrings[s + 1], texts[s]);
            else
                EXPECT_EQ(CurveValues[s + 1], values[s]);
        }
        EXPECT_GT(shown, 0u);
        CloseOpenedDataFiles();
        ReleaseBlockIndexes();
    }
}

}  // namespace
}  // namespace qor
