/*
 * Derives everything in a connection table that follows from kinds, periods and channel types:
 * base period, ring length, type codes, value positions, frame sizes and places in the combined
 * frame. One type table feeds a walk over a connection's channels, run first to measure in 64 bits
 * and run again to store positions once the sizes are known to fit the narrow fields. The setup
 * needs its order: the ring length comes from the base period, and a connection's place from the
 * shares of those before it. Overloads without a configuration argument work on the shared working
 * configuration, and those that finish a setup or an edit also publish it.
 */
#include "model/Systems.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/ConfigurationSnapshot.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

// Whole days since 1899-12-30 plus the time of day as a fraction of 86,400,000 ms.
constexpr double SentinelDateTime(int year, int month, int day, int hour, int minute, int second,
                                  int millisecond) {
    // Subtracting the day number of the base date makes that date day 0, so 1899-12-31 gives 1.
    const int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
    // Starting from a 64-bit hour keeps the whole product in 64 bits. 01:01:01.111 gives 3661
    // seconds, so 3661111 ms, about 0.04237 of a day.
    const int64_t ms = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<double>(days) + static_cast<double>(ms) / 86400000.0;
}

// Being constexpr, it can fill the constinit table below at compile time, so no static initialiser
// can see the table unfilled.
constexpr std::array<bool, kConnectionKindTableSize> MakeConnectionTypeEnabled() {
    std::array<bool, kConnectionKindTableSize> enabled{};
    enabled.fill(true);
    for (int selfTimedKind : {0, 6, 50, 51, 52}) enabled[selfTimedKind] = false;
    return enabled;
}

// Not the same set as the self-timed kinds: 55 and 56 are high-rate yet stay enabled, while 52 is
// self-timed but not high-rate.
bool IsHighRatePacketKind(uint16_t kind) {
    return kind == 50 || kind == 51 || kind == 55 || kind == 56;
}

// The range test must come first, since a kind of 128 or more would index past the table. Such
// kinds count as not enabled and so have no say in the base period.
bool IsEnabledKind(uint16_t kind) {
    return kind < kConnectionKindTableSize && ConnectionTypeEnabled[kind];
}

// Last index of connections 1..ConnectionCount that exists in the table.
int32_t LastConnectionIndex(const TConfiguration& configuration) {
    // The size is made signed before 1 is taken off, so that an empty table gives -1 and not a
    // huge unsigned number.
    const int64_t lastInTable = static_cast<int64_t>(configuration.Connections.size()) - 1;
    // The count is trusted only as far as the table reaches: a count of 5 with four elements (0 to
    // 3) gives 3. A negative count or an empty table gives 0, and loops starting at 1 then do
    // nothing.
    return static_cast<int32_t>(
        std::clamp<int64_t>(configuration.ConnectionCount, 0, std::max<int64_t>(lastInTable, 0)));
}

// Tests against the table size, not ConnectionCount, and lets the empty element 0 through.
// ConfiguredConnection is the stricter test.
bool IsConnectionIndex(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < Connections.size();
}

// Last channel of 1..ChannelCount that exists in the connection's channel table.
int32_t LastChannelIndex(const TConnection& connection) {
    const int64_t lastInTable = static_cast<int64_t>(connection.Channels.size()) - 1;
    return static_cast<int32_t>(
        std::clamp<int64_t>(connection.ChannelCount, 0, std::max<int64_t>(lastInTable, 0)));
}

// How a data type is coded and how many bytes its value takes in raw and ring frames.
struct TTypeLayout {
    std::string_view Name;
    uint8_t Code;
    uint8_t Detail;
    uint16_t NaturalLen;  // Len is set to this; 0 for text types, whose Len is their configured length
    uint8_t TextPrefix;   // length prefix in front of a text value (STRING 1, LSTRING 2)
    bool IsText;          // the value takes Len bytes in both frames
    bool IsBit;           // packed eight to a byte
    uint8_t RawBytes;     // numbers: natural size in a raw frame (every number takes 4 bytes in a ring frame)
    // Set for every numeric type but REAL, including DINT and DWORD although they also take 4
    // bytes in both frames. BIT and text types leave the flag alone because their layout is the
    // same in both.
    bool ClearsAllReal;
};

// A DOUBLE therefore takes 8 bytes raw but 4 in the ring, and a BYTE 1 raw but 4 in the ring.
constexpr int32_t kRingNumberBytes = 4;

// STRING, CHAR and LSTRING share code 7 and differ only in Detail and prefix, so a search by code
// stops at STRING; a search by name is needed to tell them apart.
constexpr std::array<TTypeLayout, 15> kTypeLayouts{{
    {"BYTE", 0, 0, 1, 0, false, false, 1, true},
    {"INT", 1, 1, 2, 0, false, false, 2, true},
    {"DINT", 2, 2, 4, 0, false, false, 4, true},
    {"WORD", 3, 3, 2, 0, false, false, 2, true},
    {"DWORD", 4, 4, 4, 0, false, false, 4, true},
    {"REAL", 5, 5, 4, 0, false, false, 4, false},
    {"DOUBLE", 6, 6, 8, 0, false, false, 8, true},
    {"STRING", 7, 7, 0, 1, true, false, 0, false},
    {"CHAR", 7, 8, 0, 0, true, false, 0, false},
    {"BIT", 9, 9, 1, 0, false, true, 0, false},
    {"DATETIM", 10, 10, 8, 0, false, false, 8, true},
    {"SINT", 11, 11, 1, 0, false, false, 1, true},
    {"LSTRING", 7, 12, 0, 2, true, false, 0, false},
    {"INT64", 18, 18, 8, 0, false, false, 8, true},
    {"UINT64", 19, 19, 8, 0, false, false, 8, true},
}};

// Exact comparison: the stored type name must be one of the canonical names as it stands.
const TTypeLayout* FindTypeLayout(const std::string& type) {
    for (const TTypeLayout& layout : kTypeLayouts) {
        if (layout.Name == type) return &layout;
    }
    return nullptr;
}

void AssignTypeCodes(TConnection& connection) {
    // Assumed until a channel disproves it, so a connection without channels keeps 1.
    connection.AllReal = 1;
    const int32_t last = LastChannelIndex(connection);
    for (int32_t n = 1; n <= last; ++n) {
        TChannelRecord& channel = connection.Channels[n];
        // A name outside the table leaves the code, detail and length as they were; the two flags
        // below are then derived from the code already stored.
        if (const TTypeLayout* layout = FindTypeLayout(channel.Type)) {
            channel.TypeCode = layout->Code;
            channel.TypeDetail = layout->Detail;
            // A configured length of 10 on an INT channel becomes 2, while text types have 0 here
            // and keep their configured length.
            if (layout->NaturalLen != 0) channel.Len = layout->NaturalLen;
            if (layout->ClearsAllReal) connection.AllReal = 0;
        }
        channel.IsString = channel.TypeCode == 7 ? 1 : 0;
        channel.IsBit = channel.TypeCode == 9 ? 1 : 0;
    }
}

enum class FrameKind { Raw, Ring };

struct TFrameWalk {
    int64_t FrameBytes = kFrameHeaderBytes;  // header plus every value
    int64_t LastValuePosition = 0;           // largest position given to a value in the data area
};

// Walks the channels in order and gives each value its position in the frame's data area: text values
// after their length prefix, consecutive BIT channels packed eight to a byte (bit 0 first), every other
// channel after the open bit byte. A type name outside the table takes no bytes. Sizes are counted in
// 64 bits so that no configuration can wrap them; the caller decides whether they fit the stored fields.
// place(channel number, position, bit number or -1) receives every channel's position.
template <typename Place>
TFrameWalk WalkFrame(const TConnection& connection, FrameKind kind, Place place) {
    TFrameWalk walk;
    int64_t position = 0;
    int32_t bitsInByte = 0;
    const int32_t last = LastChannelIndex(connection);
    for (int32_t n = 1; n <= last; ++n) {
        const TChannelRecord& channel = connection.Channels[n];
        const TTypeLayout* layout = FindTypeLayout(channel.Type);
        int32_t bitNumber = -1;
        int64_t valueBytes = 0;
        if (layout != nullptr && layout->IsBit) {
            // A full byte is left only when a ninth bit arrives, so eight bits do not open an
            // unused second byte. Ten BIT channels followed by an INT give bits 0 to 7 at position
            // 0, bits 0 and 1 at position 1, and the INT at position 2.
            if (bitsInByte > 0 && bitsInByte % 8 == 0) {
                ++position;
                bitsInByte = 0;
            }
            bitNumber = bitsInByte++;
        } else {
            // Any channel that is not a BIT closes the open byte, even one of unknown type, so a
            // later BIT starts a new byte at bit 0.
            if (bitsInByte > 0) ++position;
            bitsInByte = 0;
            if (layout != nullptr) {
                // The position skips the prefix and so points at the first character: a STRING of
                // length 10 at the start of the data lies at 1 and the next value at 11.
                position += layout->TextPrefix;
                if (layout->IsText) {
                    valueBytes = channel.Len;
                } else {
                    valueBytes = kind == FrameKind::Raw ? layout->RawBytes : kRingNumberBytes;
                }
            }
        }
        // Reported before the value's bytes are added, so the callback gets the start of the value
        // and not its end.
        place(n, position, bitNumber);
        // Positions never decrease during the walk, so the last one is also the largest.
        walk.LastValuePosition = position;
        position += valueBytes;
    }
    // Counts a bit byte still open at the end; a single BIT channel gives a frame of 15 bytes.
    if (bitsInByte > 0) ++position;
    walk.FrameBytes += position;
    return walk;
}

// The empty callback stores nothing, so a connection can be measured and refused before any of its
// channel fields are touched.
TFrameWalk MeasureFrame(const TConnection& connection, FrameKind kind) {
    return WalkFrame(connection, kind, [](int32_t, int64_t, int32_t) {});
}

constexpr int64_t kMaxValuePosition = std::numeric_limits<int16_t>::max();  // RawOffset, RingOffset
constexpr int64_t kMaxRawFrameBytes = std::numeric_limits<int16_t>::max();  // RawFrameBytes
constexpr int64_t kMaxFrameShare = std::numeric_limits<uint16_t>::max();    // FrameShare, RingFrameBytes
// 65535 - 4 = 65531, which leaves room for the gap so that the share still fits its 16 bits.
constexpr int64_t kMaxRingFrameBytes = kMaxFrameShare - kCombinedFrameGapBytes;

bool RawFrameFits(const TFrameWalk& raw) {
    return raw.FrameBytes <= kMaxRawFrameBytes && raw.LastValuePosition <= kMaxValuePosition;
}

// Both tests matter here: a ring frame may be longer than 32767 bytes as long as its last value
// starts at or below that position, as a long text at the end does.
bool RingFrameFits(const TFrameWalk& ring) {
    return ring.FrameBytes <= kMaxRingFrameBytes && ring.LastValuePosition <= kMaxValuePosition;
}

std::string ConnectionLabel(const TConnection& connection) {
    std::string label = "Connection " + std::to_string(connection.Number);
    if (!connection.Note.empty()) label += " (" + connection.Note + ")";
    return label;
}

// Why the connection's frames cannot be stored; empty when they can.
std::string DescribeOversizedFrames(const TConnection& connection, const TFrameWalk& raw,
                                    const TFrameWalk& ring) {
    const std::string consequence = "; the connection is left without a frame and its values cannot be read.";
    if (raw.FrameBytes > kMaxRawFrameBytes) {
        return ConnectionLabel(connection) + ": its raw frame needs " + std::to_string(raw.FrameBytes) +
               " bytes, more than " + std::to_string(kMaxRawFrameBytes) + consequence;
    }
    if (ring.FrameBytes > kMaxRingFrameBytes) {
        return ConnectionLabel(connection) + ": its ring frame needs " + std::to_string(ring.FrameBytes) +
               " bytes, more than " + std::to_string(kMaxRingFrameBytes) + consequence;
    }
    // Both sizes are in range at this point, and a raw frame that fits cannot hold such a
    // position, so the ring frame decides. With 8193 INT channels the raw frame takes 16400 bytes,
    // but the last ring value would lie at 4 x 8192 = 32768.
    if (raw.LastValuePosition > kMaxValuePosition || ring.LastValuePosition > kMaxValuePosition) {
        return ConnectionLabel(connection) + ": a value would lie at byte " +
               std::to_string(std::max(raw.LastValuePosition, ring.LastValuePosition)) +
               " of its frame, beyond " + std::to_string(kMaxValuePosition) + consequence;
    }
    return {};
}

// A refused connection has no frame: every size, share and value position is 0, so that nothing is read
// at a position that the stored fields could not hold.
void ClearFrameLayout(TConnection& connection) {
    connection.FrameLayoutRefused = true;
    connection.RawFrameBytes = 0;
    connection.RingFrameBytes = 0;
    connection.FrameShare = 0;
    const int32_t last = LastChannelIndex(connection);
    for (int32_t n = 1; n <= last; ++n) {
        TChannelRecord& channel = connection.Channels[n];
        channel.RawOffset = 0;
        channel.RingOffset = 0;
        channel.FramePosition = 0;
    }
}

// Stores the channel positions of both frames; only called for connections whose frames fit.
void StoreValuePositions(TConnection& connection) {
    // The 16-bit casts keep their values only because the caller has already checked both measured
    // frames against the limits.
    WalkFrame(connection, FrameKind::Raw, [&](int32_t n, int64_t position, int32_t bitNumber) {
        TChannelRecord& channel = connection.Channels[n];
        channel.RawOffset = static_cast<int16_t>(position);
        if (bitNumber >= 0) channel.BitNumber = static_cast<uint8_t>(bitNumber);
    });
    WalkFrame(connection, FrameKind::Ring, [&](int32_t n, int64_t position, int32_t bitNumber) {
        TChannelRecord& channel = connection.Channels[n];
        channel.RingOffset = static_cast<int16_t>(position);
        // Held in 32 bits because the largest ring offset plus the header, 32767 + 14, no longer
        // fits 16 bits.
        channel.FramePosition = static_cast<int32_t>(position) + kFrameHeaderBytes;
        // Gives the same number as the raw walk, since packing depends only on the runs of BIT
        // channels and not on the size of numbers.
        if (bitNumber >= 0) channel.BitNumber = static_cast<uint8_t>(bitNumber);
    });
}

void DeriveBasePeriod(TConfiguration& configuration) {
    double& basePeriodMs = configuration.BasePeriodMs;
    basePeriodMs = MaxBasePeriodMs;
    const int32_t last = LastConnectionIndex(configuration);
    for (int32_t i = 1; i <= last; ++i) {
        const TConnection& connection = configuration.Connections[i];
        // Finds the shortest period among enabled kinds: 10, 5 and 20 ms give 5. A NaN period
        // compares false and is passed over.
        if (IsEnabledKind(connection.Kind) && basePeriodMs > connection.PeriodMs) {
            basePeriodMs = connection.PeriodMs;
        }
    }
    // The negated comparison is also true for NaN; a zero or negative period is raised to 0.02 ms.
    if (!(basePeriodMs >= MinBasePeriodMs)) basePeriodMs = MinBasePeriodMs;
    if (basePeriodMs > MaxBasePeriodMs) basePeriodMs = MaxBasePeriodMs;
    // A second pass is needed because the minimum is known only after all connections were seen.
    // It overwrites the configured periods, so a repeated setup starts from the common value;
    // kinds that are not enabled keep their own.
    for (int32_t i = 1; i <= last; ++i) {
        TConnection& connection = configuration.Connections[i];
        if (IsEnabledKind(connection.Kind)) connection.PeriodMs = basePeriodMs;
    }
}

}  // namespace

// The name must be in canonical spelling: "INT" gives 2, "int" gives 0.
uint16_t NaturalTypeLength(const std::string& type) {
    const TTypeLayout* layout = FindTypeLayout(type);
    return layout != nullptr ? layout->NaturalLen : 0;
}

size_t RawValueBytes(uint8_t typeCode, uint16_t len) {
    for (const TTypeLayout& layout : kTypeLayouts) {
        if (layout.Code != typeCode) continue;
        // The length prefix of STRING and LSTRING is not counted in the result.
        if (layout.IsText) return len;
        // The table holds 0 raw bytes for BIT because the walk advances by packed bytes; a single
        // bit read by itself still needs the one byte that holds it.
        return layout.IsBit ? 1 : layout.RawBytes;
    }
    return 0;
}

TConfiguration StartConfiguration() {
    TConfiguration configuration;
    // Creates the empty element 0, so that the first real connection gets index 1.
    configuration.Connections.resize(1);
    configuration.BasePeriodMs = 0.05;
    // A starting value that is not computed from the base period; ComputeBlockCount replaces it,
    // with 40000 for 0.05 ms.
    configuration.SamplesPerMap = 1250;
    return configuration;
}

TConfiguration WorkingConfiguration = StartConfiguration();
// These references are bound to the members for good. Assigning a whole new configuration to
// WorkingConfiguration keeps them valid, and they then show the new contents.
std::vector<TConnection>& Connections = WorkingConfiguration.Connections;
int32_t& ConnectionCount = WorkingConfiguration.ConnectionCount;
double& BasePeriodMs = WorkingConfiguration.BasePeriodMs;
int32_t& SamplesPerMap = WorkingConfiguration.SamplesPerMap;
bool& HighRatePacketMode = WorkingConfiguration.HighRatePacketMode;
int32_t& AllFramesSize = WorkingConfiguration.AllFramesSize;
constinit std::array<bool, kConnectionKindTableSize> ConnectionTypeEnabled = MakeConnectionTypeEnabled();
constinit double NullTime = SentinelDateTime(1991, 1, 1, 1, 1, 1, 111);
constinit double FarFutureTime = SentinelDateTime(2099, 1, 1, 1, 1, 1, 111);

void ResetTimeSentinels() {
    // The dates must stay the same as in the definitions above, or the sentinels would change
    // meaning after the first reset.
    NullTime = SentinelDateTime(1991, 1, 1, 1, 1, 1, 111);
    FarFutureTime = SentinelDateTime(2099, 1, 1, 1, 1, 1, 111);
}

TConnectionSetupResult FinishConnectionSetup(TConfiguration& configuration) {
    // Must precede the block count, which reads BasePeriodMs.
    DeriveBasePeriod(configuration);
    ComputeBlockCount(configuration);

    TConnectionSetupResult result;
    int64_t combinedBytes = kCombinedFrameHeadBytes;
    const int32_t last = LastConnectionIndex(configuration);
    for (int32_t i = 1; i <= last; ++i) {
        TConnection& connection = configuration.Connections[i];
        AssignTypeCodes(connection);
        const TFrameWalk raw = MeasureFrame(connection, FrameKind::Raw);
        const TFrameWalk ring = MeasureFrame(connection, FrameKind::Ring);
        std::string problem = DescribeOversizedFrames(connection, raw, ring);
        const int64_t share = ring.FrameBytes + kCombinedFrameGapBytes;
        // Checked before the share is added, so the running sum never exceeds 32 bits and the
        // casts of it below keep their value.
        if (problem.empty() && combinedBytes + share > std::numeric_limits<int32_t>::max()) {
            problem = ConnectionLabel(connection) +
                      ": the combined frame of all connections would exceed 2 GB; the connection is left "
                      "without a frame and its values cannot be read.";
        }
        // Set for a refused connection too. It adds no share, so the next connection gets the same
        // offset: after a first connection with one REAL (14 + 4 + 4 = 22 bytes) the second lies
        // at 8 + 22 = 30, and if it is refused, so does the third.
        connection.FrameOffset = static_cast<int32_t>(combinedBytes);
        if (!problem.empty()) {
            ClearFrameLayout(connection);
            result.Refused.push_back({i, connection.Number, std::move(problem)});
            continue;
        }
        // Lifts an earlier refusal once the channels fit again. The single-size functions below
        // never lift it, so a refused connection needs a full setup.
        connection.FrameLayoutRefused = false;
        StoreValuePositions(connection);
        connection.RawFrameBytes = static_cast<int16_t>(raw.FrameBytes);
        connection.RingFrameBytes = static_cast<uint16_t>(ring.FrameBytes);
        connection.FrameShare = static_cast<uint16_t>(share);
        combinedBytes += share;
    }
    configuration.AllFramesSize = static_cast<int32_t>(combinedBytes);
    return result;
}

int32_t CombinedFrameBytes(const TConfiguration& configuration) {
    // A share is 16 bits and the table holds a bounded count of connections: the sum fits at ease.
    int64_t combinedBytes = kCombinedFrameHeadBytes;
    const int32_t last = LastConnectionIndex(configuration);
    for (int32_t i = 1; i <= last; ++i)
        combinedBytes += configuration.Connections[static_cast<size_t>(i)].FrameShare;
    // Adds up the shares as stored and recomputes none, so it depends on the layout that came with
    // the table.
    return static_cast<int32_t>(std::min<int64_t>(combinedBytes, std::numeric_limits<int32_t>::max()));
}

TConnectionSetupResult FinishConnectionSetup() {
    TConnectionSetupResult result = FinishConnectionSetup(WorkingConfiguration);
    // Publishes even when connections were refused; these go out with an empty layout and their
    // refusal flag set.
    PublishWorkingConfiguration();
    return result;
}

TConnectionSetupResult FinishConnectionEdit() {
    TConnectionSetupResult result = FinishConnectionSetup(WorkingConfiguration);
    PublishEditedConfiguration();
    return result;
}

int32_t ComputeBlockCount(TConfiguration& configuration) {
    // A base period that no setup has clamped (zero, negative, NaN) would ask for an endless ring; it is
    // sized as for the shortest base period instead.
    const double basePeriodMs = configuration.BasePeriodMs;
    // NaN fails this comparison as well and so ends up at the lower bound.
    const double periodMs = basePeriodMs >= MinBasePeriodMs ? basePeriodMs : MinBasePeriodMs;
    // Ten frames fewer than two seconds hold, before rounding up: 7 ms gives 285 - 10 = 275, which
    // becomes 300 frames, or 400 in high-rate packet mode.
    const double framesInTwoSeconds = std::trunc(2000.0 / periodMs) - 10.0;
    // Long periods give a negative count here; the floor of 2 makes the rounding below yield one
    // whole multiple instead of an empty ring.
    int64_t samples = framesInTwoSeconds < 2.0 ? 2 : static_cast<int64_t>(framesInTwoSeconds);
    configuration.HighRatePacketMode = HasHighRatePacketConnection(configuration);
    // High-rate packet connections are read in blocks of 16, 20, 40, 50 and 100 frames: 400 frames is the
    // smallest ring length all of them divide.
    const int64_t multiple = configuration.HighRatePacketMode ? 400 : 100;
    samples = (samples + multiple - 1) / multiple * multiple;
    configuration.SamplesPerMap = static_cast<int32_t>(samples);
    return configuration.SamplesPerMap / 100;
}

int32_t ComputeBlockCount() {
    return ComputeBlockCount(WorkingConfiguration);
}

bool HasHighRatePacketConnection(const TConfiguration& configuration) {
    const int32_t last = LastConnectionIndex(configuration);
    for (int32_t i = 1; i <= last; ++i) {
        if (IsHighRatePacketKind(configuration.Connections[i].Kind)) return true;
    }
    return false;
}

bool HasHighRatePacketConnection() {
    return HasHighRatePacketConnection(WorkingConfiguration);
}

bool ComputeRawFrameBytes(int32_t connectionIndex) {
    if (!IsConnectionIndex(connectionIndex)) return false;
    TConnection& connection = Connections[connectionIndex];
    const TFrameWalk raw = MeasureFrame(connection, FrameKind::Raw);
    // Refusal sticks: even a frame that fits now stays cleared while the flag is set. A raw frame
    // that does not fit also clears the ring layout, since a connection has both frames or none.
    if (connection.FrameLayoutRefused || !RawFrameFits(raw)) {
        ClearFrameLayout(connection);
        return false;
    }
    // Stores the size alone; the channel positions stay as the last setup left them.
    connection.RawFrameBytes = static_cast<int16_t>(raw.FrameBytes);
    return true;
}

bool ComputeFrameBytes(int32_t connectionIndex) {
    if (!IsConnectionIndex(connectionIndex)) return false;
    TConnection& connection = Connections[connectionIndex];
    const TFrameWalk ring = MeasureFrame(connection, FrameKind::Ring);
    if (connection.FrameLayoutRefused || !RingFrameFits(ring)) {
        ClearFrameLayout(connection);
        return false;
    }
    connection.RingFrameBytes = static_cast<uint16_t>(ring.FrameBytes);
    return true;
}

bool ComputeConnectionFrameSize(int32_t connectionIndex) {
    if (!ComputeFrameBytes(connectionIndex)) return false;
    TConnection& connection = Connections[connectionIndex];
    // The sum stays within 16 bits because ComputeFrameBytes accepts at most 65531 bytes. After a
    // refusal this line is not reached and the share is already 0.
    connection.FrameShare = static_cast<uint16_t>(connection.RingFrameBytes + kCombinedFrameGapBytes);
    return true;
}

int32_t GetConnectionFrameOffset(int32_t connectionIndex) {
    int64_t offset = kCombinedFrameHeadBytes;
    // Widened before subtracting so that the smallest index cannot overflow. Index 1 and anything
    // below it give an empty loop and the offset 8; an index past the table sums the whole table.
    const int64_t last = std::min<int64_t>(int64_t{connectionIndex} - 1, int64_t(Connections.size()) - 1);
    for (int32_t i = 1; i <= last; ++i) {
        // The result can be ignored because a refused connection has a share of 0. The call writes
        // sizes into the working table, so this lookup is not read-only.
        ComputeConnectionFrameSize(i);
        offset += Connections[i].FrameShare;
    }
    return static_cast<int32_t>(std::min<int64_t>(offset, std::numeric_limits<int32_t>::max()));
}

int32_t GetChannelFrameOffset(int32_t connectionIndex, int32_t channel) {
    if (!IsConnectionIndex(connectionIndex)) return 0;
    const TConnection& connection = Connections[connectionIndex];
    if (connection.FrameLayoutRefused || channel < 0 ||
        static_cast<size_t>(channel) >= connection.Channels.size()) {
        return 0;
    }
    // Uses the offset stored by the last setup, so a channel edited since then still shows its old
    // position.
    return connection.Channels[channel].RingOffset + kFrameHeaderBytes;
}

int16_t FindConnectionIndex(const TConfiguration& configuration, int32_t number) {
    // Capped at 32767 so that the index found fits the 16-bit result.
    const int32_t last =
        std::min<int32_t>(LastConnectionIndex(configuration), std::numeric_limits<int16_t>::max());
    for (int32_t i = 1; i <= last; ++i) {
        if (configuration.Connections[i].Number == number) return static_cast<int16_t>(i);
    }
    return 0;
}

int16_t FindConnectionIndex(int32_t number) {
    return FindConnectionIndex(WorkingConfiguration, number);
}

// The pointer leads into the table's vector and must not be kept across a change that resizes or
// replaces it.
const TConnection* ConfiguredConnection(const TConfiguration& configuration, int32_t connectionIndex) {
    if (connectionIndex < 1 || connectionIndex > LastConnectionIndex(configuration)) return nullptr;
    return &configuration.Connections[static_cast<size_t>(connectionIndex)];
}

const TChannelRecord* ConfiguredChannel(const TConfiguration& configuration, int32_t connectionIndex,
                                        int32_t channel) {
    const TConnection* connection = ConfiguredConnection(configuration, connectionIndex);
    if (connection == nullptr || channel < 1 || channel > LastChannelIndex(*connection)) return nullptr;
    return &connection->Channels[static_cast<size_t>(channel)];
}

bool ValueInsideRingFrame(const TConnection& connection, const TChannelRecord& channel, size_t valueBytes) {
    // A position below 14 lies in the header; this also catches the 0 of a channel that no setup
    // has placed.
    if (connection.FrameLayoutRefused || channel.FramePosition < kFrameHeaderBytes) return false;
    const size_t position = static_cast<size_t>(channel.FramePosition);
    // The position is compared first because the unsigned subtraction would wrap if it lay past
    // the end. In a 22-byte frame a value at 18 may take 4 bytes but not 5.
    return position <= connection.RingFrameBytes && valueBytes <= connection.RingFrameBytes - position;
}

namespace {

// DATETIM has a layout but is missing here: as a synonym it becomes DOUBLE, so only a type name
// stored without normalising reaches that layout.
constexpr std::string_view kCanonicalTypeNames[] = {"REAL",   "BIT",    "INT",   "WORD",  "LSTRING",
                                                    "STRING", "CHAR",   "DWORD", "BYTE",  "SINT",
                                                    "DINT",   "DOUBLE", "INT64", "UINT64"};

struct TTypeSynonym {
    std::string_view Synonym;
    std::string_view Canonical;
};

// The canonical side must be spelled exactly as in the layout table, since FindTypeLayout compares
// names as they stand and gives an unknown one no bytes.
constexpr TTypeSynonym kTypeSynonyms[] = {
    {"BOOL", "BIT"},           {"BOOLEAN", "BIT"},       {"UINT", "WORD"},
    {"UINT16", "WORD"},        {"UNSIGNED INT", "WORD"}, {"DATE", "WORD"},
    {"S5TIME", "WORD"},        {"UDINT", "DWORD"},       {"UNSIGNED LONG", "DWORD"},
    {"ULONG", "DWORD"},        {"UINT32", "DWORD"},      {"LONGWORD", "DWORD"},
    {"CARDINAL", "DWORD"},     {"TIME", "DWORD"},        {"TIME_OF_DAY", "DWORD"},
    {"FLOAT", "REAL"},         {"SINGLE", "REAL"},       {"LREAL", "DOUBLE"},
    {"DATETIM", "DOUBLE"},     {"DATETIME", "DOUBLE"},   {"SIGNED CHAR", "SINT"},
    {"INT8", "SINT"},          {"SMALLINT", "SINT"},     {"SBYTE", "SINT"},
    {"SHORT", "INT"},          {"INT16", "INT"},         {"SHORTINT", "INT"},
    {"LONG", "DINT"},          {"INT32", "DINT"},        {"LONGINT", "DINT"},
    {"LINT", "DINT"},          {"INTEGER", "DINT"},      {"USINT", "BYTE"},
    {"UNSIGNED CHAR", "BYTE"}, {"UINT8", "BYTE"},        {"TEXT", "CHAR"},
};

}  // namespace

std::string NormalizeTypeName(std::string_view text) {
    // Only the ends are trimmed, so the two-word synonyms match only with exactly one space
    // between their words.
    const std::string name = UpperAscii(TrimText(text));
    for (std::string_view canonical : kCanonicalTypeNames) {
        if (name == canonical) return name;
    }
    for (const TTypeSynonym& entry : kTypeSynonyms) {
        if (name == entry.Synonym) return std::string(entry.Canonical);
    }
    // The fallback is a name with a layout, so a channel with an unreadable type still takes 2 raw
    // and 4 ring bytes, and the channels after it are placed accordingly.
    return "INT";
}

}  // namespace qor
