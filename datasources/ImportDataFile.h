#pragma once
// The data file that the imports of foreign measurements write (CSV, text and fermentation tables): format
// 86, record layout version 2, little-endian.
//
//   0   20  the format-86 signature
//   20  8   start time, f64 date-time
//   28  2   connection count, i16
//   30  8   time base in ms, f64
//   38  4   frame counter, u32
//   42  22  zero
//   64  1   record layout version 2
//   65  1   zero
//   66      each pseudo-connection's 358-byte record followed by its channel records (1321 bytes each)
//
// Then one zlib stream (level 9) per channel, connection by connection in channel order: n singles for
// number and bit channels, n records of Len bytes for text channels. Then, when the import has per-sample
// times, the time block (n f64 date-times, plain); an export may add further time lists of its own, one per
// connection, before it. Then the index (one 25-byte TChannelIndexEntry per
// channel; minimum and maximum start at 3.4e38 and -3.4e38, so a channel without samples keeps those; after
// a time block a 22-byte time-list entry of connection 0), scrambled in one piece with XorDescramble, and
// its length as u32.
//
// The file is written under a temporary name in the target's folder and renamed to the target only when it
// is complete: a failed or cancelled write leaves no file behind, and an existing file of the target's name
// stays as it was until the new one replaces it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datasources/WorkProgress.h"
#include "model/Systems.h"

namespace qor {

inline constexpr int32_t kImportConnectionNumber = 1000;
inline constexpr int32_t kRowImportConnectionNumber = 2000;
inline constexpr uint16_t kImportConnectionKind = 25;
inline constexpr uint8_t kImportLayoutVersion = 2;
inline constexpr float kImportNoMinimum = 3.4e38f;   // bit pattern 7F7FC99E
inline constexpr float kImportNoMaximum = -3.4e38f;  // bit pattern FF7FC99E
inline constexpr size_t kImportNameCapacity = 160;
inline constexpr size_t kImportNoteCapacity = 63;
inline constexpr uint16_t kImportMaxTextLen = 48;
inline constexpr int32_t kImportMaxChannels = 32767;  // channel numbers are 16 bits wide
// All samples of one import are held in memory and every offset of the file is 32 bits wide: an input
// that asks for more samples than this is refused instead of being allocated.
inline constexpr uint64_t kImportMaxSamples = 400000000;

// The "Excel(csv) Timebase" in ms: the sample period of the plain CSV and text-file imports; the realtime
// and row-wise CSV and the fermentation imports set it. 10.0 at start. GUI thread only.
extern double CsvTimeBase;

// One channel's samples.
struct TImportSeries {
    std::vector<float> Values;     // number and bit channels
    std::vector<uint8_t> Records;  // text channels: Len bytes per sample
    bool HasRange = true;          // false: the index carries 0 and 0 instead of the samples' range
};

struct TImportConnection {
    TConnection Connection;             // channel records 1..ChannelCount
    std::vector<TImportSeries> Series;  // Series[k - 1] holds channel k
};

// A list of sample times of one connection (0: the common list), written after the series.
struct TImportTimeList {
    int32_t ConnectionNumber = 0;
    std::vector<double> Times;
};

struct TImportData {
    double StartTime = 0;
    double TimeBaseMs = 0;
    uint32_t FrameCount = 0;
    std::vector<TImportConnection> Connections;
    bool HasTimeBlock = false;
    std::vector<double> SampleTimes;         // the time block
    std::vector<TImportTimeList> TimeLists;  // written before the time block, each with its own entry
};

// A pseudo-connection with the import's defaults (every field not given is zero) and channelCount default
// channels without names.
TConnection NewImportConnection(int32_t number, double periodMs, const std::string& note,
                                int32_t channelCount);
// The default channel record: the name (cut to 160 characters), Gain 1, Type "REAL", type code 5.
TChannelRecord NewImportChannel(const std::string& name);
// The connection with its channels and as many empty series.
TImportConnection NewImportConnectionWithSeries(int32_t number, double periodMs, const std::string& note,
                                                int32_t channelCount);

// The kind code of the channel's series in the index: 7 text, 9 bit, 5 number.
uint8_t ImportSeriesKind(const TChannelRecord& channel);

struct TImportWriteResult {
    bool Ok = false;
    bool Cancelled = false;
    bool NoSamples = false;  // an export without a sample (WriteExportDataFile): nothing was written
    std::string Error;       // why the file could not be written
};

// What an import changes in the program's settings besides writing its file, applied on the GUI thread
// once the file is written.
struct TImportSettingChanges {
    std::optional<double> CsvTimeBase;
    // DataFilePrefix and DataFileSuffix emptied, the connection and channel of the file-name signals 0.
    bool ClearFileNameParts = false;
    std::optional<std::string> DataFileSuffix;  // set after the clearing
};
void ApplyImportSettingChanges(const TImportSettingChanges& changes);

// What an import read: the data of its file, or why the input was refused (naming the line that was wrong).
struct TImportRead {
    bool Ok = false;
    bool Cancelled = false;
    std::string Error;
    std::string Notice;  // a read that succeeded: what it could not read as it stands, to tell afterwards
    TImportData Data;
    TImportSettingChanges Settings;
};

// An error text about a line of an input file, in the chosen language: "<file>", line <n>: <what>, `what`
// being a text of ImportMessages.h.
std::string ImportLineError(const std::string& fileName, size_t lineNumber, const std::string& what);
// The same about the whole file: "<file>": <what>.
std::string ImportFileError(const std::string& fileName, const std::string& what);

// Writes the file; the series are compressed on `threads` threads (0: as many as the machine has).
// The progress counts one step per channel; a cancel is looked at between channels.
TImportWriteResult WriteImportDataFile(const std::string& fileName, const TImportData& data,
                                       TWorkProgress* progress = nullptr, int threads = 0);

}  // namespace qor
