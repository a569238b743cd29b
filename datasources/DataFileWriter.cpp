#include "datasources/DataFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "datasources/BlockWriteQueue.h"
#include "datasources/DataFileInfo.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/RecordingTrigger.h"
#include "datasources/WriterNumberGroups.h"
#include "datasources/WriterRuns.h"
#include "model/BcdDateTime.h"
#include "model/ConnectionImage.h"
#include "model/DateTime.h"
#include "model/Descramble.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"
#include "platform/FileWriter.h"
#include "platform/PlatformPaths.h"
#include "platform/SystemReason.h"

namespace qor {

int64_t DataFileSizeLimit = kMaxDataFileBytes;
int32_t ActiveBufferSet = 0;
std::array<std::FILE*, 2> WriterFileHandles{};
uint32_t WriterFrameCount = 0;
int32_t NewDataFileRequest = 0;
int32_t DataFileCreating = 0;
bool MonitorFeedOff = false;
bool UseGivenStartTime = false;
double GivenStartTime = 0;
std::string CurrentDataFileName;
std::array<std::vector<double>, 2> WriterCommonTimes;
std::vector<std::array<std::vector<uint8_t>, 2>> WriterConnectionTimes;
std::vector<std::vector<uint8_t>> LastConnectionFrames;
std::string WriterSignature = [] {
    for (const TDataFileSignature& signature : DataFileSignatures) {
        if (signature.format == kFormatBinary80) return std::string(signature.text);
    }
    return std::string();
}();
FeedMonitorsHandler FeedMonitorsHook = nullptr;
double NoTimeValue = 0;
double WriterFrameTime = 0;
std::array<uint8_t, kWriterHeaderBytes> WriterHeaderBuffer{};

void InitWriterDefaults() {
    NoTimeValue = NullTime;  // 1991-01-01 01:01:01.111
    WriterFrameTime = NullTime;
    WriterHeaderBuffer[0] = 0xFE;
    WriterHeaderBuffer[1] = 0xFD;
}

namespace {

constexpr const char* kWriterLogTag = "sData";
constexpr size_t kHeaderBytes = 66;
constexpr uint8_t kHeaderLayoutVersion = 2;
constexpr uint8_t kFrameTagByte = 253;
constexpr size_t kFrameTimeOffset = 6;
constexpr size_t kFrameTimeBytes = 8;
constexpr size_t kTextValueBytes = 1 + kFrameTextLength;  // length byte and 48 characters
constexpr size_t kStreamBufferBytes = 1 << 16;
// Whole frames of a row are staged up to this many bytes (and frames) before they are taken apart.
constexpr size_t kStagedBytes = 1 << 16;
constexpr size_t kMaxStagedFrames = 64;
constexpr int kMaxNameAttempts = 1000;

// Where a signal's value lies in the frame and how its block is laid out; fixed for the life of the
// buffers (ResetWriteBuffers).
struct TSignalLayout {
    int32_t FrameOffset = 0;  // of the value in the frame
    int32_t Width = 0;        // bytes taken from the frame
    int32_t EntryBytes = 0;   // repeat count and value: 5 number, 2 bit, 50 text
    int32_t Capacity = 0;     // entries of a full block
    int16_t Channel = 0;
    uint8_t Kind = kSignalKindNumber;
    uint8_t BitMask = 0;
};

struct TRowLayout {
    int32_t FirstSignal = 0;
    int32_t SignalCount = 0;
    int32_t Number = 0;
    bool OwnTimeList = false;    // the connection's kind is not enabled: its frames carry their own times
    bool Refused = false;        // the connection has no frame layout: no value can be addressed
    int32_t FullFrameBytes = 0;  // a frame at least this long holds a value of every signal
    // The row's signals of each kind, in channel order, so that a whole frame is stored kind by kind;
    // numbers whose values lie side by side in the frame are taken eight at a time.
    std::vector<int32_t> GroupedNumbers;  // eight signals a group
    std::vector<int32_t> Numbers;         // the others
    std::vector<int32_t> Bits;
    std::vector<int32_t> Texts;
};

// Each signal's block lies in its buffer set's one block area: `kBlockLead` bytes whose last two take the
// entry count when the block is written, then the entries, then room for the widest value and for the
// wide stores of the numbers counted eight at a time.
constexpr size_t kBlockLead = 64;
constexpr size_t kBlockRoomBeyond = 64;
static_assert(kBlockRoomBeyond >= kNumberGroupBytesBeyond && kBlockRoomBeyond >= kTextValueBytes);
static_assert(kBlockLead <= kEntryKeyRoom && kBlockRoomBeyond <= kEntryKeyRoom);
constexpr size_t kBlockStride = kBlockLead + kSampleBlockBytes + kBlockRoomBeyond;
// What a signal's index entry needs, in one buffer set.
struct TSignalState {
    std::array<uint8_t, kIndexEntryHeadBytes> Head{};  // head of its index entry
    bool HasValue = false;                             // a value went into the file being written
    std::vector<uint32_t> BlockOffsets;
};

// The frames of a connection row not yet taken apart into its signals' blocks, and what decides when
// they must be. A signal opens at most one entry per frame, so no block can fill before FramesToCheck
// more frames have come; until then whole frames are only copied here, and then taken apart signal by
// signal, which keeps each signal's run in registers and its entries in a row.
struct TRowState {
    std::vector<int32_t> DueBlocks;     // signals whose full block is written at their next value
    int32_t SignalsWithoutValue = 0;    // in the file being written
    std::vector<uint8_t> StagedFrames;  // room for StagedCapacity frames, and for the reads beyond them
    int32_t StagedCapacity = 0;
    int32_t StagedCount = 0;
    int32_t FramesToCheck = 0;  // frames until a block may be full; then the row's blocks are looked at
};

struct TBufferSet {
    std::vector<TSignalState> Signals;
    std::vector<TRun> Runs;            // index = signal
    std::vector<uint8_t> Blocks;       // two halves, each with every signal's block kBlockStride bytes apart
    std::vector<uint8_t> Halves;       // index = signal: the half it fills
    std::vector<TRowState> RowStates;  // index = connection row
    uint64_t Position = 0;             // bytes written to the set's file
    bool Failed = false;               // a write to the set's file failed, or it could not be created
    std::string FileName;
    std::vector<char> StreamBuffer;
};

std::vector<TRowLayout> Rows;  // index = connection row; entry 0 unused
// The table the writer records when a builder gave one of its own (ResetWriteBuffers).
std::shared_ptr<const TConfiguration> RecordedTable;
std::vector<TSignalLayout> SignalLayouts;
std::array<TBufferSet, 2> Sets;
// The batches of full blocks of each set's file, written beside the recording.
std::array<TBlockWriteQueue, 2> BlockQueues;

void Log(int32_t code, const std::string& text) {
    WriteLogLine(true, kWriterLogTag, code, text);
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool ValidSet(int32_t set) {
    return set == 0 || set == 1;
}

// The first failure of a file is logged; every later write to it is skipped.
void MarkFailed(int32_t set, const std::string& reason) {
    if (!Sets[set].Failed) {
        Log(3000, "Write data file failed! " + Quoted(ShownFileName(Sets[set].FileName)) + ", " + reason);
    }
    Sets[set].Failed = true;
}

// A write the system refused: logged, and told to the user once by the writer's telling.
void MarkWriteFailed(int32_t set, int error) {
    if (!Sets[set].Failed) TellWriteFailure(Sets[set].FileName, error);
    MarkFailed(set, SystemReason(error));
}

bool Emit(int32_t set, const void* data, size_t count) {
    std::FILE* file = WriterFileHandles[set];
    if (file == nullptr) {
        MarkFailed(set, "no data file is open");
        return false;
    }
    if (Sets[set].Failed) return false;
    if (count > 0 && std::fwrite(data, 1, count, file) != count) {
        MarkWriteFailed(set, errno);
        return false;
    }
    Sets[set].Position += count;
    return true;
}

// The current position as a block or list offset; the size limit keeps it far below 4 GB.
uint32_t CurrentOffset(int32_t set) {
    if (Sets[set].Position > std::numeric_limits<uint32_t>::max()) {
        MarkWriteFailed(set, EFBIG);
    }
    return static_cast<uint32_t>(Sets[set].Position);
}

// A signal's block lies in the half of the block area that the signal fills now; the other half may hold
// its last full block, still being written.
uint8_t* BlockData(TBufferSet& set, int32_t signal) {
    const size_t place = set.Halves[signal] * set.Halves.size() + static_cast<size_t>(signal);
    return set.Blocks.data() + place * kBlockStride + kBlockLead;
}

// An empty block: the next value opens its first entry.
void EmptyBlock(TBufferSet& set, int32_t signal) {
    TRun& run = set.Runs[signal];
    run.Last = kNoValue;
    run.Entry = BlockData(set, signal) - SignalLayouts[signal].EntryBytes;
    run.Key = BlockKeyAt(-SignalLayouts[signal].EntryBytes);
    run.LastEntry = BlockData(set, signal) + static_cast<ptrdiff_t>(SignalLayouts[signal].Capacity - 1) *
                                                 SignalLayouts[signal].EntryBytes;
    run.Count = 0;
    run.Due = false;
}

// Puts the open entry into the block and says how many entries it holds; an empty block is written as one
// entry of zeros (scrambled but for texts).
int32_t SealBlock(TBufferSet& set, int32_t signal) {
    const TSignalLayout& layout = SignalLayouts[signal];
    uint8_t* data = BlockData(set, signal);
    TRun& run = set.Runs[signal];
    const bool text = layout.Kind == kSignalKindText;
    if (run.Entry < data) {
        if (text) {
            std::memset(data, 0, static_cast<size_t>(layout.EntryBytes));
        } else {
            std::memcpy(data, BlockKeyAt(0), static_cast<size_t>(layout.EntryBytes));
        }
        return 1;
    }
    if (text) {
        run.Entry[0] = run.Count;  // its value went in when it opened
    } else {
        PutEntry(run.Entry, run.Key, run.Count, run.Last);
    }
    return static_cast<int32_t>((run.Entry - data) / layout.EntryBytes) + 1;
}

// Full blocks that go to the file together: one batch of the set's write queue, written to its place in
// the file while the frames after them are taken apart. The blocks are written from where they are; each
// signal fills its other half of the block area meanwhile. The stream goes on behind the batch.
class TBlockBatch {
public:
    explicit TBlockBatch(int32_t set) : set_(set) {}

    // The block's bytes go to the file at the set's position, which moves past them now.
    void add(const uint8_t* bytes, size_t count) {
        TBufferSet& buffers = Sets[set_];
        if (empty_) offset_ = buffers.Position;
        empty_ = false;
        BlockQueues[set_].add(bytes, count);
        buffers.Position += count;
    }

    void write() {
        std::FILE* file = WriterFileHandles[set_];
        if (empty_) return;
        if (file == nullptr || Sets[set_].Failed) {
            BlockQueues[set_].discard();
            return;
        }
        if (const int error = BlockQueues[set_].failure(); error != 0) {
            BlockQueues[set_].discard();
            MarkWriteFailed(set_, error);
            return;
        }
        if (::fseeko(file, static_cast<off_t>(Sets[set_].Position), SEEK_SET) != 0) {
            BlockQueues[set_].discard();
            MarkWriteFailed(set_, errno);
        } else if (!BlockQueues[set_].submit(::fileno(file), offset_)) {
            MarkWriteFailed(set_, errno);
        }
    }

private:
    int32_t set_;
    bool empty_ = true;
    uint64_t offset_ = 0;
};

// Waits until every batch of the set's file is written; a failure is marked.
void AwaitBlockBatches(int32_t set) {
    if (const int error = BlockQueues[set].drain(); error != 0) MarkWriteFailed(set, error);
}

// Writes the signal's block with `count` entries in one piece (count, then the scrambled entries: a text's
// are scrambled now, the others' were as they went in), or hands it to `batch`; records where it goes and
// empties it. A block that cannot go to a file is dropped unrecorded (the failure is reported), so that no
// index entry of a later file points at it.
void WriteBlock(int32_t set, int32_t signal, int32_t count, TBlockBatch* batch = nullptr) {
    TBufferSet& buffers = Sets[set];
    if (WriterFileHandles[set] != nullptr && !buffers.Failed) {
        buffers.Signals[signal].BlockOffsets.push_back(CurrentOffset(set));
        uint8_t* block = BlockData(buffers, signal) - 2;
        putLE<uint16_t>(block, 0, static_cast<uint16_t>(count));
        const int32_t dataBytes = count * SignalLayouts[signal].EntryBytes;
        if (SignalLayouts[signal].Kind == kSignalKindText) XorDescramble(block + 2, dataBytes);
        if (batch != nullptr) {
            batch->add(block, static_cast<size_t>(dataBytes) + 2);
            buffers.Halves[signal] ^= 1;  // the block stays as it is until it is written
        } else {
            Emit(set, block, static_cast<size_t>(dataBytes) + 2);
        }
    } else {
        MarkFailed(set, "no data file is open for the samples");
    }
    EmptyBlock(buffers, signal);
}

// A text is kept as 48 characters: the length byte 48, the frame's characters, blanks after them. Its
// value goes into the block when the entry opens, its count when it closes.
void CountTexts(int32_t signal, TRun& run, const uint8_t* frames, size_t stride, int32_t count) {
    const size_t width = static_cast<size_t>(SignalLayouts[signal].Width);
    std::array<uint8_t, kTextValueBytes> value;
    value[0] = static_cast<uint8_t>(kFrameTextLength);
    std::memset(value.data() + 1, ' ', kFrameTextLength);
    for (int32_t f = 0; f < count; ++f) {
        std::memcpy(value.data() + 1, frames + f * stride + run.FrameOffset, width);
        const bool empty = run.Last == kNoValue;
        if (!empty && std::memcmp(run.Entry + 1, value.data(), kTextValueBytes) == 0) {
            if (++run.Count < kMaxRunLength) continue;
            run.Entry[0] = static_cast<uint8_t>(kMaxRunLength);
            run.Count = 0;
        } else {
            if (!empty) run.Entry[0] = run.Count;
            run.Count = 1;
        }
        run.Last = 0;
        run.Entry += kTextValueBytes + 1;
        std::memcpy(run.Entry + 1, value.data(), kTextValueBytes);
    }
}

void CountSignal(int32_t signal, TRun& run, const uint8_t* frames, size_t stride, int32_t count) {
    switch (SignalLayouts[signal].Kind) {
        case kSignalKindText:
            CountTexts(signal, run, frames, stride, count);
            break;
        case kSignalKindBit:
            CountBits(run, frames, stride, count);
            break;
        default:
            CountNumbers(run, frames, stride, count);
            break;
    }
}

// The first signal of the row whose value lies beyond the frame: a value beyond it ends the frame's
// channels, as any error in this loop does.
int32_t SignalsEnd(const TRowLayout& row, int32_t length) {
    const int32_t end = row.FirstSignal + row.SignalCount;
    if (length >= row.FullFrameBytes) return end;
    for (int32_t k = row.FirstSignal; k < end; ++k) {
        if (SignalLayouts[k].FrameOffset + SignalLayouts[k].Width > length) return k;
    }
    return end;
}

// Takes the staged frames of the row apart, kind by kind and signal by signal.
void TakeStagedFrames(TBufferSet& set, int32_t rowIndex) {
    TRowState& state = set.RowStates[rowIndex];
    if (state.StagedCount == 0) return;
    const TRowLayout& row = Rows[rowIndex];
    const uint8_t* frames = state.StagedFrames.data();
    const size_t stride = static_cast<size_t>(row.FullFrameBytes);
    TRun* runs = set.Runs.data();
    for (size_t g = 0; g < row.GroupedNumbers.size(); g += kNumberGroupSignals)
        CountNumberGroup(runs, row.GroupedNumbers.data() + g, frames, stride, state.StagedCount);
    for (int32_t k : row.Numbers) CountNumbers(runs[k], frames, stride, state.StagedCount);
    for (int32_t k : row.Bits) CountBits(runs[k], frames, stride, state.StagedCount);
    for (int32_t k : row.Texts) CountTexts(k, runs[k], frames, stride, state.StagedCount);
    state.StagedCount = 0;
}

// The frames a signal needs at least to open its block's last entry: an empty or full block first
// takes one value for its first entry.
int32_t FramesToFill(int32_t signal, const TRun& run) {
    const TSignalLayout& layout = SignalLayouts[signal];
    if (run.Due || run.Last == kNoValue) return layout.Capacity;
    return static_cast<int32_t>((run.LastEntry - run.Entry) / layout.EntryBytes);
}

// Marks the blocks that are full now and counts the frames until the next one may be.
void CheckBlocks(TBufferSet& set, int32_t rowIndex) {
    const TRowLayout& row = Rows[rowIndex];
    TRowState& state = set.RowStates[rowIndex];
    int32_t frames = std::numeric_limits<int32_t>::max();
    for (int32_t k = row.FirstSignal; k < row.FirstSignal + row.SignalCount; ++k) {
        TRun& run = set.Runs[k];
        if (!run.Due && run.Entry == run.LastEntry) {
            run.Due = true;
            state.DueBlocks.push_back(k);
        }
        frames = std::min(frames, FramesToFill(k, run));
    }
    state.FramesToCheck = frames;
}

// Writes the full blocks of the signals that get their next value now (those before `end`), in channel
// order, as they would be written value by value.
void WriteDueBlocks(int32_t set, std::vector<int32_t>& due, int32_t end) {
    std::sort(due.begin(), due.end());
    TBlockBatch batch(set);
    size_t kept = 0;
    for (int32_t signal : due) {
        if (signal >= end) {
            due[kept++] = signal;
            continue;
        }
        SealBlock(Sets[set], signal);
        WriteBlock(set, signal, SignalLayouts[signal].Capacity, &batch);
    }
    batch.write();
    due.resize(kept);
}

// The head of the index entry of every signal that gets its first value in the file now.
void EnterFirstValues(int32_t set, int32_t rowIndex, int32_t end, const uint8_t* frame) {
    const TRowLayout& row = Rows[rowIndex];
    TBcdDateTime firstValueTime{};
    bool haveTime = false;
    for (int32_t k = row.FirstSignal; k < end; ++k) {
        TSignalState& signal = Sets[set].Signals[k];
        if (signal.HasValue) continue;
        if (!haveTime) {
            firstValueTime = DateTimeToBcd(RecordingClock());
            haveTime = true;
        }
        signal.HasValue = true;
        --Sets[set].RowStates[rowIndex].SignalsWithoutValue;
        std::memcpy(signal.Head.data(), frame, 6);
        signal.Head[6] = SignalLayouts[k].Kind;
        putLE<int16_t>(signal.Head.data(), 7, SignalLayouts[k].Channel);
        std::memcpy(signal.Head.data() + 9, firstValueTime.data(), firstValueTime.size());
    }
}

// A frame that holds every signal's value is staged; a shorter one is stored at once, after the staged.
void StoreChannelValues(int32_t set, int32_t rowIndex, const uint8_t* frame, int32_t length) {
    const TRowLayout& row = Rows[rowIndex];
    if (row.Refused || row.SignalCount == 0) return;
    TBufferSet& buffers = Sets[set];
    TRowState& state = buffers.RowStates[rowIndex];
    const int32_t end = SignalsEnd(row, length);
    if (!state.DueBlocks.empty()) WriteDueBlocks(set, state.DueBlocks, end);
    if (state.SignalsWithoutValue > 0 && end > row.FirstSignal) EnterFirstValues(set, rowIndex, end, frame);
    if (end == row.FirstSignal + row.SignalCount) {
        std::memcpy(state.StagedFrames.data() + static_cast<size_t>(state.StagedCount) * row.FullFrameBytes,
                    frame, static_cast<size_t>(row.FullFrameBytes));
        ++state.StagedCount;
    } else {
        TakeStagedFrames(buffers, rowIndex);
        for (int32_t k = row.FirstSignal; k < end; ++k) CountSignal(k, buffers.Runs[k], frame, 0, 1);
    }
    const bool check = --state.FramesToCheck == 0;
    if (check || state.StagedCount == state.StagedCapacity) TakeStagedFrames(buffers, rowIndex);
    if (check) CheckBlocks(buffers, rowIndex);
}

// Takes apart every staged frame of the set, before its blocks are written.
void TakeAllStagedFrames(TBufferSet& set) {
    for (int32_t r = 1; r < static_cast<int32_t>(set.RowStates.size()); ++r) TakeStagedFrames(set, r);
}

bool NewFileDue(int64_t position) {
    if (position > DataFileSizeLimit) return true;
    if (NewDataFileRequest == 0 || DataFileCreating != 0) return false;
    if (TriggerNewFile) return true;
    const double elapsedMs = std::trunc((RecordingClock() - FileStartTime) * kMsPerDay);
    const bool durationPassed = elapsedMs >= DataFileDurationMs;
    if (TriggerMode == kTriggerNone) return durationPassed;
    if (TriggerMode >= kTriggerLess && TriggerMode <= kTriggerGreater) return durationPassed && !TriggerHold;
    return false;
}

bool StartNewFile(int64_t position) {
    if (position > DataFileSizeLimit) {
        Log(1000, "The file data size is greater than " + std::to_string(DataFileSizeLimit) + "!");
    }
    Log(1001, "Prepare to create data file.");
    TriggerNewFile = false;
    NewDataFileRequest = 0;
    bool ok = true;
    // A file of the writer was begun when FileStartTime is set, also one whose creation failed: its set
    // is switched and completed all the same, so that the frames kept for it never reach the next file.
    if (FileStartTime != NullTime) {
        Log(1002, "Write address book of the last data file.");
        const int32_t finished = ActiveBufferSet;
        ActiveBufferSet = 1 - ActiveBufferSet;
        ok = FlushDataFile(finished);
    }
    Log(1003, "Request to create data file.");
    ok = CreateDataFile(ActiveBufferSet) && ok;
    Log(1005, "The data file should be created.");
    return ok;
}

std::string Digits(int value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

// A path separator inside a name would put the file elsewhere; values read from frames must not.
std::string SafeNamePart(std::string text) {
    std::replace(text.begin(), text.end(), '/', '_');
    std::replace(text.begin(), text.end(), '\\', '_');
    return text;
}

std::string FileNameParts() {
    std::string parts;
    for (const TQDR_Var& part : DOVFilename.ProductIdParts) parts += part.CurrentValue;
    for (const TQDR_Var& part : DOVFilename.SpecParts) {
        if (!part.CurrentValue.empty()) parts += "_" + part.CurrentValue;
    }
    return parts;
}

std::vector<uint8_t> HeaderBytes() {
    std::vector<uint8_t> header(kHeaderBytes, 0);
    std::memcpy(header.data(), WriterSignature.data(), std::min(WriterSignature.size(), kSignatureLength));
    putLE<double>(header.data(), kHeaderStartTimeOffset, FileStartTime);
    putLE<int16_t>(header.data(), kHeaderConnectionCountOffset, static_cast<int16_t>(Rows.size() - 1));
    putLE<double>(header.data(), kHeaderClockOffset, RecordedConfiguration().BasePeriodMs);
    putLE<uint32_t>(header.data(), kHeaderFrameCountOffset, WriterFrameCount);
    header[kHeaderLayoutVersionOffset] = kHeaderLayoutVersion;
    return header;
}

// Header and connection section: every connection's 358 bytes followed by its channel records.
void WriteFileHead(int32_t set) {
    const std::vector<uint8_t> header = HeaderBytes();
    Emit(set, header.data(), header.size());
    std::vector<uint8_t> image(kChannelImageBytes);
    const TChannelRecord emptyChannel;
    const std::vector<TConnection>& connections = RecordedConfiguration().Connections;
    for (size_t row = 1; row < Rows.size(); ++row) {
        const TConnection& connection = connections[row];
        const std::vector<uint8_t> connectionImage = ConnectionImage(connection);
        Emit(set, connectionImage.data(), connectionImage.size());
        for (int32_t channel = 1; channel <= connection.ChannelCount; ++channel) {
            const bool present = static_cast<size_t>(channel) < connection.Channels.size();
            WriteChannelImage(present ? connection.Channels[channel] : emptyChannel, image);
            Emit(set, image.data(), image.size());
        }
    }
}

// Creates the file under the first free name: the name itself, then with "_2", "_3", ... before ".dat".
std::FILE* CreateExclusive(const std::string& path, std::string& created, int& error) {
    const std::string stem = path.size() > 4 ? path.substr(0, path.size() - 4) : path;
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        created = attempt == 1 ? path : stem + "_" + std::to_string(attempt) + ".dat";
        const int fd = OpenFileInPlace(created, TInPlaceOpening::New, &error);
        if (fd >= 0) {
            std::FILE* file = ::fdopen(fd, "w+b");
            if (file == nullptr) {
                error = errno;
                ::close(fd);
                ::unlink(created.c_str());
            }
            return file;
        }
        if (error != EEXIST) return nullptr;
    }
    created = path;
    return nullptr;
}

void ClearSignalForNextFile(TSignalState& signal) {
    signal.HasValue = false;
    signal.Head[0] = 0;
    signal.BlockOffsets.clear();
}

// Every signal without a value and with an empty block, for the set's next file.
void ClearSetForNextFile(TBufferSet& set) {
    for (TSignalState& signal : set.Signals) ClearSignalForNextFile(signal);
    for (int32_t k = 0; k < static_cast<int32_t>(set.Runs.size()); ++k) EmptyBlock(set, k);
    for (int32_t r = 1; r < static_cast<int32_t>(Rows.size()); ++r) {
        TRowState& state = set.RowStates[r];
        state.DueBlocks.clear();
        state.SignalsWithoutValue = Rows[r].SignalCount;
        state.StagedCount = 0;
        CheckBlocks(set, r);
    }
}

void AppendTimeListEntry(std::vector<uint8_t>& book, int32_t number, uint64_t listBytes, uint32_t offset) {
    std::array<uint8_t, kIndexEntryHeadBytes + 4> entry{};
    entry[0] = kIndexEntryMarker;
    entry[1] = kFrameTagByte;
    putLE<int32_t>(entry.data(), 2, number);
    entry[6] = kTimeListKind;
    putLE<uint32_t>(entry.data(), 13, static_cast<uint32_t>(listBytes));
    putLE<uint16_t>(entry.data(), 17, 1);
    putLE<uint32_t>(entry.data(), 19, offset);
    book.insert(book.end(), entry.begin(), entry.end());
}

// Moves every eight numbers in a row whose values lie side by side in the frame to the grouped ones.
void GroupSideBySideNumbers(TRowLayout& row) {
    std::vector<int32_t> lone;
    const std::vector<int32_t>& numbers = row.Numbers;
    size_t n = 0;
    while (n < numbers.size()) {
        size_t side = 1;
        while (side < kNumberGroupSignals && n + side < numbers.size() &&
               SignalLayouts[numbers[n + side]].FrameOffset ==
                   SignalLayouts[numbers[n]].FrameOffset + static_cast<int32_t>(side) * kNumberValueBytes)
            ++side;
        if (side == kNumberGroupSignals) {
            row.GroupedNumbers.insert(row.GroupedNumbers.end(), numbers.begin() + n,
                                      numbers.begin() + n + side);
            n += side;
        } else {
            lone.push_back(numbers[n++]);
        }
    }
    row.Numbers = std::move(lone);
}

}  // namespace

const TConfiguration& RecordedConfiguration() {
    return RecordedTable ? *RecordedTable : WorkingConfiguration;
}

void ResetWriteBuffers(std::shared_ptr<const TConfiguration> configuration) {
    // The block areas are made anew: no batch may still be writing from them.
    for (TBlockWriteQueue& queue : BlockQueues) queue.drain();
    RecordedTable = std::move(configuration);
    const TConfiguration& recorded = RecordedConfiguration();
    Rows.assign(1, TRowLayout{});
    SignalLayouts.clear();
    const int32_t rowCount = std::clamp<int32_t>(recorded.ConnectionCount, 0,
                                                 static_cast<int32_t>(recorded.Connections.size()) - 1);
    for (int32_t r = 1; r <= rowCount; ++r) {
        const TConnection& connection = recorded.Connections[r];
        TRowLayout row;
        row.FirstSignal = static_cast<int32_t>(SignalLayouts.size());
        row.Number = connection.Number;
        row.OwnTimeList =
            connection.Kind < ConnectionTypeEnabled.size() && !ConnectionTypeEnabled[connection.Kind];
        row.Refused = connection.FrameLayoutRefused;
        const int32_t channels = std::clamp<int32_t>(connection.ChannelCount, 0,
                                                     static_cast<int32_t>(connection.Channels.size()) - 1);
        for (int32_t c = 1; c <= channels; ++c) {
            const TChannelRecord& record = connection.Channels[c];
            TSignalLayout layout;
            layout.Channel = static_cast<int16_t>(c);
            layout.FrameOffset = kFrameHeaderBytes + std::max<int32_t>(record.RingOffset, 0);
            if (record.IsString) {
                layout.Kind = kSignalKindText;
                layout.Width = std::min<int32_t>(record.Len, kFrameTextLength);  // longer texts are cut
                layout.EntryBytes = 1 + static_cast<int32_t>(kTextValueBytes);
                row.Texts.push_back(static_cast<int32_t>(SignalLayouts.size()));
            } else if (record.IsBit) {
                layout.Kind = kSignalKindBit;
                layout.Width = 1;
                layout.EntryBytes = 2;
                layout.BitMask = static_cast<uint8_t>(1u << (record.BitNumber & 7));
                row.Bits.push_back(static_cast<int32_t>(SignalLayouts.size()));
            } else {
                layout.Kind = kSignalKindNumber;
                layout.Width = kNumberValueBytes;
                layout.EntryBytes = 5;
                row.Numbers.push_back(static_cast<int32_t>(SignalLayouts.size()));
            }
            layout.Capacity = kSampleBlockBytes / layout.EntryBytes;
            row.FullFrameBytes = std::max(row.FullFrameBytes, layout.FrameOffset + layout.Width);
            SignalLayouts.push_back(layout);
        }
        row.SignalCount = channels;
        GroupSideBySideNumbers(row);
        Rows.push_back(std::move(row));
    }
    const int32_t signalCount = static_cast<int32_t>(SignalLayouts.size());
    for (TBufferSet& set : Sets) {
        set.Position = 0;
        set.Failed = false;
        set.Signals.assign(SignalLayouts.size(), TSignalState{});
        for (TSignalState& signal : set.Signals) signal.BlockOffsets.reserve(64);
        set.Halves.assign(SignalLayouts.size(), 0);
        set.Blocks.assign(2 * static_cast<size_t>(signalCount) * kBlockStride, 0);
        set.Runs.assign(SignalLayouts.size(), TRun{});
        for (int32_t k = 0; k < signalCount; ++k) {
            TRun& run = set.Runs[k];
            run.FrameOffset = SignalLayouts[k].FrameOffset;
            run.BitMask = SignalLayouts[k].BitMask;
        }
        set.RowStates.assign(Rows.size(), TRowState{});
        for (size_t r = 1; r < Rows.size(); ++r) {
            const size_t frameBytes = static_cast<size_t>(Rows[r].FullFrameBytes);
            const size_t frames =
                frameBytes == 0 ? 0 : std::clamp<size_t>(kStagedBytes / frameBytes, 1, kMaxStagedFrames);
            set.RowStates[r].StagedFrames.resize((frames + kNumberGroupFramesBeyond) * frameBytes);
            set.RowStates[r].StagedCapacity = static_cast<int32_t>(frames);
            set.RowStates[r].DueBlocks.reserve(static_cast<size_t>(Rows[r].SignalCount));
        }
        ClearSetForNextFile(set);
    }
    if (WriterConnectionTimes.size() < Rows.size()) WriterConnectionTimes.resize(Rows.size());
    DataFileCreating = 0;
}

bool WriteFrame(int32_t connectionIndex, int32_t frameKind, const uint8_t* frame, int32_t length) {
    if (frame == nullptr || length < 0) return false;
    if (frameKind != kTimeStampFrameKind && connectionIndex >= 1 &&
        connectionIndex <= RecordedConfiguration().ConnectionCount) {
        const size_t slot = static_cast<size_t>(connectionIndex) - 1;
        if (LastConnectionFrames.size() <= slot) LastConnectionFrames.resize(slot + 1);
        std::vector<uint8_t>& last = LastConnectionFrames[slot];
        if (last.size() < static_cast<size_t>(length)) last.resize(static_cast<size_t>(length));
        std::memcpy(last.data(), frame, static_cast<size_t>(length));
        if (!MonitorFeedOff && FeedMonitorsHook != nullptr) FeedMonitorsHook(connectionIndex, frame, length);
    }
    EvaluateTriggerAndNames(connectionIndex, frameKind, frame, length);
    if (connectionIndex == 1) ++WriterFrameCount;
    return StoreFrameValues(connectionIndex, frameKind, frame, length);
}

bool StoreFrameValues(int32_t connectionIndex, int32_t frameKind, const uint8_t* frame, int32_t length) {
    if (frame == nullptr || connectionIndex < 1 || static_cast<size_t>(connectionIndex) >= Rows.size())
        return false;
    const int32_t set = ActiveBufferSet;
    if (frameKind == kTimeStampFrameKind) {
        if (length < static_cast<int32_t>(kFrameHeaderBytes + sizeof(double))) return false;
        WriterCommonTimes[set].push_back(getLE<double>(frame, kFrameHeaderBytes));
        return true;
    }
    const TRowLayout& row = Rows[connectionIndex];
    if (row.OwnTimeList && length >= static_cast<int32_t>(kFrameTimeOffset + kFrameTimeBytes)) {
        std::vector<uint8_t>& times = WriterConnectionTimes[connectionIndex][set];
        times.insert(times.end(), frame + kFrameTimeOffset, frame + kFrameTimeOffset + kFrameTimeBytes);
    }
    StoreChannelValues(set, connectionIndex, frame, length);
    bool ok = !Sets[set].Failed;
    const int64_t position = WriterFileHandles[set] != nullptr ? static_cast<int64_t>(Sets[set].Position) : 0;
    if (NewFileDue(position)) ok = StartNewFile(position) && ok;
    return ok;
}

bool FlushDataFile(int32_t bufferSet) {
    if (!ValidSet(bufferSet)) return false;
    TBufferSet& set = Sets[bufferSet];
    if (WriterFileHandles[bufferSet] == nullptr) MarkFailed(bufferSet, "no data file is open to complete");
    TakeAllStagedFrames(set);

    for (int32_t k = 0; k < static_cast<int32_t>(SignalLayouts.size()); ++k) {
        set.Signals[k].Head[0] = kIndexEntryMarker;
        WriteBlock(bufferSet, k, SealBlock(set, k));
    }
    std::vector<std::pair<size_t, uint32_t>> ownListOffsets;  // row, offset
    std::vector<uint64_t> ownListBytes;
    for (size_t r = 1; r < Rows.size(); ++r) {
        if (!Rows[r].OwnTimeList) continue;
        std::vector<uint8_t>& times = WriterConnectionTimes[r][bufferSet];
        ownListOffsets.emplace_back(r, CurrentOffset(bufferSet));
        ownListBytes.push_back(times.size());
        Emit(bufferSet, times.data(), times.size());
        times.clear();
    }
    std::vector<double>& common = WriterCommonTimes[bufferSet];
    const uint32_t commonOffset = CurrentOffset(bufferSet);
    const uint64_t commonBytes = common.size() * sizeof(double);
    std::vector<uint8_t> commonImage(commonBytes);
    for (size_t i = 0; i < common.size(); ++i)
        putLE<double>(commonImage.data(), i * sizeof(double), common[i]);
    Emit(bufferSet, commonImage.data(), commonImage.size());
    common.clear();

    std::vector<uint8_t> book;
    for (size_t k = 0; k < SignalLayouts.size(); ++k) {
        TSignalState& signal = set.Signals[k];
        putLE<uint16_t>(signal.Head.data(), 17, static_cast<uint16_t>(signal.BlockOffsets.size()));
        book.insert(book.end(), signal.Head.begin(), signal.Head.end());
        for (uint32_t offset : signal.BlockOffsets) {
            std::array<uint8_t, 4> bytes{};
            putLE<uint32_t>(bytes.data(), 0, offset);
            book.insert(book.end(), bytes.begin(), bytes.end());
        }
    }
    ClearSetForNextFile(set);
    for (size_t i = 0; i < ownListOffsets.size(); ++i) {
        AppendTimeListEntry(book, Rows[ownListOffsets[i].first].Number, ownListBytes[i],
                            ownListOffsets[i].second);
    }
    AppendTimeListEntry(book, 0, commonBytes, commonOffset);
    XorDescramble(book.data(), static_cast<int32_t>(book.size()));
    Emit(bufferSet, book.data(), book.size());
    std::array<uint8_t, 4> bookLength{};
    putLE<uint32_t>(bookLength.data(), 0, static_cast<uint32_t>(book.size()));
    Emit(bufferSet, bookLength.data(), bookLength.size());

    std::FILE* file = WriterFileHandles[bufferSet];
    AwaitBlockBatches(bufferSet);
    if (file != nullptr) {
        std::array<uint8_t, 4> frameCount{};
        putLE<uint32_t>(frameCount.data(), 0, WriterFrameCount);
        if (!set.Failed &&
            (std::fflush(file) != 0 || std::fseek(file, kHeaderFrameCountOffset, SEEK_SET) != 0 ||
             std::fwrite(frameCount.data(), 1, frameCount.size(), file) != frameCount.size())) {
            MarkWriteFailed(bufferSet, errno);
        }
        if (std::fclose(file) != 0) MarkWriteFailed(bufferSet, errno);
        WriterFileHandles[bufferSet] = nullptr;
    }
    WriterFrameCount = 0;
    return !set.Failed;
}

std::string ComposeDataFileName(double startTime) {
    std::string folder = DataDir.empty() ? ExeDir : DataDir;
    if (folder.empty()) folder = ".";
    if (folder.back() != '\\') folder += '\\';
    const TDateTimeParts t = DecodeDateTime(startTime);
    folder += Digits(t.year, 4) + "-" + Digits(t.month, 2) + "-" + Digits(t.day, 2);
    std::string prefix;
    std::string suffix;
    {
        std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
        prefix = DataFilePrefix;
        suffix = DataFileSuffix;
    }
    const std::string stamp = Digits(t.year, 4) + Digits(t.month, 2) + Digits(t.day, 2) + "_" +
                              Digits(t.hour, 2) + Digits(t.minute, 2) + Digits(t.second, 2);
    std::string name = TrimText(prefix + " " + stamp + " " + suffix);
    const std::string parts = FileNameParts();
    if (!parts.empty()) name += (parts.front() == '_' ? "" : "_") + parts;
    return folder + "\\" + SafeNamePart(name) + ".dat";
}

bool CreateDataFile(int32_t bufferSet) {
    if (!ValidSet(bufferSet)) return false;
    Log(2000, "The data file is creating.");
    DataFileCreating = -1;
    FileStartTime = UseGivenStartTime ? GivenStartTime : RecordingClock();
    const std::string nameText = ComposeDataFileName(FileStartTime);
    const std::string folder = mapWindowsPath(nameText.substr(0, nameText.rfind('\\')));
    int makingError = 0;
    const bool folderMade = MakeFolder(folder, &makingError);  // one level
    const std::string path = mapWindowsPath(nameText);

    if (WriterFileHandles[bufferSet] != nullptr) {
        std::fclose(WriterFileHandles[bufferSet]);
        WriterFileHandles[bufferSet] = nullptr;
    }
    BlockQueues[bufferSet].drain();  // what went wrong with the file left unfinished is not the new one's
    TBufferSet& set = Sets[bufferSet];
    set.Position = 0;
    set.Failed = false;
    std::string created;
    int error = 0;
    std::FILE* file = CreateExclusive(path, created, error);
    CurrentDataFileName = created;
    set.FileName = created;
    if (file == nullptr) {
        // No file in a folder that could not be made: the folder's own reason is the true one.
        const std::string failed = folderMade ? created : folder;
        if (!folderMade) error = makingError;
        Log(2002, "Create data file failed! " + Quoted(ShownFileName(failed)) + ", " + SystemReason(error));
        TellWriteFailure(failed, error, folderMade ? TWriteStep::Create : TWriteStep::Folder);
        set.Failed = true;
        DataFileCreating = 0;
        return false;
    }
    Log(2003, "Create data file success. " + Quoted(created));
    set.StreamBuffer.resize(kStreamBufferBytes);
    std::setvbuf(file, set.StreamBuffer.data(), _IOFBF, set.StreamBuffer.size());
    WriterFileHandles[bufferSet] = file;
    WriteFileHead(bufferSet);
    if (!set.Failed && std::fflush(file) != 0)
        MarkWriteFailed(bufferSet, errno);  // the head is on disk
    DataFileCreating = 0;
    Log(2006, "Create data file finished.");
    return !set.Failed;
}

}  // namespace qor
