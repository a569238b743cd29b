#pragma once
// The table of opened data files: which recorded files are shown, each with its own copy of its connection
// table and signal groups, and where channel records are looked up (DataSourceMode). The data-file opening
// fills it; the curve loader, the sample readers, the signal trees, the formula engine and the mimic
// screens consult it through GetChannelRecord, FindFileConnectionIndex and the file rows.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Systems.h"

namespace qor {

inline constexpr int kSignalGroupKindCount = 16;  // group kinds 0..15
inline constexpr size_t kMaxDataFileNameLength = 250;

// One opened (or candidate) data file.
struct TOpenedDataFile {
    // Identity part: sorting and publishing move only these members.
    int32_t Handle = 0;    // the open file (a file descriptor), shared with other processes; 0 or -1 = none
    std::string FileName;  // as taken from the list, trimmed; up to 250 characters
    double StartTime = 0;  // start of the first frame (date-time)
    int16_t Format = 0;    // format code of the file
    int16_t FileConnectionCount = 0;  // connections (modules) of the file
    int16_t ListIndex = 0;  // 0-based position in the list as the caller gave it; selects its header buffer
    int32_t FrameCount = 0;
    int32_t HeaderStart = 0;     // text formats: where the header keys are searched from ("beginheader:")
    double Clock = 0;            // frame period in milliseconds
    bool RealtimeClock = false;  // "With realtime clock": the file's time stamps could be read

    std::array<int16_t, kSignalGroupKindCount> GroupCounts{};  // groups per group kind of this file
    std::vector<TConnection> FileConnections;  // the file's own connection table, entry 0 unused
    std::array<std::vector<TConnection>, kSignalGroupKindCount>
        FileGroups;  // group pseudo-connections per kind
};

// Rows 0..OpenedDataFileCount-1, ordered by StartTime. The array only grows: rows from OpenedDataFileCount
// on are left over from earlier openings and are never looked at by the routines here.
extern std::vector<TOpenedDataFile> OpenedDataFiles;
extern int32_t OpenedDataFileCount;
// The files of a list being opened, by list position; only grows.
extern std::vector<TOpenedDataFile> CandidateDataFiles;
extern int32_t CandidateDataFileCount;  // 0 when no list is being opened or the list failed

// Where channel records come from.
enum : int16_t {
    kDataSourceNone = 0,        // nothing loaded
    kDataSourceConfigCsv = 1,   // the configuration read from Config.csv
    kDataSourceOnlineCfg = 2,   // online.cfg, or data files opened in a row: all in Connections
    kDataSourceSideBySide = 3,  // data files side by side: per row in FileConnections
};
extern int16_t DataSourceMode;

// Origin of the sample times of loaded curves (date-time); the opening sets it to the start of row 0.
extern double FileStartTime;

// Moves the identity part of one entry into another (the per-file tables stay where they are).
void CopyDataFileIdentity(const TOpenedDataFile& from, TOpenedDataFile& to);

// Closes every opened row's file and clears its identity and group counts; OpenedDataFileCount := 0. The
// per-row connection and group tables stay allocated for reuse.
void CloseOpenedDataFiles();
// The same for every entry of CandidateDataFiles when a list is being opened; CandidateDataFileCount := 0.
void CloseCandidateDataFiles();

// The channel record (row, connection index, channel number) of the current data source: in mode 3 from
// the opened row's own table, otherwise from Connections (the row is not looked at). False for a connection
// index or channel number of 0 or below, for a row outside the opened files in mode 3, and for an index or
// number beyond its array. On true the given out pointers receive the live records (not copies).
bool GetChannelRecord(int row, int connectionIndex, int channel, TChannelRecord** channelRecord = nullptr,
                      TConnection** connection = nullptr);

// Index (1-based) of the first connection with that number in the table of opened file `row`, searching at
// most the file's connection count and never past its table; 0 for a row outside the opened files, a file
// without connections, or no match.
int16_t FindFileConnectionIndex(int row, int32_t number);

}  // namespace qor
