#pragma once
// The acquisition configuration: which connections the recording server samples and which channels each
// one carries, with the frame layout derived from it. Every subsystem reads channel records from here.
//
// The records are plain values with named members; their stored forms (the 358 persistent bytes of a
// connection, the 1321 bytes of a channel) are read and written only by model/ConnectionImage.h. Bytes the
// client does not interpret are kept as raw arrays, named by their position in the stored form, so that a
// record read from a file is written back unchanged.
//
// Arrays that hold connections or channels are 1-based: element 0 stays empty.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct TChannelRecord {
    // Configured fields, in the order of the Config.csv channel columns.
    std::string Name;     // empty = spare channel
    std::string AdrNote;  // PLC address or note
    std::string Group;
    std::string Field;  // symbol text
    std::string ModbusAdr;
    uint8_t Rev = 0;     // reverse flag of quality-data recording
    uint8_t Syn = 0;     // synchronisation flag
    uint32_t jPort = 0;  // connection number of the judge channel
    int16_t jCH = 0;
    float jValue = 0;
    uint32_t vPort = 0;  // connection number of the velocity channel
    int16_t vCH = 0;
    uint32_t tPort = 0;  // connection number of the target channel
    int16_t tCH = 0;
    float HeadS = 0, TailS = 0, HeadM = 0, TailM = 0;
    uint8_t jOp = 0;     // comparison code of the judge condition
    uint8_t Area = 0;    // quality-data area 0..31
    uint16_t GFlag = 0;  // bit k = member of group kind k
    std::string Unit;
    uint16_t Len = 0;  // text length of string channels; the natural byte size of numbers and bits
    float Offset = 0;  // value = (raw - Offset) x Gain
    float Gain = 0;
    std::string Type;  // canonical data-type name (NormalizeTypeName)
    uint8_t ALM = 0;   // alarm bits
    float HH = 0, HI = 0, LO = 0, LL = 0;
    uint16_t Trend = 0;  // trend alarm interval in seconds
    float Max = 0;       // display range
    float Min = 0;
    uint8_t PLCBit = 0;  // bit inside a PLC word; 255 stands for -1, a plain Boolean
    uint32_t Rate = 0;   // multiple rate
    uint8_t Opr = 0;     // operation bits
    uint8_t sChk = 0;    // spot-check mode
    uint8_t I = 0;       // statistic style
    uint8_t Dec = 0;     // statistic decimal digits
    std::string Expressions;
    std::string TableName;
    std::string TableNote;
    std::string CodeA, NameA, CodeB, NameB, CodeC, NameC;
    std::string Id;  // platform id

    // Derived by FinishConnectionSetup.
    uint8_t TypeDetail = 0;  // tells STRING, CHAR and LSTRING apart
    uint8_t IsBit = 0;
    uint8_t IsString = 0;
    uint8_t TypeCode = 0;
    int16_t RawOffset = 0;      // position of the value in the raw frame's data area
    int16_t RingOffset = 0;     // position of the value in the ring frame's data area
    uint8_t BitNumber = 0;      // bit 0..7 inside its byte, for BIT channels
    int32_t FramePosition = 0;  // RingOffset + 14: position inside a whole ring frame

    // A work field of the stored form (byte 541), carried unchanged: the online read cycle keeps its own
    // counts, since it reads a published configuration that nobody writes.
    int16_t LastReadCycle = 0;

    // Carried unchanged; named by their position in the stored form. The alarm-state bytes belong to the
    // alarm detection, the others to no part of the client.
    std::array<uint8_t, 1> Reserved296{};
    std::array<uint8_t, 1> Reserved309{};
    std::array<uint8_t, 1> Reserved316{};
    std::array<uint8_t, 24> Reserved323{};
    std::array<uint8_t, 33> Reserved398{};
    std::array<uint8_t, 9> AlarmState448{};
    std::array<uint8_t, 15> AlarmState459{};
    std::array<uint8_t, 16> AlarmState483{};
    std::array<uint8_t, 16> AlarmState500{};
    std::array<uint8_t, 4> Reserved524{};
    std::array<uint8_t, 9> Reserved532{};
    std::array<uint8_t, 2> Reserved543{};
    std::array<uint8_t, 8> Reserved549{};
    std::array<uint8_t, 2> Reserved558{};
    std::array<uint8_t, 2> Reserved563{};
    std::array<uint8_t, 8> Reserved1071{};

    bool operator==(const TChannelRecord&) const = default;
};

struct TConnection {
    int32_t Number = 0;  // the connection's identity everywhere ("[number:channel]" references, ring maps)
    int16_t ChannelCount = 0;  // channels 1..ChannelCount
    double PeriodMs = 0;       // sample period; the base period for connections of enabled kinds
    std::string PlcAddress;
    std::string PlcMac;
    std::string AccessPath;  // MPI/DP access path
    uint16_t Kind = 0;       // connection kind code
    uint8_t SwapMode = 0;    // byte order of the source: 0 none, 1 "S", 2 "W", 3 "A", 4 "P"
    std::string Note;        // shown as the connection's name
    std::string ServerAddress;
    std::string OpcServer;
    std::array<uint8_t, 4> RetransmitAddress{};  // IPv4, first octet first; all zero = none
    std::array<uint8_t, 4> GotoAddress{};
    uint8_t RetransmitInterval = 0;  // ms, 0 = none
    uint8_t CpuSlot = 0;
    uint8_t MpiAddress = 0;
    uint16_t DbNumber = 0;
    std::string BaudRate;
    std::string ModbusFunction;  // "FC1".."FC4"
    std::string ModbusStart;
    uint8_t StationAddress = 0;  // Modbus station address

    // Derived by FinishConnectionSetup.
    int32_t FrameOffset = 0;      // position of this connection's frame in the combined frame
    int16_t RawFrameBytes = 0;    // one raw frame
    uint16_t RingFrameBytes = 0;  // one frame of the shared-memory ring
    uint16_t FrameShare = 0;      // RingFrameBytes + 4: share of the combined frame
    uint8_t AllReal = 0;          // 1: no numeric channel other than REAL, raw frames have the ring layout

    // Values carried from the connection headers of older data files; the client does not interpret them.
    double HeaderValue326 = 0;
    uint8_t HeaderByte341 = 0;
    double HeaderValue342 = 0;
    int16_t AnalogChannelCount = 0;   // analog channels of the older formats
    int16_t DigitalChannelBytes = 0;  // digital channel bytes of the older formats (8 channels per byte);
                                      // only its low byte is part of the stored form
    uint8_t HeaderByte360 = 0;        // never stored

    // Bytes of the stored form the client does not use, carried unchanged.
    std::array<uint8_t, 2> Reserved250{};
    std::array<uint8_t, 2> Reserved256{};
    std::array<uint8_t, 8> Reserved259{};
    std::array<uint8_t, 10> Reserved271{};  // a short text of up to 9 characters
    std::array<uint8_t, 11> Reserved281{};  // a short text of up to 10 characters
    std::array<uint8_t, 7> Reserved334{};
    std::array<uint8_t, 2> Reserved351{};
    std::array<uint8_t, 1> Reserved354{};

    // Not stored. Set by FinishConnectionSetup when the channels do not fit the 16-bit sizes and offsets of
    // a frame: the connection then has no frame (sizes, share and channel offsets 0) and none of its values
    // may be addressed in a raw, ring or combined frame.
    bool FrameLayoutRefused = false;

    std::vector<TChannelRecord> Channels;  // ChannelCount + 1 elements, element 0 empty

    bool operator==(const TConnection&) const = default;
};

// Kind codes 0..127 take part in the kind tables.
constexpr int kConnectionKindTableSize = 128;

// Frame header bytes of raw and ring frames (bytes 6..13 hold the frame's time stamp).
constexpr int32_t kFrameHeaderBytes = 14;
// Bytes at the start of the combined frame, and after each connection's ring frame in it.
constexpr int32_t kCombinedFrameHeadBytes = 8;
constexpr int32_t kCombinedFrameGapBytes = 4;

constexpr double MinBasePeriodMs = 0.02;        // lower bound of the base period
constexpr double MaxBasePeriodMs = 86400000.0;  // one day: the base period when no enabled kind sets one

// One acquisition configuration as a whole: the connection table and what the setup derives beside it.
struct TConfiguration {
    std::vector<TConnection> Connections;  // 1-based, entry 0 empty
    int32_t ConnectionCount = 0;           // connections in use
    double BasePeriodMs = 0;               // common base sample period
    int32_t SamplesPerMap = 0;             // frames of each connection's ring
    bool HighRatePacketMode = false;       // a high-rate packet connection is configured
    int32_t AllFramesSize = 0;             // bytes of the combined frame of all connections
    // A new number for every table a load puts in place (Config.csv, online.cfg, a data file's header):
    // what other parts keep per channel of a table, such as the start times of active alarms, belongs to
    // one load. Setups and edits keep it.
    uint32_t LoadNumber = 0;
};

// The configuration at program start: an empty table, a base period of 0.05 ms, rings of 1250 frames.
TConfiguration StartConfiguration();
// The length the layout gives a channel of this type, whatever Config.csv holds: a number's size in bytes
// (a bit's 1); 0 for the text types, whose length is the one configured, and for a name that is no type.
uint16_t NaturalTypeLength(const std::string& type);
// Bytes a value of the type code takes in a raw frame: a number its natural size, a bit's byte 1, a text the
// configured `len`; 0 for a code that is no type.
size_t RawValueBytes(uint8_t typeCode, uint16_t len);

// The configuration of the GUI thread: the loaders, the data-file opening and the editors change it there,
// and FinishConnectionSetup publishes it whole (model/ConfigurationSnapshot.h). Threads other than the GUI
// thread read the published snapshot of their round instead; the workers of a curve load, which the GUI
// thread waits for, are the one exception. The names below are its members.
extern TConfiguration WorkingConfiguration;
extern std::vector<TConnection>& Connections;  // 1-based; only grows
extern int32_t& ConnectionCount;               // connections in use
extern double& BasePeriodMs;                   // common base sample period; 0.05 at start
extern int32_t& SamplesPerMap;                 // frames of each connection's ring; 1250 at start
extern bool& HighRatePacketMode;               // a high-rate packet connection is configured
extern int32_t& AllFramesSize;                 // bytes of the combined frame of all connections
// True for every kind except the self-timed packet kinds 0, 6, 50, 51 and 52.
extern std::array<bool, kConnectionKindTableSize> ConnectionTypeEnabled;
// Date-time sentinels (days since 1899-12-30): 1991-01-01 01:01:01.111 means "no time",
// 2099-01-01 01:01:01.111 is the opposite.
extern double NullTime;
extern double FarFutureTime;

// Gives NullTime and FarFutureTime their values again (the Config.csv load does so).
void ResetTimeSentinels();

// A connection whose frame layout could not be stored; see TConnection::FrameLayoutRefused.
struct TRefusedConnection {
    int32_t Index = 0;  // index in Connections
    int32_t Number = 0;
    std::string Message;
};

struct TConnectionSetupResult {
    std::vector<TRefusedConnection> Refused;
    bool allAccepted() const { return Refused.empty(); }
};

// Derives the base period, type codes, byte sizes and frame offsets of connections 1..ConnectionCount.
// Runs after every change of the table and before any frame offset, ring map or curve buffer is used.
// Connections whose frames are too large for the stored sizes are refused and listed in the result.
TConnectionSetupResult FinishConnectionSetup(TConfiguration& configuration);
// The same for the working configuration as a load put it in place, which is then published.
TConnectionSetupResult FinishConnectionSetup();
// The same after the working table was edited in place (a connection line or a channel changed, a connection
// added, inserted or deleted, or the layout only derived again): published as an edit, which leaves the
// server's table to the online side while monitoring runs (PublishEditedConfiguration).
TConnectionSetupResult FinishConnectionEdit();

// The combined frame of a table whose frame layout came with it (online.cfg holds every connection's frame
// share, not their sum): the head and every connection's share, as FinishConnectionSetup sums them.
int32_t CombinedFrameBytes(const TConfiguration& configuration);

// Sets SamplesPerMap (about two seconds of frames at BasePeriodMs, rounded up to whole 100-frame blocks,
// or to multiples of 400 in high-rate packet mode) and HighRatePacketMode; returns SamplesPerMap / 100.
int32_t ComputeBlockCount(TConfiguration& configuration);
int32_t ComputeBlockCount();  // of the working configuration (not published by itself)
bool HasHighRatePacketConnection(const TConfiguration& configuration);
bool HasHighRatePacketConnection();

// Frame sizes of one connection, from its channels' type names. Each stores its result; an index outside
// the table does nothing. A size that does not fit its stored field marks the connection refused, stores 0
// and returns false.
bool ComputeRawFrameBytes(int32_t connectionIndex);
bool ComputeFrameBytes(int32_t connectionIndex);
bool ComputeConnectionFrameSize(int32_t connectionIndex);  // also FrameShare

// 8 + the FrameShare of connections 1..connectionIndex-1, recomputed on the way.
int32_t GetConnectionFrameOffset(int32_t connectionIndex);
// Position of the channel's value inside a whole ring frame; 0 for an absent channel or a refused
// connection.
int32_t GetChannelFrameOffset(int32_t connectionIndex, int32_t channel);

// Index 1..ConnectionCount of the first connection with that number; 0 when absent.
int16_t FindConnectionIndex(const TConfiguration& configuration, int32_t number);
int16_t FindConnectionIndex(int32_t number);  // in the working configuration

// The connection at that index when it is one of connections 1..ConnectionCount of the table, else
// nullptr.
const TConnection* ConfiguredConnection(const TConfiguration& configuration, int32_t connectionIndex);
// The record of a channel that the configuration has: its connection one of 1..ConnectionCount and the
// channel one of that connection's 1..ChannelCount; nullptr otherwise. Every reader that takes a
// (connection, channel) pair from elsewhere (curve slots, blocks, request files, screens) checks it here.
const TChannelRecord* ConfiguredChannel(const TConfiguration& configuration, int32_t connectionIndex,
                                        int32_t channel);
// True when `valueBytes` bytes of the channel's value lie inside one ring frame of its connection, after
// the frame's header: the connection has a frame and the value's position fits it.
bool ValueInsideRingFrame(const TConnection& connection, const TChannelRecord& channel, size_t valueBytes);

// Canonical data-type name of a type text: trimmed, upper-cased, synonyms mapped; unknown texts give "INT".
std::string NormalizeTypeName(std::string_view text);

}  // namespace qor
