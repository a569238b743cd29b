#pragma once
// The data-file writer: turns a stream of connection frames into recorded data files of format 80.
//
// Every channel's values are run-length coded (a repeat count 0..255 and the value) into fixed
// 15,000-byte blocks, which go to the open file, scrambled, as they fill: the blocks that fill at one frame
// in one batch, written to its place in the file on a thread of the writer's own while the next frames are
// taken apart (BlockWriteQueue.h). When a file is finished the last
// block of every signal, the per-connection and common time lists and the block index ("address book",
// scrambled) are appended, and the index's length ends the file. Two buffer sets let one set finish its
// file while new frames already go to the other. A new file starts on request when the recording trigger
// fires or the configured duration has passed, and always when the file grows beyond 500,000,000 bytes.
//
// How a builder uses it, on one thread:
//  1. a table set up (FinishConnectionSetup), then ResetWriteBuffers() for the working configuration or
//     ResetWriteBuffers(table) for a table of the builder's own;
//  2. LastConnectionFrames sized to ConnectionCount entries of RingFrameBytes (WriteFrame grows it too);
//  3. FileStartTime := NullTime, DataFileCreating := 0, NewDataFileRequest := -1, MonitorFeedOff := true;
//     optionally GivenStartTime and UseGivenStartTime;
//  4. per time step: append the step's date-time to WriterCommonTimes[ActiveBufferSet], then WriteFrame
//     for rows 1..ConnectionCount in order;
//  5. at the end: MonitorFeedOff := false, FlushDataFile(ActiveBufferSet), UseGivenStartTime := false; the
//     complete file is CurrentDataFileName.
// WriteFrame and FlushDataFile return false when the file could not be created or written (the reason is
// in the daily log; a batch that could not be written is reported with the next batch or the completion);
// an existing file is never overwritten.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qor {

struct TConfiguration;

// A file grows to about this size at most: a new file starts after the first frame that takes it beyond,
// whether or not a new file was requested, so that block offsets stay far inside 32 bits.
inline constexpr int64_t kMaxDataFileBytes = 500000000;
// Every sample block holds this many data bytes when full.
inline constexpr int32_t kSampleBlockBytes = 15000;
// Signal kind codes of the block index.
inline constexpr uint8_t kSignalKindNumber = 5;
inline constexpr uint8_t kSignalKindText = 7;
inline constexpr uint8_t kSignalKindBit = 9;
inline constexpr uint8_t kTimeListKind = 10;
// Marker of a written index entry (its block count is two bytes wide).
inline constexpr uint8_t kIndexEntryMarker = 17;
inline constexpr size_t kIndexEntryHeadBytes = 19;

// The size limit in force; kMaxDataFileBytes unless a test lowers it.
extern int64_t DataFileSizeLimit;

extern int32_t ActiveBufferSet;                      // the buffer set (0 or 1) that takes new frames
extern std::array<std::FILE*, 2> WriterFileHandles;  // the open file of each set; nullptr when none
extern uint32_t WriterFrameCount;   // frames of row 1 since the last completion; goes into the header
extern int32_t NewDataFileRequest;  // non-zero: a new file may start at the next data frame (one-shot)
extern int32_t DataFileCreating;    // -1 while CreateDataFile runs
extern bool MonitorFeedOff;         // WriteFrame does not hand frames to the monitor feeder
extern bool UseGivenStartTime;      // the next file starts at GivenStartTime instead of the clock
extern double GivenStartTime;
extern std::string CurrentDataFileName;  // the file created last (a path of this machine)
// The common time list of each buffer set (date-times), filled by the caller.
extern std::array<std::vector<double>, 2> WriterCommonTimes;
// Per connection row (index = row), per buffer set: the own time list of connections whose kind is not
// enabled in ConnectionTypeEnabled, 8 bytes an item exactly as the frames carry them.
extern std::vector<std::array<std::vector<uint8_t>, 2>> WriterConnectionTimes;
// The last data frame of each connection (index = row - 1).
extern std::vector<std::vector<uint8_t>> LastConnectionFrames;
// The 20-character signature that CreateDataFile writes; the format-80 signature unless set otherwise.
extern std::string WriterSignature;

// Start values the program gives the writer when its main window is first shown (InitWriterDefaults):
// the no-time value that frame and sample times are compared with, the frame time, and the frame-header
// buffer with its two marker bytes (254, 253).
inline constexpr size_t kWriterHeaderBytes = 14;
extern double NoTimeValue;
extern double WriterFrameTime;
extern std::array<uint8_t, kWriterHeaderBytes> WriterHeaderBuffer;
void InitWriterDefaults();

// The monitor feeder, when one is wired: WriteFrame hands it every data frame unless MonitorFeedOff is set.
using FeedMonitorsHandler = void (*)(int32_t connectionIndex, const uint8_t* frame, int32_t length);
extern FeedMonitorsHandler FeedMonitorsHook;

// Sizes both buffer sets for the table and clears every signal's state; DataFileCreating := 0. The writer
// records that table until the next reset (its connections go into the files, its rows are the ones frames
// are taken for); without a table, the working configuration. The time lists are left as they are. Call
// after the table's setup and before the first frame.
void ResetWriteBuffers(std::shared_ptr<const TConfiguration> configuration = nullptr);
// The table the writer records.
const TConfiguration& RecordedConfiguration();

// Takes one frame (RingFrameBytes long) of connection row `connectionIndex`: keeps it as the connection's
// last frame, feeds the monitors, evaluates the trigger and the file-name values, counts frames of row 1,
// stores the values. False when the row is not one the buffers were sized for, or the data file could not
// be created or written.
bool WriteFrame(int32_t connectionIndex, int32_t frameKind, const uint8_t* frame, int32_t length);

// Stores one frame's values into the active buffer set and starts a new data file when due. Frame kind
// 100 only appends the double at byte 14 to the common time list.
bool StoreFrameValues(int32_t connectionIndex, int32_t frameKind, const uint8_t* frame, int32_t length);

// Completes and closes the file of the buffer set: last blocks, time lists, block index, frame count.
// False when the set had no file or a write failed; the set is ready for the next file either way.
bool FlushDataFile(int32_t bufferSet);

// Names, creates and begins a new data file for the buffer set: FileStartTime, the folder
// "<DataDir>\yyyy-mm-dd" (created when missing), the header and the connection section.
bool CreateDataFile(int32_t bufferSet);

// The name text of a data file started at startTime, as the model writes folders (backslashes, not yet
// mapped to a path of this machine): DataDir (or the program folder when DataDir is empty), "\",
// "yyyy-mm-dd", "\", then prefix, " ", "yyyymmdd_hhmmss", " ", suffix (trimmed), "_" and the present values
// of the DOVFilename parts when there are any, ".dat".
std::string ComposeDataFileName(double startTime);

}  // namespace qor
