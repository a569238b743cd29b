/*
 * Checks how a table of connections becomes frame layouts, a common sampling period and a
 * published configuration. Most tests fill the program-wide Connections and ConnectionCount
 * through the fixture, run FinishConnectionSetup and then compare the fields it wrote into the
 * records. Others call single steps or lookups on the same tables, with counts that are smaller or
 * larger than the tables themselves. The setup also publishes its result, which the tests with
 * reader rounds and threads depend on. Connections and channels are numbered from 1, with an
 * unused element 0, so 0 can mean "not found".
 */
#include <gtest/gtest.h>

#include <QDate>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/ChannelLookup.h"
#include "model/ConfigurationSnapshot.h"
#include "model/Systems.h"

namespace qor {
namespace {

// Holds what a test has to state about one channel. Len matters for STRING, LSTRING and CHAR; for
// known types of fixed size the setup replaces it, so it can stay 0.
struct ChannelDef {
    std::string Type;
    uint16_t Len = 0;
    std::string Name = {};
};

// Builds a record as it looks before the setup: type names and lengths are given, while codes,
// offsets and sizes are still at their defaults. The channel table gets one element more than the
// count, because channel n is stored at index n and element 0 stays empty.
TConnection MakeConnection(int32_t number, uint16_t kind, double periodMs,
                           const std::vector<ChannelDef>& defs) {
    TConnection connection;
    connection.Number = number;
    connection.Kind = kind;
    connection.PeriodMs = periodMs;
    connection.ChannelCount = static_cast<int16_t>(defs.size());
    connection.Channels.resize(defs.size() + 1);
    for (size_t n = 0; n < defs.size(); ++n) {
        connection.Channels[n + 1].Type = defs[n].Type;
        connection.Channels[n + 1].Len = defs[n].Len;
        connection.Channels[n + 1].Name = defs[n].Name;
    }
    return connection;
}

std::vector<ChannelDef> Repeat(const std::string& type, int count, uint16_t len = 0) {
    return std::vector<ChannelDef>(count, ChannelDef{type, len});
}

// Strings several channel lists together in order, so that a run of bits can be placed before or
// after other types.
std::vector<ChannelDef> Join(std::vector<std::vector<ChannelDef>> parts) {
    std::vector<ChannelDef> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Every test starts from an empty table and puts the program-wide state back afterwards.
class ConnectionModel : public ::testing::Test {
protected:
    void SetUp() override {
        Connections.assign(1, TConnection{});
        ConnectionCount = 0;
    }
    // Resets the published table as well as the working one. Readers take the published table, so
    // restoring just the working one would let this test's connections reach later tests.
    void TearDown() override {
        WorkingConfiguration = StartConfiguration();
        PublishWorkingConfiguration();
    }
    // Replaces the table but does not run the setup. A test can thus alter records or counts
    // first, or call a single step on unfinished records.
    void Configure(std::vector<TConnection> connections) {
        Connections.assign(1, TConnection{});
        Connections.insert(Connections.end(), connections.begin(), connections.end());
        ConnectionCount = static_cast<int32_t>(connections.size());
    }
    std::vector<int> RawOffsets(int index) const { return Collect(index, &TChannelRecord::RawOffset); }
    std::vector<int> RingOffsets(int index) const { return Collect(index, &TChannelRecord::RingOffset); }
    // Gathers one member of the channels from index 1 on, as int, so that 8-bit and 16-bit members
    // can be compared with the same kind of list. It goes by the size of the table, not by
    // ChannelCount.
    template <typename Field>
    std::vector<int> Collect(int index, Field field) const {
        std::vector<int> values;
        for (size_t n = 1; n < Connections[index].Channels.size(); ++n)
            values.push_back(Connections[index].Channels[n].*field);
        return values;
    }
};

// The expected offsets are counted from the end of the 14-byte frame header, with the first entry
// belonging to channel 1. The two frame sizes include the header.
struct LayoutCase {
    const char* Title;
    std::vector<ChannelDef> Channels;
    std::vector<int> RawOffsets;
    std::vector<int> RingOffsets;
    int RawFrameBytes;
    int RingFrameBytes;
};

// Consecutive bits share a byte until eight are used or another type follows. Numbers keep their
// own size in the raw frame but take 4 bytes in the ring. In the first case the INT starts at 1 in
// both frames; the next bits follow at 3 in the raw frame and at 5 in the ring. The ninth of them
// opens another byte, so the sizes are 14 + 5 = 19 and 14 + 7 = 21. For STRING and LSTRING the
// offset points behind the length prefix.
TEST_F(ConnectionModel, ChannelsArePlacedInRawAndRingFrames) {
    const std::vector<LayoutCase> cases = {
        {"bits around an INT",
         Join({Repeat("BIT", 2), {{"INT"}}, Repeat("BIT", 9)}),
         {0, 0, 1, 3, 3, 3, 3, 3, 3, 3, 3, 4},
         {0, 0, 1, 5, 5, 5, 5, 5, 5, 5, 5, 6},
         19,
         21},
        {"STRING of Len 10 first", {{"STRING", 10}, {"REAL"}}, {1, 11}, {1, 11}, 29, 29},
        {"LSTRING has a 2-byte prefix", {{"LSTRING", 5}, {"INT"}}, {2, 7}, {2, 7}, 23, 25},
        {"CHAR has no prefix; DOUBLE is 4 bytes in the ring",
         {{"CHAR", 3}, {"DOUBLE"}, {"SINT"}},
         {0, 3, 11},
         {0, 3, 7},
         26,
         25},
        {"eight bits fill one byte", Repeat("BIT", 8), std::vector<int>(8, 0), std::vector<int>(8, 0), 15,
         15},
        {"an unknown type closes the bit byte and takes no bytes",
         {{"BIT"}, {"FOO"}, {"BIT"}, {"DINT"}},
         {0, 1, 1, 2},
         {0, 1, 1, 2},
         20,
         20},
        {"all sized numbers",
         {{"BYTE"}, {"WORD"}, {"DWORD"}, {"DATETIM"}, {"INT64"}, {"UINT64"}},
         {0, 1, 3, 7, 15, 23},
         {0, 4, 8, 12, 16, 20},
         45,
         38},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Configure({MakeConnection(1, 1, 10, c.Channels)});
        const TConnectionSetupResult result = FinishConnectionSetup();
        EXPECT_TRUE(result.allAccepted());
        EXPECT_EQ(RawOffsets(1), c.RawOffsets);
        EXPECT_EQ(RingOffsets(1), c.RingOffsets);
        EXPECT_EQ(Connections[1].RawFrameBytes, c.RawFrameBytes);
        EXPECT_EQ(Connections[1].RingFrameBytes, c.RingFrameBytes);
        // A connection's share of the combined frame is its ring frame plus 4 bytes.
        EXPECT_EQ(Connections[1].FrameShare, c.RingFrameBytes + 4);
        for (size_t n = 1; n < Connections[1].Channels.size(); ++n) {
            // FramePosition counts from the start of the ring frame and so includes the 14 header
            // bytes that RingOffset leaves out.
            EXPECT_EQ(Connections[1].Channels[n].FramePosition, Connections[1].Channels[n].RingOffset + 14);
            EXPECT_EQ(GetChannelFrameOffset(1, static_cast<int32_t>(n)),
                      Connections[1].Channels[n].FramePosition);
        }
    }
}

TEST_F(ConnectionModel, BitNumbersCountFromTheLeastSignificantBit) {
    Configure({MakeConnection(1, 1, 10, Join({Repeat("BIT", 2), {{"INT"}}, Repeat("BIT", 9)}))});
    Connections[1].Channels[3].BitNumber = 77;  // not a BIT channel: left alone
    FinishConnectionSetup();
    // The INT ends the first group of bits, so counting starts again at 0 after it. The last
    // channel is the ninth bit in a row and gets number 0 of a new byte.
    const std::vector<int> expected = {0, 1, 77, 0, 1, 2, 3, 4, 5, 6, 7, 0};
    EXPECT_EQ(Collect(1, &TChannelRecord::BitNumber), expected);
}

TEST_F(ConnectionModel, TypeNamesSetCodesLengthsAndAllReal) {
    // Strings and bits next to a REAL leave AllReal set in the first connection. The second one,
    // with an INT and an unknown type, loses it. The odd lengths 99, 5 and 7 are there to be
    // replaced by the fixed sizes 4, 1 and 2.
    Configure(
        {MakeConnection(1, 1, 10, {{"REAL", 99}, {"STRING", 12}, {"CHAR", 6}, {"LSTRING", 9}, {"BIT", 5}}),
         MakeConnection(2, 1, 10, {{"REAL"}, {"INT", 7}, {"xyz", 33}})});
    Connections[2].Channels[3].TypeCode = 9;  // an unknown name keeps the codes it had
    Connections[2].Channels[3].TypeDetail = 9;
    FinishConnectionSetup();

    const TConnection& realOnly = Connections[1];
    EXPECT_EQ(realOnly.AllReal, 1);
    EXPECT_EQ(Collect(1, &TChannelRecord::TypeCode), (std::vector<int>{5, 7, 7, 7, 9}));
    EXPECT_EQ(Collect(1, &TChannelRecord::TypeDetail), (std::vector<int>{5, 7, 8, 12, 9}));
    EXPECT_EQ(Collect(1, &TChannelRecord::Len), (std::vector<int>{4, 12, 6, 9, 1}));
    EXPECT_EQ(Collect(1, &TChannelRecord::IsString), (std::vector<int>{0, 1, 1, 1, 0}));
    EXPECT_EQ(Collect(1, &TChannelRecord::IsBit), (std::vector<int>{0, 0, 0, 0, 1}));

    const TConnection& mixed = Connections[2];
    EXPECT_EQ(mixed.AllReal, 0);
    EXPECT_EQ(Collect(2, &TChannelRecord::Len), (std::vector<int>{4, 2, 33}));
    EXPECT_EQ(mixed.Channels[3].TypeCode, 9);
    // The code 9 given above is the one BIT channels have, so this channel counts as a bit
    // although its type name is unknown. Its Len of 33 is kept.
    EXPECT_EQ(mixed.Channels[3].IsBit, 1);
}

TEST_F(ConnectionModel, ConnectionsFollowOneAnotherInTheCombinedFrame) {
    Configure({MakeConnection(5, 1, 10, Join({Repeat("BIT", 2), {{"INT"}}, Repeat("BIT", 9)})),
               MakeConnection(6, 1, 10, {{"STRING", 10}, {"REAL"}}), MakeConnection(7, 1, 10, {})});
    FinishConnectionSetup();
    // The combined frame has 8 bytes before the first connection. The shares are 21 + 4 = 25, 29 +
    // 4 = 33 and, for the connection without channels, 14 + 4 = 18. This puts the connections at
    // 8, 33 and 66 and the end at 84.
    EXPECT_EQ(Connections[1].FrameOffset, 8);
    EXPECT_EQ(Connections[2].FrameOffset, 8 + 25);
    EXPECT_EQ(Connections[3].FrameOffset, 8 + 25 + 33);
    EXPECT_EQ(Connections[3].RingFrameBytes, 14);
    EXPECT_EQ(AllFramesSize, 8 + 25 + 33 + 18);
    for (int32_t index = 1; index <= 3; ++index) {
        EXPECT_EQ(GetConnectionFrameOffset(index), Connections[index].FrameOffset) << index;
    }
    // The index after the last connection gives the end of the combined frame, and higher indexes
    // give the same value.
    EXPECT_EQ(GetConnectionFrameOffset(4), AllFramesSize);
    EXPECT_EQ(GetConnectionFrameOffset(1000), AllFramesSize) << "connections beyond the table are skipped";
}

struct PeriodCase {
    const char* Title;
    std::vector<std::pair<uint16_t, double>> KindsAndPeriods;
    double BasePeriod;
    std::vector<double> PeriodsAfter;
    int SamplesPerMap;
    bool HighRate;
};

// The base period is the shortest one among the enabled kinds, but at least 0.02 ms, and those
// connections then take it over. Disabled kinds and kinds above 127 neither influence it nor lose
// their own period. In the first case 10 and 2 give a base of 2 for both, while kind 6 keeps its
// 1. Without an enabled kind the base is 86400000 ms, one day.
TEST_F(ConnectionModel, BasePeriodComesFromEnabledKindsAndSizesTheRing) {
    const std::vector<PeriodCase> cases = {
        {"self-timed kind 6 keeps its period", {{1, 10}, {2, 2}, {6, 1}}, 2, {2, 2, 1}, 1000, false},
        {"only disabled kinds", {{0, 5}, {6, 1}, {52, 3}}, 86400000, {5, 1, 3}, 100, false},
        {"too short a period is clamped", {{1, 0.01}}, 0.02, {0.02}, 100000, false},
        {"kinds above 127 take no part", {{200, 1}, {3, 10}}, 10, {1, 10}, 200, false},
        {"high-rate packet kind 55 takes part", {{55, 1}}, 1, {1}, 2000, true},
        {"high-rate rings are multiples of 400", {{56, 10}}, 10, {10}, 400, true},
        {"a disabled high-rate kind still sets the mode", {{50, 1}}, 86400000, {1}, 400, true},
        {"a negative period is clamped", {{1, -5}, {2, 4}}, 0.02, {0.02, 0.02}, 100000, false},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.Title);
        std::vector<TConnection> connections;
        for (auto [kind, period] : c.KindsAndPeriods)
            connections.push_back(MakeConnection(1, kind, period, {}));
        Configure(connections);
        FinishConnectionSetup();
        EXPECT_DOUBLE_EQ(BasePeriodMs, c.BasePeriod);
        for (size_t i = 0; i < c.PeriodsAfter.size(); ++i)
            EXPECT_DOUBLE_EQ(Connections[i + 1].PeriodMs, c.PeriodsAfter[i]) << "connection " << i + 1;
        EXPECT_EQ(SamplesPerMap, c.SamplesPerMap);
        EXPECT_EQ(HighRatePacketMode, c.HighRate);
    }
}

// The ring holds two seconds of samples, rounded up to a multiple of 100, or of 400 in high-rate
// mode, and never fewer than one such block. With a base of 3 ms, 2000 / 3 is about 667, which
// high-rate mode rounds up to 800, so the function returns 8. Zero, negative and NaN periods count
// as 0.02 ms.
TEST_F(ConnectionModel, BlockCountRoundsTheRingUpToWholeBlocks) {
    struct Case {
        double BasePeriod;
        bool HighRate;
        int Samples;
    };
    const std::vector<Case> cases = {
        {10, false, 200},
        {1, false, 2000},
        {1, true, 2000},
        {0.05, false, 40000},
        {0.02, false, 100000},
        {2000, false, 100},
        {3, true, 800},
        {0.0625, true, 32000},
        {0, false, 100000},
        {-1, false, 100000},
        {std::nan(""), false, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.BasePeriod << (c.HighRate ? " high-rate" : ""));
        Configure({MakeConnection(1, c.HighRate ? 51 : 1, 1, {})});
        // Set directly, because the full setup would derive the base period from the connections
        // and replace this value.
        BasePeriodMs = c.BasePeriod;
        // This call also sets SamplesPerMap and HighRatePacketMode, so it has to come before the
        // two checks that follow.
        EXPECT_EQ(ComputeBlockCount(), c.Samples / 100);
        EXPECT_EQ(SamplesPerMap, c.Samples);
        EXPECT_EQ(HighRatePacketMode, c.HighRate);
    }
}

TEST_F(ConnectionModel, HighRatePacketConnectionsCountOnlyWhileInUse) {
    Configure({MakeConnection(1, 1, 1, {}), MakeConnection(2, 56, 1, {})});
    EXPECT_TRUE(HasHighRatePacketConnection());
    ConnectionCount = 1;
    EXPECT_FALSE(HasHighRatePacketConnection());
    // The scan must end at the smaller of the count and the table, or it would read behind the
    // last record here.
    ConnectionCount = 50;  // more than the table holds
    EXPECT_TRUE(HasHighRatePacketConnection());
}

TEST_F(ConnectionModel, FindConnectionIndexReturnsTheFirstMatchInUse) {
    Configure({MakeConnection(7, 1, 1, {}), MakeConnection(12, 1, 1, {}), MakeConnection(12, 1, 1, {}),
               MakeConnection(30, 1, 1, {})});
    EXPECT_EQ(FindConnectionIndex(12), 2);
    EXPECT_EQ(FindConnectionIndex(7), 1);
    EXPECT_EQ(FindConnectionIndex(99), 0);
    // The unused element 0 has the default number 0. A search that started there would find a
    // match, and its index could not be told from "not found".
    EXPECT_EQ(FindConnectionIndex(0), 0) << "element 0 is never a match";
    // Lowering the count hides record 4 without removing it, and the raised count further down
    // brings it back while the search still ends at the last record.
    ConnectionCount = 3;
    EXPECT_EQ(FindConnectionIndex(30), 0) << "records beyond ConnectionCount are stale";
    ConnectionCount = 1000;
    EXPECT_EQ(FindConnectionIndex(30), 4);
    EXPECT_EQ(FindConnectionIndex(31), 0);
}

TEST_F(ConnectionModel, ConfiguredChannelsLieWithinTheCountsAndTheirRingFrames) {
    // Connection 2 and channel 3 of connection 1 are records left over from a larger table.
    TConnection connection = MakeConnection(5, 21, 1, {{"REAL"}, {"BIT"}, {"REAL"}});
    connection.ChannelCount = 2;
    Configure({connection, MakeConnection(6, 21, 1, {{"REAL"}})});
    ConnectionCount = 1;
    ASSERT_TRUE(FinishConnectionSetup().allAccepted());
    const struct {
        int32_t Index;
        int32_t Channel;
        bool Configured;
    } cases[] = {{1, 1, true},  {1, 2, true},  {1, 3, false}, {1, 0, false}, {1, -1, false},
                 {0, 1, false}, {2, 1, false}, {3, 1, false}, {-1, 1, false}};
    // Valid indexes run from 1 to the count for connections and channels alike. Channel 3 exists
    // in the table but lies beyond ChannelCount, so it yields null like the indexes 0 and -1. A
    // hit points at the record in the table itself, not at a copy.
    for (const auto& c : cases) {
        const TChannelRecord* record = ConfiguredChannel(WorkingConfiguration, c.Index, c.Channel);
        EXPECT_EQ(record != nullptr, c.Configured) << c.Index << ":" << c.Channel;
        if (record != nullptr) {
            EXPECT_EQ(record, &Connections[c.Index].Channels[c.Channel]);
        }
    }
    EXPECT_EQ(ConfiguredConnection(WorkingConfiguration, 2), nullptr);

    // Ring frame of connection 1: header 14, the REAL at 14..17, the BIT's byte at 18.
    const TConnection& ring = Connections[1];
    ASSERT_EQ(ring.RingFrameBytes, 19);
    // A value must end within the 19 bytes of the frame. Four bytes from 14 end at 18, whereas six
    // would end at 20; for the bit's byte at 18, one byte just fits and two do not.
    EXPECT_TRUE(ValueInsideRingFrame(ring, ring.Channels[1], 4));
    EXPECT_FALSE(ValueInsideRingFrame(ring, ring.Channels[1], 6));
    EXPECT_TRUE(ValueInsideRingFrame(ring, ring.Channels[2], 1));
    EXPECT_FALSE(ValueInsideRingFrame(ring, ring.Channels[2], 2));
    TChannelRecord inHeader = ring.Channels[1];
    // Bytes 6 to 9 lie within the frame but belong to its header, so the start has to be checked
    // as well as the end.
    inHeader.FramePosition = 6;
    EXPECT_FALSE(ValueInsideRingFrame(ring, inHeader, 4));
    TConnection refused = ring;
    // The flag alone is enough for a refusal, even though the sizes and positions in this copy
    // still fit.
    refused.FrameLayoutRefused = true;
    EXPECT_FALSE(ValueInsideRingFrame(refused, ring.Channels[1], 4));
}

// The published configuration: a reader's round keeps the table it took while another is published, rounds
// opened inside it share it, another thread's round takes the newest, and the replaced table lives exactly
// as long as its last round.
TEST_F(ConnectionModel, ARoundKeepsItsTableUntilItsLastReaderLetsGo) {
    // FinishConnectionSetup publishes the table it has finished, so each call of this lambda
    // replaces what new rounds get to see.
    const auto publish = [this](int32_t number, int channels) {
        Configure({MakeConnection(number, 21, 1, Repeat("REAL", channels))});
        FinishConnectionSetup();
    };
    publish(5, 2);
    std::weak_ptr<const TConfiguration> replaced;
    {
        const TConfigurationRound round;
        // A weak pointer observes the table without keeping it alive. With a shared pointer here
        // the table could not expire at the end of the test.
        replaced = PublishedConfiguration();
        EXPECT_EQ(&*round, replaced.lock().get());
        // The open round must go on reading number 5 with its 14 + 2 * 4 = 22 byte frame, although
        // the newest table now has number 6 and 14 + 3 * 4 = 26 bytes.
        publish(6, 3);
        EXPECT_EQ(round->Connections[1].Number, 5);
        EXPECT_EQ(round->Connections[1].RingFrameBytes, 22) << "the setup's layout came with the table";
        {
            const TConfigurationRound inner;
            EXPECT_EQ(&*inner, &*round) << "a round inside a round reads the same table";
        }
        // A round is shared within one thread. This thread has none open, so its round takes the
        // newest table. It is joined at once, while the outer round still holds the old one.
        std::thread([] {
            const TConfigurationRound other;
            EXPECT_EQ(other->Connections[1].Number, 6);
            EXPECT_EQ(other->Connections[1].RingFrameBytes, 26);
        }).join();
        EXPECT_FALSE(replaced.expired());
        // The GUI thread edits its working table without touching what was published.
        Connections[1].Number = 7;
        EXPECT_EQ(PublishedConfiguration()->Connections[1].Number, 6);
    }
    // The outer round ended with the block above, and with it the last owner of the first table.
    EXPECT_TRUE(replaced.expired());
    const TConfigurationRound next;
    EXPECT_EQ(next->Connections[1].Number, 6);
}

TEST_F(ConnectionModel, RoundsOnManyThreadsSeeWholeTablesWhileTheyAreReplaced) {
    std::atomic<bool> stop{false};
    // The readers count mismatches and the test thread checks the total once they are done, so a
    // failure does not flood the output from inside the loops.
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                const TConfigurationRound round;
                // A reader may take its first round before the loop below has published anything.
                // The check passes over such tables and also guards the access to element 1.
                if (round->ConnectionCount != 1) continue;
                const TConnection& connection = round->Connections[1];
                // The size of the table, the channel count and the frame size change together with
                // each new table. A reader that saw parts of two tables would find them in
                // disagreement.
                if (static_cast<int>(connection.Channels.size()) != connection.ChannelCount + 1 ||
                    connection.RingFrameBytes != 14 + 4 * connection.ChannelCount)
                    ++torn;
            }
        });
    // The channel count runs from 1 to 40 and starts over, so successive tables differ in size,
    // with ring frames from 18 to 174 bytes.
    for (int i = 0; i < 300; ++i) {
        Configure({MakeConnection(i, 21, 1, Repeat("REAL", 1 + i % 40))});
        FinishConnectionSetup();
    }
    // Must come before the joins, since the readers loop until they see it.
    stop = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(ConnectionModel, SetupToleratesCountsBeyondTheTables) {
    TConnection connection = MakeConnection(1, 1, 10, {{"INT"}, {"BIT"}});
    connection.ChannelCount = 500;  // more than the channel table holds
    Configure({connection});
    ConnectionCount = 9;  // more than the connection table holds
    EXPECT_TRUE(FinishConnectionSetup().allAccepted());
    // Two channels are laid out despite the count of 500: the INT takes 2 bytes and the bit 1. In
    // the ring the INT takes 4, so the combined frame is 8 + 19 + 4 = 31 bytes.
    EXPECT_EQ(Connections[1].RawFrameBytes, 14 + 2 + 1);
    EXPECT_EQ(AllFramesSize, 8 + 14 + 4 + 1 + 4);

    EXPECT_FALSE(ComputeRawFrameBytes(2));
    EXPECT_FALSE(ComputeFrameBytes(-1));
    EXPECT_EQ(GetChannelFrameOffset(1, 3), 0);
    EXPECT_EQ(GetChannelFrameOffset(2, 1), 0);
    EXPECT_EQ(GetChannelFrameOffset(1, -1), 0);
}

// RawFrameBytes and the offsets are signed 16-bit values, so 32767 is their limit. CHAR with Len
// 32753 reaches it exactly with the 14 header bytes, and one more is refused. The ring has its own
// limits: 9000 BYTE channels need offsets up to 8999 * 4 = 35996, while 8192 of them end at 8191 *
// 4 = 32764 and are accepted.
TEST_F(ConnectionModel, FramesTooLargeForTheStoredSizesAreRefused) {
    struct Case {
        const char* Title;
        std::vector<ChannelDef> Channels;
        bool Accepted;
    };
    const std::vector<Case> cases = {
        {"raw frame of exactly 32767 bytes", {{"CHAR", 32753}}, true},
        {"raw frame of 32768 bytes", {{"CHAR", 32754}}, false},
        {"STRING of Len 65535", {{"STRING", 65535}, {"REAL"}}, false},
        {"ring frame of 65534 bytes", Repeat("BYTE", 16380), false},
        {"ring frame fits but a ring offset passes 32767", Repeat("BYTE", 9000), false},
        {"ring offsets up to 32767", Repeat("BYTE", 8192), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        // The connection under test sits between two small ones, so the test also shows that a
        // refusal does not disturb the connections around it.
        Configure({MakeConnection(3, 1, 10, {{"REAL"}}), MakeConnection(4, 1, 10, c.Channels),
                   MakeConnection(5, 1, 10, {{"REAL"}})});
        Connections[2].Note = "Line 2";
        const TConnectionSetupResult result = FinishConnectionSetup();
        const TConnection& big = Connections[2];
        EXPECT_EQ(big.FrameLayoutRefused, !c.Accepted);
        if (c.Accepted) {
            EXPECT_TRUE(result.allAccepted());
            EXPECT_GT(big.FrameShare, 0);
            continue;
        }
        ASSERT_EQ(result.Refused.size(), 1u);
        EXPECT_EQ(result.Refused[0].Index, 2);
        EXPECT_EQ(result.Refused[0].Number, 4);
        EXPECT_NE(result.Refused[0].Message.find("Connection 4 (Line 2)"), std::string::npos)
            << result.Refused[0].Message;
        EXPECT_EQ(big.RawFrameBytes, 0);
        EXPECT_EQ(big.RingFrameBytes, 0);
        EXPECT_EQ(big.FrameShare, 0);
        for (size_t n = 1; n < big.Channels.size(); ++n) {
            // ASSERT ends the test at the first wrong channel; with EXPECT, thousands of channels
            // could each report a failure.
            ASSERT_EQ(big.Channels[n].RawOffset, 0);
            ASSERT_EQ(big.Channels[n].RingOffset, 0);
            ASSERT_EQ(big.Channels[n].FramePosition, 0);
        }
        EXPECT_EQ(GetChannelFrameOffset(2, 1), 0);
        // The refused connection takes no room; its neighbours keep sound frames.
        EXPECT_EQ(Connections[3].FrameOffset, 8 + 22);
        EXPECT_EQ(AllFramesSize, 8 + 22 + 22);
        EXPECT_EQ(GetConnectionFrameOffset(3), 8 + 22);
        EXPECT_FALSE(ComputeConnectionFrameSize(2));
        EXPECT_EQ(Connections[2].FrameShare, 0);
    }
}

TEST_F(ConnectionModel, ARefusedConnectionIsAcceptedAgainOnceItFits) {
    Configure({MakeConnection(1, 1, 10, {{"CHAR", 40000}})});
    EXPECT_FALSE(FinishConnectionSetup().allAccepted());
    // The refusal is worked out anew in each setup. With Len 40 the frame has 14 + 40 = 54 bytes
    // and the share is 58, so no trace of the earlier refusal may remain.
    Connections[1].Channels[1].Len = 40;
    EXPECT_TRUE(FinishConnectionSetup().allAccepted());
    EXPECT_FALSE(Connections[1].FrameLayoutRefused);
    EXPECT_EQ(Connections[1].RawFrameBytes, 54);
    EXPECT_TRUE(ComputeConnectionFrameSize(1));
    EXPECT_EQ(Connections[1].FrameShare, 58);
}

// Blanks, tabs and line ends around a name and the case of its letters do not matter, but blanks
// inside it do: "unsigned int" is WORD, while the same words with two blanks are unknown. Unknown
// and empty names become INT, so that result alone does not show that a name was recognized.
TEST(NormalizeTypeName, MapsSynonymsAndUnknownTexts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" lint ", "DINT"},
        {"smallint", "SINT"},
        {"", "INT"},
        {"XYZ", "INT"},
        {"text", "CHAR"},
        {"real", "REAL"},
        {"Bool", "BIT"},
        {"BOOLEAN", "BIT"},
        {"unsigned int", "WORD"},
        {"S5TIME", "WORD"},
        {"time_of_day", "DWORD"},
        {"Cardinal", "DWORD"},
        {"single", "REAL"},
        {"DateTime", "DOUBLE"},
        {"DATETIM", "DOUBLE"},
        {"signed char", "SINT"},
        {"shortint", "INT"},
        {"Integer", "DINT"},
        {"unsigned char", "BYTE"},
        {"usint", "BYTE"},
        {"lstring", "LSTRING"},
        {"\tstring\r\n", "STRING"},
        {"int64", "INT64"},
        {"uint64", "UINT64"},
        {"unsigned  int", "INT"},
        {"UINT 16", "INT"},
        {"\xc4int", "INT"},
    };
    for (const auto& [text, canonical] : cases)
        EXPECT_EQ(NormalizeTypeName(text), canonical) << '"' << text << '"';
}

TEST(TimeSentinels, AreTheExactDateTimesOfTheirDays) {
    const double epoch = static_cast<double>(QDate(1899, 12, 30).toJulianDay());
    // The time of day is 01:01:01.111 as a fraction of a day, and the dates are whole days counted
    // from 30 December 1899. The checks use exact equality, so day and fraction are added in one
    // step here; another order of rounding could change the last bit.
    const double timeOfDay = (3600000.0 + 60000.0 + 1000.0 + 111.0) / 86400000.0;
    ResetTimeSentinels();
    EXPECT_EQ(NullTime, (QDate(1991, 1, 1).toJulianDay() - epoch) + timeOfDay);
    EXPECT_EQ(FarFutureTime, (QDate(2099, 1, 1).toJulianDay() - epoch) + timeOfDay);
    EXPECT_EQ(std::floor(NullTime), 33239.0);
}

TEST(ConnectionTypeEnabled, OnlyTheSelfTimedPacketKindsAreDisabled) {
    for (int kind = 0; kind < kConnectionKindTableSize; ++kind) {
        // These kinds take no part in choosing the base period, as the test of the base period
        // shows for 0, 6, 50 and 52. A new kind counts as enabled here unless it is added to this
        // list.
        const bool selfTimed = kind == 0 || kind == 6 || kind == 50 || kind == 51 || kind == 52;
        EXPECT_EQ(ConnectionTypeEnabled[kind], !selfTimed) << kind;
    }
}

TEST_F(ConnectionModel, ReferencesAndChannelNamesFindTheirRecords) {
    Configure({MakeConnection(12, 1, 1, {{"REAL", 0, "Speed"}, {"REAL", 0, "speed"}, {"REAL", 0, "\xc4L"}}),
               MakeConnection(3, 1, 1, {{"REAL", 0, "Force"}})});
    // The number before the colon is looked up as a connection number and the result is its index:
    // number 12 is the first record and number 3 the second. The part behind the colon need not be
    // numeric for this.
    EXPECT_EQ(GetRefConnectionIndex("[12:3]"), 1);
    EXPECT_EQ(GetRefConnectionIndex("[3:ai7]"), 2);
    EXPECT_EQ(GetRefConnectionIndex("[4:1]"), 0);

    EXPECT_EQ(FindChannelInConnection(1, "SPEED"), 1) << "the first of equal names";
    EXPECT_EQ(FindChannelInConnection(1, "\xc4l"), 3);
    // The stored name starts with the byte 0xC4. Bytes above 127 are compared as they are, so 0xE4
    // does not match it, while the L that follows may have either case.
    EXPECT_EQ(FindChannelInConnection(1, "\xe4L"), 0) << "only A..Z are lower-cased";
    EXPECT_EQ(FindChannelInConnection(2, "force"), 1);
    EXPECT_EQ(FindChannelInConnection(2, "Speed"), 0);
    EXPECT_EQ(FindChannelInConnection(1, ""), 0);
    EXPECT_EQ(FindChannelInConnection(0, "Speed"), 0);
    EXPECT_EQ(FindChannelInConnection(3, "Speed"), 0);
    EXPECT_EQ(FindChannelInConnection(-1, "Speed"), 0);

    // The search has to stop at the end of the channel table even when the count promises more,
    // here 9 with a single channel present.
    Connections[2].ChannelCount = 9;  // more than the channel table holds
    EXPECT_EQ(FindChannelInConnection(2, "nothing"), 0);
    Connections[1].ChannelCount = 2;
    EXPECT_EQ(FindChannelInConnection(1, "\xc4L"), 0) << "channels beyond ChannelCount are not searched";
}

}  // namespace
}  // namespace qor
