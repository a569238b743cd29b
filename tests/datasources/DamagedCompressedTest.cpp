// Damaged files of the compressed formats: cut off at many points, with counts, lengths and offsets that do
// not fit, a corrupt zlib stream and NaN samples. Each loads without a crash (the sanitizer build runs the
// same table) and keeps what it can. These readers never mark a file with ".bad": a file the server is
// still writing looks like a damaged one, and a NaN sample is left for the drawing to pass over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "datasources/CompressedFixtures.h"
#include "datasources/CompressedReaders.h"
#include "datasources/DataFileInfo.h"
#include "datasources/ReaderTestSupport.h"
#include "model/CurveModel.h"

namespace qortest::datafile {
namespace {

// Builds small compressed data files in memory, damages them, writes them to disk and loads them
// through the V70 reader (formats 70 and 86) or the V88 reader. The helpers make an intact header
// and add series to it; the fixtures register the same connection and channels, open a row for the
// file and issue the read requests. Samples land in the global curve buffers, where reads append
// after SampleCount, so a test zeroes that count before a read whose result it wants alone. The
// parameterized tests run once per format, and the run head tests at the end apply to format 88
// only.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The header is intact despite the name; the damage comes later, in the series, the index or the
// trailer. Connection number 3 and its two channels must match what the fixture's SetUp registers
// and what the read requests ask for. Format 70 takes the older section layout, the other two the
// Version2 one.
Bytes DamagedHead(int16_t format) {
    FixtureConnection connection;
    connection.number = 3;
    connection.analog = {NamedChannel("a"), NamedChannel("b")};
    return BinaryDataFile(
        format, format == qor::kFormatCompressed70 ? SectionLayout::Format68 : SectionLayout::Version2,
        {connection});
}

// Values swing between 5 and 15 and keep changing, so the series holds no zeros and no long
// constant stretches. Different phases keep the two channels of one file apart.
std::vector<float> Wave(size_t count, float phase) {
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = 10.0f + std::sin(phase + 0.05f * static_cast<float>(i)) * 5.0f;
    return values;
}

// Adds one channel's series in the layout of the format.
void AddChannel(CompressedFileBuilder& file, int16_t format, int16_t channel,
                const std::vector<float>& values) {
    // The series kind is part of how a channel is stored: 0 in format 70, 5 in the other two.
    // Tests that add a series by hand have to use the same number.
    const uint8_t kind = format == qor::kFormatCompressed70 ? 0 : 5;
    if (format != qor::kFormatCompressed88) {
        file.addFloats(3, kind, channel, values);
        return;
    }
    // Format 88 stores value runs ahead of the zlib stream, and both yield samples. The runs below
    // add 3 + 2 + 1 = 6, so a channel given 300 values loads as 306, with the given values last.
    const Bytes stream = ZlibCompress(FloatBytes(values));
    // Run values whose bytes hold no four zeros in a row: no cut through them reads as an empty index.
    file.addSeries(3, kind, channel,
                   RunSeries({ValueRun{3, 4.1f}, ValueRun{2, 5.3f}, ValueRun{1, 6.7f}}, stream), 4, 16);
}

Bytes GoodFile(int16_t format) {
    CompressedFileBuilder file(format, DamagedHead(format));
    AddChannel(file, format, 1, Wave(300, 0.1f));
    AddChannel(file, format, 2, Wave(200, 1.7f));
    return file.finish();
}

class DamagedFileTest : public ReaderTest {
protected:
    // Registers connection 3 with channels a and b, as DamagedHead writes them. The base SetUp has
    // to come first.
    void SetUp() override {
        ReaderTest::SetUp();
        const int connection = addConnection(3, 2);
        addChannel(connection, "a");
        addChannel(connection, "b");
    }

    bool read(int16_t format, int row, int16_t channel, int32_t buffer) {
        // Readers append after the samples already counted, so zeroing the count makes this read
        // start the buffer afresh. A test that wants earlier samples kept must call the reader
        // directly instead.
        qor::CurveBufferInfos[buffer].SampleCount = 0;
        const qor::TSampleReadRequest r = request(row, 3, channel, buffer);
        return format == qor::kFormatCompressed88 ? qor::ReadCompressedChannelV88(r)
                                                  : qor::ReadCompressedChannelV70(r);
    }

    // Loads both channels twice (two loads): what is loaded is consistent, and the file is not marked.
    void loadTwiceExpectingNoMark(int16_t format, const std::string& name, const Bytes& bytes) {
        SCOPED_TRACE(name);
        const std::string path = writeFile(name, bytes);
        const int row = openRow(path, format);
        // The results of read are ignored, since a damaged file may give some samples or none.
        // What must hold after either load is that the buffer's length agrees with its
        // SampleCount; the second pass shows that the first left nothing behind that breaks a
        // repeat.
        for (int load = 0; load < 2; ++load) {
            qor::BeginSampleLoadGeneration();
            read(format, row, 1, 1);
            read(format, row, 2, 2);
            for (int32_t buffer : {1, 2})
                EXPECT_EQ(values(buffer).size(), static_cast<size_t>(sampleCount(buffer)));
        }
        EXPECT_FALSE(markerExists(path));
    }
};

class DamagedCompressedTest : public DamagedFileTest, public ::testing::WithParamInterface<int16_t> {
protected:
    int16_t format() const { return GetParam(); }
    // Hides the three-argument version of the base class and fills in the format under test, hence
    // the qualified call inside; without the qualifier the name would find only this overload.
    void loadTwiceExpectingNoMark(const std::string& name, const Bytes& bytes) {
        DamagedFileTest::loadTwiceExpectingNoMark(format(), name, bytes);
    }
};

TEST_P(DamagedCompressedTest, AFileCutOffAnywhereAfterItsHeaderLoadsWhatItCan) {
    const Bytes whole = GoodFile(format());
    // A cut inside the header is the opening's to find; from the first series byte on it is the readers'.
    const size_t first = DamagedHead(format()).size() + 1;
    int cuts = 0;
    for (size_t length = first; length < whole.size(); length += 13, ++cuts)
        loadTwiceExpectingNoMark("cut" + std::to_string(length) + ".dat",
                                 Bytes(whole.begin(), whole.begin() + length));
    // Guards against a loop that tests next to nothing: with steps of 13, more than 20 cuts need
    // over 260 bytes between the first cut and the end of the file.
    EXPECT_GT(cuts, 20);
}

TEST_P(DamagedCompressedTest, CountsLengthsAndOffsetsThatDoNotFitAreSkipped) {
    struct Case {
        std::string name;
        bool streamLength;  // damages the length of a format-70/86 stream (format 88 stores a buffer size
                            // there)
        std::function<void(qor::TChannelIndexEntry&, uint32_t indexStart)> damage;
    };
    const std::vector<Case> cases = {
        {"negative-length", false, [](qor::TChannelIndexEntry& e, uint32_t) { e.SeriesLength = -5; }},
        {"zero-length", false, [](qor::TChannelIndexEntry& e, uint32_t) { e.SeriesLength = 0; }},
        {"length-beyond-file", true,
         [](qor::TChannelIndexEntry& e, uint32_t) { e.SeriesLength = 0x7FFFFFF0; }},
        {"offset-beyond-file", false,
         [](qor::TChannelIndexEntry& e, uint32_t) { e.SeriesOffset = 0xFFFFFF00u; }},
        {"series-into-index", false,
         [](qor::TChannelIndexEntry& e, uint32_t start) { e.SeriesOffset = start - 10; }},
    };
    const std::vector<float> good = Wave(50, 2.0f);
    for (const Case& c : cases) {
        if (c.streamLength && format() == qor::kFormatCompressed88) continue;
        CompressedFileBuilder file(format(), DamagedHead(format()));
        // The sound channel goes in first, so the damaged entry is the last one added and no later
        // addition can disturb the reference held to it.
        AddChannel(file, format(), 2, good);
        qor::TChannelIndexEntry& bad =
            format() == qor::kFormatCompressed88
                ? file.addSeries(
                      3, 5, 1,
                      RunSeries({ValueRun{1, 1.0f}, ValueRun{}, ValueRun{}}, ZlibCompress(FloatBytes({2}))))
                : file.addFloats(3, format() == qor::kFormatCompressed70 ? 0 : 5, 1, {1, 2});
        // The entry is changed before finish writes the index, so the damage reaches the file. At
        // this point the file's size is where the index will begin; series-into-index therefore
        // starts its series 10 bytes before the index and runs into it.
        c.damage(bad, static_cast<uint32_t>(file.size()));
        // At least, not exactly, 50 samples are expected on channel 2: format 88 adds the six run
        // samples and gives 56.
        loadTwiceExpectingNoMark(c.name + ".dat", file.finish());
        // The sound channel of the same file still loads.
        EXPECT_GE(values(2).size(), good.size()) << c.name;
    }
}

TEST_P(DamagedCompressedTest, TrailersThatCannotBeTheIndexGiveNothing) {
    const Bytes whole = GoodFile(format());
    const std::vector<int64_t> trailers = {static_cast<int64_t>(whole.size()), 25000001, 0xFFFFFFFFll};
    for (int64_t trailer : trailers) {
        Bytes bytes = whole;
        const uint32_t value = static_cast<uint32_t>(trailer);
        // Only the last four bytes change, so the series and the index entries stay whole and the
        // trailer alone must make the reader give up. The first value tried is the file's own
        // size, which points at no byte inside it.
        std::memcpy(bytes.data() + bytes.size() - 4, &value, 4);
        loadTwiceExpectingNoMark("trailer" + std::to_string(trailer) + ".dat", bytes);
        EXPECT_EQ(sampleCount(1), 0);
    }
}

TEST_P(DamagedCompressedTest, ACorruptStreamAddsNothingAndIsLoggedOnce) {
    CompressedFileBuilder file(format(), DamagedHead(format()));
    // Taken before the series is added, so it is the offset where that series will start. In
    // format 88 the run head stands before the stream, and 28 more bytes skip it.
    const size_t streamStart = file.size() + (format() == qor::kFormatCompressed88 ? 28 : 0);
    AddChannel(file, format(), 1, Wave(300, 0.1f));
    Bytes bytes = file.finish();
    // XOR with a nonzero value changes every one of these 20 bytes. The first ten stay as they
    // are, among them the two-byte zlib header, so decompression starts normally and fails further
    // on.
    for (size_t k = 10; k < 30; ++k) bytes[streamStart + k] ^= 0x5A;
    const std::string path = writeFile("corrupt.dat", bytes);
    const int row = openRow(path, format());
    qor::EnsureCurveBufferIndex(1);
    // Filled by hand, with the count set to match, to show that a failed read leaves earlier
    // samples untouched. In format 88 this also means that the six run samples, readable in
    // themselves, are not added without their stream.
    qor::CurveValues[1] = {1, 2};
    qor::CurveBufferInfos[1].SampleCount = 2;  // an earlier file's samples
    const qor::TSampleReadRequest r = request(row, 3, 1, 1);
    const bool result = format() == qor::kFormatCompressed88 ? qor::ReadCompressedChannelV88(r)
                                                             : qor::ReadCompressedChannelV70(r);
    EXPECT_FALSE(result);
    EXPECT_EQ(values(1), (std::vector<float>{1, 2}));
    // Counted before the file is loaded again below, so the one line belongs to the single read
    // above.
    EXPECT_EQ(logLinesWith("DeCompressBuf.Error"), 1);
    EXPECT_FALSE(markerExists(path));
    loadTwiceExpectingNoMark("corrupt-again.dat", bytes);
}

TEST_P(DamagedCompressedTest, NaNSamplesStayAndLeaveTheRangeAlone) {
    CompressedFileBuilder file(format(), DamagedHead(format()));
    AddChannel(file, format(), 1, {1.0f, kNaN, 3.0f});
    AddChannel(file, format(), 2, {kNaN});
    const Bytes bytes = file.finish();
    loadTwiceExpectingNoMark("nan.dat", bytes);
    // The three samples are checked from the end because format 88 puts its six run samples in
    // front of them.
    const std::vector<float> loaded = values(1);
    ASSERT_GE(loaded.size(), 3u);
    EXPECT_EQ(loaded[loaded.size() - 3], 1.0f);
    EXPECT_TRUE(std::isnan(loaded[loaded.size() - 2]));
    EXPECT_EQ(loaded.back(), 3.0f);

    // Scaled samples are inspected for the range: a NaN does not enter it.
    const std::string path = writeFile("nan-scaled.dat", bytes);
    const int row = openRow(path, format());
    qor::CurveBufferInfos[3].SampleCount = 0;
    qor::TSampleReadRequest scaled = request(row, 3, 1, 3);
    // With a gain of 2 the samples 1 and 3 become 2 and 6, so the maximum is at least 6. Format 88
    // goes higher, since its run value 6.7 becomes 13.4, which is why the check is not for
    // equality.
    scaled.Gain = 2;
    if (format() == qor::kFormatCompressed88)
        qor::ReadCompressedChannelV88(scaled);
    else
        qor::ReadCompressedChannelV70(scaled);
    EXPECT_TRUE(std::isfinite(qor::CurveBufferInfos[3].DataMax));
    EXPECT_TRUE(std::isfinite(qor::CurveBufferInfos[3].DataMin));
    EXPECT_GE(qor::CurveBufferInfos[3].DataMax, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, DamagedCompressedTest,
                         ::testing::Values(qor::kFormatCompressed70, qor::kFormatCompressed86,
                                           qor::kFormatCompressed88),
                         [](const ::testing::TestParamInfo<int16_t>& info) {
                             // GoogleTest requires these names to be unique and free of
                             // punctuation, so the format number is joined on directly.
                             return "Format" + std::to_string(info.param);
                         });

using DamagedRunSeriesTest = DamagedFileTest;

// The huge runs add up to 3 * 2147483647 = 6442450941 samples, a sum that does not fit in 32 bits.
// The overlong stream declares 40 bytes more than it has.
TEST_F(DamagedRunSeriesTest, RunHeadsThatDoNotFitTheLayoutAreRejected) {
    struct Case {
        std::string name;
        Bytes series;
    };
    const Bytes stream = ZlibCompress(FloatBytes({1, 2}));
    const std::vector<Case> cases = {
        {"negative-run", RunSeries({ValueRun{-4, 1.0f}, ValueRun{}, ValueRun{}}, stream)},
        {"huge-runs",
         RunSeries({ValueRun{0x7FFFFFFF, 1.0f}, ValueRun{0x7FFFFFFF, 1.0f}, ValueRun{0x7FFFFFFF, 1.0f}},
                   stream)},
        {"stream-longer-than-buffer", RunSeries({ValueRun{1, 1.0f}, ValueRun{}, ValueRun{}}, stream,
                                                static_cast<int32_t>(stream.size()) + 40)},
        // A few bytes that would take 12 MiB: more samples than the header's 1000 frames can hold.
        {"runs-beyond-the-declared-frames",
         RunSeries({ValueRun{1 << 20, 1.0f}, ValueRun{1 << 20, 2.0f}, ValueRun{1 << 20, 3.0f}}, stream)},
    };
    for (const Case& c : cases) {
        CompressedFileBuilder file(qor::kFormatCompressed88, DamagedHead(qor::kFormatCompressed88));
        file.addSeries(3, 5, 1, c.series);
        // A sound neighbour with two samples of 7 in its runs and no stream, to show that a
        // rejected head costs only its own channel.
        file.addSeries(3, 5, 2, RunSeries({ValueRun{2, 7.0f}, ValueRun{}, ValueRun{}}, {}));
        const std::string path = writeFile(c.name + ".dat", file.finish());
        const int row = openRow(path, qor::kFormatCompressed88);
        for (int load = 0; load < 2; ++load) {
            qor::CurveBufferInfos[1].SampleCount = 0;
            // A rejected run head still returns true with no samples added, unlike a corrupt
            // stream, which returns false.
            EXPECT_TRUE(qor::ReadCompressedChannelV88(request(row, 3, 1, 1))) << c.name;
            EXPECT_EQ(sampleCount(1), 0) << c.name;
        }
        qor::CurveBufferInfos[2].SampleCount = 0;
        EXPECT_TRUE(qor::ReadCompressedChannelV88(request(row, 3, 2, 2)));
        EXPECT_EQ(values(2), (std::vector<float>{7, 7})) << c.name;
        EXPECT_FALSE(markerExists(path)) << c.name;
    }

    // The same runs in a file whose header declares the frames for them are read whole.
    BinaryHeaderFacts facts;
    // 4194304 frames leave room for the 3145730 samples expected below. The count goes both into
    // the header and to openRow, so the file and its row agree.
    facts.frameCount = 4 << 20;
    FixtureConnection connection;
    connection.number = 3;
    connection.analog = {NamedChannel("a"), NamedChannel("b")};
    CompressedFileBuilder file(
        qor::kFormatCompressed88,
        BinaryDataFile(qor::kFormatCompressed88, SectionLayout::Version2, {connection}, facts));
    file.addSeries(
        3, 5, 1,
        RunSeries({ValueRun{1 << 20, 1.0f}, ValueRun{1 << 20, 2.0f}, ValueRun{1 << 20, 3.0f}}, stream));
    const int row = openRow(writeFile("long.dat", file.finish()), qor::kFormatCompressed88, facts.frameCount);
    qor::CurveBufferInfos[1].SampleCount = 0;
    EXPECT_TRUE(qor::ReadCompressedChannelV88(request(row, 3, 1, 1)));
    // Three runs of 1048576 samples plus the two in the stream give 3145730.
    EXPECT_EQ(sampleCount(1), 3 * (1 << 20) + 2);
}

}  // namespace
}  // namespace qortest::datafile
