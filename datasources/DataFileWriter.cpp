#include "datasources/DataFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "datasources/DataFileInfo.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/RecordingTrigger.h"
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
#include "platform/PlatformPaths.h"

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

constexpr const char* kLogTag = "sData";
constexpr size_t kHeaderBytes = 66;
constexpr uint8_t kHeaderLayoutVersion = 2;
constexpr uint8_t kFrameTagByte = 253;
constexpr int32_t kMaxRunLength = 255;
constexpr size_t kFrameTimeOffset = 6;
constexpr size_t kFrameTimeBytes = 8;
constexpr size_t kTextValueBytes = 1 + kFrameTextLength;  // length byte and 48 characters
constexpr size_t kStreamBufferBytes = 1 << 16;
constexpr int kMaxNameAttempts = 1000;

// Where a signal's value lies in the frame and how its block is laid out; fixed for the life of the
// buffers (ResetWriteBuffers).
struct TSignalLayout {
    int32_t FrameOffset = 0;  // of the value in the frame
    int32_t Width = 0;        // bytes taken from the frame
    int32_t ValueBytes = 0;   // bytes of the value in an entry: 4 number, 1 bit, 49 text
    int32_t EntryBytes = 0;   // repeat count and value
    int32_t Capacity = 0;     // entries of a full block
    int16_t Channel = 0;
    uint8_t Kind = kSignalKindNumber;
    uint8_t BitMask = 0;
};

struct TRowLayout {
    int32_t FirstSignal = 0;
    int32_t SignalCount = 0;
    int32_t Number = 0;
    bool OwnTimeList = false;  // the connection's kind is not enabled: its frames carry their own times
    bool Refused = false;      // the connection has no frame layout: no value can be addressed
};

// One signal in one buffer set.
struct TSignalState {
    std::array<uint8_t, kIndexEntryHeadBytes> Head{};  // head of its index entry
    bool HasValue = false;                             // a value went into the file being written
    std::vector<uint32_t> BlockOffsets;
    std::vector<uint8_t> Block;  // kSampleBlockBytes, reused
    int32_t EntryIndex = 0;      // the entry that the newest value went to
    uint16_t BlocksWritten = 0;  // full blocks already in the file
    std::array<uint8_t, kTextValueBytes> LastValue{};
};

struct TBufferSet {
    std::vector<TSignalState> Signals;
    uint64_t Position = 0;  // bytes written to the set's file
    bool Failed = false;    // a write to the set's file failed, or it could not be created
    std::string FileName;
    std::vector<char> StreamBuffer;
};

std::vector<TRowLayout> Rows;  // index = connection row; entry 0 unused
std::vector<TSignalLayout> SignalLayouts;
std::array<TBufferSet, 2> Sets;

void Log(int32_t code, const std::string& text) {
    WriteLogLine(true, kLogTag, code, text);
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
        Log(3000, "Write data file failed! " + Quoted(Sets[set].FileName) + ", " + reason);
    }
    Sets[set].Failed = true;
}

bool Emit(int32_t set, const void* data, size_t count) {
    std::FILE* file = WriterFileHandles[set];
    if (file == nullptr) {
        MarkFailed(set, "no data file is open");
        return false;
    }
    if (Sets[set].Failed) return false;
    if (count > 0 && std::fwrite(data, 1, count, file) != count) {
        MarkFailed(set, std::strerror(errno));
        return false;
    }
    Sets[set].Position += count;
    return true;
}

// The current position as a block or list offset; the size limit keeps it far below 4 GB.
uint32_t CurrentOffset(int32_t set) {
    if (Sets[set].Position > std::numeric_limits<uint32_t>::max()) {
        MarkFailed(set, "the file outgrew 32-bit offsets");
    }
    return static_cast<uint32_t>(Sets[set].Position);
}

// Writes the signal's block with `count` entries (count, then the scrambled entries), records where it
// went and clears it. A block that cannot go to a file is dropped unrecorded (the failure is reported), so
// that no index entry of a later file points at it; false then.
bool WriteBlock(int32_t set, const TSignalLayout& layout, TSignalState& signal, int32_t count) {
    const bool writable = WriterFileHandles[set] != nullptr && !Sets[set].Failed;
    if (writable) {
        signal.BlockOffsets.push_back(CurrentOffset(set));
        std::array<uint8_t, 2> countBytes{};
        putLE<uint16_t>(countBytes.data(), 0, static_cast<uint16_t>(count));
        const int32_t dataBytes = count * layout.EntryBytes;
        XorDescramble(signal.Block.data(), dataBytes);
        Emit(set, countBytes.data(), countBytes.size());
        Emit(set, signal.Block.data(), static_cast<size_t>(dataBytes));
    } else {
        MarkFailed(set, "no data file is open for the samples");
    }
    std::memset(signal.Block.data(), 0, signal.Block.size());
    signal.EntryIndex = 0;
    return writable;
}

// Run-length coding of one value (the signal's LastValue) into its block. The value size is a constant
// of each signal kind, so that the compare and the copy compile to a few instructions.
template <size_t ValueBytes>
void StoreValueOfSize(int32_t set, const TSignalLayout& layout, TSignalState& signal) {
    constexpr size_t kEntryBytes = ValueBytes + 1;
    if (signal.EntryIndex == layout.Capacity - 1) {
        if (WriteBlock(set, layout, signal, layout.Capacity)) ++signal.BlocksWritten;
    }
    const uint8_t* last = signal.LastValue.data();
    uint8_t* block = signal.Block.data();
    if (signal.EntryIndex == 0 && block[0] == 0) std::memcpy(block + 1, last, ValueBytes);
    uint8_t* entry = block + static_cast<size_t>(signal.EntryIndex) * kEntryBytes;
    if (std::memcmp(entry + 1, last, ValueBytes) == 0) {
        if (entry[0] < kMaxRunLength) ++entry[0];
        if (entry[0] == kMaxRunLength) {
            ++signal.EntryIndex;
            std::memcpy(entry + kEntryBytes + 1, last, ValueBytes);
        }
    } else {
        ++signal.EntryIndex;
        uint8_t* next = entry + kEntryBytes;
        ++next[0];
        std::memcpy(next + 1, last, ValueBytes);
    }
}

void StoreValue(int32_t set, const TSignalLayout& layout, TSignalState& signal) {
    switch (layout.Kind) {
        case kSignalKindText:
            StoreValueOfSize<kTextValueBytes>(set, layout, signal);
            break;
        case kSignalKindBit:
            StoreValueOfSize<1>(set, layout, signal);
            break;
        default:
            StoreValueOfSize<4>(set, layout, signal);
            break;
    }
}

void TakeLastValue(const TSignalLayout& layout, TSignalState& signal, const uint8_t* value) {
    switch (layout.Kind) {
        case kSignalKindText:
            signal.LastValue[0] = static_cast<uint8_t>(kFrameTextLength);
            std::memset(signal.LastValue.data() + 1, ' ', kFrameTextLength);
            std::memcpy(signal.LastValue.data() + 1, value, static_cast<size_t>(layout.Width));
            break;
        case kSignalKindBit:
            signal.LastValue[0] = static_cast<uint8_t>(*value & layout.BitMask);
            break;
        default:
            std::memcpy(signal.LastValue.data(), value, 4);
            break;
    }
}

void StoreChannelValues(int32_t set, const TRowLayout& row, const uint8_t* frame, int32_t length) {
    if (row.Refused) return;
    TBcdDateTime firstValueTime{};
    bool haveTime = false;
    for (int32_t k = row.FirstSignal; k < row.FirstSignal + row.SignalCount; ++k) {
        const TSignalLayout& layout = SignalLayouts[k];
        // A value beyond the frame ends the frame's channels, as any error in this loop does.
        if (layout.FrameOffset + layout.Width > length) break;
        TSignalState& signal = Sets[set].Signals[k];
        TakeLastValue(layout, signal, frame + layout.FrameOffset);
        if (!signal.HasValue) {
            if (!haveTime) {
                firstValueTime = DateTimeToBcd(RecordingClock());
                haveTime = true;
            }
            signal.HasValue = true;
            std::memcpy(signal.Head.data(), frame, 6);
            signal.Head[6] = layout.Kind;
            putLE<int16_t>(signal.Head.data(), 7, layout.Channel);
            std::memcpy(signal.Head.data() + 9, firstValueTime.data(), firstValueTime.size());
        }
        StoreValue(set, layout, signal);
    }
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
    putLE<double>(header.data(), kHeaderClockOffset, BasePeriodMs);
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
    for (size_t row = 1; row < Rows.size(); ++row) {
        const TConnection& connection = Connections[row];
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
        const int fd = ::open(created.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::FILE* file = ::fdopen(fd, "w+b");
            if (file == nullptr) {
                error = errno;
                ::close(fd);
                ::unlink(created.c_str());
            }
            return file;
        }
        error = errno;
        if (error != EEXIST) return nullptr;
    }
    created = path;
    return nullptr;
}

void ClearSignalForNextFile(TSignalState& signal) {
    signal.HasValue = false;
    signal.Head[0] = 0;
    signal.EntryIndex = 0;
    signal.BlocksWritten = 0;
    signal.LastValue.fill(0);
    signal.BlockOffsets.clear();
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

}  // namespace

void ResetWriteBuffers() {
    Rows.assign(1, TRowLayout{});
    SignalLayouts.clear();
    const int32_t rowCount =
        std::clamp<int32_t>(ConnectionCount, 0, static_cast<int32_t>(Connections.size()) - 1);
    for (int32_t r = 1; r <= rowCount; ++r) {
        const TConnection& connection = Connections[r];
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
                layout.ValueBytes = static_cast<int32_t>(kTextValueBytes);
            } else if (record.IsBit) {
                layout.Kind = kSignalKindBit;
                layout.Width = 1;
                layout.ValueBytes = 1;
                layout.BitMask = static_cast<uint8_t>(1u << (record.BitNumber & 7));
            } else {
                layout.Kind = kSignalKindNumber;
                layout.Width = 4;
                layout.ValueBytes = 4;
            }
            layout.EntryBytes = 1 + layout.ValueBytes;
            layout.Capacity = kSampleBlockBytes / layout.EntryBytes;
            SignalLayouts.push_back(layout);
        }
        row.SignalCount = channels;
        Rows.push_back(row);
    }
    for (TBufferSet& set : Sets) {
        set.Position = 0;
        set.Failed = false;
        set.Signals.assign(SignalLayouts.size(), TSignalState{});
        for (TSignalState& signal : set.Signals) {
            signal.Block.assign(kSampleBlockBytes, 0);
            signal.BlockOffsets.reserve(64);
        }
    }
    if (WriterConnectionTimes.size() < Rows.size()) WriterConnectionTimes.resize(Rows.size());
    DataFileCreating = 0;
}

bool WriteFrame(int32_t connectionIndex, int32_t frameKind, const uint8_t* frame, int32_t length) {
    if (frame == nullptr || length < 0) return false;
    if (frameKind != kTimeStampFrameKind && connectionIndex >= 1 && connectionIndex <= ConnectionCount) {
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
    StoreChannelValues(set, row, frame, length);
    bool ok = !Sets[set].Failed;
    const int64_t position = WriterFileHandles[set] != nullptr ? static_cast<int64_t>(Sets[set].Position) : 0;
    if (NewFileDue(position)) ok = StartNewFile(position) && ok;
    return ok;
}

bool FlushDataFile(int32_t bufferSet) {
    if (!ValidSet(bufferSet)) return false;
    TBufferSet& set = Sets[bufferSet];
    if (WriterFileHandles[bufferSet] == nullptr) MarkFailed(bufferSet, "no data file is open to complete");

    for (size_t k = 0; k < SignalLayouts.size(); ++k) {
        const TSignalLayout& layout = SignalLayouts[k];
        TSignalState& signal = set.Signals[k];
        signal.Head[0] = kIndexEntryMarker;
        WriteBlock(bufferSet, layout, signal, signal.EntryIndex + 1);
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
        ClearSignalForNextFile(signal);
    }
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
    if (file != nullptr) {
        std::array<uint8_t, 4> frameCount{};
        putLE<uint32_t>(frameCount.data(), 0, WriterFrameCount);
        if (!set.Failed &&
            (std::fflush(file) != 0 || std::fseek(file, kHeaderFrameCountOffset, SEEK_SET) != 0 ||
             std::fwrite(frameCount.data(), 1, frameCount.size(), file) != frameCount.size())) {
            MarkFailed(bufferSet, std::strerror(errno));
        }
        if (std::fclose(file) != 0) MarkFailed(bufferSet, std::strerror(errno));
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
    ::mkdir(folder.c_str(), 0777);  // one level; a failure shows when the file cannot be created
    const std::string path = mapWindowsPath(nameText);

    if (WriterFileHandles[bufferSet] != nullptr) {
        std::fclose(WriterFileHandles[bufferSet]);
        WriterFileHandles[bufferSet] = nullptr;
    }
    TBufferSet& set = Sets[bufferSet];
    set.Position = 0;
    set.Failed = false;
    std::string created;
    int error = 0;
    std::FILE* file = CreateExclusive(path, created, error);
    CurrentDataFileName = created;
    set.FileName = created;
    if (file == nullptr) {
        Log(2002, "Create data file failed! " + Quoted(created) + ", " + std::strerror(error));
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
        MarkFailed(bufferSet, std::strerror(errno));  // the head is on disk
    DataFileCreating = 0;
    Log(2006, "Create data file finished.");
    return !set.Failed;
}

}  // namespace qor
