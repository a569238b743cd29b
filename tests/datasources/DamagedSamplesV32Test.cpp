// Damaged files of the binary block formats: every one loads without a crash and what it still holds is
// read. Damaged sample records (a NaN, a block with more records than a block holds) are logged once and
// marked once with ".bad"; a layout that only does not fit (offsets, lengths, a missing or cut index, as a
// file still being written shows them) is passed over without a mark.
#include <filesystem>
#include <functional>
#include <limits>

#include "datasources/SampleFileTest.h"

namespace qortest::datafile {
namespace {

using qor::ReadChannelSamplesV32;

// Three signals of connection 1: a number, a bit and a text.
Bytes Head() {
    // The order of the channels fixes their numbers: 1 is the number, 2 the bit, 3 the text. The
    // index entries below have to pair them with type codes 5, 9 and 7 in that same order.
    return Head80({Connection80(1, {Channel("n"), Channel("b", "BIT"), Channel("t", "CHAR")})});
}

// Fixture for files whose sample blocks or index are damaged. The damage is counted through the
// log and the marker file, and the buffers are checked for consistency whatever was loaded.
class DamagedSamplesV32 : public SampleFileTest {
protected:
    // Gives the three channels the buffers 1, 2 and 3, with their type codes in channel order. It
    // comes after the file is opened and before LoadAllCurveData, which fills these buffers.
    void putSlots() { ShowChannelsInAreaOne({5, 9, 7}); }
    // Counts the lines in the log as it stands, so a test that loads several files either takes
    // the difference from an earlier count or empties the log folder in between.
    int damageLines() const { return logLinesWith(", sRead, 1010, "); }
    void expectConsistentBuffers() {
        for (int b = 1; b <= 3; ++b) ExpectConsistent(b);
    }
};

TEST_F(DamagedSamplesV32, NaNLoadsAsZeroWithOneLogLineAndOneMarker) {
    SampleSectionWriter file(80, Head());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each pair is a run length and a value. The two blocks give 2 + 1 + 1 + 1 = 5 samples, three
    // of them NaN and spread over both blocks, so that a line per NaN or per block would show up
    // as more than one.
    file.entry(1, 5, 1, {file.floatBlock({{2, 1.0f}, {1, nan}, {1, nan}}), file.floatBlock({{1, nan}})});
    const std::string path = open("nan.dat", file.finish());

    ReadChannelSamplesV32(Request(1));
    EXPECT_EQ(Values(1), (std::vector<float>{1, 1, 0, 0, 0}));
    // The zeros put in place of the NaNs take part in the minimum; with the NaNs left out it would
    // be 1.
    EXPECT_DOUBLE_EQ(Info(1).DataMin, 0);
    EXPECT_EQ(damageLines(), 1);
    EXPECT_NE(logText().find("\"" + path + "\", 1:1!"), std::string::npos);
    EXPECT_TRUE(markerExists(path));

    // Emptying the buffers makes the second call decode the same NaNs again. Only the marker left
    // by the first call keeps the log at one line.
    qor::EmptyCurveBuffers();
    ReadChannelSamplesV32(Request(1));
    EXPECT_EQ(damageLines(), 1) << "a marked file is not logged again";
}

TEST_F(DamagedSamplesV32, OversizedBlocksAreSkippedAndTheNextBlockIsRead) {
    SampleSectionWriter file(80, Head());
    Bytes floats;
    // The bytes for all 3001 records are really stored, so the block is refused for its count and
    // not for missing data.
    for (int r = 0; r < 3001; ++r) floats = Concat({floats, FloatRecord(1, 5.0f)});
    const uint32_t tooManyFloats = file.block(3001, floats);
    const uint32_t goodFloats = file.floatBlock({{2, 6.0f}});
    Bytes bits;
    for (int r = 0; r < 7501; ++r) bits = Concat({bits, BitRecord(1, 1)});
    const uint32_t tooManyBits = file.block(7501, bits);
    // A bit record takes two bytes, so cutting two leaves 7500 records. 7501 is refused and 7500
    // accepted, which pins the limit from both sides.
    const uint32_t fullBits = file.block(7500, Bytes(bits.begin(), bits.end() - 2));
    file.entry(1, 5, 1, {tooManyFloats, goodFloats});
    file.entry(1, 9, 2, {tooManyBits, fullBits});
    const std::string path = open("big.dat", file.finish());

    ReadChannelSamplesV32(Request(1));
    // Only the run of two from the good block arrives. A 5 among the values would mean that part
    // of the oversized block was kept.
    EXPECT_EQ(Values(1), (std::vector<float>{6, 6}));
    ReadChannelSamplesV32(Request(2, 9, 2));
    EXPECT_EQ(Values(2).size(), 7500u);
    // Both channels hold an oversized block, yet one line is expected: reading the first channel
    // marks the file, and the marker silences the second.
    EXPECT_EQ(damageLines(), 1);
    EXPECT_TRUE(markerExists(path));
}

// One damaged variant of a small good file per case.
struct DamageCase {
    std::string name;
    std::function<Bytes()> build;
    bool marked = false;  // damaged records, not only a layout that does not fit
};

std::vector<DamageCase> DamageCases() {
    // Adds an undamaged bit signal of four ones and a text signal with "AB" twice.
    // BlocksBesideTheDamageStillLoad expects exactly these samples, so a change here has to be
    // made there too.
    auto good = [](SampleSectionWriter& file) {
        file.entry(1, 9, 2, {file.block(1, BitRecord(4, 1))});
        file.entry(1, 7, 3, {file.block(1, TextRecord(2, "AB"))});
    };
    std::vector<DamageCase> cases;
    cases.push_back({"count beyond the float limit",
                     [&] {
                         SampleSectionWriter file(80, Head());
                         // Just five bytes follow the count, but 3001 is already more than a float
                         // block may hold. That makes it a damaged record with a mark, not a block
                         // that merely does not fit.
                         file.entry(1, 5, 1, {file.block(3001, Bytes(5, 1))});
                         good(file);
                         return file.finish();
                     },
                     true});
    cases.push_back({"count beyond the bytes of the file", [&] {
                         SampleSectionWriter file(80, Head());
                         // 2000 is a count a float block may hold, so the limit does not catch it.
                         // What fails is the fit, one record being stored for 2000 announced, and
                         // that leaves no mark.
                         file.entry(1, 5, 1, {file.block(2000, FloatRecord(1, 1.0f))});
                         good(file);
                         return file.finish();
                     }});
    cases.push_back({"text block reaching into the index", [&] {
                         SampleSectionWriter file(80, Head());
                         file.entry(1, 5, 1, {file.floatBlock({{1, 1.0f}})});
                         file.entry(1, 9, 2, {file.block(1, BitRecord(4, 1))});
                         // The damaged signal is the text itself and its block is the last one
                         // before the index. There is no good text left in this case, which is why
                         // BlocksBesideTheDamageStillLoad passes over it.
                         file.entry(1, 7, 3, {file.block(60000, TextRecord(2, "AB"))});
                         return file.finish();
                     }});
    cases.push_back({"block overlapping the next block of the signal", [&] {
                         SampleSectionWriter file(80, Head());
                         // The block announces three records and stores one, so records two and
                         // three would be taken from the bytes of the following block.
                         const uint32_t first = file.block(3, FloatRecord(1, 1.0f));
                         const uint32_t second = file.floatBlock({{1, 2.0f}});
                         file.entry(1, 5, 1, {first, second});
                         good(file);
                         return file.finish();
                     }});
    cases.push_back(
        {"NaN sample",
         [&] {
             SampleSectionWriter file(80, Head());
             file.entry(1, 5, 1, {file.floatBlock({{1, std::numeric_limits<float>::quiet_NaN()}})});
             good(file);
             return file.finish();
         },
         true});
    cases.push_back({"offset beyond the file", [&] {
                         SampleSectionWriter file(80, Head());
                         // The first offset is good and the second points almost 2 GB into a file
                         // of a few hundred bytes.
                         file.entry(1, 5, 1, {file.floatBlock({{1, 1.0f}}), 0x7FFFFFF0u});
                         good(file);
                         return file.finish();
                     }});
    cases.push_back({"offset inside the index", [&] {
                         SampleSectionWriter file(80, Head());
                         const uint32_t indexStart = file.size();
                         file.entry(1, 5, 1, {indexStart + 3});
                         good(file);
                         return file.finish();
                     }});
    cases.push_back({"one block listed twice", [&] {
                         SampleSectionWriter file(80, Head());
                         // If the block were taken for every listing, 255 samples would become 200
                         // x 255 = 51,000. The tests ask for consistent buffers and no mark, not
                         // for a certain number of samples.
                         const uint32_t block = file.floatBlock({{255, 1.0f}});
                         file.entry(1, 5, 1, std::vector<uint32_t>(200, block));
                         good(file);
                         return file.finish();
                     }});
    cases.push_back({"offsets overrunning the index",
                     [&] {
                         SampleSectionWriter file(80, Head());
                         good(file);
                         const uint32_t block = file.floatBlock({{1, 1.0f}});
                         // The entry is put together by hand because its stated count has to
                         // differ from its list. Its fixed part is 19 bytes; 40 offsets would need
                         // 160 bytes after it, and 8 are there. It is added last, so the offsets
                         // run out at the end of the index.
                         ByteWriter entry;  // states 40 blocks and lists 2
                         entry.number<uint8_t>(17).number<uint8_t>(253).number<int32_t>(1).number<uint8_t>(5);
                         entry.number<int16_t>(1).zeros(1).number<uint8_t>(0x24).number<uint8_t>(0x03);
                         entry.number<uint8_t>(0x05).zeros(4).number<uint16_t>(40);
                         entry.number<uint32_t>(block).number<uint32_t>(block + 1);
                         file.indexRaw(entry.result());
                         return file.finish();
                     },
                     true});  // the block read one byte late announces more records than a block holds
    cases.push_back({"index longer than the file", [&] {
                         SampleSectionWriter file(80, Head());
                         file.entry(1, 5, 1, {file.floatBlock({{1, 1.0f}})});
                         // The argument replaces the index length that the writer would state,
                         // here with one far larger than the whole file.
                         return file.finish(9000000);
                     }});
    cases.push_back({"index length out of range", [&] {
                         SampleSectionWriter file(80, Head());
                         file.entry(1, 5, 1, {file.floatBlock({{1, 1.0f}})});
                         // The largest 32-bit value, which reads as -1 where the length is taken
                         // as a signed number.
                         return file.finish(0xFFFFFFFFu);
                     }});
    return cases;
}

TEST_F(DamagedSamplesV32, DamagedFilesLoadWhatTheyHoldAndOnlyDamagedRecordsMark) {
    int number = 0;
    for (const DamageCase& damage : DamageCases()) {
        SCOPED_TRACE(damage.name);
        const std::string path = open("damaged" + std::to_string(++number) + ".dat", damage.build());
        putSlots();
        // The log is kept from case to case, so each case is judged by the lines it adds.
        const int before = damageLines();
        // The second load goes over the same damage again and must not add a line, whether or not
        // the first one marked the file.
        qor::LoadAllCurveData(0);
        qor::LoadAllCurveData(0);
        EXPECT_EQ(damageLines() - before, damage.marked ? 1 : 0);
        EXPECT_EQ(markerExists(path), damage.marked);
        expectConsistentBuffers();
    }
}

TEST_F(DamagedSamplesV32, BlocksBesideTheDamageStillLoad) {
    const std::vector<DamageCase> cases = DamageCases();
    // These are positions in the list from DamageCases, so a case inserted there shifts them.
    // Cases 2, 9 and 10 have no undamaged bit and text signals to look for.
    for (const size_t k : {0u, 1u, 3u, 4u, 5u, 6u, 7u}) {
        SCOPED_TRACE(cases[k].name);
        open("beside" + std::to_string(k) + ".dat", cases[k].build());
        putSlots();
        qor::LoadAllCurveData(0);
        EXPECT_EQ(Values(2), std::vector<float>(4, 1.0f));
        ASSERT_EQ(qor::CurveStrings[3].size(), 2u);
        EXPECT_EQ(qor::CurveStrings[3][0], "AB");
    }
}

TEST_F(DamagedSamplesV32, TruncatedFilesYieldNoStaleSamples) {
    SampleSectionWriter file(80, Head());
    std::vector<uint32_t> offsets;
    // Every block holds 3 + 1 = 4 samples, so the 40 blocks give the 160 samples checked below.
    for (int k = 0; k < 40; ++k) offsets.push_back(file.floatBlock({{3, static_cast<float>(k)}, {1, -1.0f}}));
    file.entry(1, 5, 1, offsets);
    file.entry(1, 9, 2, {file.block(2, Concat({BitRecord(5, 1), BitRecord(5, 0)}))});
    file.entry(1, 7, 3, {file.block(1, TextRecord(3, "text"))});
    const uint32_t list = file.timeList({1.0, 2.0, 3.0});
    file.timeListEntry(0, 24, list);
    // Taken after the last block and before finish appends the index, so this is where the index
    // begins.
    const size_t indexStart = file.size();
    // An index entry is 19 bytes plus 4 for each offset, here 19 + 160 = 179. A file cut at or
    // after this point still holds the complete entry of the number signal.
    const size_t firstEntryEnd = indexStart + 19 + 4 * offsets.size();
    const Bytes whole = file.finish();

    std::vector<size_t> cuts;
    // The first cut is at 0 and leaves an empty file; the others are spread evenly over the whole
    // length.
    for (size_t k = 0; k < 24; ++k) cuts.push_back(whole.size() * k / 24);
    for (const size_t back : {1u, 2u, 3u, 4u, 5u, 21u, 22u, 40u}) cuts.push_back(whole.size() - back);
    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut);
        // The whole file is opened and loaded first, so the buffers hold 160 samples when it
        // shrinks underneath. The load after the cut must replace them and not leave them
        // standing.
        const std::string path = open("cut" + std::to_string(cut) + ".dat", whole);
        putSlots();
        qor::LoadAllCurveData(0);
        ASSERT_EQ(Info(1).SampleCount, 160);
        ASSERT_EQ(damageLines(), 0);

        std::filesystem::resize_file(path, cut);
        qor::LoadAllCurveData(0);
        expectConsistentBuffers();
        // Without its index the file holds no findable samples; a whole entry left of it finds its own.
        EXPECT_EQ(Info(1).SampleCount, cut >= firstEntryEnd ? 160 : 0);
        EXPECT_FALSE(markerExists(path)) << "a file still being written has no index yet either";
        EXPECT_EQ(damageLines(), 0);
        std::filesystem::remove_all(scratch_.path() / "log");
        std::filesystem::create_directory(scratch_.path() / "log");
    }
}

}  // namespace
}  // namespace qortest::datafile
