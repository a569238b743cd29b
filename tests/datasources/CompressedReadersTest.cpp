// The readers of the compressed formats 70, 86 and 88 on files written here from the layout: each series
// is one zlib stream found through the scrambled index, and what was written comes back sample for sample.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "datasources/CompressedFixtures.h"
#include "datasources/CompressedIndex.h"
#include "datasources/CompressedReaders.h"
#include "datasources/DataFileEnd.h"
#include "datasources/DataFileInfo.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/ReaderTestSupport.h"
#include "datasources/SeriesInflate.h"
#include "datasources/SeriesSizes.h"
#include "model/CurveModel.h"
#include "model/Systems.h"

namespace qortest::datafile {
namespace {

using qor::CurveBufferInfos;

constexpr double kMsPerDay = 86400000.0;

Bytes Head(int16_t format) {
    FixtureConnection connection;
    connection.number = 3;
    connection.analog = {NamedChannel("speed")};
    const SectionLayout layout =
        format == qor::kFormatCompressed70 ? SectionLayout::Format68 : SectionLayout::Version2;
    return BinaryDataFile(format, layout, {connection});
}

std::vector<float> Ramp(size_t count, float first = 0.5f, float step = 1.25f) {
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i) values[i] = first + step * static_cast<float>(i);
    return values;
}

// Samples in [1, 2) with seeded mantissas: a stream of a little less than their bytes.
std::vector<float> MantissaNoise(size_t count, uint32_t seed) {
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t bits = 0x3F800000u | (seed >> 9);
        std::memcpy(&values[i], &bits, sizeof bits);
    }
    return values;
}

class CompressedReadersTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        connection_ = addConnection(3, 10);
        for (int k = 1; k <= 12; ++k) addChannel(connection_, "ch" + std::to_string(k));
    }

    int openFile(const std::string& name, const Bytes& bytes, int16_t format) {
        return openRow(writeFile(name, bytes), format);
    }

    bool read70(int row, int16_t channel, int32_t buffer = 1, uint8_t kind = 5) {
        return qor::ReadCompressedChannelV70(request(row, 3, channel, buffer, kind));
    }

    int connection_ = 0;
};

TEST_F(CompressedReadersTest, Format86ReturnsNumbersBitsAndTextsAsWritten) {
    const std::vector<float> numbers = {1.5f, -2.0f, 3.25f, 1e6f, -7.5f};
    const std::vector<float> bits = {0, 1, 1, 0, 1, 1};
    const std::vector<std::string> words = {"alpha", "beta", "gamma-ray", ""};
    channel(connection_, 3).Len = 6;
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    file.addFloats(3, 5, 1, numbers);
    file.addFloats(3, 9, 2, bits);
    file.addSeries(3, 7, 3, ZlibCompress(TextBytes(words, 6)));
    const int row = openFile("all.dat", file.finish(), qor::kFormatCompressed86);

    EXPECT_TRUE(read70(row, 1, 1, 5));
    EXPECT_TRUE(read70(row, 2, 2, 9));
    EXPECT_TRUE(read70(row, 3, 3, 7));

    EXPECT_EQ(values(1), numbers);
    EXPECT_EQ(sampleCount(1), 5);
    EXPECT_EQ(CurveBufferInfos[1].DataMax, 1e6);
    EXPECT_EQ(CurveBufferInfos[1].DataMin, -7.5);
    EXPECT_EQ(values(2), bits);
    EXPECT_EQ(texts(3), (std::vector<std::string>{"alpha ", "beta  ", "gamma-", "      "}));
    EXPECT_EQ(sampleCount(3), 4);
    EXPECT_FALSE(markerExists(qor::OpenedDataFiles[row].FileName));
    EXPECT_TRUE(logText().empty());
}

TEST_F(CompressedReadersTest, BlocksCompressedByPythonsZlibLoadEqualToTheirSource) {
    if (!haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    const std::vector<float> first = Ramp(4000, -3.0f, 0.01f);
    std::vector<float> second(2500);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<float>(std::sin(0.01 * double(i)) * 100.0);
    std::vector<Bytes> streams;
    for (const auto& source : {first, second}) {
        const std::string plain = scratch_.file("plain.bin");
        const std::string packed = scratch_.file("packed.bin");
        writeBytes(plain, FloatBytes(source));
        int status = -1;
        runCommand(
            "python3 -c \"import zlib,sys; open(sys.argv[2],'wb').write(zlib.compress(open(sys.argv[1],"
            "'rb').read(), 9))\" '" +
                plain + "' '" + packed + "'",
            &status);
        ASSERT_EQ(status, 0);
        streams.push_back(readBytes(packed));
        ASSERT_FALSE(streams.back().empty());
    }
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    file.addSeries(3, 5, 1, streams[0], -3.0f, 37.0f);
    file.addSeries(3, 5, 2, streams[1], -100.0f, 100.0f);
    const int row = openFile("python.dat", file.finish(), qor::kFormatCompressed86);

    EXPECT_TRUE(read70(row, 1, 1));
    EXPECT_TRUE(read70(row, 2, 2));
    EXPECT_EQ(values(1), first);
    EXPECT_EQ(values(2), second);
}

TEST_F(CompressedReadersTest, StartOffsetPlacesTheFirstSampleOfAnEmptyBufferOnly) {
    struct Case {
        double startOffsetMs;
        size_t firstIndex;
    };
    // Index = offset / period rounded to the nearest, halves to even.
    const Case cases[] = {{0, 0}, {250, 2}, {350, 4}, {150, 2}, {50, 0}, {-300, 0}};
    const std::vector<float> samples = {7, 8, 9};
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    file.addFloats(3, 5, 1, samples);
    const std::string path = writeFile("offset.dat", file.finish());
    const int first = openRow(path, qor::kFormatCompressed86);
    const int second = openRow(path, qor::kFormatCompressed86);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startOffsetMs);
        qor::CurveBufferInfos[1].SampleCount = 0;
        qor::TSampleReadRequest r = request(first, 3, 1, 1, 5);
        r.PeriodMs = 100;
        r.StartOffsetMs = c.startOffsetMs;
        ASSERT_TRUE(qor::ReadCompressedChannelV70(r));
        std::vector<float> expected(c.firstIndex, 0.0f);
        expected.insert(expected.end(), samples.begin(), samples.end());
        EXPECT_EQ(values(1), expected);
        EXPECT_EQ(sampleCount(1), static_cast<int32_t>(c.firstIndex + 3));

        // A second file is appended; its start offset is not applied again.
        r.FileRow = static_cast<int16_t>(second);
        ASSERT_TRUE(qor::ReadCompressedChannelV70(r));
        expected.insert(expected.end(), samples.begin(), samples.end());
        EXPECT_EQ(values(1), expected);
    }
}

TEST_F(CompressedReadersTest, ScalingAppliesToNumbersAndGivesTheRangeOfTheScaledValues) {
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    file.addFloats(3, 5, 1, {3, 5, -1}).MinValue = -50;  // the entry's extremes are not the samples'
    file.addFloats(3, 5, 2, {3, 5, -1}).MaxValue = 99;
    const int row = openFile("scale.dat", file.finish(), qor::kFormatCompressed86);

    qor::TSampleReadRequest scaled = request(row, 3, 1, 1);
    scaled.Gain = 2;
    scaled.Offset = 1;
    ASSERT_TRUE(qor::ReadCompressedChannelV70(scaled));
    EXPECT_EQ(values(1), (std::vector<float>{4, 8, -4}));
    EXPECT_EQ(CurveBufferInfos[1].DataMax, 8);
    EXPECT_EQ(CurveBufferInfos[1].DataMin, -4);

    // Unscaled samples are not inspected: the range is the entry's, whatever the buffer held before.
    CurveBufferInfos[2].DataMax = 1e9;
    CurveBufferInfos[2].DataMin = -1e9;
    ASSERT_TRUE(read70(row, 2, 2));
    EXPECT_EQ(values(2), (std::vector<float>{3, 5, -1}));
    EXPECT_EQ(CurveBufferInfos[2].DataMax, 99);
    EXPECT_EQ(CurveBufferInfos[2].DataMin, -1);
}

TEST_F(CompressedReadersTest, Format70KeysBitChannelsAfterTheAnalogOnes) {
    const int module = addConnection(7, 2, 16);
    for (int k = 1; k <= 20; ++k) addChannel(module, "m" + std::to_string(k), k > 16 ? "BIT" : "REAL");
    CompressedFileBuilder file(qor::kFormatCompressed70, Head(qor::kFormatCompressed70));
    file.addFloats(7, 1, 20, {1, 1, 0});  // wrong: the full number is not the key of a bit channel
    file.addFloats(7, 1, 4, {0, 1, 0, 1});
    file.addFloats(7, 0, 4, {2.5f, 3.5f});
    file.addFloats(7, 2, 4, {9, 9});  // text kind: not this channel
    const int row = openFile("f70.dat", file.finish(), qor::kFormatCompressed70);

    ASSERT_TRUE(qor::ReadCompressedChannelV70(request(row, 7, 20, 1, 9)));
    EXPECT_EQ(values(1), (std::vector<float>{0, 1, 0, 1}));
    ASSERT_TRUE(qor::ReadCompressedChannelV70(request(row, 7, 4, 2, 5)));
    EXPECT_EQ(values(2), (std::vector<float>{2.5f, 3.5f}));
}

TEST_F(CompressedReadersTest, Format88RunsComeBeforeTheStreamAndEntriesWithoutStreamChain) {
    CompressedFileBuilder file(qor::kFormatCompressed88, Head(qor::kFormatCompressed88));
    const std::vector<float> tail = Ramp(50);
    file.addSeries(3, 5, 1,
                   RunSeries({ValueRun{100, 0.0f}, ValueRun{}, ValueRun{}}, ZlibCompress(FloatBytes(tail))),
                   -1, 62);
    // Channel 2: an entry with runs only, then one with runs and a stream; a third is never reached.
    file.addSeries(3, 5, 2, RunSeries({ValueRun{2, 1.0f}, ValueRun{1, 2.0f}, ValueRun{0, 9.0f}}, {}), 1, 2);
    file.addSeries(3, 5, 2,
                   RunSeries({ValueRun{1, 3.0f}, ValueRun{}, ValueRun{}}, ZlibCompress(FloatBytes({4, 5}))),
                   3, 5);
    file.addSeries(
        3, 5, 2, RunSeries({ValueRun{1, 6.0f}, ValueRun{}, ValueRun{}}, ZlibCompress(FloatBytes({7}))), 6, 7);
    const int row = openFile("f88.dat", file.finish(), qor::kFormatCompressed88);

    ASSERT_TRUE(qor::ReadCompressedChannelV88(request(row, 3, 1, 1)));
    ASSERT_EQ(sampleCount(1), 150);
    std::vector<float> expected(100, 0.0f);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(values(1), expected);
    EXPECT_EQ(CurveBufferInfos[1].DataMax, 62);  // the entry's extremes
    EXPECT_EQ(CurveBufferInfos[1].DataMin, -1);

    ASSERT_TRUE(qor::ReadCompressedChannelV88(request(row, 3, 2, 2)));
    EXPECT_EQ(values(2), (std::vector<float>{1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(CurveBufferInfos[2].DataMax, 5);
    EXPECT_EQ(CurveBufferInfos[2].DataMin, 1);
}

TEST_F(CompressedReadersTest, OnlyTheFirstEntryWithSamplesIsUsed) {
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    file.addSeries(3, 5, 1, ZlibCompress({}));  // inflates to nothing: the search goes on
    file.addFloats(3, 5, 1, {1, 2});
    file.addFloats(3, 5, 1, {3, 4});
    const int row = openFile("twice.dat", file.finish(), qor::kFormatCompressed86);
    ASSERT_TRUE(read70(row, 1));
    EXPECT_EQ(values(1), (std::vector<float>{1, 2}));
}

TEST_F(CompressedReadersTest, IndexLengthAboveTheLimitGivesNothingAndTrue) {
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    file.addFloats(3, 5, 1, {1, 2});
    const int row = openFile("trailer.dat", file.finish(25000001), qor::kFormatCompressed86);
    EXPECT_TRUE(read70(row, 1));
    EXPECT_EQ(sampleCount(1), 0);
    EXPECT_TRUE(values(1).empty());
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(CompressedReadersTest, SeriesBeyondTheFileShowsTheVariableOnlyToAnOwner) {
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    file.addFloats(3, 5, 12, Ramp(100)).SeriesLength = 1000000;
    const int row = openFile("short.dat", file.finish(), qor::kFormatCompressed86);

    EXPECT_TRUE(read70(row, 12));
    EXPECT_TRUE(boxes_.boxes.empty());

    qor::TSampleReadRequest owned = request(row, 3, 12, 1);
    owned.Owner = reinterpret_cast<void*>(kOwner);
    EXPECT_TRUE(qor::ReadCompressedChannelV70(owned));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].owner, kOwner);
    EXPECT_EQ(boxes_.boxes[0].caption, "System information");
    EXPECT_EQ(boxes_.boxes[0].text, "Data file is error! the variable [3:CH12] cannot be loaded.");
    EXPECT_EQ(sampleCount(1), 0);
}

TEST_F(CompressedReadersTest, DataRangeEndsAtTheLastSampleAfterTheFirstFilesStart) {
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    file.addFloats(3, 5, 1, Ramp(1000));
    const std::string path = writeFile("range.dat", file.finish());
    openRow(path, qor::kFormatCompressed86, 1000, 10, kStartTime);
    const int later = openRow(path, qor::kFormatCompressed86, 1000, 10, kStartTime + 1);

    // Whatever row is read, the buffer starts where the first opened file does.
    ASSERT_TRUE(read70(later, 1));
    EXPECT_EQ(CurveBufferInfos[1].StartTime, kStartTime);
    EXPECT_EQ(qor::DataBeginTime, kStartTime);
    EXPECT_NEAR((qor::DataEndTime - kStartTime) * kMsPerDay, 9990.0, 1e-3);
    EXPECT_EQ(qor::ViewEndTime, qor::DataEndTime);
}

TEST_F(CompressedReadersTest, SamplesLeftFromAnEarlierLoadNeverReappear) {
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    file.addFloats(3, 5, 1, {1, 2});
    const int row = openFile("stale.dat", file.finish(), qor::kFormatCompressed86);
    qor::EnsureCurveBufferIndex(1);
    qor::CurveValues[1] = {9, 9, 9, 9, 9, 9};
    qor::CurveBufferInfos[1].SampleCount = 0;  // a new load
    ASSERT_TRUE(read70(row, 1));
    EXPECT_EQ(values(1), (std::vector<float>{1, 2}));

    qor::CurveValues[1] = {5, 6, 9, 9};
    qor::CurveBufferInfos[1].SampleCount = 2;  // two samples of an earlier file of this load
    ASSERT_TRUE(read70(row, 1));
    EXPECT_EQ(values(1), (std::vector<float>{5, 6, 1, 2}));
    EXPECT_EQ(sampleCount(1), 4);
}

TEST_F(CompressedReadersTest, EmptyTextWidthOrPeriodReadsNothing) {
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    file.addSeries(3, 7, 1, ZlibCompress(TextBytes({"ab", "cd"}, 2)));
    file.addFloats(3, 5, 2, {1, 2});
    const int row = openFile("nowidth.dat", file.finish(), qor::kFormatCompressed86);
    EXPECT_TRUE(read70(row, 1, 1, 7));  // Len 0
    EXPECT_TRUE(texts(1).empty());
    qor::TSampleReadRequest r = request(row, 3, 2, 2);
    r.PeriodMs = 0;
    EXPECT_TRUE(qor::ReadCompressedChannelV70(r));
    EXPECT_EQ(sampleCount(2), 0);
}

TEST_F(CompressedReadersTest, TheIndexOfAFileIsReadOncePerLoad) {
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    file.addFloats(3, 5, 1, {1});
    file.addFloats(3, 5, 2, {2});
    const int row = openFile("once.dat", file.finish(), qor::kFormatCompressed86);
    const auto first = qor::CompressedIndexOfRow(row);
    ASSERT_TRUE(read70(row, 1, 1));
    ASSERT_TRUE(read70(row, 2, 2));
    EXPECT_EQ(qor::CompressedIndexOfRow(row), first);
    EXPECT_EQ(values(2), std::vector<float>{2});

    qor::BeginSampleLoadGeneration();
    EXPECT_NE(qor::CompressedIndexOfRow(row), first);
}

// A series is inflated into a room of the size it is expected to hold: the header's frames at its period,
// a series of the same period read before, the same series at an earlier load. A size that turns out wrong
// (a header with fewer or more frames, channels of one period that hold different counts) costs no sample.
TEST_F(CompressedReadersTest, SeriesComeWholeWhateverSizeWasExpected) {
    const std::vector<std::vector<float>> series = {Ramp(3), Ramp(70000, 0.25f, 0.5f), Ramp(5, -1.0f),
                                                    Ramp(8, 2.0f)};
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    for (size_t k = 0; k < series.size(); ++k) file.addFloats(3, 5, static_cast<int16_t>(k + 1), series[k]);
    const std::string path = writeFile("sizes.dat", file.finish());
    for (const int32_t frames : {0, 4, 100000}) {
        qor::ForgetSeriesSamples();
        const int row = openRow(path, qor::kFormatCompressed86, frames, 10);  // one sample a frame
        for (int load = 0; load < 2; ++load) {
            for (size_t k = 0; k < series.size(); ++k) {
                SCOPED_TRACE("frames " + std::to_string(frames) + ", load " + std::to_string(load) +
                             ", channel " + std::to_string(k + 1));
                const int32_t buffer = static_cast<int32_t>(k + 1);
                CurveBufferInfos[static_cast<size_t>(buffer)].SampleCount = 0;
                ASSERT_TRUE(read70(row, static_cast<int16_t>(k + 1), buffer));
                EXPECT_EQ(values(buffer), series[k]);
            }
            qor::BeginSampleLoadGeneration();
        }
    }
}

// Long series, whose streams are read into the end of their own buffers and inflated there once their size
// is known: the first load of a file without a frame count (the first measured, the second told its size),
// and a reload, each sample for sample.
TEST_F(CompressedReadersTest, LongSeriesComeWholeInflatedInTheirOwnRoom) {
    const std::vector<std::vector<float>> series = {MantissaNoise(400000, 1), MantissaNoise(400000, 2)};
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    for (size_t k = 0; k < series.size(); ++k) file.addFloats(3, 5, static_cast<int16_t>(k + 1), series[k]);
    const std::string path = writeFile("long.dat", file.finish());
    qor::ForgetSeriesSamples();
    const int row = openRow(path, qor::kFormatCompressed86, 0, 10);
    for (int load = 0; load < 2; ++load) {
        for (size_t k = 0; k < series.size(); ++k) {
            SCOPED_TRACE("load " + std::to_string(load) + ", channel " + std::to_string(k + 1));
            const auto buffer = static_cast<int32_t>(k + 1);
            CurveBufferInfos[static_cast<size_t>(buffer)].SampleCount = 0;
            ASSERT_TRUE(read70(row, static_cast<int16_t>(k + 1), buffer));
            EXPECT_EQ(values(buffer), series[k]);
        }
        qor::BeginSampleLoadGeneration();
    }
}

// A file whose header holds no frame count, loaded for the first time: the first series is measured, the
// others of its period take what it learnt, and each is inflated into a room of exactly its size, so that no
// buffer holds memory that the load must give back by copying the series elsewhere.
TEST_F(CompressedReadersTest, SeriesOfUnknownSizeTakeExactlyTheirMemory) {
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    for (int16_t k = 1; k <= 3; ++k) file.addFloats(3, 5, k, Ramp(70000, k, 0.5f));
    const std::string path = writeFile("unknown.dat", file.finish());
    qor::ForgetSeriesSamples();
    const int row = openRow(path, qor::kFormatCompressed86, 0, 10);
    for (int16_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(qor::EnsureCurveBufferIndex(k));
        std::vector<float>().swap(qor::CurveValues[static_cast<size_t>(k)]);
        CurveBufferInfos[static_cast<size_t>(k)].SampleCount = 0;
        ASSERT_TRUE(read70(row, k, k));
        EXPECT_EQ(values(k), Ramp(70000, k, 0.5f));
        EXPECT_EQ(qor::CurveValues[static_cast<size_t>(k)].capacity(), 70000u);
    }
}

// A series of a known size read into the end of its own room and inflated there gives its samples exactly,
// after those the buffer holds already; whatever cannot go that way (a stream too short for it, an unknown or
// too small size, a failed read, a damaged stream, or one whose inflation would overtake the bytes it has not
// read yet) leaves the buffer as it was and says so, for the caller to take the usual road.
TEST(SeriesInflate, InPlaceGivesTheSamplesOrLeavesTheBufferForTheUsualRoad) {
    const std::vector<float> source = MantissaNoise(400000, 5);
    const Bytes stream = ZlibCompress(FloatBytes(source));
    ASSERT_GE(stream.size(), qor::kInPlaceStreamBytes);
    // The same samples with 200 kB of empty stored blocks behind them: the last samples are written over
    // the part of the stream still to be read.
    Bytes flushed;
    {
        const Bytes plain = FloatBytes(source);
        z_stream zs{};
        ASSERT_EQ(deflateInit(&zs, 6), Z_OK);
        flushed.resize(compressBound(static_cast<uLong>(plain.size())));
        zs.next_in = const_cast<Bytef*>(plain.data());
        zs.avail_in = static_cast<uInt>(plain.size());
        zs.next_out = flushed.data();
        zs.avail_out = static_cast<uInt>(flushed.size());
        ASSERT_EQ(deflate(&zs, Z_SYNC_FLUSH), Z_OK);  // ends on a byte boundary
        flushed.resize(zs.total_out);
        deflateEnd(&zs);
        const uint8_t empty[] = {0x00, 0x00, 0x00, 0xFF, 0xFF};
        for (int k = 0; k < 40000; ++k) flushed.insert(flushed.end(), empty, empty + sizeof empty);
        const uint8_t last[] = {0x01, 0x00, 0x00, 0xFF, 0xFF};
        flushed.insert(flushed.end(), last, last + sizeof last);
        const uLong check = adler32(adler32(0, nullptr, 0), plain.data(), static_cast<uInt>(plain.size()));
        for (int shift = 24; shift >= 0; shift -= 8) flushed.push_back(static_cast<uint8_t>(check >> shift));
    }
    ASSERT_LE(flushed.size(), source.size() * sizeof(float));  // it fits the room: its inflation is tried
    Bytes damaged = stream;
    damaged[damaged.size() / 2] ^= 0x5A;

    struct TCase {
        const char* name;
        const Bytes* bytes;
        size_t expected;
        bool readable;
        bool inPlace;  // taken in place (else left for the usual road)
    };
    const size_t n = source.size();
    const TCase cases[] = {
        {"known size", &stream, n, true, true},
        {"fewer samples than said", &stream, n + 1000, true, true},
        {"more samples than said", &stream, n - 1, true, false},
        {"size not known", &stream, 0, true, false},
        {"failed read", &stream, n, false, false},
        {"damaged", &damaged, n, true, false},
        {"overtaken", &flushed, n, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> out = {7, 8};
        const auto read = [&](uint8_t* into) {
            if (c.readable) std::memcpy(into, c.bytes->data(), c.bytes->size());
            return c.readable;
        };
        qor::TInflateOutcome outcome;
        const bool taken = qor::InflateSeriesInPlace(c.bytes->size(), read, out, 2, c.expected, outcome);
        if (!c.inPlace) {
            EXPECT_FALSE(taken);
            EXPECT_EQ(out, (std::vector<float>{7, 8}));
            continue;
        }
        ASSERT_TRUE(taken);
        EXPECT_EQ(outcome.Result, qor::TInflateResult::Inflated);
        EXPECT_EQ(outcome.Bytes, n * sizeof(float));
        ASSERT_EQ(out.size(), n + 2);
        EXPECT_TRUE(out[0] == 7 && out[1] == 8);
        EXPECT_TRUE(std::equal(source.begin(), source.end(), out.begin() + 2));
    }
    // The usual road takes every one of them as it always did.
    for (const Bytes* bytes : {&stream, static_cast<const Bytes*>(&flushed)}) {
        std::vector<float> out;
        EXPECT_EQ(qor::InflateSeries(bytes->data(), bytes->size(), out, 0, n).Result,
                  qor::TInflateResult::Inflated);
        EXPECT_EQ(out, source);
    }
}

TEST(SeriesInflate, KeepsWholeSamplesAndRefusesStreamsCutShort) {
    std::vector<float> source(100000);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<float>(i % 977) * 0.5f;
    Bytes stream = ZlibCompress(FloatBytes(source));

    std::vector<float> out = {7, 7};
    qor::TInflateOutcome outcome = qor::InflateSeries(stream.data(), stream.size(), out, 3);
    ASSERT_EQ(outcome.Result, qor::TInflateResult::Inflated);
    EXPECT_EQ(outcome.Bytes, source.size() * 4);
    ASSERT_EQ(out.size(), 3 + source.size());
    EXPECT_EQ(out[2], 0.0f);  // the gap up to the first element
    EXPECT_TRUE(std::equal(source.begin(), source.end(), out.begin() + 3));

    // Bytes that do not fill a whole sample are dropped; bytes behind the stream's end are not read.
    const Bytes odd = ZlibCompress(Bytes{1, 0, 0x80, 0x3F, 9, 9});
    Bytes trailing = odd;
    trailing.insert(trailing.end(), {0xAA, 0xBB});
    out.clear();
    outcome = qor::InflateSeries(trailing.data(), trailing.size(), out, 0);
    EXPECT_EQ(outcome.Result, qor::TInflateResult::Inflated);
    EXPECT_EQ(outcome.Bytes, 6u);
    EXPECT_EQ(out.size(), 1u);

    // A stream cut short, or with a flipped byte, leaves the output as it was before the call.
    out = {1, 2};
    outcome = qor::InflateSeries(stream.data(), stream.size() / 2, out, 2);
    EXPECT_EQ(outcome.Result, qor::TInflateResult::Corrupt);
    EXPECT_EQ(out, (std::vector<float>{1, 2}));
    stream[stream.size() - 3] ^= 0x40;
    outcome = qor::InflateSeries(stream.data(), stream.size(), out, 2);
    EXPECT_EQ(outcome.Result, qor::TInflateResult::Corrupt);
    EXPECT_EQ(out.size(), 2u);

    // No stream may claim more than deflate can compress into its length.
    EXPECT_EQ(qor::InflateLimit(100), 100 * qor::kMaxDeflateRatio + 1024);
    EXPECT_EQ(qor::InflateLimit(size_t{1} << 30), qor::kMaxInflatedSeriesBytes);
}

// Whatever size a series is said to hold (none, its own, fewer or more samples than it holds, more than
// its length allows), and with libdeflate where the build has it, a stream gives what zlib alone gives: the
// same result, bytes and samples for whole streams, streams with bytes behind their end, streams cut short
// or damaged anywhere, and streams that claim more than their length allows; its measured size is the
// result and the bytes zlib gives.
TEST(SeriesInflate, EverySaidSizeAndInflaterGivesWhatZlibGives) {
    std::vector<float> source(20000);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<float>(i % 311) * 0.25f;
    const Bytes whole = ZlibCompress(FloatBytes(source));
    std::vector<Bytes> streams = {whole, ZlibCompress(Bytes(4000000, 0)), ZlibCompress(Bytes{1, 2, 3}),
                                  Bytes{}};
    Bytes trailing = whole;
    trailing.insert(trailing.end(), {1, 2, 3});
    streams.push_back(trailing);
    for (const size_t cut : {size_t{1}, size_t{2}, whole.size() / 3, whole.size() - 4, whole.size() - 1})
        streams.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    for (size_t at = 0; at < whole.size(); at += whole.size() / 23 + 1) {
        Bytes damaged = whole;
        damaged[at] ^= 0x21;
        streams.push_back(damaged);
    }
    // Series that end inside the window a size is measured through, or on either side of its edge.
    for (const size_t bytes : {size_t{65535}, size_t{65536}, size_t{65537}, size_t{3 * 65536 + 2}}) {
        Bytes series(bytes);
        for (size_t i = 0; i < bytes; ++i) series[i] = static_cast<uint8_t>(i * 7 % 251);
        streams.push_back(ZlibCompress(series));
    }
    for (size_t k = 0; k < streams.size(); ++k) {
        const Bytes& stream = streams[k];
        std::vector<float> zlib = {9, 9};
        const qor::TInflateOutcome b =
            qor::InflateSeries(stream.data(), stream.size(), zlib, 2, 0, qor::TInflater::Zlib);
        const qor::TInflateOutcome measured = qor::MeasureInflatedBytes(stream.data(), stream.size());
        EXPECT_EQ(measured.Result, b.Result) << "stream " << k;
        EXPECT_EQ(measured.Bytes, b.Bytes) << "stream " << k;
        const size_t held = b.Bytes / sizeof(float);
        for (const size_t said : {size_t{0}, held, held / 2, held - std::min<size_t>(held, 1), held + 1,
                                  held * 3 + 5, qor::kMaxSeriesSamples}) {
            SCOPED_TRACE("stream " + std::to_string(k) + ", said " + std::to_string(said));
            for (const qor::TInflater inflater : {qor::TInflater::Fastest, qor::TInflater::Zlib}) {
                std::vector<float> out = {9, 9};
                const qor::TInflateOutcome a =
                    qor::InflateSeries(stream.data(), stream.size(), out, 2, said, inflater);
                EXPECT_EQ(a.Result, b.Result);
                EXPECT_EQ(a.Bytes, b.Bytes);
                EXPECT_EQ(out, zlib);
            }
        }
    }
}

TEST(CompressedIndexEntry, EncodesTheTwentyFiveBytesInOrder) {
    qor::TChannelIndexEntry entry;
    entry.ConnectionNumber = 0x01020304;
    entry.KindCode = 9;
    entry.ChannelNumber = 0x0506;
    entry.SeriesOffset = 0x0708090A;
    entry.SeriesLength = 0x0B0C0D0E;
    entry.MinValue = -1.0f;
    entry.MaxValue = 2.0f;
    uint8_t bytes[qor::kChannelIndexEntryBytes] = {};
    qor::EncodeChannelIndexEntry(entry, bytes);
    const uint8_t expected[] = {254,  253,  4,    3,    2, 1, 9,    6,    5, 0x0A, 9, 8,   7,
                                0x0E, 0x0D, 0x0C, 0x0B, 0, 0, 0x80, 0xBF, 0, 0,    0, 0x40};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), bytes));
    EXPECT_EQ(qor::DecodeChannelIndexEntry(bytes), entry);
    const auto key = qor::ChannelIndexKey(0x01020304, 9, 0x0506);
    EXPECT_TRUE(std::equal(key.begin(), key.end(), bytes));
}

// A file whose end is cut off inside its index: every series whose entry is left whole is read as written,
// the others stay empty, and the file is said to end early; the whole file reads every series.
TEST_F(CompressedReadersTest, Format86CutInsideItsIndexReadsEverySeriesWithAWholeEntry) {
    constexpr int kSeries = 7;
    CompressedFileBuilder file(qor::kFormatCompressed86, Head(qor::kFormatCompressed86));
    for (int16_t k = 1; k <= kSeries; ++k) file.addFloats(3, 5, k, Ramp(400 + 37 * k, k, 0.5f * k));
    const size_t indexStart = file.size();
    const Bytes whole = file.finish();
    struct TCut {
        int64_t Bytes;  // of the file kept
        int WholeEntries;
    };
    const int64_t entry = qor::kChannelIndexEntryBytes;
    const auto inIndex = [indexStart](int64_t bytes) { return static_cast<int64_t>(indexStart) + bytes; };
    for (const TCut& cut :
         {TCut{static_cast<int64_t>(whole.size()), kSeries}, TCut{inIndex(6 * entry + 10), 6},
          TCut{inIndex(6 * entry), 6}, TCut{inIndex(2 * entry + 1), 2}, TCut{inIndex(entry), 1}}) {
        SCOPED_TRACE(cut.Bytes);
        qor::EmptyCurveBuffers();
        const int row = openFile("cut" + std::to_string(cut.Bytes) + ".dat",
                                 Bytes(whole.begin(), whole.begin() + cut.Bytes), qor::kFormatCompressed86);
        for (int16_t k = 1; k <= kSeries; ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(read70(row, k, k, 5));
            EXPECT_EQ(values(k),
                      k <= cut.WholeEntries ? Ramp(400 + 37 * k, k, 0.5f * k) : std::vector<float>{});
        }
        const qor::TDataFileEnd end = qor::InspectDataFileEnd(static_cast<int16_t>(row));
        EXPECT_EQ(end.Early, cut.WholeEntries < kSeries);
        EXPECT_EQ(end.IndexCut, cut.WholeEntries < kSeries);
        EXPECT_FALSE(end.IndexLost);
    }
}

}  // namespace
}  // namespace qortest::datafile
