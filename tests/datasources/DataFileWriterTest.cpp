/*
 * Drives the data-file writer frame by frame and checks the files it leaves, mostly with a decoder
 * that works on the raw bytes, and in two tests through the program's own opening and sample
 * reading. The fixture replaces the clock, the folders and the writer's program-wide state. A test
 * calls Begin with its connections, then Step for each time step, which sends one frame per row
 * and moves the clock on, and Finish before the file is decoded, since the index stands at its
 * end. The last two tests compare digests of fixed recordings.
 */
#include "datasources/DataFileWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <QCryptographicHash>

#include <filesystem>
#include <map>
#include <optional>

#include "WriterFixtures.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/ReadersV32.h"
#include "datasources/RecordingTrigger.h"
#include "datasources/SampleBlocks.h"
#include "main/TestSupport.h"
#include "model/BcdDateTime.h"
#include "model/ConnectionImage.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/Descramble.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "platform/ByteLayout.h"
#include "platform/FileWriter.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using qortest::ChannelSpec;
using qortest::MakeConnection;
using qortest::RingFrame;

// ---- A reading of the written bytes by the format-80 layout, independent of the writer's code. ----

struct IndexEntry {
    // First byte of the 19-byte head. The head goes on with a byte 253, the number at 2, the kind
    // at 6, the channel at 7, eight date bytes at 9 and the block count at 17.
    uint8_t Marker = 0;
    int32_t Number = 0;
    uint8_t Kind = 0;
    int16_t Channel = 0;
    // Has two uses. For a signal it is the BCD time of the first value; for a time list (kind 10)
    // its last four bytes give the length of the list in bytes.
    std::array<uint8_t, 8> Date{};
    // File positions of the entry's blocks, in the order in which their values were recorded.
    std::vector<uint32_t> Offsets;
};

// One run of equal values: Value holds for Count frames in a row. A count of 0 stands for no value
// at all.
struct Record {
    uint8_t Count = 0;
    std::vector<uint8_t> Value;
};

// Size of one record with its leading count byte: a bit takes 1 + 1 bytes, a number 1 + 4, and a
// text 1 + 49, namely its length byte and 48 characters.
size_t EntryBytes(uint8_t kind) {
    return kind == kSignalKindBit ? 2 : kind == kSignalKindText ? 50 : 5;
}

// Decodes a finished file from a copy in memory. The constructor reads the index once; blocks are
// decoded on demand, so bytes_ keeps the file as it is on disk and tests can compare raw positions
// in it.
class WrittenFile {
public:
    explicit WrittenFile(const std::string& path) : bytes_(qortest::readBytes(path)) {
        // A file shorter than the 66-byte header and the 4-byte index length has no index to read;
        // the object then stays empty and wellFormed() is false.
        if (bytes_.size() < 70) return;
        // The file's last four bytes give the length of the index that ends just before them. The
        // length is checked against the file size first, because the subtraction below would
        // otherwise run past the beginning.
        const uint32_t length = getLE<uint32_t>(bytes_.data(), bytes_.size() - 4);
        if (length > bytes_.size() - 4) return;
        book_.assign(bytes_.end() - 4 - length, bytes_.end() - 4);
        // The index is scrambled as one piece, so it is descrambled as a whole before any entry is
        // taken from it.
        XorDescramble(book_.data(), static_cast<int32_t>(book_.size()));
        // Entries follow one another: a 19-byte head, then its block count of offsets.
        size_t at = 0;
        while (at + kIndexEntryHeadBytes <= book_.size()) {
            IndexEntry entry;
            entry.Marker = book_[at];
            entry.Number = getLE<int32_t>(book_.data(), at + 2);
            entry.Kind = book_[at + 6];
            entry.Channel = getLE<int16_t>(book_.data(), at + 7);
            std::memcpy(entry.Date.data(), book_.data() + at + 9, 8);
            const uint16_t blocks = getLE<uint16_t>(book_.data(), at + 17);
            at += kIndexEntryHeadBytes;
            // The second condition keeps a block count larger than the remaining index from
            // reading past its end.
            for (uint16_t b = 0; b < blocks && at + 4 <= book_.size(); ++b, at += 4) {
                entry.Offsets.push_back(getLE<uint32_t>(book_.data(), at));
            }
            entries_.push_back(entry);
        }
        // The entries must use up the index exactly. A rest shorter than a 19-byte head ends the
        // loop with at below the size, and the flag stays false.
        wellFormed_ = at == book_.size();
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    const std::vector<IndexEntry>& entries() const { return entries_; }
    bool wellFormed() const { return wellFormed_; }

    // The entry found as a reader finds it: by searching the index for 253, number, kind and channel.
    std::optional<IndexEntry> find(int32_t number, uint8_t kind, int16_t channel) const {
        // Eight key bytes, little-endian. Number 7, kind 5, channel 1 gives 253, 7, 0, 0, 0, 5, 1,
        // 0.
        std::array<uint8_t, 8> key{253};
        putLE<int32_t>(key.data(), 1, number);
        key[5] = kind;
        putLE<int16_t>(key.data(), 6, channel);
        // The search goes byte by byte, not entry by entry, and starts one byte in because the
        // marker stands before the 253. A hit is then answered from the decoded entries, so a
        // chance match inside other data yields nothing unless such an entry exists.
        for (size_t e = 0; e + 1 + key.size() <= book_.size(); ++e) {
            if (std::memcmp(book_.data() + e + 1, key.data(), key.size()) != 0) continue;
            for (const IndexEntry& entry : entries_) {
                if (entry.Number == number && entry.Kind == kind && entry.Channel == channel) return entry;
            }
        }
        return std::nullopt;
    }

    // A block is a plain 2-byte record count followed by the scrambled records. If the count or
    // the records would reach past the end of the file, the result is an empty list, which the
    // tests see as a wrong size.
    std::vector<Record> block(uint32_t offset, uint8_t kind) const {
        std::vector<Record> records;
        if (offset + 2 > bytes_.size()) return records;
        const uint16_t count = getLE<uint16_t>(bytes_.data(), offset);
        const size_t size = EntryBytes(kind);
        if (offset + 2 + count * size > bytes_.size()) return records;
        // The records are copied before descrambling, so that bytes_ stays unchanged and the same
        // block can be decoded again.
        std::vector<uint8_t> data(bytes_.begin() + offset + 2, bytes_.begin() + offset + 2 + count * size);
        XorDescramble(data.data(), static_cast<int32_t>(data.size()));
        for (size_t r = 0; r < count; ++r) {
            // Byte 0 of a record is its repeat count and the rest its value. For a number, record
            // 2 covers bytes 10 to 14: the count at 10, the float at 11 to 14.
            records.push_back({data[r * size], std::vector<uint8_t>(data.begin() + r * size + 1,
                                                                    data.begin() + (r + 1) * size)});
        }
        return records;
    }

    // Joins the blocks in the order of the offsets, which gives back the order of recording across
    // full blocks and the last, partly filled one.
    std::vector<Record> records(const IndexEntry& entry) const {
        std::vector<Record> all;
        for (uint32_t offset : entry.Offsets) {
            const std::vector<Record> part = block(offset, entry.Kind);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    // Every sample of a signal, one value per frame.
    std::vector<std::vector<uint8_t>> samples(int32_t number, uint8_t kind, int16_t channel) const {
        std::vector<std::vector<uint8_t>> values;
        const std::optional<IndexEntry> entry = find(number, kind, channel);
        if (!entry) return values;
        // Unfolds the runs: records with counts 255, 255 and 90 give 600 values, and a record with
        // count 0 adds none. A signal that is not in the index gives an empty list too, so tests
        // that need the difference call find first.
        for (const Record& record : records(*entry)) values.insert(values.end(), record.Count, record.Value);
        return values;
    }
    std::vector<float> numbers(int32_t number, int16_t channel) const {
        std::vector<float> values;
        for (const auto& value : samples(number, kSignalKindNumber, channel))
            values.push_back(getLE<float>(value.data(), 0));
        return values;
    }

private:
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> book_;
    std::vector<IndexEntry> entries_;
    bool wellFormed_ = false;
};

// The stored form of a number, for comparison with Record::Value: the count byte is not part of
// it.
std::vector<uint8_t> Bytes(float value) {
    std::vector<uint8_t> bytes(4);
    putLE<float>(bytes.data(), 0, value);
    return bytes;
}

std::string Sha256Of(const std::string& path) {
    const std::vector<uint8_t> bytes = qortest::readBytes(path);
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The tests' time in days, as the writer's clock gives it. It is a global because RecordingClock
// is a plain function pointer and FakeClock cannot carry state of its own.
double Now = 0;
double FakeClock() {
    return Now;
}

// One minute as a fraction of a day, about 0.000694, to be added to Now.
constexpr double kMinute = 60000.0 / kMsPerDay;

// Every test starts with no file open, the clock at 2024-03-05 14:07:09 and the data folder in a scratch
// folder, and puts the program-wide state back afterwards.
class DataFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old values are copied out before anything is replaced. Only what has no reset of its
        // own is kept here; settings, trigger state and size limit go back to their defaults
        // instead.
        saved_.connections = Connections;
        saved_.connectionCount = ConnectionCount;
        saved_.basePeriod = BasePeriodMs;
        saved_.exeDir = ExeDir;
        saved_.fileStart = FileStartTime;
        saved_.clock = RecordingClock;
        ResetSystemSettings();
        ResetTriggerState();
        SetLogFolder(scratch_.file("logs"));
        fs::create_directories(scratch_.file("logs"));
        ExeDir = scratch_.path().string();
        DataDir = scratch_.file("data");
        fs::create_directories(DataDir);
        TriggerMode = kTriggerNone;
        // The clock is set before a file can be created, because the start time goes into the
        // file's name and folder.
        Now = EncodeDateTime(2024, 3, 5, 14, 7, 9);
        RecordingClock = &FakeClock;
        ActiveBufferSet = 0;
        WriterFrameCount = 0;
        for (auto& times : WriterCommonTimes) times.clear();
        WriterConnectionTimes.clear();
        LastConnectionFrames.clear();
        UseGivenStartTime = false;
        DataFileSizeLimit = kMaxDataFileBytes;
        FeedMonitorsHook = nullptr;
    }
    void TearDown() override {
        // A test that stopped at a failed assertion may leave a file open. Both closing and
        // nulling are needed, or the next test would find a stale handle and take its file for
        // begun.
        for (std::FILE*& handle : WriterFileHandles) {
            if (handle != nullptr) std::fclose(handle);
            handle = nullptr;
        }
        Connections = saved_.connections;
        ConnectionCount = saved_.connectionCount;
        BasePeriodMs = saved_.basePeriod;
        ExeDir = saved_.exeDir;
        FileStartTime = saved_.fileStart;
        RecordingClock = saved_.clock;
        DataFileSizeLimit = kMaxDataFileBytes;
        FeedMonitorsHook = nullptr;
        MonitorFeedOff = false;
        ResetSystemSettings();
        ResetTriggerState();
        SetLogFolder("");
    }

    // The builders' start: buffers sized, no file open, a file requested for the first frame.
    void Begin(const std::vector<TConnection>& connections) { qortest::BeginWriterRun(connections); }
    // One time step: its time to the common list, then one frame per row (the callback fills the values).
    template <typename Fill>
    bool Step(Fill fill) {
        // The common list gets one time per step, however many rows there are, and it gets it
        // before the frames, as a frame may complete the file and that file must include this
        // step's time.
        WriterCommonTimes[ActiveBufferSet].push_back(Now);
        bool ok = true;
        for (int32_t r = 1; r <= ConnectionCount; ++r) {
            RingFrame frame(r, Now);
            fill(r, frame);
            // WriteFrame stands left of the && so that it runs for the remaining rows even after
            // one has failed; the result still tells of the failure.
            ok = WriteFrame(r, kDataFrameKind, frame.data(), frame.size()) && ok;
        }
        // The period is in milliseconds and Now in days. The next step's frames therefore lie
        // exactly one base period later.
        Now += BasePeriodMs / kMsPerDay;
        return ok;
    }
    // Completes the set that is active now, which need not be set 0, since a change of file
    // switches it. The given start time is dropped so that it does not carry over into a later
    // recording.
    bool Finish() {
        MonitorFeedOff = false;
        const bool ok = FlushDataFile(ActiveBufferSet);
        UseGivenStartTime = false;
        return ok;
    }
    // 9000 time steps (`step` counts them) with a change of file at step 6000, then the end of the file:
    // the names of the two files written.
    template <typename Fill>
    void RecordTwoFiles(int& step, Fill fill, std::string& first, std::string& second) {
        for (; step < 9000; ++step) {
            // By step 6000 the callers' 10 ms period has used up one minute, and the added one
            // makes two, well past their duration of 60000 ms. The request then lets this frame
            // bring the change.
            if (step == 6000) {
                Now += kMinute;
                NewDataFileRequest = -1;
            }
            ASSERT_TRUE(Step(fill)) << step;
            // The first frame creates the file, so its name is known only after step 0.
            if (step == 0) first = CurrentDataFileName;
        }
        // ASSERT macros need a function that returns void, which is why the two names go out
        // through references.
        ASSERT_TRUE(Finish());
        second = CurrentDataFileName;
        ASSERT_NE(first, second);
    }
    std::string LogText() {
        std::string all;
        for (const auto& entry : fs::directory_iterator(scratch_.file("logs")))
            all += qortest::readText(entry.path().string());
        return all;
    }
    // Bytes of the header and the connection section of the current connections.
    static size_t HeadBytes() {
        // The header takes 66 bytes, each connection 358 and each of its channels 1321. One
        // connection with one channel gives 66 + 358 + 1321 = 1745, the position of the first
        // block.
        size_t bytes = 66;
        for (int32_t r = 1; r <= ConnectionCount; ++r) bytes += 358 + 1321 * Connections[r].ChannelCount;
        return bytes;
    }

    qortest::ScratchDir scratch_;

private:
    struct {
        std::vector<TConnection> connections;
        int32_t connectionCount = 0;
        double basePeriod = 0;
        std::string exeDir;
        double fileStart = 0;
        double (*clock)() = nullptr;
    } saved_;
};

TEST_F(DataFileWriterTest, RunsOfEqualValuesAndTheThreeRecordForms) {
    Begin({MakeConnection(7, 1, 10, {{"REAL"}, {"BIT"}, {"BIT"}, {"BIT"}, {"BIT"}, {"CHAR", 5}})});
    // The four bits are channels 2 to 5 and take bit numbers 0 to 3, so channel 5 has the mask 8
    // and channel 2 the mask 1.
    ASSERT_EQ(Connections[1].Channels[5].BitNumber, 3);
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(Step([&](int32_t, RingFrame& frame) {
            frame.number(1, 42.5f).bit(5, i % 2 == 1).bit(2, true).text(6, "ABCDE");
        }));
    }
    ASSERT_TRUE(Finish());
    const WrittenFile file(CurrentDataFileName);
    ASSERT_TRUE(file.wellFormed());

    const std::optional<IndexEntry> constant = file.find(7, kSignalKindNumber, 1);
    ASSERT_TRUE(constant);
    ASSERT_EQ(constant->Offsets.size(), 1u);
    const std::vector<Record> runs = file.block(constant->Offsets[0], kSignalKindNumber);
    // The count is one byte, so 600 equal values need three records: 255 + 255 + 90.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].Count, 255);
    EXPECT_EQ(runs[1].Count, 255);
    EXPECT_EQ(runs[2].Count, 90);
    EXPECT_EQ(runs[2].Value, Bytes(42.5f));

    // A bit is stored as its mask: bit 3 gives 0 and 8.
    const std::vector<std::vector<uint8_t>> bits = file.samples(7, kSignalKindBit, 5);
    // This bit changes at every frame and so fills 600 records of one value each, still within a
    // single block of 3000.
    ASSERT_EQ(bits.size(), 600u);
    EXPECT_EQ(bits[0], std::vector<uint8_t>{0});
    EXPECT_EQ(bits[1], std::vector<uint8_t>{8});
    EXPECT_EQ(file.samples(7, kSignalKindBit, 2)[599], std::vector<uint8_t>{1});

    // A text of 5 characters is kept as 48: the length byte 48, the text and 43 blanks.
    const std::vector<std::vector<uint8_t>> texts = file.samples(7, kSignalKindText, 6);
    ASSERT_EQ(texts.size(), 600u);
    std::vector<uint8_t> expected{48, 'A', 'B', 'C', 'D', 'E'};
    // 49 bytes: the length byte and 48 characters, of which the first five are the text.
    expected.resize(49, ' ');
    EXPECT_EQ(texts[0], expected);
}

TEST_F(DataFileWriterTest, TheFullBlockIsWrittenAtThe3001stChangingFrame) {
    Begin({MakeConnection(7, 1, 10, {{"REAL"}})});
    int value = 0;
    // A new value at every frame makes every run one frame long, so records and frames can be
    // counted alike.
    const auto changing = [&](int32_t, RingFrame& frame) { frame.number(1, static_cast<float>(++value)); };
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(Step(changing));
    std::FILE* file = WriterFileHandles[ActiveBufferSet];
    ASSERT_NE(file, nullptr);
    // The position still equals the size of the head: the 3000th value fills the last record, but
    // the block goes out only when a further record is needed.
    EXPECT_EQ(std::ftell(file), static_cast<long>(HeadBytes())) << "the 3000th value opens no block yet";
    ASSERT_TRUE(Step(changing));
    // The full block adds its 2-byte count and 3000 records of 5 bytes, 15002 bytes in all.
    EXPECT_EQ(std::ftell(file), static_cast<long>(HeadBytes() + 2 + 15000));
    ASSERT_TRUE(Finish());

    const WrittenFile written(CurrentDataFileName);
    const std::optional<IndexEntry> entry = written.find(7, kSignalKindNumber, 1);
    ASSERT_TRUE(entry);
    // The second block holds the one value left over, written when the file is completed.
    ASSERT_EQ(entry->Offsets.size(), 2u);
    EXPECT_EQ(entry->Offsets[0], HeadBytes());
    const std::vector<Record> full = written.block(entry->Offsets[0], kSignalKindNumber);
    ASSERT_EQ(full.size(), 3000u);
    EXPECT_EQ(full[2999].Count, 1);
    EXPECT_EQ(full[2999].Value, Bytes(3000));
    const std::vector<float> samples = written.numbers(7, 1);
    ASSERT_EQ(samples.size(), 3001u);
    for (int i = 0; i < 3001; ++i) ASSERT_EQ(samples[i], static_cast<float>(i + 1)) << i;
}

TEST_F(DataFileWriterTest, HeaderSectionTimeListsAndIndexFollowTheLayout) {
    // Row 1 is an ordinary connection, row 2 has kind 6 and therefore a time list of its own, and
    // row 3 stays without values, so one file shows all three cases.
    Begin({MakeConnection(11, 1, 10, {{"REAL"}, {"INT"}, {"BIT"}}),
           MakeConnection(12, 6, 10, {{"REAL"}, {"REAL"}}), MakeConnection(13, 1, 10, {{"REAL"}})});
    // The given start time differs from the clock on purpose: the header must show the given one,
    // the index the time of the first value.
    UseGivenStartTime = true;
    GivenStartTime = EncodeDateTime(2023, 12, 24, 18, 0, 0);
    const double firstValueTime = Now;
    std::vector<std::vector<uint8_t>> ownTimes;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(Step([&](int32_t row, RingFrame& frame) {
            if (row == 3) {
                // Ten bytes end inside the frame's time, which lies at bytes 6 to 13, so no
                // channel value is left.
                frame.bytes().resize(10);  // row 3 never delivers a value
                return;
            }
            frame.number(1, static_cast<float>(row * 100 + i));
            // Keeps the eight time bytes of each frame of row 2 as they are, for a byte comparison
            // with the list in the file.
            if (row == 2) ownTimes.emplace_back(frame.bytes().begin() + 6, frame.bytes().begin() + 14);
        }));
    }
    // The count goes by time step, not by frame: ten steps with three rows each give 10, not 30.
    EXPECT_EQ(WriterFrameCount, 10u);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(WriterFrameCount, 0u);

    const WrittenFile file(CurrentDataFileName);
    const std::vector<uint8_t>& bytes = file.bytes();
    ASSERT_GT(bytes.size(), HeadBytes());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 20), "rDdfvcbvrdrf^&@!58@r");
    // The header is not scrambled and its fields have fixed places: start time at 20, number of
    // connections at 28, base period at 30, frame count at 38. The connection section follows at
    // 66.
    EXPECT_EQ(getLE<double>(bytes.data(), 20), GivenStartTime);
    EXPECT_EQ(getLE<int16_t>(bytes.data(), 28), 3);
    EXPECT_EQ(getLE<double>(bytes.data(), 30), BasePeriodMs);
    EXPECT_EQ(getLE<int32_t>(bytes.data(), 38), 10);
    EXPECT_EQ(bytes[64], 2);
    for (size_t i = 42; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[65], 0);
    // The expected section is built from the same image functions the program has, so what is
    // checked here is the sequence: each connection directly followed by its channels.
    std::vector<uint8_t> section;
    for (int32_t r = 1; r <= 3; ++r) {
        const std::vector<uint8_t> connection = ConnectionImage(Connections[r]);
        section.insert(section.end(), connection.begin(), connection.end());
        for (int c = 1; c <= Connections[r].ChannelCount; ++c) {
            const std::vector<uint8_t> channel = ChannelImage(Connections[r].Channels[c]);
            section.insert(section.end(), channel.begin(), channel.end());
        }
    }
    EXPECT_TRUE(std::equal(section.begin(), section.end(), bytes.begin() + 66));

    // Index: every signal in connection and channel order, then the own list of the kind-6 connection,
    // then the common list.
    ASSERT_TRUE(file.wellFormed());
    const std::vector<IndexEntry>& entries = file.entries();
    // Six signals (3 + 2 + 1) and two time lists.
    ASSERT_EQ(entries.size(), 8u);
    const std::vector<std::tuple<int32_t, uint8_t, int16_t>> order = {
        {11, 5, 1}, {11, 5, 2}, {11, 9, 3}, {12, 5, 1}, {12, 5, 2}, {0, 0, 0}, {12, 10, 0}, {0, 10, 0}};
    for (size_t e = 0; e < entries.size(); ++e) {
        EXPECT_EQ(entries[e].Marker, 17) << e;
        if (e == 5) continue;  // the signal that never had a value keeps a zero head
        EXPECT_EQ(entries[e].Number, std::get<0>(order[e])) << e;
        EXPECT_EQ(entries[e].Kind, std::get<1>(order[e])) << e;
        EXPECT_EQ(entries[e].Channel, std::get<2>(order[e])) << e;
    }
    EXPECT_EQ(entries[0].Date, DateTimeToBcd(firstValueTime));
    // A signal without a value still has its last block: one entry of repeat count 0.
    ASSERT_EQ(entries[5].Offsets.size(), 1u);
    const std::vector<Record> empty = file.block(entries[5].Offsets[0], kSignalKindNumber);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].Count, 0);

    // A time list is stored plain, eight bytes per step. Ten steps make 80 bytes, the length given
    // in the last four date bytes, and the tenth time starts at 72.
    const IndexEntry& own = entries[6];
    ASSERT_EQ(own.Offsets.size(), 1u);
    EXPECT_EQ(getLE<uint32_t>(own.Date.data(), 4), 80u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + own.Offsets[0], bytes.begin() + own.Offsets[0] + 8),
              ownTimes[0]);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + own.Offsets[0] + 72, bytes.begin() + own.Offsets[0] + 80),
              ownTimes[9]);
    const IndexEntry& common = entries[7];
    EXPECT_EQ(getLE<uint32_t>(common.Date.data(), 4), 80u);
    // The common list follows the own list without a gap.
    EXPECT_EQ(common.Offsets[0], own.Offsets[0] + 80);
    EXPECT_EQ(getLE<double>(bytes.data(), common.Offsets[0]), firstValueTime);

    EXPECT_EQ(file.numbers(12, 1), (std::vector<float>{200, 201, 202, 203, 204, 205, 206, 207, 208, 209}));
    // The empty record found above unfolds to no samples, so a signal without values reads as an
    // empty list and not as zeros.
    EXPECT_TRUE(file.samples(13, kSignalKindNumber, 1).empty());
}

TEST_F(DataFileWriterTest, TimeStampFramesAndLastFrames) {
    Begin({MakeConnection(7, 1, 10, {{"REAL"}})});
    // The hook's lambda captures nothing, so its counter has to be static; it is zeroed here
    // because a static keeps its value when the test is repeated in one run.
    static int fed = 0;
    fed = 0;
    FeedMonitorsHook = [](int32_t, const uint8_t*, int32_t) { ++fed; };
    std::vector<uint8_t> stamp(22, 0);
    // A time-stamp frame carries its time at byte 14, the last eight of its 22 bytes, and not at
    // byte 6 as a data frame does.
    putLE<double>(stamp.data(), 14, 45000.5);
    ASSERT_TRUE(WriteFrame(1, kTimeStampFrameKind, stamp.data(), static_cast<int32_t>(stamp.size())));
    EXPECT_EQ(WriterCommonTimes[0], std::vector<double>{45000.5});
    EXPECT_EQ(WriterFileHandles[0], nullptr) << "a time-stamp frame starts no file";

    RingFrame frame(1, Now);
    frame.number(1, 3.5f);
    ASSERT_TRUE(WriteFrame(1, kDataFrameKind, frame.data(), frame.size()));
    // Rows count from 1 and the kept frames from 0, so row 1 is found at index 0.
    EXPECT_EQ(LastConnectionFrames[0], frame.bytes());
    EXPECT_EQ(fed, 0) << "the feed is off";
    MonitorFeedOff = false;
    ASSERT_TRUE(WriteFrame(1, kDataFrameKind, frame.data(), frame.size()));
    EXPECT_EQ(fed, 1);
    EXPECT_FALSE(WriteFrame(5, kDataFrameKind, frame.data(), frame.size())) << "no such row";
}

TEST_F(DataFileWriterTest, ANewFileStartsOnRequestAfterTheDuration) {
    Begin({MakeConnection(7, 1, 60000, {{"REAL"}})});
    ASSERT_EQ(BasePeriodMs, 60000);
    DataFileDurationMs = 600000;
    float value = 0;
    const auto fill = [&](int32_t, RingFrame& frame) { frame.number(1, ++value); };
    const double start = Now;
    // Frames one millisecond after each whole minute, so that the tenth minute has surely passed.
    const auto atMinute = [&](int minute) {
        // Sets the time from the start rather than adding to it, so the period that Step adds
        // afterwards does not pile up and rounding cannot grow.
        Now = start + minute * kMinute + (minute > 0 ? 1 / kMsPerDay : 0);
    };
    ASSERT_TRUE(Step(fill));  // minute 0 creates the first file
    const std::string first = CurrentDataFileName;
    EXPECT_EQ(NewDataFileRequest, 0);
    for (int minute = 1; minute <= 9; ++minute) {
        // The request comes at minute 5 but the duration is 600000 ms, ten minutes, so it has to
        // stay pending through minute 9.
        if (minute == 5) NewDataFileRequest = -1;
        atMinute(minute);
        ASSERT_TRUE(Step(fill));
        EXPECT_EQ(CurrentDataFileName, first) << minute;
    }
    EXPECT_EQ(WriterFrameCount, 10u);
    atMinute(10);
    ASSERT_TRUE(Step(fill));
    const std::string second = CurrentDataFileName;
    EXPECT_NE(second, first);
    EXPECT_EQ(ActiveBufferSet, 1);
    // The frame of minute 10 triggers the change yet is still stored in the old file. That gives
    // the old file 11 values, from minutes 0 to 10, and the new one starts its count at 0.
    EXPECT_EQ(WriterFrameCount, 0u) << "the finished file took the count";
    EXPECT_EQ(WriterFileHandles[0], nullptr);

    const WrittenFile finished(first);
    EXPECT_EQ(getLE<int32_t>(finished.bytes().data(), 38), 11) << "the frame that caused the change included";
    EXPECT_EQ(finished.numbers(7, 1).size(), 11u);
    const std::vector<uint8_t> newHead = qortest::readBytes(second);
    ASSERT_GE(newHead.size(), 42u);
    // The frame count in the header stays 0 while the file is being written; the number is put in
    // when the file is completed.
    EXPECT_EQ(getLE<int32_t>(newHead.data(), 38), 0);

    for (int minute = 11; minute <= 30; ++minute) {
        atMinute(minute);
        ASSERT_TRUE(Step(fill));
    }
    EXPECT_EQ(CurrentDataFileName, second) << "without a new request the file goes on, whatever its age";
    ASSERT_TRUE(Finish());
    const WrittenFile last(second);
    const std::vector<float> values = last.numbers(7, 1);
    // Minutes 11 to 30 give 20 frames. The value rises by one per frame from 1 at minute 0, so the
    // new file begins with 12.
    ASSERT_EQ(values.size(), 20u);
    EXPECT_EQ(values.front(), 12.0f);
    EXPECT_EQ(getLE<int32_t>(last.bytes().data(), 38), 20);
}

TEST_F(DataFileWriterTest, TheSizeLimitHoldsWithoutARequest) {
    Begin({MakeConnection(7, 1, 10, {{"REAL"}, {"REAL"}, {"REAL"}})});
    // The head takes 66 + 358 + 3 * 1321 = 4387 bytes. The three signals change at every frame, so
    // at frame 3001 they write three blocks of 15002 bytes together: two would make 34391 bytes,
    // the third brings 49393 and passes the limit.
    DataFileSizeLimit = 40000;
    float value = 0;
    const auto fill = [&](int32_t, RingFrame& frame) {
        ++value;
        frame.number(1, value).number(2, -value).number(3, value * 2);
    };
    ASSERT_TRUE(Step(fill));
    const std::string first = CurrentDataFileName;
    ASSERT_EQ(NewDataFileRequest, 0);
    for (int i = 1; i < 3500; ++i) ASSERT_TRUE(Step(fill));
    const std::string second = CurrentDataFileName;
    EXPECT_NE(second, first);
    ASSERT_TRUE(Finish());
    EXPECT_NE(LogText().find("The file data size is greater than 40000!"), std::string::npos);

    const std::vector<float> a = WrittenFile(first).numbers(7, 2);
    const std::vector<float> b = WrittenFile(second).numbers(7, 2);
    // As with a requested change, the frame that passes the limit belongs to the old file: 3001
    // values there and 499 in the next.
    ASSERT_EQ(a.size(), 3001u);
    ASSERT_EQ(a.size() + b.size(), 3500u) << "no frame is lost at the change";
    // Signal 2 carries the negated counter, so the first value after the change is that of frame
    // 3002.
    EXPECT_EQ(b.front(), -3002.0f);
}

// When a new file is due, by the request with the trigger, its hold and the duration (the trigger channel
// itself is not evaluated here: channel 0).
TEST_F(DataFileWriterTest, TheTriggerDecidesWhenTheNextFileStarts) {
    struct Case {
        const char* name;
        int16_t mode;
        bool fired;
        bool hold;
        bool requested;
        int minutes;  // after the file's start
        bool newFile;
    };
    // The duration is ten minutes. The first case shows that a fired trigger does not wait for it,
    // the second that without a request even a fired trigger changes nothing, and the last that
    // the hold counts only when a trigger mode is set.
    const Case cases[] = {
        {"fired, early", kTriggerGreater, true, true, true, 1, true},
        {"fired, not requested", kTriggerGreater, true, false, false, 20, false},
        {"held after the duration", kTriggerGreater, false, true, true, 20, false},
        {"released after the duration", kTriggerLess, false, false, true, 20, true},
        {"released, early", kTriggerEqual, false, false, true, 9, false},
        {"no trigger, after the duration", kTriggerNone, false, true, true, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Begin({MakeConnection(7, 1, 10, {{"REAL"}})});
        DataFileDurationMs = 600000;
        TriggerChannel = 0;
        const auto fill = [](int32_t, RingFrame& frame) { frame.number(1, 1); };
        ASSERT_TRUE(Step(fill));
        const std::string first = CurrentDataFileName;
        // The trigger is set up after the first frame, so that it bears on the second frame alone
        // and not on the creation of the first file.
        TriggerMode = c.mode;
        TriggerNewFile = c.fired;
        TriggerHold = c.hold;
        NewDataFileRequest = c.requested ? -1 : 0;
        // One millisecond past the whole minute: 9 minutes stay below the duration of 600000 ms,
        // while 10 minutes are surely beyond it despite rounding.
        Now = FileStartTime + c.minutes * kMinute + 1 / kMsPerDay;
        ASSERT_TRUE(Step(fill));
        EXPECT_EQ(CurrentDataFileName != first, c.newFile);
        if (c.newFile) {
            EXPECT_FALSE(TriggerNewFile) << "the change takes the trigger's edge";
        }
        ASSERT_TRUE(Finish());
        // Edge and hold would otherwise reach into the next case, whose first frame has to start a
        // file under plain conditions.
        ResetTriggerState();
        Now += kMinute;  // the next case's file gets a name of its own
    }
}

// A file whose creation failed still counts as begun: at the next change its set is switched and
// completed, so that the frames kept for it do not end up in the next file.
TEST_F(DataFileWriterTest, AFailedCreationIsCompletedAtTheNextChange) {
    // The parent folder does not exist, so the folder of the day cannot be made below it and the
    // creation fails.
    DataDir = scratch_.file("missing") + "/deeper";
    Begin({MakeConnection(7, 1, 10, {{"REAL"}})});
    EXPECT_FALSE(Step([](int32_t, RingFrame& frame) { frame.number(1, 1); }));
    ASSERT_EQ(ActiveBufferSet, 0);

    DataDir = scratch_.file("data");
    // Request and fired trigger together make the change due at once, without waiting for the
    // duration.
    NewDataFileRequest = -1;
    TriggerNewFile = true;
    // The value 2 arrives with the frame that causes the change and so still belongs to the failed
    // file. It is lost with the value 1, and the new file holds just 3 and 4.
    EXPECT_FALSE(Step([](int32_t, RingFrame& frame) { frame.number(1, 2); }))
        << "the frames of the file that could not be created are lost, and that is said";
    EXPECT_EQ(ActiveBufferSet, 1);
    ASSERT_NE(WriterFileHandles[1], nullptr);
    for (const float value : {3.0f, 4.0f})
        EXPECT_TRUE(Step([value](int32_t, RingFrame& frame) { frame.number(1, value); }));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(WrittenFile(CurrentDataFileName).numbers(7, 1), (std::vector<float>{3, 4}));
}

// The data-file opening reads back what the writer put into the header and the connection section.
TEST_F(DataFileWriterTest, AWrittenFileOpensThroughTheDataFileOpening) {
    Begin({MakeConnection(21, 1, 2, {{"REAL", 0, "Speed"}, {"BIT"}, {"STRING", 12, "Coil"}}),
           MakeConnection(22, 6, 2, {{"DINT"}, {"WORD"}})});
    // Opening a file fills the same Connections table the writer used, so the expected rows are
    // copied first.
    const std::vector<TConnection> written(Connections.begin(), Connections.end());
    const double basePeriod = BasePeriodMs;
    UseGivenStartTime = true;
    GivenStartTime = EncodeDateTime(2024, 1, 2, 3, 4, 5, 600);
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(
            Step([&](int32_t row, RingFrame& frame) { frame.number(1, static_cast<float>(row + i)); }));
    }
    ASSERT_TRUE(Finish());
    const int16_t savedMode = DataSourceMode;
    // The table is emptied so that whatever the checks below find in it must come from the file.
    Connections.assign(1, TConnection{});
    ConnectionCount = 0;

    ASSERT_TRUE(OpenDataFiles(0, CurrentDataFileName, false));
    ASSERT_EQ(OpenedDataFileCount, 1);
    const TOpenedDataFile& opened = OpenedDataFiles[0];
    EXPECT_EQ(opened.Format, 80);
    EXPECT_EQ(opened.StartTime, GivenStartTime);
    EXPECT_EQ(opened.FrameCount, 25);
    EXPECT_EQ(opened.Clock, basePeriod);
    EXPECT_EQ(opened.FileConnectionCount, 2);
    ASSERT_EQ(ConnectionCount, 2);
    for (int32_t r = 1; r <= 2; ++r) {
        EXPECT_EQ(Connections[r].Number, written[r].Number);
        EXPECT_EQ(Connections[r].Kind, written[r].Kind);
        ASSERT_EQ(Connections[r].ChannelCount, written[r].ChannelCount);
        for (int c = 1; c <= written[r].ChannelCount; ++c) {
            EXPECT_EQ(Connections[r].Channels[c].Name, written[r].Channels[c].Name);
            EXPECT_EQ(Connections[r].Channels[c].Type, written[r].Channels[c].Type);
            EXPECT_EQ(Connections[r].Channels[c].RingOffset, written[r].Channels[c].RingOffset);
        }
    }
    CloseOpenedDataFiles();
    // The fixture does not save the data source mode, so a test that opens files puts it back
    // itself.
    DataSourceMode = savedMode;
}

// A file written by the writer loads through the format-80 sample reader, sample for sample: numbers that
// change at every frame (several full blocks), long runs, bits and texts.
TEST_F(DataFileWriterTest, AWrittenFileLoadsSampleForSampleThroughTheFormat80Reader) {
    Begin({MakeConnection(31, 1, 2, {{"REAL"}, {"BIT"}, {"BIT"}, {"CHAR", 6}, {"REAL"}})});
    // With a new value at every frame, 7000 frames give two full blocks of 3000 records and a last
    // one of 1000, so the reader has to cross block borders.
    constexpr int kFrames = 7000;
    std::vector<float> changing, bit1, bit2, constant;
    std::vector<std::string> texts;
    for (int i = 0; i < kFrames; ++i) {
        changing.push_back(static_cast<float>(i) * 0.25f - 100);
        bit1.push_back(i % 3 == 0 ? 1.0f : 0.0f);
        bit2.push_back(i < 4000 ? 1.0f : 0.0f);
        constant.push_back(i < 6000 ? 7.5f : 8.5f);
        // The text changes every 700 frames, from T0 to T9, which gives runs longer than the 255
        // one record can hold.
        texts.push_back("T" + std::to_string(i / 700));
        ASSERT_TRUE(Step([&](int32_t, RingFrame& frame) {
            frame.number(1, changing.back())
                .bit(2, bit1.back() != 0)
                .bit(3, bit2.back() != 0)
                .text(4, texts.back())
                .number(5, constant.back());
        }));
    }
    ASSERT_TRUE(Finish());
    const int16_t savedMode = DataSourceMode;
    ASSERT_TRUE(OpenDataFiles(0, CurrentDataFileName, false));
    // Curves and block indexes are program-wide; they are emptied so that the samples compared
    // below come from this file.
    EmptyCurveBuffers();
    ReleaseBlockIndexes();
    const auto load = [](int16_t channel, uint8_t valueKind) {
        TSampleReadRequest request;
        request.FileRow = 0;
        request.ConnectionNumber = 31;
        request.ConnectionIndex = 1;
        request.ChannelNumber = channel;
        // The buffer index equals the channel number, so CurveValues[1] belongs to channel 1, and
        // the text channel 4 is found in CurveStrings[4].
        request.BufferIndex = channel;
        request.ValueKind = valueKind;
        ReadChannelSamplesV32(request);
    };
    load(1, kValueKindNumber);
    load(2, kValueKindBit);
    load(3, kValueKindBit);
    load(4, kValueKindText);
    load(5, kValueKindNumber);
    EXPECT_EQ(CurveValues[1], changing);
    EXPECT_EQ(CurveValues[2], bit1);
    EXPECT_EQ(CurveValues[3], bit2);
    EXPECT_EQ(CurveValues[5], constant);
    ASSERT_EQ(CurveStrings[4].size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // The channel's 6 frame bytes (the text and its zero fill), then blanks up to 48 characters.
        const std::string stored = texts[i] + std::string(6 - texts[i].size(), '\0') + std::string(42, ' ');
        ASSERT_EQ(CurveStrings[4][i], stored) << i;
    }
    EXPECT_EQ(CurveBufferInfos[1].SampleCount, kFrames);
    EXPECT_FALSE(fs::exists(CurrentDataFileName + ".bad"));
    CloseOpenedDataFiles();
    EmptyCurveBuffers();
    ReleaseBlockIndexes();
    DataSourceMode = savedMode;
}

TEST_F(DataFileWriterTest, FileNamesAndNoFileIsOverwritten) {
    DataFilePrefix = "Line1";
    const double start = EncodeDateTime(2024, 3, 5, 14, 7, 9);
    // The composed name separates its folders with backslashes. The check of the created file
    // further down shows that they become real folders on disk.
    EXPECT_EQ(ComposeDataFileName(start), DataDir + "\\2024-03-05\\Line1 20240305_140709.dat");

    DataFileSuffix = "Mill";
    // Product parts are joined without a separator, so C1, an empty part and 23 give C123. The
    // specification parts are each preceded by an underscore, and slashes within a value become
    // underscores, as they would otherwise open folders.
    DOVFilename.ProductIdParts[0].CurrentValue = "C1";
    DOVFilename.ProductIdParts[2].CurrentValue = "23";
    DOVFilename.SpecParts[1].CurrentValue = "5.75";
    DOVFilename.SpecParts[3].CurrentValue = "a/b\\c";
    EXPECT_EQ(ComposeDataFileName(start),
              DataDir + "\\2024-03-05\\Line1 20240305_140709 Mill_C123_5.75_a_b_c.dat");
    // Without a product id its underscore goes as well, so no double underscore is left in the
    // name.
    DOVFilename.ProductIdParts = {};
    EXPECT_EQ(ComposeDataFileName(start),
              DataDir + "\\2024-03-05\\Line1 20240305_140709 Mill_5.75_a_b_c.dat");

    DataFileSuffix.clear();
    DOVFilename = {};
    Begin({MakeConnection(7, 1, 10, {{"REAL"}})});
    UseGivenStartTime = true;
    GivenStartTime = start;
    ASSERT_TRUE(CreateDataFile(0));
    const std::string first = CurrentDataFileName;
    EXPECT_EQ(fs::path(first), fs::path(DataDir) / "2024-03-05" / "Line1 20240305_140709.dat");
    ASSERT_TRUE(FlushDataFile(0));
    const std::vector<uint8_t> firstBytes = qortest::readBytes(first);

    // The clock has not moved, so this file starts in the same second as the first and would get
    // the same name; it takes the ending _2 instead.
    ASSERT_TRUE(CreateDataFile(0));
    EXPECT_EQ(fs::path(CurrentDataFileName).filename(), "Line1 20240305_140709_2.dat");
    ASSERT_TRUE(FlushDataFile(0));
    EXPECT_EQ(qortest::readBytes(first), firstBytes) << "an existing data file is never written over";
}

TEST_F(DataFileWriterTest, TheFirstFrameNamesTheFirstFile) {
    Begin({MakeConnection(7, 1, 10, {{"REAL"}, {"CHAR", 8}})});
    // Row and channel say where a name part gets its value. The name must therefore be composed
    // from the frame that creates the file: the text COIL42 from channel 2 and 1.5, written as
    // 1.50, from channel 1.
    DOVFilename.ProductIdParts[0].ConnectionIndex = 1;
    DOVFilename.ProductIdParts[0].Channel = 2;
    DOVFilename.SpecParts[0].ConnectionIndex = 1;
    DOVFilename.SpecParts[0].Channel = 1;
    ASSERT_TRUE(Step([](int32_t, RingFrame& frame) { frame.text(2, "COIL42").number(1, 1.5f); }));
    EXPECT_EQ(fs::path(CurrentDataFileName).filename(), "20240305_140709_COIL42_1.50.dat");
    ASSERT_TRUE(Finish());
}

std::vector<std::string> ToldWriterFailures;
void RecordWriterFailure(const TWriteOutcome& outcome) {
    // Failures of the log file reach the same reporter and are left out, so that the counts below
    // speak of data files alone.
    if (fs::path(outcome.FileName).extension() != ".log") ToldWriterFailures.push_back(outcome.FileName);
}

// Each failure is logged and told to the user once per file (the writer's telling), however many writes
// fail after it.
TEST_F(DataFileWriterTest, WriteErrorsAreReportedNotHidden) {
    ToldWriterFailures.clear();
    SetAppendFailureReporter(RecordWriterFailure);
    DataDir = scratch_.file("missing") + "/deeper";
    Begin({MakeConnection(7, 1, 10, {{"REAL"}})});
    EXPECT_FALSE(Step([](int32_t, RingFrame& frame) { frame.number(1, 1); }));
    EXPECT_NE(LogText().find("Create data file failed!"), std::string::npos);
    // The folder of the day could not be made (its parent is missing): the folder is told, not the file.
    ASSERT_EQ(ToldWriterFailures.size(), 1u);
    EXPECT_EQ(ToldWriterFailures[0], fs::path(CurrentDataFileName).parent_path().string());
    // The second failed frame is not told again; the total of two tellings checked at the end
    // depends on that.
    EXPECT_FALSE(Step([](int32_t, RingFrame& frame) { frame.number(1, 2); })) << "still no file";
    EXPECT_FALSE(Finish());

    // A file that cannot grow: the block writes fail (once the stream's buffer goes to the file), and the
    // frames and the completion say so.
    DataDir = scratch_.file("data");
    Begin({MakeConnection(7, 1, 10, {{"REAL"}, {"REAL"}, {"REAL"}})});
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, since an ordinary process may not raise a hard limit again.
    // The head of 4387 bytes and one block fit into 30000 bytes, a second block does not.
    small.rlim_cur = 30000;
    // By default this signal ends the process when a file passes its limit. Ignored, it lets the
    // write fail with an error, which is the case to be tested.
    sighandler_t savedHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool allStored = true;
    float value = 0;
    // Full blocks fall due at frames 3001, 6001, 9001 and 12001, so the last frame still sets off
    // a round of block writes.
    for (int i = 0; i < 12001; ++i) {
        ++value;
        allStored = Step([&](int32_t, RingFrame& frame) {
                        frame.number(1, value).number(2, -value).number(3, value);
                    }) &&
                    allStored;
    }
    const bool completed = Finish();
    // Limit, signal and reporter hold for the whole process. They are put back before the checks,
    // because a failed ASSERT leaves the test at once.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedHandler);
    SetAppendFailureReporter(nullptr);
    EXPECT_FALSE(allStored);
    EXPECT_FALSE(completed);
    EXPECT_NE(LogText().find(", sData, 3000, Write data file failed! "), std::string::npos);
    ASSERT_EQ(ToldWriterFailures.size(), 2u);
    EXPECT_EQ(ToldWriterFailures[1], CurrentDataFileName);
}

// The bytes of two whole files of a fixed recording stay what they were: every record form, runs that end
// at 255 and beyond, full blocks (one that ends in a prepared run of no values), a frame cut after its
// first value, a signal whose first value comes late, a connection with its own time list and a change of
// file. A change of the writer that alters any byte of the output shows here.
TEST_F(DataFileWriterTest, AFixedRecordingGivesTheSameBytes) {
    Begin({MakeConnection(21, 1, 10,
                          {{"REAL"},
                           {"REAL"},
                           {"INT"},
                           {"BIT"},
                           {"BIT"},
                           {"BIT"},
                           {"CHAR", 8},
                           {"REAL"},
                           {"REAL"},
                           {"REAL"}}),
           MakeConnection(22, 6, 10, {{"REAL"}, {"REAL"}, {"BIT"}})});
    DataFileDurationMs = 60000;
    uint32_t seed = 12345;
    // A generator of its own, with unsigned arithmetic that wraps at 32 bits, gives the same
    // numbers on every platform. The digests depend on the order of the draws, so an added or
    // moved call changes them.
    const auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int step = 0;
    int runLeft = 0;
    float runValue = 0;
    const auto fill = [&](int32_t row, RingFrame& frame) {
        if (row == 1) {
            if (runLeft-- <= 0) {
                const uint32_t lengths[] = {1, 1, 2, 254, 255, 256, 300, 7};
                // One is taken off because the current frame already uses up one value: a length
                // of 2 sets 1, the next frame brings it to 0, and the one after draws anew.
                runLeft = static_cast<int>(lengths[random() % 8]) - 1;
                runValue = static_cast<float>(random() % 1000);
            }
            // The chained calls are evaluated from left to right, so the draw for channel 6 comes
            // before that for channel 10.
            frame.number(1, static_cast<float>(step) * 0.25f)
                .number(2, 42.5f)
                .number(3, static_cast<float>(step / 255))
                .bit(4, step % 2 == 0)
                .bit(5, (step / 300) % 2 == 1)
                .bit(6, random() % 4 == 0)
                .text(7, "T" + std::to_string(step / 7 % 1000))
                .number(8, runValue)
                .number(9, step < 2998 ? static_cast<float>(step) : -1.0f)
                .number(10, static_cast<float>(random() % 3));
            return;
        }
        frame.number(1, static_cast<float>(step % 17))
            .number(2, static_cast<float>(step / 3))
            .bit(3, step % 5 == 0);
        // The cut leaves the header and one 4-byte number. As step 0 is cut too, channels 2 and 3
        // of this connection get their first value at step 1.
        if (step == 0 || step % 97 == 50) frame.bytes().resize(kFrameHeaderBytes + 4);  // only channel 1
    };
    std::string first, second;
    // A fatal failure inside the helper returns only from the helper; this wrapper ends the test
    // as well, before files that were not finished are read.
    ASSERT_NO_FATAL_FAILURE(RecordTwoFiles(step, fill, first, second));
    const WrittenFile firstFile(first);
    const std::optional<IndexEntry> prepared = firstFile.find(21, kSignalKindNumber, 9);
    ASSERT_TRUE(prepared && !prepared->Offsets.empty());
    const std::vector<Record> full = firstFile.block(prepared->Offsets[0], kSignalKindNumber);
    // Channel 9 changes at steps 0 to 2997 and fills records 0 to 2997. From step 2998 it stays at
    // -1, so record 2998 reaches 255, and the record prepared after it is the 3000th and last of
    // the block.
    ASSERT_EQ(full.size(), 3000u);
    EXPECT_EQ(full[2998].Count, 255);
    EXPECT_EQ(full[2999].Count, 0) << "the run prepared after 255 equal values ends the full block";
    EXPECT_EQ(fs::file_size(first), 284613u);
    EXPECT_EQ(Sha256Of(first), "7b087bf56df6de8fa5834bb101d40af28aa97a98cb6f06891bfaa7008590a36a");
    EXPECT_EQ(fs::file_size(second), 144055u);
    EXPECT_EQ(Sha256Of(second), "dd4a4fba9298ff766a6f6e2d861cac114ab4a0a462384dca75f5f1ab00aa3de5");
}

// A wide connection, whose numbers are counted eight signals at a time where eight lie side by side in the
// frame: every value pattern (changing at every frame, constant, runs around 255, mostly changing, slow
// steps) in every position of such a group and outside one, frames cut after the fifth value (so that
// most signals get their first value late, and later ones miss values) and a change of file. The samples
// read back are the values given, and the bytes of both files stay what they were.
TEST_F(DataFileWriterTest, AWideRecordingGivesTheSameBytes) {
    // Channels 1 to 17 are REAL, 18 is a bit and 19 to 29 are INT. Neither 17 nor 11 is a multiple
    // of eight, so signals remain on both sides of the bit that do not fit into a full group.
    std::vector<ChannelSpec> specs(17, ChannelSpec{"REAL"});
    specs.push_back({"BIT"});
    specs.insert(specs.end(), 11, ChannelSpec{"INT"});
    Begin({MakeConnection(31, 1, 10, specs)});
    constexpr int kChannels = 29;
    constexpr int kBitChannel = 18;
    constexpr int kCutChannels = 5;
    DataFileDurationMs = 60000;
    uint32_t seed = 777;
    const auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // The arrays have one element more than there are channels, so that they can be indexed by the
    // channel number from 1.
    std::array<float, kChannels + 1> value{};
    std::array<int, kChannels + 1> runLeft{};
    std::array<std::vector<float>, kChannels + 1> given;
    int step = 0;
    const auto next = [&](int c) {
        // The pattern repeats every five channels and a group has eight, so the same pattern falls
        // on different positions from group to group.
        switch (c % 5) {
            case 0:
                return static_cast<float>(step) * 0.5f + static_cast<float>(c);
            case 1:
                return static_cast<float>(c);
            case 2:
                if (runLeft[c]-- > 0) return value[c];
                runLeft[c] = static_cast<int>(std::array{1, 2, 3, 254, 255, 256, 511, 600}[random() % 8]) - 1;
                return static_cast<float>(random() % 1000);
            case 3:
                // About one frame in eight repeats the value before it, which mixes runs of two or
                // more into a signal that otherwise changes.
                return random() % 8 == 0 ? value[c] : static_cast<float>(step + c);
            default:
                return static_cast<float>(step / 40);
        }
    };
    const auto fill = [&](int32_t, RingFrame& frame) {
        // The first 100 steps are cut, and after them step 147 and every 97th from there, so gaps
        // occur at the beginning and in mid-recording.
        const bool cut = step < 100 || step % 97 == 50;
        for (int c = 1; c <= kChannels; ++c) {
            if (c == kBitChannel) {
                frame.bit(c, step % 3 == 0);
                continue;
            }
            // The value is drawn even when the cut will remove it, which keeps the random sequence
            // and the run counters independent of the cuts. Only values that stay in the frame are
            // noted in given.
            value[c] = next(c);
            frame.number(c, value[c]);
            if (!cut || c <= kCutChannels) given[c].push_back(value[c]);
        }
        if (cut) frame.bytes().resize(kFrameHeaderBytes + 4 * kCutChannels);
    };
    std::string first, second;
    ASSERT_NO_FATAL_FAILURE(RecordTwoFiles(step, fill, first, second));
    // The values of both files are joined before the comparison, so a sample lost, doubled or
    // moved at the change of file shows as a difference.
    for (int c = 1; c <= kChannels; ++c) {
        if (c == kBitChannel) continue;
        std::vector<float> read = WrittenFile(first).numbers(31, static_cast<int16_t>(c));
        const std::vector<float> more = WrittenFile(second).numbers(31, static_cast<int16_t>(c));
        read.insert(read.end(), more.begin(), more.end());
        EXPECT_EQ(read, given[c]) << "channel " << c;
    }
    EXPECT_EQ(Sha256Of(first), "525c1e3eda5d2d6d6423a7e472cdd873848c093ad74d6d29abc1c2823a9d6a12");
    EXPECT_EQ(Sha256Of(second), "c9af07391e8230399cf73aaf2966291429b987b927bb9c8bd4c5c2421a52a45d");
}

}  // namespace
}  // namespace qor
