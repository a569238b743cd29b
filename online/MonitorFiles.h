#pragma once
// The client side of the monitor files that the client and the recording server exchange in the server
// folder (the feeder, online/MonitorFeeder.h, is the server side):
//
//  - the request file "<server folder>\System Volume Infarmation\<MonitorId>.mon" lists the channels the
//    client shows: key counter C (u32, plain), item count n (i16 XOR 0x3E71), n 10-byte TMonItem entries
//    scrambled with C;
//  - the monitor data file "<server folder><MonitorId>.dat" carries the newest online data block: block
//    counter C (u32, plain, new for every block), payload length L (u32 XOR 0x6B2A3E71), L bytes of items
//    (online/OnlineBlock.h) scrambled with C. It is rewritten in place and never truncated; bytes after
//    8 + L are left over from longer blocks.
//
// What the online cycle calls (names kept stable for it):
//  - MonitorId = MakeMonitorId() once per run, at the first switch-on;
//  - MonitorDataFile.SetFileName(ComposeMonitorDataFileName(ServerDir, MonitorId)) when the panel goes
//    online; MonitorDataFile.ReadBlock(LastOnlineBlockCounter, OnlineDataBuffer[0], OnlineDataLength,
//    writtenAt) in each read cycle of the monitor-file source; MonitorDataFile.Close() at switch-off;
//  - UpdateMonitorRequestFile() whenever the shown channels change and at switch-on;
//    DeleteMonitorRequestFile() at switch-off and when the main window closes.
// Paths are Windows texts as the server folder is configured; they go through mapWindowsPath.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/DateTime.h"
#include "online/MonitorBlockDating.h"

namespace qor {

inline constexpr uint16_t kMonitorCountMask = 0x3E71;
inline constexpr uint32_t kMonitorLengthMask = 0x6B2A3E71;
inline constexpr size_t kMonitorRequestHeadBytes = 6;
inline constexpr size_t kMonitorDataHeadBytes = 8;
inline constexpr size_t kMonItemBytes = 10;
inline constexpr const char* kMonitorRequestFolder = "System Volume Infarmation";
// The server builds the monitor data file's block at most this often (1.5e-5 days), from the first frame of
// its first connection after the interval: a frame waits in the server up to one interval (and the server's
// own burst) before a file holds it.
inline constexpr auto kMonitorBuildInterval = std::chrono::microseconds(1296000);
// The most a request file can hold: its head and 32767 entries (the count is a signed 16-bit number).
// Readers take no more of a file than this, whatever its size.
inline constexpr size_t kMaxMonitorRequestBytes = kMonitorRequestHeadBytes + 32767 * kMonItemBytes;

// One requested channel, as stored in a request file (10 bytes, packed).
struct TMonItem {
    int32_t port = 0;   // connection number
    int16_t tag = 0;    // connection index in the writer's Connections
    uint8_t AI_DI = 0;  // value kind: 5 number, 7 text, 9 bit
    int16_t No = 0;     // channel number
    uint8_t flag = 0;   // 0 in the file; the feeder marks entries that are still requested
    bool operator==(const TMonItem&) const = default;
};

// The request file's image with the entries scrambled by keyCounter.
std::vector<uint8_t> EncodeMonitorRequest(const std::vector<TMonItem>& items, uint32_t keyCounter);
// The entries of a request image; nothing when the head is incomplete, the count is negative or the file
// is shorter than its count says. A count of 0 gives an empty list.
std::optional<std::vector<TMonItem>> DecodeMonitorRequest(const uint8_t* bytes, size_t size);

// The monitor data file's image of one block (payload not yet scrambled): C, L XOR mask, the scrambled
// payload.
std::vector<uint8_t> EncodeMonitorData(const std::vector<uint8_t>& payload, uint32_t blockCounter);

// ---- Monitor id ----

extern std::string MonitorId;  // lower-case hexadecimal; names the two files; empty until made

// A new id from the computer name and the local time; "" when the computer name cannot be read.
std::string MakeMonitorId();
// The id for the given computer name (at most 16 bytes are used) and local time.
std::string MakeMonitorIdFrom(const std::string& computerName, const TDateTimeParts& localTime);

// ---- Request file ----

// The request file's path on this machine, as UpdateMonitorRequestFile last built it.
extern std::string MonitorRequestFileName;
std::string ComposeMonitorRequestFileName(const std::string& serverDir, const std::string& id);

// Adds the channels shown in the curve areas to the request file (its entries only accumulate until it is
// deleted) and writes it again with a new key counter. Does nothing unless monitoring is on, there are
// connections and areas, and MonitorId is set. Runs on the GUI thread.
void UpdateMonitorRequestFile();
// Deletes the request file, retrying for at most 1 s.
void DeleteMonitorRequestFile();

// ---- Monitor data file ----

std::string ComposeMonitorDataFileName(const std::string& serverDir, const std::string& id);

enum class TMonitorRead {
    NewBlock,    // a new block is in the buffer
    NoFile,      // the file cannot be opened (not written yet)
    SeekFailed,  // the file could not be read from its start; it was closed and is reopened next time
    NoNewBlock,  // head incomplete, or the counter is the last one taken
    EmptyBlock,  // L is 13 or less
    BadLength,   // L reaches past the end of the file
    ShortBlock,  // fewer than L bytes could be read
    Rewriting,   // the server rewrote the block while it was read: it is read again next time
};

// The client's monitor data file: opened on the first read and kept open (read and write shared with the
// server) until Close. Safe to call from the GUI thread and the poll thread.
class TMonitorDataReader {
public:
    ~TMonitorDataReader();
    // Names the file; a different name closes the open one.
    void SetFileName(const std::string& fileName);
    std::string FileName() const;
    // Reads the newest block. On NewBlock, lastCounter takes the block's counter, buffer holds the
    // descrambled payload (grown with headroom, never shrunk) and length its size. Failures that follow an
    // accepted head set length to 0 and leave lastCounter as it was, so that the block is read again.
    // The server rewrites the file in place, head first: a block is only taken when a second read of head
    // and payload finds the same bytes, so that a block read half old, half new is not taken.
    // On NewBlock, writtenAt takes when the block was written, on the live time lines' clock
    // (online/MonitorBlockDating.h): a block that waited in the folder counts from then, not from its read.
    TMonitorRead ReadBlock(uint32_t& lastCounter, std::vector<uint8_t>& buffer, uint32_t& length,
                           std::chrono::steady_clock::time_point& writtenAt);
    // The file's modification time (since the epoch) when ReadBlock last found a new block (none: it could not
    // be looked at): which run of the server wrote it (online/ServerConfigWatch.h).
    std::optional<std::chrono::nanoseconds> BlockFileWrittenAt() const;
    // The newest block as ReadBlock reads it, undated: a look that takes nothing (what the file holds at a
    // switch-on) teaches the dating nothing either.
    TMonitorRead LookAtBlock(uint32_t& lastCounter, std::vector<uint8_t>& buffer, uint32_t& length);
    void Close();
    bool IsOpen() const;

private:
    mutable std::mutex mutex_;
    std::string fileName_;
    int fd_ = -1;
    std::vector<uint8_t> check_;  // the second read
    TMonitorBlockDating dating_;
    std::optional<std::chrono::nanoseconds> blockFileWrittenAt_;

    TMonitorRead readBlock(uint32_t& lastCounter, std::vector<uint8_t>& buffer, uint32_t& length,
                           std::optional<std::chrono::nanoseconds>& fileWrittenAt);
};

extern TMonitorDataReader MonitorDataFile;

}  // namespace qor
