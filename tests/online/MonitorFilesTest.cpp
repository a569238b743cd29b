#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "online/ClockSteps.h"
#include "online/MonitorBlockDating.h"
#include "online/MonitorFiles.h"
#include "online/OnlineBlock.h"
#include "online/OnlineCycle.h"
#include "online/OnlineData.h"
#include "online/OnlineKeystream.h"
#include "platform/ByteLayout.h"

namespace qor {
namespace {

using qortest::haveProgram;
using qortest::readBytes;
using qortest::runCommand;
using qortest::writeBytes;

std::string Oracle(const std::string& arguments) {
    int status = 0;
    const std::string out = runCommand(
        "/usr/bin/python3 " QOR_TEST_SOURCE_DIR "/online/oracles/monitor_files.py " + arguments, &status);
    EXPECT_EQ(status, 0) << arguments;
    return out;
}

TEST(MonitorId, MatchesAnIndependentVersion) {
    const std::string id = MakeMonitorIdFrom("AB", {2024, 1, 2, 3, 4, 5, 6});
    // T = "AB20240102030405006": A[0] = A[19] = 0, A[1] = 'A', A[16] = '5'; (0, 16, 0x2A) gives '5' ^ 0x2A.
    EXPECT_EQ(id.substr(0, 4), "fd75");
    EXPECT_NE(id.find("1f"), std::string::npos);
    if (!haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(id + "\n", Oracle("id AB '2024 1 2 3 4 5 6'"));
    // Only 16 bytes of the computer name count.
    EXPECT_EQ(MakeMonitorIdFrom("ABCDEFGHIJKLMNOPQRS", {2025, 12, 31, 23, 59, 59, 999}) + "\n",
              Oracle("id ABCDEFGHIJKLMNOP '2025 12 31 23 59 59 999'"));
    EXPECT_FALSE(MakeMonitorId().empty());
}

TEST(OnlineKeystream, ScramblesFromTheCounterPositionAndWraps) {
    const uint8_t* key = OnlineKeystream();
    std::vector<uint8_t> data(5, 0);
    ScrambleOnline(data.data(), data.size(), kOnlineKeystreamBytes * 3 + kOnlineKeystreamBytes - 2);
    EXPECT_EQ(data, (std::vector<uint8_t>{key[kOnlineKeystreamBytes - 2], key[kOnlineKeystreamBytes - 1],
                                          key[0], key[1], key[2]}));
    ScrambleOnline(data.data(), data.size(), kOnlineKeystreamBytes - 2);
    EXPECT_EQ(data, std::vector<uint8_t>(5, 0));
}

class MonitorFiles : public qortest::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        qortest::UseConnection3000({"REAL", "BIT", "STRING"}).Channels[3].Len = 20;
        ASSERT_TRUE(FinishConnectionSetup().allAccepted());
        oldServerDir = ServerDir;
        ServerDir = scratch.path().string() + "/";
        MonitorId = "abc123";
        MonitoringOn = true;
    }
    void TearDown() override {
        DeleteMonitorRequestFile();
        MonitorDataFile.SetFileName("");
        ServerDir = oldServerDir;
        MonitorId.clear();
        ResetCurveModel();
        OnlineTest::TearDown();
    }
    void Show(int area, int slot, int channel, uint8_t kind) {
        TCurveSlot& s = CurveSlots[area][slot];
        s = TCurveSlot{};
        s.ConnectionNumber = 3000;
        s.ConnectionIndex = 1;
        s.ChannelNumber = static_cast<int16_t>(channel);
        s.ValueKind = kind;
        AreaCurveCounts[area] = std::max(AreaCurveCounts[area], slot);
        AreaCount = std::max(AreaCount, area);
    }
    std::string oldServerDir;
};

TEST_F(MonitorFiles, RequestFileListsTheShownChannelsOnceAndOnlyGrows) {
    Show(1, 1, 1, 5);
    Show(2, 1, 1, 5);  // shown twice, listed once
    Show(2, 2, 3, 7);
    UpdateMonitorRequestFile();
    const std::string name = scratch.file("System Volume Infarmation/abc123.mon");
    ASSERT_EQ(MonitorRequestFileName, name);
    const std::vector<uint8_t> first = readBytes(name);
    auto items = DecodeMonitorRequest(first.data(), first.size());
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, (std::vector<TMonItem>{{3000, 1, 5, 1, 0}, {3000, 1, 7, 3, 0}}));

    // Removed from the view, the channels stay requested; a new key counter scrambles them anew.
    AreaCurveCounts[2] = 0;
    Show(1, 2, 2, 9);
    UpdateMonitorRequestFile();
    const std::vector<uint8_t> second = readBytes(name);
    items = DecodeMonitorRequest(second.data(), second.size());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->size(), 3u);
    EXPECT_EQ(items->back(), (TMonItem{3000, 1, 9, 2, 0}));
    if (!haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(Oracle("request '" + name + "'"), "3000 1 5 1 0\n3000 1 7 3 0\n3000 1 9 2 0\n");

    DeleteMonitorRequestFile();
    EXPECT_FALSE(std::filesystem::exists(name));
}

// A request file that another program made huge (here a sparse terabyte) is read only as far as a request
// file can reach: its entries are kept and the client goes on.
TEST_F(MonitorFiles, ARequestFileIsReadNoFurtherThanItsFormatReaches) {
    Show(1, 1, 1, 5);
    const std::string name = scratch.file("System Volume Infarmation/abc123.mon");
    std::filesystem::create_directories(scratch.file("System Volume Infarmation"));
    writeBytes(name, EncodeMonitorRequest({{3000, 1, 9, 2, 0}}, 7));
    std::filesystem::resize_file(name, uint64_t{1} << 40);
    UpdateMonitorRequestFile();
    std::vector<uint8_t> head(kMaxMonitorRequestBytes);
    {
        std::ifstream in(name, std::ios::binary);
        in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    }
    const auto items = DecodeMonitorRequest(head.data(), head.size());
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, (std::vector<TMonItem>{{3000, 1, 9, 2, 0}, {3000, 1, 5, 1, 0}}));
}

TEST_F(MonitorFiles, NothingIsWrittenWithoutMonitoringOrId) {
    Show(1, 1, 1, 5);
    MonitoringOn = false;
    UpdateMonitorRequestFile();
    MonitoringOn = true;
    MonitorId.clear();
    UpdateMonitorRequestFile();
    EXPECT_FALSE(std::filesystem::exists(scratch.file("System Volume Infarmation")));
}

TEST(MonitorRequest, DamagedImagesAreRefused) {
    std::vector<uint8_t> image = EncodeMonitorRequest({{1, 1, 5, 1, 0}, {1, 1, 5, 2, 0}}, 77);
    EXPECT_EQ(DecodeMonitorRequest(image.data(), image.size())->size(), 2u);
    EXPECT_FALSE(DecodeMonitorRequest(image.data(), image.size() - 1));  // shorter than its count says
    EXPECT_FALSE(DecodeMonitorRequest(image.data(), 5));
    putLE<uint16_t>(image.data(), 4, static_cast<uint16_t>(0xFFFF ^ kMonitorCountMask));  // count -1
    EXPECT_FALSE(DecodeMonitorRequest(image.data(), image.size()));
    putLE<uint16_t>(image.data(), 4, kMonitorCountMask);  // count 0
    EXPECT_TRUE(DecodeMonitorRequest(image.data(), image.size())->empty());
}

std::vector<uint8_t> NumberItem(int32_t number, int16_t channel, const std::vector<float>& values) {
    std::vector<uint8_t> v(values.size() * 4), t(values.size() * 8);
    for (size_t i = 0; i < values.size(); ++i) {
        putLE<float>(v.data(), 4 * i, values[i]);
        // Later blocks carry larger values and so newer stamps (ms apart, as a server's): a curve takes only
        // what is newer.
        putLE<double>(t.data(), 8 * i, 45000.0 + (10.0 * values[i] + static_cast<double>(i)) / kMsPerDay);
    }
    std::vector<uint8_t> block;
    AppendOnlineItem(block, {number, 1, 5, channel}, static_cast<int32_t>(values.size()), v.data(), v.size(),
                     t.data(), t.size());
    return block;
}

TEST_F(MonitorFiles, DataFileReaderTakesEachNewBlockOnce) {
    const std::string name = ComposeMonitorDataFileName(ServerDir, MonitorId);
    MonitorDataFile.SetFileName(name);
    uint32_t last = 0, length = 0;
    std::chrono::steady_clock::time_point writtenAt{};
    std::vector<uint8_t> buffer;
    EXPECT_EQ(MonitorDataFile.ReadBlock(last, buffer, length, writtenAt), TMonitorRead::NoFile);

    const std::vector<uint8_t> payload = NumberItem(3000, 1, {1.5f, 2.5f, 3.5f});
    writeBytes(name, EncodeMonitorData(payload, 4711));
    ASSERT_EQ(MonitorDataFile.ReadBlock(last, buffer, length, writtenAt), TMonitorRead::NewBlock);
    EXPECT_EQ(last, 4711u);
    ASSERT_EQ(length, payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), buffer.begin()));
    EXPECT_GE(buffer.size(), payload.size() + 102400);
    EXPECT_EQ(MonitorDataFile.ReadBlock(last, buffer, length, writtenAt), TMonitorRead::NoNewBlock);

    // A shorter block written in place over the longer one: the old tail is ignored.
    std::vector<uint8_t> file = readBytes(name);
    const std::vector<uint8_t> shorter = EncodeMonitorData(NumberItem(3000, 2, {9.0f}), 4712);
    std::copy(shorter.begin(), shorter.end(), file.begin());
    writeBytes(name, file);
    ASSERT_EQ(MonitorDataFile.ReadBlock(last, buffer, length, writtenAt), TMonitorRead::NewBlock);
    EXPECT_EQ(length, 13u + 12u);
    EXPECT_FALSE(FindOnlineItem(buffer.data(), length, {3000, 1, 5, 1}, 4));
    EXPECT_EQ(FindOnlineItem(buffer.data(), length, {3000, 1, 5, 2}, 4)->Count, 1);
}

TEST_F(MonitorFiles, DataFileLengthsAreCheckedAgainstTheFile) {
    const std::string name = ComposeMonitorDataFileName(ServerDir, MonitorId);
    MonitorDataFile.SetFileName(name);
    uint32_t last = 0, length = 99;
    std::chrono::steady_clock::time_point writtenAt{};
    std::vector<uint8_t> buffer;

    // A payload of exactly 13 bytes is empty.
    std::vector<uint8_t> head(13, 0);
    writeBytes(name, EncodeMonitorData(head, 1));
    EXPECT_EQ(MonitorDataFile.ReadBlock(last, buffer, length, writtenAt), TMonitorRead::EmptyBlock);
    EXPECT_EQ(length, 0u);

    // L reaching past the end of the file is refused without reading, and the block is tried again.
    std::vector<uint8_t> image = EncodeMonitorData(NumberItem(3000, 1, {1, 2}), 2);
    putLE<uint32_t>(image.data(), 4, 0x7FFFFFF0u ^ kMonitorLengthMask);
    writeBytes(name, image);
    EXPECT_EQ(MonitorDataFile.ReadBlock(last, buffer, length, writtenAt), TMonitorRead::BadLength);
    EXPECT_EQ(last, 1u);
    EXPECT_LT(buffer.size(), 1000000u);

    // A head of fewer than 8 bytes is no block.
    writeBytes(name, {1, 2, 3});
    EXPECT_EQ(MonitorDataFile.ReadBlock(last, buffer, length, writtenAt), TMonitorRead::NoNewBlock);

    // The file deleted and written anew (not in place) is found again.
    std::filesystem::remove(name);
    writeBytes(name, EncodeMonitorData(NumberItem(3000, 1, {4}), 3));
    EXPECT_EQ(MonitorDataFile.ReadBlock(last, buffer, length, writtenAt), TMonitorRead::NewBlock);
}

// A block is dated from when its file was written, measured against the promptest read seen (the writer's
// clock may be another machine's), so that one that waited in the folder counts from its writing; never from
// before the look before it, which did not find it, and the first read of a file from its read.
TEST(MonitorBlockDating, AFileThatWaitedCountsFromItsWriting) {
    struct TStep {
        int64_t LookMs;
        std::optional<int64_t> WrittenMs;  // a new block in a file written then; none: a look without one
        int64_t DatedMs;                   // the block's date (for a look without one: nothing to check)
    };
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
    };
    const TCase cases[] = {
        {"read on time (a poll's delay is the file's)", {{0, -3, 0}, {50, {}, 0}, {100, 92, 95}, {150, 149, 150}}},
        {"the last file of a run read after a hold",
         {{0, -2, 0}, {50, {}, 0}, {4050, 1200, 1202}, {4350, 4340, 4342}}},
        {"written before the look before", {{0, -2, 0}, {50, 48, 50}, {4050, -9000, 50}}},
        {"the first read since the file was named", {{4000, -9000, 4000}, {4050, 4040, 4050}}},
    };
    for (const TCase& c : cases)
        for (const int64_t writerAheadMs : {0LL, -600000LL, 3600000LL}) {
            SCOPED_TRACE(std::string(c.Name) + ", writer's clock ahead by " + std::to_string(writerAheadMs) + " ms");
            TMonitorBlockDating dating;
            const auto at = [](int64_t ms) { return TMonitorBlockDating::TPassed(std::chrono::milliseconds(ms + 86400000)); };
            for (const TStep& step : c.Steps) {
                if (!step.WrittenMs) {
                    dating.NoteLook(at(step.LookMs));
                    continue;
                }
                const auto written = std::chrono::milliseconds(*step.WrittenMs + 86400000 + writerAheadMs);
                EXPECT_EQ(dating.Date(at(step.LookMs), written), at(step.DatedMs)) << step.LookMs;
            }
        }
}

// The reader dates what it reads by the file's modification time. The bounds allow for a thread taken off its
// core: a date is the file's time plus the first block's delay from write to read.
TEST_F(MonitorFiles, DataFileReaderDatesABlockFromItsFile) {
    using std::chrono::milliseconds;
    const std::string name = ComposeMonitorDataFileName(ServerDir, MonitorId);
    MonitorDataFile.SetFileName(name);
    uint32_t last = 0, length = 0;
    std::vector<uint8_t> buffer;
    std::chrono::steady_clock::time_point writtenAt{};
    const auto firstWrite = PassedTimeNow();
    writeBytes(name, EncodeMonitorData(NumberItem(3000, 1, {1}), 1));
    ASSERT_EQ(MonitorDataFile.ReadBlock(last, buffer, length, writtenAt), TMonitorRead::NewBlock);
    const auto firstDelay = PassedTimeNow() - firstWrite;
    EXPECT_GE(writtenAt, firstWrite);
    qortest::LetTimePass(400);

    // Written 300 ms before it is read.
    writeBytes(name, EncodeMonitorData(NumberItem(3000, 1, {2}), 2));
    std::filesystem::last_write_time(name, std::filesystem::last_write_time(name) - milliseconds(300));
    const auto secondLook = PassedTimeNow();
    ASSERT_EQ(MonitorDataFile.ReadBlock(last, buffer, length, writtenAt), TMonitorRead::NewBlock);
    EXPECT_LT(writtenAt, secondLook - milliseconds(300) + firstDelay + milliseconds(20));
    EXPECT_GT(writtenAt, firstWrite);

    // Read on time.
    const auto thirdWrite = PassedTimeNow();
    writeBytes(name, EncodeMonitorData(NumberItem(3000, 1, {3}), 3));
    ASSERT_EQ(MonitorDataFile.ReadBlock(last, buffer, length, writtenAt), TMonitorRead::NewBlock);
    EXPECT_GT(writtenAt, thirdWrite - milliseconds(20));
    EXPECT_LE(writtenAt, PassedTimeNow());
}

// The server rewrites the monitor data file in place, head first, and may stall in the middle. A block read
// then (its head and first item new, its tail still the last block's) is not taken; read whole under the
// same counter, it is taken once. A whole block that the walk cannot cross, behind an item of a channel the
// configuration does not know, is taken when it is read the second time.
TEST_F(MonitorFiles, AHalfRewrittenBlockIsTakenOnlyWhenReadWhole) {
    const std::string name = ComposeMonitorDataFileName(ServerDir, MonitorId);
    MonitorDataFile.SetFileName(name);
    RealtimeDataMode = true;
    LastOnlineBlockCounter = 0;
    std::vector<int> buffers;
    for (int16_t channel : {1, 2}) {
        Show(1, channel, channel, kValueKindNumber);
        CurveSlots[1][channel].Gain = 1;
        CurveSlots[1][channel].BufferIndex = static_cast<int16_t>(AllocateCurveBuffer(kValueKindNumber));
        buffers.push_back(CurveSlots[1][channel].BufferIndex);
    }
    const auto held = [&] {
        return std::vector<size_t>{CurveValues[buffers[0]].size(), CurveValues[buffers[1]].size()};
    };
    const auto twoItems = [](float value) {
        std::vector<uint8_t> payload = NumberItem(3000, 1, {value, value});
        const std::vector<uint8_t> second = NumberItem(3000, 2, {value, value});
        payload.insert(payload.end(), second.begin(), second.end());
        return payload;
    };
    const std::vector<uint8_t> oldImage = EncodeMonitorData(twoItems(1), 11);
    writeBytes(name, oldImage);
    ASSERT_TRUE(ReadOnlineData());
    ASSERT_EQ(held(), (std::vector<size_t>{2, 2}));

    // The rewrite stands after the first item: the second item's head is the old block's, read with the
    // new counter's keystream.
    const std::vector<uint8_t> newImage = EncodeMonitorData(twoItems(2), 12);
    const size_t firstItemEnd = kMonitorDataHeadBytes + 13 + 2 * 12;
    std::vector<uint8_t> torn(newImage.begin(), newImage.begin() + static_cast<ptrdiff_t>(firstItemEnd));
    torn.insert(torn.end(), oldImage.begin() + static_cast<ptrdiff_t>(firstItemEnd), oldImage.end());
    writeBytes(name, torn);
    EXPECT_FALSE(ReadOnlineData());
    EXPECT_EQ(held(), (std::vector<size_t>{2, 2}));
    writeBytes(name, newImage);
    ASSERT_TRUE(ReadOnlineData());
    EXPECT_EQ(held(), (std::vector<size_t>{4, 4}));
    EXPECT_EQ(CurveValues[buffers[1]].back(), 2);
    EXPECT_FALSE(ReadOnlineData());

    // A text item of an unknown connection in front: taken at the second read, once.
    std::vector<uint8_t> unknown(13 + 8 + 8, 0);
    putLE<int32_t>(unknown.data(), 0, 77);
    unknown[6] = kValueKindText;
    putLE<int32_t>(unknown.data(), 9, 1);
    const std::vector<uint8_t> behind = twoItems(3);
    unknown.insert(unknown.end(), behind.begin(), behind.end());
    writeBytes(name, EncodeMonitorData(unknown, 13));
    EXPECT_FALSE(ReadOnlineData());
    ASSERT_TRUE(ReadOnlineData());
    EXPECT_EQ(held(), (std::vector<size_t>{6, 6}));
    EXPECT_FALSE(ReadOnlineData());
}

// The file keeps its last block while the rings serve. When the road comes back to the file (monitoring
// switched off and on again before the rings take over once more), that block, taken before, is no new block;
// the server's next one is.
TEST_F(MonitorFiles, ABlockTakenBeforeTheRingsServedIsNotTakenAgainAfterThem) {
    const std::string name = ComposeMonitorDataFileName(ServerDir, MonitorId);
    MonitorDataFile.SetFileName(name);
    RealtimeDataMode = true;
    LastOnlineBlockCounter = 0;
    Show(1, 1, 1, kValueKindNumber);
    CurveSlots[1][1].Gain = 1;
    CurveSlots[1][1].BufferIndex = static_cast<int16_t>(AllocateCurveBuffer(kValueKindNumber));
    const std::vector<float>& values = CurveValues[CurveSlots[1][1].BufferIndex];
    writeBytes(name, EncodeMonitorData(NumberItem(3000, 1, {1, 2}), 21));
    ASSERT_TRUE(ReadOnlineData());
    ASSERT_EQ(values, (std::vector<float>{1, 2}));

    // A block of the rings (none of this channel's samples in it), then the file's road again.
    const auto ringsServe = [] {
        RamOnlineActive = true;
        ++RamOnlineBlockCounter;
        OnlineDataLength = 0;
        const bool taken = ReadOnlineData();
        RamOnlineActive = false;
        return taken;
    };
    ASSERT_TRUE(ringsServe());
    EXPECT_FALSE(ReadOnlineData());
    EXPECT_EQ(values, (std::vector<float>{1, 2}));

    writeBytes(name, EncodeMonitorData(NumberItem(3000, 1, {3, 4}), 22));
    ASSERT_TRUE(ReadOnlineData());
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_FALSE(ReadOnlineData());

    // Other samples under the same counter (a server started anew counts its blocks from the start again): new.
    ASSERT_TRUE(ringsServe());
    writeBytes(name, EncodeMonitorData(NumberItem(3000, 1, {5, 6}), 22));
    ASSERT_TRUE(ReadOnlineData());
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(OnlineBlock, ItemsAreServedOnlyInsideTheBlock) {
    std::vector<uint8_t> block = NumberItem(7, 1, {1, 2, 3});
    std::vector<uint8_t> text(3 * 20, 'x'), times(3 * 8, 0);
    AppendOnlineItem(block, {7, 1, 7, 4}, 3, text.data(), text.size(), times.data(), times.size());
    EXPECT_EQ(block.size(), 13u + 36u + 97u);  // a text item of Len 20 with 3 samples is 97 bytes
    AppendOnlineItem(block, {7, 1, 5, 2}, 0, nullptr, 0, nullptr, 0);  // a head alone

    const auto text4 = FindOnlineItem(block.data(), block.size(), {7, 1, 7, 4}, 20);
    ASSERT_TRUE(text4);
    EXPECT_EQ(text4->Offset, 49u);
    EXPECT_EQ(text4->TimesOffset, 49u + 13u + 60u);
    EXPECT_FALSE(FindOnlineItem(block.data(), block.size(), {7, 1, 5, 2}, 4));  // N = 0
    // Cut short, the text item's samples no longer fit: not served, although its key is there.
    EXPECT_FALSE(FindOnlineItem(block.data(), block.size() - 14, {7, 1, 7, 4}, 20));
    EXPECT_TRUE(FindOnlineItem(block.data(), block.size() - 14, {7, 1, 5, 1}, 4));
    // A count that would overflow when multiplied stays outside.
    std::vector<uint8_t> huge = NumberItem(7, 1, {1});
    putLE<int32_t>(huge.data(), 9, INT32_MAX);
    EXPECT_FALSE(FindOnlineItem(huge.data(), huge.size(), {7, 1, 5, 1}, 4));

    TOnlineBlockIndex index;
    index.Build(block.data(), block.size(), [](const TOnlineItemKey&) { return std::optional<size_t>(20); });
    for (const TOnlineItemKey& key : {TOnlineItemKey{7, 1, 5, 1}, TOnlineItemKey{7, 1, 7, 4}}) {
        const size_t width = OnlineValueWidth(key.Kind, 20);
        ASSERT_TRUE(index.Find(key, width));
        EXPECT_EQ(index.Find(key, width)->Offset,
                  FindOnlineItem(block.data(), block.size(), key, width)->Offset);
    }
    EXPECT_FALSE(index.Find({7, 1, 5, 2}, 4));
    // Without the text length the walk stops at the text item and the byte scan serves the rest.
    index.Build(block.data(), block.size(), nullptr);
    EXPECT_EQ(index.Find({7, 1, 7, 4}, 20)->Offset, 49u);
}

}  // namespace
}  // namespace qor
