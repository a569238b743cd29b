#include "datasources/CurveLoading.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <thread>
#include <type_traits>
#include <utility>

#include "datasources/ChannelLookups.h"
#include "datasources/CompressedReaders.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveRoom.h"
#include "datasources/DamagedFile.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/FormulaHooks.h"
#include "datasources/LoadEffects.h"
#include "datasources/LoadProgress.h"
#include "datasources/LoadWorkers.h"
#include "datasources/LogicalCurveBinding.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/PageAdvice.h"
#include "datasources/PanelHooks.h"
#include "datasources/ReadersV32.h"
#include "datasources/SampleBlocks.h"
#include "datasources/SampleReader.h"
#include "datasources/ViewRange.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "model/TimeStampRevisions.h"
#include "model/UnitLang.h"
#include "platform/ByteLayout.h"

namespace qor {

std::vector<TLogicalVar> LogicalVarSources;
std::vector<bool> TimeStampedConnections;

namespace {

constexpr size_t kTimeStampBytes = 8;
constexpr uint32_t kMinTimeStampIndexBytes = 21;  // the time-stamp search needs a longer index
// Frames of a text-header file whose common times are computed; a larger count is taken for damage.
constexpr int32_t kMaxComputedFrames = 7000000;
constexpr size_t kTimeStampGrowth = 50;

std::atomic<int> CurveLoadThreads{0};  // 0: by the machine
// Threads a load with a compressed file takes by itself (four inflate several times as fast as one).
constexpr int kCompressedLoadThreads = 4;

// Sets CurveLoadBusy and the wait cursor for the whole load, and clears them however it ends.
class TLoadScope {
public:
    TLoadScope() : outer_(CurveLoadBusy) {
        CurvePanelHooksInUse().setWaitCursor(true);
        CurveLoadBusy = true;
    }
    // A load inside another work that holds the curves (a logical curve being added) leaves them held.
    ~TLoadScope() {
        CurveLoadBusy = outer_;
        CurvePanelHooksInUse().setWaitCursor(false);
    }
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;

private:
    bool outer_;
};

bool SideBySide() {
    return DataSourceMode == kDataSourceSideBySide;
}

bool IsOpenedRow(int row) {
    return row >= 0 && row < OpenedDataFileCount && static_cast<size_t>(row) < OpenedDataFiles.size();
}

// The value kind of a channel's data-type code: 7 text for 7, 8 and 12, 9 bit for 9, else 5 number.
uint8_t ValueKindOfTypeCode(uint8_t typeCode) {
    if (typeCode == 7 || typeCode == 8 || typeCode == 12) return kValueKindText;
    if (typeCode == 9) return kValueKindBit;
    return kValueKindNumber;
}

uint8_t TypeCodeOf(const TConnection& connection) {
    return static_cast<uint8_t>(std::min<uint16_t>(connection.Kind, 255));
}

bool IsTimeStampedKind(uint16_t kind) {
    return kind >= ConnectionTypeEnabled.size() || !ConnectionTypeEnabled[kind];
}

size_t SampleArrayLength(int32_t buffer, uint8_t valueKind) {
    if (valueKind == kValueKindText)
        return static_cast<size_t>(buffer) < CurveStrings.size()
                   ? CurveStrings[static_cast<size_t>(buffer)].size()
                   : 0;
    return static_cast<size_t>(buffer) < CurveValues.size() ? CurveValues[static_cast<size_t>(buffer)].size()
                                                            : 0;
}

// A buffer about to be loaded anew holds nothing of an earlier load, whatever its arrays held.
void ClearBufferSamples(int32_t buffer) {
    if (!EnsureCurveBufferIndex(buffer)) return;
    CurveValues[static_cast<size_t>(buffer)].clear();
    MarkCurveSamplesRewritten(CurveValues[static_cast<size_t>(buffer)]);
    CurveStrings[static_cast<size_t>(buffer)].clear();
    CurveTimes[static_cast<size_t>(buffer)].clear();
    MarkTimeStampsRewritten(CurveTimes[static_cast<size_t>(buffer)]);
    CurveBufferInfos[static_cast<size_t>(buffer)].SampleCount = 0;
}

// The reader of an opened row for a load, or null when the row adds nothing to it.
SampleReaderFn LoadedRowReader(int row) {
    if (!IsOpenedRow(row)) return nullptr;
    const TOpenedDataFile& file = OpenedDataFiles[static_cast<size_t>(row)];
    if (UseRealtimeClock && !file.RealtimeClock) return nullptr;
    return SampleReaderForFormat(file.Format);
}

// Calls the reader of every file's format for one channel: with files side by side only the request's
// own row, otherwise every opened file in order (their samples follow one another in the buffer).
void ReadFromFiles(TSampleReadRequest request) {
    if (!IsValidBufferIndex(request.BufferIndex)) return;
    int first = 0;
    int last = OpenedDataFileCount - 1;
    if (SideBySide()) first = last = request.FileRow;
    for (int row = first; row <= last; ++row) {
        const SampleReaderFn reader = LoadedRowReader(row);
        if (reader == nullptr) continue;
        request.FileRow = static_cast<int16_t>(row);
        reader(request);
    }
}

// A buffer without a start time after its load starts at the first opened file.
void FixStartTime(int32_t buffer) {
    TCurveBufferInfo* info = CurveBufferAt(buffer);
    if (info == nullptr || info->StartTime > NullTime) return;
    if (OpenedDataFileCount > 0 && !OpenedDataFiles.empty()) info->StartTime = OpenedDataFiles[0].StartTime;
}

// Empties a channel slot's buffer and builds the request its readers are given; false when its channel is
// not found (the slot then stays empty).
bool PrepareChannelSlot(TOwnerWindow owner, TCurveSlot& slot, TSampleReadRequest& request) {
    ClearBufferSamples(slot.BufferIndex);
    TConnection* connection = nullptr;
    const int16_t connectionIndex = GetConnectionByNumber(slot.FileRow, slot.ConnectionNumber);
    if (!GetChannelRecord(slot.FileRow, connectionIndex, slot.ChannelNumber, nullptr, &connection))
        return false;
    slot.SamplePeriodMs = connection->PeriodMs;

    request.Owner = reinterpret_cast<void*>(owner);
    request.FileRow = slot.FileRow;
    request.ConnectionNumber = slot.ConnectionNumber;
    request.ChannelNumber = slot.ChannelNumber;
    request.BufferIndex = slot.BufferIndex;
    request.ValueKind = slot.ValueKind;
    request.ConnectionIndex = connectionIndex;
    request.Len = static_cast<uint16_t>(std::max<int16_t>(slot.TextLength, 0));
    request.Offset = slot.Offset;
    request.Gain = slot.Gain;
    request.TypeCode = TypeCodeOf(*connection);
    request.PeriodMs = slot.SamplePeriodMs;
    request.StartOffsetMs = slot.StartOffsetMs;
    return true;
}

// Loads a channel slot; false when its channel is not found (the slot then stays empty).
bool LoadChannelSlot(TOwnerWindow owner, TCurveSlot& slot) {
    TSampleReadRequest request;
    if (!PrepareChannelSlot(owner, slot, request)) return false;
    ReadFromFiles(request);
    return true;
}

// One used slot of a load, in slot order, or a source channel of a logical curve (area 0: a buffer of no
// slot, read as it was requested). A slot read ahead on the workers keeps what the walk in slot order needs
// of its read: whether its channel was found, the effects of its reads and a failure.
struct TSlotLoad {
    int Area = 0;  // 0: a logical's source
    int Slot = 0;
    bool ReadAhead = false;
    bool Found = false;
    bool Prepared = false;  // the request was made when the curve was added (read as it stands)
    TSampleReadRequest Request;
    TLoadEffects Effects;
    std::exception_ptr Failure;

    bool isSource() const { return Area == 0; }
    // The data-file row and the buffer of the read.
    int16_t fileRow() const { return Prepared ? Request.FileRow : CurveSlots[Area][Slot].FileRow; }
    int32_t buffer() const { return Prepared ? Request.BufferIndex : CurveSlots[Area][Slot].BufferIndex; }
};

std::vector<TSlotLoad> CollectSlotLoads() {
    std::vector<TSlotLoad> loads;
    const int areas = std::clamp<int32_t>(AreaCount, 0, kAreaCount);
    for (int area = 1; area <= areas; ++area) {
        for (int n = 1; n <= CountedSlots(area); ++n) {
            const TCurveSlot& slot = CurveSlots[area][n];
            if (!IsCurveSlotUsed(slot) || !IsValidBufferIndex(slot.BufferIndex)) continue;
            TSlotLoad& load = loads.emplace_back();
            load.Area = area;
            load.Slot = n;
        }
    }
    return loads;
}

// The readers that run on the workers: they touch nothing but the request's own buffer and locked or
// per-thread state, and hand every other effect to LoadEffects.h. The text-header readers stay on the
// calling thread.
bool ReadsOnWorkers(SampleReaderFn reader) {
    return reader == &ReadChannelSamplesV32 || reader == &ReadChannelSamplesV70 ||
           reader == &ReadChannelSamplesV88;
}

// The rows a read of file row `fileRow` reads: with files side by side only its own, otherwise every
// opened file in order.
std::pair<int, int> ReadRows(int16_t fileRow) {
    if (SideBySide()) return {fileRow, fileRow};
    return {0, OpenedDataFileCount - 1};
}

// Whether every file the read takes samples from is served by a reader that runs on the workers.
bool ReadsBesideOthers(int16_t fileRow) {
    const auto [first, last] = ReadRows(fileRow);
    for (int row = first; row <= last; ++row) {
        const SampleReaderFn reader = LoadedRowReader(row);
        if (reader != nullptr && !ReadsOnWorkers(reader)) return false;
    }
    return true;
}

// Chooses the slots that are read ahead: channel slots before the first logical slot (a logical slot may
// fill the buffer of a later channel with its raw samples before that channel's own load replaces them)
// whose buffer no other slot of the load uses. Their buffer arrays are made to exist here, so that no
// array of buffers grows while workers write into its elements.
void ChooseReadAhead(std::vector<TSlotLoad>& loads) {
    std::vector<int> users(kCurveBufferCount, 0);
    for (const TSlotLoad& load : loads) ++users[static_cast<size_t>(load.buffer())];
    for (TSlotLoad& load : loads) {
        if (!load.isSource() && CurveSlots[load.Area][load.Slot].SourceKind == kLogicalSourceKind) break;
        load.ReadAhead = users[static_cast<size_t>(load.buffer())] == 1 &&
                         ReadsBesideOthers(load.fileRow()) && EnsureCurveBufferIndex(load.buffer());
    }
}

// Files smaller than this together are read on the calling thread alone: starting threads would cost
// more than they save.
constexpr int64_t kSmallLoadBytes = 8 << 20;

int LoadThreadCount(const std::vector<TSlotLoad>& loads) {
    const int chosen = CurveLoadThreads.load();
    if (chosen > 0) return chosen;
    int64_t bytes = 0;
    bool compressed = false;
    std::vector<bool> counted(static_cast<size_t>(std::max(OpenedDataFileCount, 0)), false);
    for (const TSlotLoad& load : loads) {
        if (!load.ReadAhead) continue;
        const auto [first, last] = ReadRows(load.fileRow());
        for (int row = first; row <= last; ++row) {
            if (!IsOpenedRow(row) || counted[static_cast<size_t>(row)]) continue;
            counted[static_cast<size_t>(row)] = true;
            bytes += std::max<int64_t>(DataFileSize(OpenedDataFiles[static_cast<size_t>(row)].Handle), 0);
            compressed = compressed || LoadedRowReader(row) != &ReadChannelSamplesV32;
        }
    }
    if (bytes < kSmallLoadBytes) return 1;
    // Every core: a large load is bound by decoding and by memory, and both gain from each core added. A
    // compressed series holds its stream and an inflation room on its thread while it is read: more than
    // four at once take the load past its memory budget beside the curve buffers.
    const int most = compressed ? kCompressedLoadThreads : kMaxCurveLoadThreads;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, most);
}

// Reads the slots chosen to be read ahead, one opened file after another (so that the samples of the
// files follow one another in each buffer): the channels of a block file together (ReadersV32.h), those
// of a compressed file each as one task.
void ReadAhead(TOwnerWindow owner, std::span<TSlotLoad> loads, int threads) {
    std::vector<TSlotLoad*> found;
    for (TSlotLoad& load : loads) {
        if (!load.ReadAhead) continue;
        if (load.Prepared) ClearBufferSamples(load.Request.BufferIndex);
        load.Found =
            load.Prepared || PrepareChannelSlot(owner, CurveSlots[load.Area][load.Slot], load.Request);
        if (load.Found) found.push_back(&load);
    }
    TLoadWorkers workers(threads);
    const double rows = std::max(OpenedDataFileCount, 1);
    for (int row = 0; row < OpenedDataFileCount; ++row) {
        const TLoadStretch file(row / rows, (row + 1) / rows);
        const SampleReaderFn reader = LoadedRowReader(row);
        if (reader == nullptr) continue;
        std::vector<TSlotLoad*> readers;
        for (TSlotLoad* load : found) {
            const auto [first, last] = ReadRows(load->fileRow());
            if (row >= first && row <= last && !load->Failure) readers.push_back(load);
        }
        if (readers.empty()) continue;
        if (reader == &ReadChannelSamplesV32) {
            std::vector<TChannelReadV32> reads(readers.size());
            for (size_t k = 0; k < readers.size(); ++k) {
                reads[k].Request = readers[k]->Request;
                reads[k].Request.FileRow = static_cast<int16_t>(row);
                reads[k].Effects = &readers[k]->Effects;
            }
            ReadChannelsV32(reads, workers);
            for (size_t k = 0; k < readers.size(); ++k) readers[k]->Failure = reads[k].Failure;
            continue;
        }
        std::function<void(size_t)> waiting;
        if (LoadProgressWanted())
            waiting = [&readers](size_t ended) {
                ReportLoadProgress(static_cast<double>(ended) / static_cast<double>(readers.size()));
            };
        workers.run(
            readers.size(),
            [&](size_t k) {
                TSlotLoad& load = *readers[k];
                TSampleReadRequest request = load.Request;
                request.FileRow = static_cast<int16_t>(row);
                const TLoadEffectCapture capture(load.Effects);
                try {
                    reader(request);
                } catch (...) {
                    load.Failure = std::current_exception();
                }
            },
            waiting);
    }
}

// Buffers a load is about to fill keep their memory (emptied, not released), so that a reload writes
// into memory the process holds already; every other buffer is released. After the load, buffers that
// hold far less than their memory give the rest back.
std::vector<bool> BuffersOfLoad() {
    std::vector<bool> kept(kCurveBufferCount, false);
    const int areas = std::clamp<int32_t>(AreaCount, 0, kAreaCount);
    for (int area = 1; area <= areas; ++area)
        for (int n = 1; n <= CountedSlots(area); ++n) {
            const TCurveSlot& slot = CurveSlots[area][n];
            if (IsCurveSlotUsed(slot) && IsValidBufferIndex(slot.BufferIndex))
                kept[static_cast<size_t>(slot.BufferIndex)] = true;
        }
    for (const TLogicalVar& source : LogicalVarSources)
        if (IsValidBufferIndex(source.BufferIndex)) kept[static_cast<size_t>(source.BufferIndex)] = true;
    return kept;
}

template <typename TArrays>
void EmptyArrays(TArrays& arrays, const std::vector<bool>& kept) {
    for (size_t b = 0; b < arrays.size(); ++b) {
        if (b < kept.size() && kept[b])
            arrays[b].clear();
        else
            std::remove_reference_t<decltype(arrays[b])>().swap(arrays[b]);
    }
}

// Whether the min/max summaries can keep their memory for the load: every summary belongs to a buffer
// the load keeps and is no larger than that buffer's memory asks for (a buffer trimmed by the last load
// keeps a summary sized for its former samples). A reload then takes the summaries anew on the load
// workers in memory the process holds already, instead of faulting in fresh memory for every one of them.
bool SummariesKeepTheirMemory(const std::vector<bool>& kept) {
    // A summary takes about 1/60 of its buffer's bytes; one four times larger than that is oversized.
    constexpr size_t kBufferBytesPerSummaryByte = 16;
    for (size_t b = 0; b < CurveValues.size(); ++b) {
        const size_t bytes = CurveSummaryBytes(CurveValues[b]);
        if (bytes == 0) continue;
        const size_t bufferBytes = CurveValues[b].capacity() * sizeof(float);
        if (b >= kept.size() || !kept[b] || bytes > bufferBytes / kBufferBytesPerSummaryByte) return false;
    }
    return std::none_of(DerivedCurveValues.begin(), DerivedCurveValues.end(),
                        [](const std::vector<float>& series) { return CurveSummaryBytes(series) > 0; });
}

// What EmptyCurveBuffers leaves, with the memory of the buffers about to be loaded (and of their
// summaries) kept.
void EmptyCurveBuffersForLoad() {
    const std::vector<bool> kept = BuffersOfLoad();
    if (SummariesKeepTheirMemory(kept)) {
        for (std::vector<float>& values : CurveValues) MarkCurveSamplesRewritten(values);
        for (std::vector<float>& series : DerivedCurveValues) MarkCurveSamplesRewritten(series);
    } else {
        ReleaseCurveSummaries();
    }
    EmptyArrays(CurveValues, kept);
    EmptyArrays(CurveStrings, kept);
    EmptyArrays(CurveTimes, kept);
    // The common time stamps are written over by LoadDataFileTimeStamps, which empties those it does not
    // read.
    MarkAllTimeStampsRewritten();
    for (TCurveBufferInfo& info : CurveBufferInfos) {
        info.StartTime = NullTime;
        info.SampleCount = 0;
        info.DataMax = kNoDataMax;
        info.DataMin = kNoDataMin;
    }
}

template <typename TArrays>
void TrimArrays(TArrays& arrays) {
    constexpr size_t kSlackElements = 1 << 18;
    for (auto& array : arrays)
        if (array.capacity() - array.size() > std::max(array.size() / 4, kSlackElements))
            array.shrink_to_fit();
}

// Room for the time stamps [filled, filled + count) in an array that may still hold the last load's stamps
// beyond `filled`: only what the array lacks is added (a reload writes over the old stamps instead of zeroing
// megabytes of them first, on the loading thread alone).
double* TimeStampRoom(std::vector<double>& times, size_t filled, size_t count) {
    const size_t needed = filled + count;
    if (times.size() < needed) {
        if (times.capacity() < needed) times.reserve(std::max(needed, 2 * times.capacity()));
        // Fresh memory in one step rather than a fault per page as the zeros reach it.
        PopulatePages(times.data() + times.size(), (needed - times.size()) * sizeof(double));
        times.resize(needed);
    }
    return times.data() + filled;
}

// Writes the time-stamp list of a connection in one opened file at `filled` and moves `filled` past it; false
// (and `filled` as it was) when it cannot be read.
bool ReadFileTimeStamps(int row, int32_t connectionNumber, std::vector<double>& times, size_t& filled) {
    const std::shared_ptr<const TBlockIndex> index = BlockIndexOfFile(row);
    if (index->status() != TIndexStatus::Ok || index->length() <= kMinTimeStampIndexBytes) return false;
    uint32_t listBytes = 0;
    uint32_t listOffset = 0;
    if (!index->findTimeStampList(connectionNumber, listBytes, listOffset)) return false;
    const size_t count = listBytes / kTimeStampBytes;
    const uint64_t end = static_cast<uint64_t>(listOffset) + count * kTimeStampBytes;
    if (count == 0 || end > static_cast<uint64_t>(index->start()))
        return false;  // the lists lie before the index

    const int32_t handle = OpenedDataFiles[static_cast<size_t>(row)].Handle;
    double* into = TimeStampRoom(times, filled, count);
    // The stamps are little-endian doubles: read straight into the array where the machine's doubles are
    // the same bytes, else through a staging copy.
    const size_t bytes = count * kTimeStampBytes;
    bool read = false;
    if constexpr (std::endian::native == std::endian::little && sizeof(double) == kTimeStampBytes) {
        read = ReadDataFileAt(handle, listOffset, into, bytes) == bytes;
    } else {
        std::vector<uint8_t> staged(bytes);
        read = ReadDataFileAt(handle, listOffset, staged.data(), bytes) == bytes;
        for (size_t k = 0; read && k < count; ++k)
            into[k] = getLE<double>(staged.data(), k * kTimeStampBytes);
    }
    if (read) filled += count;
    return read;
}

bool ComputeFrameTimes(const TOpenedDataFile& file, std::vector<double>& times, size_t& filled) {
    if (file.FrameCount < 0 || file.FrameCount > kMaxComputedFrames) return false;
    double* into = TimeStampRoom(times, filled, static_cast<size_t>(file.FrameCount));
    for (int32_t k = 0; k < file.FrameCount; ++k) into[k] = file.StartTime + k * file.Clock / kMsPerDay;
    filled += static_cast<size_t>(file.FrameCount);
    return true;
}

// Where each opened file's time stamps begin in CommonTimeStamps[c] (one more entry: where the last file's
// end), for the connections whose stamps the last load read.
std::vector<std::vector<size_t>> RowTimeStarts;

struct TTimeSegment {
    size_t First = 0;
    size_t End = 0;
};

// The time stamps of connection c that a curve's samples stand on: side by side only its own file's,
// otherwise those of all files in a row.
TTimeSegment CurveTimeSegment(int32_t c, const TCurveSlot* curve) {
    const size_t total = CommonTimeStamps[static_cast<size_t>(c)].size();
    if (!SideBySide() || curve == nullptr || c < 0 || static_cast<size_t>(c) >= RowTimeStarts.size())
        return {0, total};
    const std::vector<size_t>& starts = RowTimeStarts[static_cast<size_t>(c)];
    const int row = curve->FileRow;
    if (row < 0 || static_cast<size_t>(row) + 1 >= starts.size()) return {0, total};
    return {std::min(starts[static_cast<size_t>(row)], total),
            std::min(starts[static_cast<size_t>(row) + 1], total)};
}

void CopyCurveTimes(int32_t connectionIndex, int32_t buffer, TTimeSegment segment) {
    TCurveBufferInfo& info = CurveBufferInfos[static_cast<size_t>(buffer)];
    const std::vector<double>& source = CommonTimeStamps[static_cast<size_t>(connectionIndex)];
    if (info.SampleCount <= 0 || segment.First >= segment.End) return;
    // A connection with fewer time stamps than samples gives only the stamps it has.
    const size_t count = std::min<size_t>(static_cast<size_t>(info.SampleCount), segment.End - segment.First);
    std::vector<double>& times = CurveTimes[static_cast<size_t>(buffer)];
    const auto first = source.begin() + static_cast<std::ptrdiff_t>(segment.First);
    times.assign(first, first + static_cast<std::ptrdiff_t>(count));
    MarkTimeStampsRewritten(times);
    info.StartTime = times.front();
    DataBeginTime = std::min(DataBeginTime, times.front());
    DataEndTime = std::max(DataEndTime, times.back());
}

}  // namespace

void UpdateDataTimeRange(int32_t connectionIndex, int32_t bufferIndex, int32_t area, int32_t slot,
                         bool widenView) {
    double viewBegin = ViewBeginTime, viewEnd = ViewEndTime;
    TCurveBufferInfo* info = CurveBufferAt(bufferIndex);
    if (info != nullptr) {
        const TCurveSlot* curve = CurveSlotAt(area, slot);
        const uint8_t valueKind = curve != nullptr ? curve->ValueKind : kValueKindNumber;
        if (RealtimeDataMode && IsConnectionTypeEnabled(connectionIndex)) {
            // Samples on the common frame times (side by side: those of the curve's own file).
            const std::vector<double>& common = CommonTimeStamps[0];
            const TTimeSegment segment = CurveTimeSegment(0, curve);
            if (segment.First < segment.End &&
                SampleArrayLength(bufferIndex, valueKind) == segment.End - segment.First) {
                info->StartTime = common[segment.First];
                DataBeginTime = std::min(DataBeginTime, common[segment.First]);
                DataEndTime = std::max(DataEndTime, common[segment.End - 1]);
            }
        } else if (RealtimeDataMode) {
            // Samples on their connection's own time stamps.
            if (connectionIndex >= 0 && connectionIndex < kCurveBufferCount)
                CopyCurveTimes(connectionIndex, bufferIndex, CurveTimeSegment(connectionIndex, curve));
        } else if (curve != nullptr && curve->SamplePeriodMs > 0 && info->SampleCount > 0) {
            const double periodMs = curve->SamplePeriodMs;
            if (info->StartTime + 1 / kMsPerDay < DataBeginTime) {
                DataBeginTime = info->StartTime;
                viewBegin = DataBeginTime;
            }
            // The end is measured from the begin of the data range, not from the buffer's own start.
            const double spanMs = (info->SampleCount - 1) * periodMs;
            if (DataBeginTime + (spanMs - 1) / kMsPerDay > DataEndTime) {
                DataEndTime = DataBeginTime + spanMs / kMsPerDay;
                viewEnd = DataEndTime;
            }
        }
    }
    if (viewBegin < DataBeginTime || viewBegin > DataEndTime) viewBegin = DataBeginTime;
    if (viewEnd < DataBeginTime || viewEnd > DataEndTime) viewEnd = DataEndTime;
    if (widenView) {
        viewBegin = DataBeginTime;
        viewEnd = DataEndTime;
    }
    SetViewRange(viewBegin, viewEnd);
}

void LoadDataFileTimeStamps() {
    std::fill(TimeStampedConnections.begin(), TimeStampedConnections.end(), false);
    // Emptied unless read below (those that are read keep their memory and are written over).
    std::vector<bool> stamped(CommonTimeStamps.size(), false);
    const auto emptyOthers = [&] {
        for (size_t c = 0; c < CommonTimeStamps.size(); ++c)
            if (!stamped[c]) CommonTimeStamps[c].clear();
    };
    if (Connections.empty()) {
        emptyOthers();
        return;
    }
    Connections[0].Number = 0;  // the pseudo-connection of the common frame times
    Connections[0].Kind = 0;
    const int rows = std::min<int>(OpenedDataFileCount, static_cast<int>(OpenedDataFiles.size()));
    for (int row = 0; row < rows; ++row) OpenedDataFiles[static_cast<size_t>(row)].RealtimeClock = true;

    const int32_t last = std::min<int32_t>(
        {ConnectionCount, static_cast<int32_t>(Connections.size()) - 1, kCurveBufferCount - 1});
    RowTimeStarts.assign(static_cast<size_t>(std::max(last + 1, 0)), {});
    for (int32_t c = 0; c <= last; ++c) {
        const TConnection& connection = Connections[static_cast<size_t>(c)];
        if (!IsTimeStampedKind(connection.Kind)) continue;
        if (TimeStampedConnections.size() < static_cast<size_t>(c) + 1)
            TimeStampedConnections.resize(static_cast<size_t>(c) + kTimeStampGrowth, false);
        TimeStampedConnections[static_cast<size_t>(c)] = true;
        stamped[static_cast<size_t>(c)] = true;
        std::vector<double>& times = CommonTimeStamps[static_cast<size_t>(c)];
        size_t filled = 0;
        std::vector<size_t>& starts = RowTimeStarts[static_cast<size_t>(c)];
        starts.assign(static_cast<size_t>(rows) + 1, 0);
        for (int row = 0; row < rows; ++row) {
            starts[static_cast<size_t>(row)] = filled;
            TOpenedDataFile& file = OpenedDataFiles[static_cast<size_t>(row)];
            const bool computed = c == 0 && (file.Format == kFormatText19 || file.Format == kFormatText20);
            const bool read = computed ? ComputeFrameTimes(file, times, filled)
                                       : ReadFileTimeStamps(row, connection.Number, times, filled);
            if (!read) {
                TimeStampedConnections[static_cast<size_t>(c)] = false;
                file.RealtimeClock = false;
            }
        }
        times.resize(filled);  // the last load's stamps beyond this load's are dropped
        starts[static_cast<size_t>(rows)] = filled;
        MarkTimeStampsRewritten(times);
    }
    emptyOthers();
}

namespace {

// The read-ahead slots of a load shown to the user come in this many parts at most, each drawn once it
// has arrived; a part keeps at least two slots a thread, so that every worker has work.
constexpr size_t kArrivalParts = 4;
constexpr size_t kSlotsPerThreadAndPart = 2;

// Where the parts of the load end (indexes into loads, the last one loads.size()): one part unless the
// load is shown, then parts of about equal counts of read-ahead slots, cut only after a read-ahead slot.
std::vector<size_t> ArrivalParts(const std::vector<TSlotLoad>& loads, size_t ahead, int threads) {
    std::vector<size_t> ends;
    if (LoadProgressWanted() && ahead > 0) {
        const size_t perPart = std::max((ahead + kArrivalParts - 1) / kArrivalParts,
                                        kSlotsPerThreadAndPart * static_cast<size_t>(std::max(threads, 1)));
        size_t counted = 0;
        for (size_t k = 0; k < loads.size(); ++k) {
            if (!loads[k].ReadAhead) continue;
            if (++counted % perPart == 0 && counted < ahead) ends.push_back(k + 1);
        }
    }
    ends.push_back(loads.size());
    return ends;
}

bool LoadLogicalSlot(TOwnerWindow owner, TCurveSlot& slot);

// Reads loads [begin, end): the chosen slots on the workers first, then every slot in order, where the
// read-ahead ones take what their reads left and the others are read one by one; each slot's curve then
// fixes its start time and widens the data window.
void LoadSlotRange(TOwnerWindow owner, std::vector<TSlotLoad>& loads, size_t begin, size_t end, int threads,
                   bool widenView) {
    const auto first = loads.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = loads.begin() + static_cast<std::ptrdiff_t>(end);
    const auto ahead =
        static_cast<size_t>(std::count_if(first, last, [](const TSlotLoad& load) { return load.ReadAhead; }));
    const size_t count = end - begin;
    if (ahead > 0) {
        const TLoadStretch reading(0, static_cast<double>(ahead) / count);
        ReadAhead(owner, std::span<TSlotLoad>(loads).subspan(begin, count), threads);
    }
    const TLoadStretch walk(static_cast<double>(ahead) / count, 1);
    const double oneByOne = static_cast<double>(count - ahead);
    double walked = 0;
    for (auto it = first; it != last; ++it) {
        TSlotLoad& load = *it;
        std::optional<TLoadStretch> slotLoad;
        if (!load.ReadAhead) {
            if (LoadCancelled()) continue;
            slotLoad.emplace(walked / oneByOne, (walked + 1) / oneByOne);
            ++walked;
        }
        if (load.ReadAhead) {
            MakeLoadEffects(load.Effects);
            if (load.Failure) std::rethrow_exception(load.Failure);
            if (!load.Found) continue;
        } else if (load.Prepared) {
            ClearBufferSamples(load.Request.BufferIndex);
            ReadFromFiles(load.Request);
        } else if (CurveSlots[load.Area][load.Slot].SourceKind == kLogicalSourceKind) {
            TCurveSlot& slot = CurveSlots[load.Area][load.Slot];
            LoadLogicalSlot(owner, slot);
            // The formula writes its result over the buffer's samples.
            if (static_cast<size_t>(slot.BufferIndex) < CurveValues.size())
                MarkCurveSamplesRewritten(CurveValues[static_cast<size_t>(slot.BufferIndex)]);
        } else if (!LoadChannelSlot(owner, CurveSlots[load.Area][load.Slot])) {
            continue;
        }
        if (load.isSource()) continue;  // a logical's source places no curve of its own
        const TCurveSlot& slot = CurveSlots[load.Area][load.Slot];
        FixStartTime(slot.BufferIndex);
        UpdateDataTimeRange(slot.ConnectionIndex, slot.BufferIndex, load.Area, load.Slot, widenView);
    }
}

// Loads the slots in their order, in parts when the load is shown: each part is drawn once it has arrived,
// and a cancelled load reads no further part. The block indexes stay for the rest of the load.
void LoadSlots(TOwnerWindow owner, std::vector<TSlotLoad>& loads, bool widenView) {
    size_t ahead = 0;
    int threads = 1;
    if (CurveLoadThreads.load() != 1) {
        ChooseReadAhead(loads);
        ahead = static_cast<size_t>(
            std::count_if(loads.begin(), loads.end(), [](const TSlotLoad& load) { return load.ReadAhead; }));
        threads = LoadThreadCount(loads);
    }
    const std::vector<size_t> ends = ArrivalParts(loads, ahead, threads);
    size_t begin = 0;
    for (const size_t end : ends) {
        if (end == begin) continue;
        if (LoadCancelled()) break;
        {
            const TLoadStretch part(static_cast<double>(begin) / loads.size(),
                                    static_cast<double>(end) / loads.size());
            LoadSlotRange(owner, loads, begin, end, threads, widenView);
        }
        if (end < loads.size() && !loads[begin].isSource()) ShowArrivedCurves();
        begin = end;
    }
}

// Runs a computation of the load on a worker while the calling thread keeps the window answering and
// shows how many of its `steps` (LoadWorkStep) it has made, when the load shows its progress; otherwise
// here.
void ComputeBesideWindow(const std::function<void()>& computation, size_t steps) {
    if (!LoadProgressWanted()) {
        computation();
        return;
    }
    std::exception_ptr failure;
    std::atomic<size_t> made{0};
    TLoadWorkers beside(2);  // the calling thread only waits: one worker computes
    beside.run(
        1,
        [&](size_t) {
            try {
                const TLoadWorkScope work(&made);  // the computation stops between its steps on a cancel
                computation();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        [&](size_t) {
            ReportLoadProgress(steps > 0 ? static_cast<double>(made.load(std::memory_order_relaxed)) /
                                               static_cast<double>(steps)
                                         : 0);
        });
    if (failure) std::rethrow_exception(failure);
}

// Loads the source channels of a logical slot that are not loaded yet as a load reads its curves (on the
// workers, in parts, with the load's progress and cancel), then lets the formula engine compute the curve
// into the slot's buffer beside the window. False when the load was cancelled: the curve stays empty and
// the sources this load read are emptied again, so that no curve is computed over a part of its sources
// and no source is taken as whole later.
bool LoadLogicalSlot(TOwnerWindow owner, TCurveSlot& slot) {
    // While monitoring, the read cycle computes a logical curve from its live sources on its own thread
    // (a history in slices), as it fills a channel curve: here the curve is only emptied and bound, under
    // the lock, and the window never waits for a computation over the live buffers.
    const bool live = MonitoringOn;
    std::optional<TCurveDataLock> liveLock;
    if (live) liveLock.emplace(LockCurveData());
    ClearBufferSamples(slot.BufferIndex);
    FormulaHooks& formula = FormulaHooksInUse();
    formula.loadLogicalsWhenEmpty();
    const int32_t logical = BoundLogicalOfCurve(slot);
    if (logical == 0 || logical > INT16_MAX) return true;  // its logical is gone: the curve stays empty
    // The legend and a saved template name the logical where it stands now.
    slot.ChannelNumber = static_cast<int16_t>(logical);
    if (live) return true;
    const std::string expression =
        formula.expandLogicalRefs(RemoveBlanksLower(formula.getLogicalExpr(logical)));
    double periodMs = slot.SamplePeriodMs;           // when no reference resolves
    std::vector<TSlotLoad> sources;                  // the reads this load makes, one per buffer
    std::vector<std::pair<int32_t, uint8_t>> named;  // the buffers of the references and their kinds
    for (const std::string& reference : formula.collectExprRefs(expression, 1)) {
        const int32_t number = GetRefConnectionNumber(reference);
        const int32_t channel = GetRefChannelNumber(reference);
        if (channel < 1 || channel > INT16_MAX) continue;
        const int16_t connectionIndex = GetConnectionByNumber(slot.FileRow, number);
        TChannelRecord* record = nullptr;
        TConnection* connection = nullptr;
        if (!GetChannelRecord(slot.FileRow, connectionIndex, channel, &record, &connection)) continue;
        const uint8_t kind = ValueKindOfTypeCode(record->TypeCode);
        const auto channelNumber = static_cast<int16_t>(channel);
        AddLogicalVarSource(reference, number, channelNumber, kind, slot.FileRow);
        const int32_t buffer = GetCurveBufferIndex(number, channelNumber, slot.FileRow);
        slot.SamplePeriodMs = connection->PeriodMs;
        slot.ConnectionIndex = connectionIndex;
        periodMs = connection->PeriodMs;
        named.emplace_back(buffer, kind);
        if (buffer < 1 || connectionIndex < 1 || SampleArrayLength(buffer, kind) > 0) continue;
        if (std::any_of(sources.begin(), sources.end(),
                        [buffer](const TSlotLoad& source) { return source.Request.BufferIndex == buffer; }))
            continue;  // one channel named twice ("[3:12]" and "[3:ai12]")

        TSlotLoad& source = sources.emplace_back();
        source.Prepared = true;
        TSampleReadRequest& request = source.Request;
        request.Owner = reinterpret_cast<void*>(owner);
        request.FileRow = slot.FileRow;
        request.ConnectionNumber = number;
        request.ChannelNumber = channelNumber;
        request.BufferIndex = buffer;
        request.ValueKind = kind;
        request.ConnectionIndex = connectionIndex;
        request.TypeCode = TypeCodeOf(*connection);
        request.PeriodMs = connection->PeriodMs;
    }
    // The sources' reads take their share of the load, the computation one read's share and one for each
    // function it calls.
    const auto reads = static_cast<double>(sources.size());
    const auto calls = static_cast<double>(formula.offlineEvaluationSteps(expression, 0));
    const double readShare = reads / (reads + calls + 1);
    if (!sources.empty() && !LoadCancelled()) {
        const TLoadStretch reading(0, readShare);
        LoadSlots(owner, sources, false);
    }
    const auto cancelled = [&] {
        for (const TSlotLoad& source : sources) ClearBufferSamples(source.Request.BufferIndex);
        ClearBufferSamples(slot.BufferIndex);
        return false;
    };
    if (LoadCancelled()) return cancelled();
    {
        const TLoadStretch computation(readShare, 1);
        if (!EnsureCurveBufferIndex(slot.BufferIndex)) return true;  // no array of buffers grows beside
        size_t samples = 0;                                          // of the longest source
        for (const auto& [buffer, kind] : named) samples = std::max(samples, SampleArrayLength(buffer, kind));
        ComputeBesideWindow(
            [&] {
                formula.setIntermediateCount(0);
                formula.evaluateLogicalOffline(expression, slot.BufferIndex, 0, slot.FileRow, periodMs);
            },
            formula.offlineEvaluationSteps(expression, samples));
    }
    // Cancelled while it computed: the result is not kept either.
    return LoadCancelled() ? cancelled() : true;
}

// A range that no curve gave a sample to (a file cut before its samples can be found, channels the files
// do not hold) is the moment the files start at, not the marks that let the first curve set both ends: a
// view's span is never negative.
void keepDataRangeWhole() {
    if (DataEndTime >= DataBeginTime) return;
    const double start = OpenedDataFileCount > 0 ? FileStartTime : NullTime;
    DataBeginTime = DataEndTime = start;
    SetViewRange(start, start);
}

}  // namespace

void LoadAllCurveData(TOwnerWindow owner) {
    TLoadScope scope;
    const TLoadStretch whole;
    BeginSampleLoadGeneration();
    DataBeginTime = FarFutureTime;  // so that the first curve sets both ends
    DataEndTime = NullTime;
    RealtimeDataMode = UseRealtimeClock.load();
    EmptyCurveBuffersForLoad();
    // Side by side too: without the time stamps every file would count as having no clock and, with
    // the realtime clock option on, every curve would stay empty.
    LoadDataFileTimeStamps();

    std::vector<TSlotLoad> loads = CollectSlotLoads();
    LoadSlots(owner, loads, true);
    ReleaseBlockIndexes();
    TrimArrays(CurveValues);
    TrimArrays(CurveTimes);
    keepDataRangeWhole();
}

void SetCurveLoadThreads(int threads) {
    CurveLoadThreads = std::clamp(threads, 0, kMaxCurveLoadThreads);
}

namespace {

// Places the curve as AddCurveToArea does, under the lock; the read of its samples is appended to `reads`.
bool PlaceNewCurve(TOwnerWindow owner, const TNewCurve& curve, int32_t area,
                   std::vector<TSampleReadRequest>& reads) {
    // The online cycle reads the slots and buffers on its own thread.
    const TCurveDataLock lock = LockCurveData();
    const int32_t buffer = AllocateCurveBuffer(curve.ValueKind);
    if (buffer == 0 || !IsValidArea(area) || AreaCurveCounts[area] >= kSlotsPerArea) {
        RefuseCurves(owner);  // counted by a batch of several, else the limit message now
        return false;
    }
    const int n = std::max(AreaCurveCounts[area], 0) + 1;
    AreaCurveCounts[area] = n;
    TCurveBufferInfo& info = CurveBufferInfos[static_cast<size_t>(buffer)];
    info.Color = CurveColors[n];
    info.LineWidth = 1;

    TCurveSlot& slot = CurveSlots[area][n];
    slot.Name.assign(curve.Name);
    slot.Comment.assign(curve.Comment);
    slot.Unit.assign(curve.Unit);
    slot.AlarmText.assign(curve.AlarmText);
    slot.ConnectionChannelCount = curve.ConnectionChannelCount;
    slot.ConnectionNumber = curve.ConnectionNumber;
    slot.ValueKind = curve.ValueKind;
    slot.ChannelNumber = curve.ChannelNumber;
    slot.BufferIndex = static_cast<int16_t>(buffer);
    const bool scaleless = curve.ValueKind == kValueKindBit || curve.ValueKind == kValueKindText;
    slot.CurveNumber = scaleless ? 0 : curve.CurveNumber;
    slot.TextLength = curve.Len;
    slot.Offset = curve.Offset;
    slot.Gain = curve.Gain;
    slot.SamplePeriodMs = curve.PeriodMs;
    slot.StartOffsetMs = curve.StartOffsetMs;
    slot.TypeCode = curve.TypeCode;
    slot.SlotAttribute = curve.SlotAttribute;
    slot.SourceKind = curve.SourceKind;
    slot.SlotExtraValue = curve.SlotExtraValue;
    slot.ConnectionIndex = curve.ConnectionIndex;
    slot.GroupFlags = curve.GFlag;
    slot.LimitRangeMax = curve.Max;
    slot.LimitRangeMin = curve.Min;
    slot.LimitLine1 = curve.HH;
    slot.LimitLine2 = curve.HI;
    slot.LimitLine3 = curve.LO;
    slot.LimitLine4 = curve.LL;
    slot.FileRow = curve.FileRow;
    slot.Decimals = curve.Dec;
    slot.RescaleRequest = 1;

    if (curve.ConnectionIndex > 0 && SampleArrayLength(buffer, curve.ValueKind) <= 1 && !MonitoringOn) {
        BeginSampleLoadGeneration();
        ClearBufferSamples(buffer);
        TSampleReadRequest request;
        request.Owner = reinterpret_cast<void*>(owner);
        request.FileRow = curve.FileRow;
        request.ConnectionNumber = curve.ConnectionNumber;
        request.ChannelNumber = curve.ChannelNumber;
        request.BufferIndex = buffer;
        request.ValueKind = curve.ValueKind;
        request.ConnectionIndex = curve.ConnectionIndex;
        request.Len = static_cast<uint16_t>(std::max<int16_t>(curve.Len, 0));
        request.Offset = curve.Offset;
        request.Gain = curve.Gain;
        request.TypeCode = static_cast<uint8_t>(std::clamp<int16_t>(curve.TypeCode, 0, 255));
        request.PeriodMs = curve.PeriodMs;
        request.StartOffsetMs = curve.StartOffsetMs;
        reads.push_back(request);
    }
    return true;
}

}  // namespace

bool AddCurveToArea(TOwnerWindow owner, const TNewCurve& curve, int32_t area,
                    std::vector<TSampleReadRequest>* pendingReads) {
    if (pendingReads != nullptr) {
        if (!PlaceNewCurve(owner, curve, area, *pendingReads)) return false;
    } else {
        // A curve added alone is read at once, as a load of its own, without the lock: the window answers
        // meanwhile.
        std::vector<TSampleReadRequest> reads;
        if (!PlaceNewCurve(owner, curve, area, reads)) return false;
        LoadAddedCurves(owner, reads);
    }
    CurvePanelHooksInUse().selectArea(area);
    return true;
}

void LoadAddedCurves(TOwnerWindow owner, const std::vector<TSampleReadRequest>& pendingReads) {
    if (pendingReads.empty()) return;
    TLoadScope scope;
    const TLoadStretch whole;
    // The curves may have moved within their areas since they were added: each is found by its buffer.
    std::vector<TSlotLoad> loads;
    for (int area = 1; area <= kAreaCount; ++area)
        for (int n = 1; n <= kSlotsPerArea; ++n) {
            const TCurveSlot& slot = CurveSlots[area][n];
            if (!IsCurveSlotUsed(slot)) continue;
            const auto pending = std::find_if(
                pendingReads.begin(), pendingReads.end(),
                [&](const TSampleReadRequest& request) { return request.BufferIndex == slot.BufferIndex; });
            if (pending == pendingReads.end()) continue;
            TSlotLoad& load = loads.emplace_back();
            load.Area = area;
            load.Slot = n;
            load.Prepared = true;
            load.Request = *pending;
        }
    LoadSlots(owner, loads, false);
    ReleaseBlockIndexes();
}

bool LoadLogicalCurve(TOwnerWindow owner, TCurveSlot& slot) {
    // A load of its own: the progress, the input gate and the cancel of a curve load while its sources
    // are read and the curve is computed.
    TLoadScope scope;
    const TLoadStretch whole;
    BeginSampleLoadGeneration();
    const bool loaded = LoadLogicalSlot(owner, slot);
    ReleaseBlockIndexes();
    FixStartTime(slot.BufferIndex);
    return loaded;
}

TCurveBufferMark MarkCurveBuffers() {
    TCurveBufferMark mark{CurveValues.size(), CurveStrings.size(), LogicalVarSources.size(), {}};
    const size_t first = std::min<size_t>(std::max<size_t>(mark.ValueArrays, 1), kCurveBufferCount);
    mark.LaterInfos.assign(CurveBufferInfos.begin() + static_cast<std::ptrdiff_t>(first),
                           CurveBufferInfos.end());
    return mark;
}

void ReleaseCurveBuffersSince(const TCurveBufferMark& mark) {
    ExpectCurveDataHeld("the curve buffers added since a mark released");
    const size_t first = std::min<size_t>(std::max<size_t>(mark.ValueArrays, 1), kCurveBufferCount);
    for (size_t b = first; b < CurveValues.size(); ++b) {
        ClearBufferSamples(static_cast<int32_t>(b));
        if (b - first < mark.LaterInfos.size()) CurveBufferInfos[b] = mark.LaterInfos[b - first];
    }
    if (CurveValues.size() > mark.ValueArrays) CurveValues.resize(mark.ValueArrays);
    if (CurveStrings.size() > mark.TextArrays) CurveStrings.resize(mark.TextArrays);
    if (LogicalVarSources.size() > mark.Sources) LogicalVarSources.resize(mark.Sources);
}

void AddLogicalVarSource(const std::string& reference, int32_t connectionNumber, int16_t channel,
                         uint8_t kind, int16_t fileRow) {
    const bool byRow = SideBySide();
    for (const TLogicalVar& source : LogicalVarSources) {
        if (source.ConnectionNumber == connectionNumber && source.ChannelNumber == channel &&
            (!byRow || source.FileRow == fileRow))
            return;
    }
    const int32_t buffer = std::max<int32_t>(static_cast<int32_t>(CurveValues.size()), 1);
    if (!EnsureCurveBufferIndex(buffer)) return;  // no buffer index left
    LogicalVarSources.push_back({reference, connectionNumber, channel, kind, buffer, fileRow});
}

int32_t GetCurveBufferIndex(int32_t connectionNumber, int16_t channel, int16_t fileRow) {
    const bool byRow = SideBySide();
    int32_t largest = 0;
    for (int area = 1; area <= kAreaCount; ++area) {
        for (int n = 1; n <= kSlotsPerArea; ++n) {
            const TCurveSlot& slot = CurveSlots[area][n];
            if (slot.ConnectionNumber == connectionNumber && slot.ChannelNumber == channel &&
                (!byRow || slot.FileRow == fileRow))
                return EnsureCurveBufferIndex(slot.BufferIndex) ? slot.BufferIndex : 0;
            largest = std::max<int32_t>(largest, slot.BufferIndex);
        }
    }
    for (const TLogicalVar& source : LogicalVarSources) {
        if (source.ConnectionNumber == connectionNumber && source.ChannelNumber == channel &&
            (!byRow || source.FileRow == fileRow))
            return EnsureCurveBufferIndex(source.BufferIndex) ? source.BufferIndex : 0;
        largest = std::max(largest, source.BufferIndex);
    }
    const int32_t fresh = largest + 1;
    return EnsureCurveBufferIndex(fresh) ? fresh : 0;
}

int32_t FindChannelBufferIndex(int32_t number, int16_t channel, int16_t fileRow) {
    const bool byRow = SideBySide();
    const int areas = std::clamp<int32_t>(AreaCount, 0, kAreaCount);
    for (int area = 1; area <= areas; ++area) {
        for (int n = 1; n <= CountedSlots(area); ++n) {
            const TCurveSlot& slot = CurveSlots[area][n];
            if (slot.ConnectionNumber == number && slot.ChannelNumber == channel &&
                (!byRow || slot.FileRow == fileRow))
                return slot.BufferIndex;
        }
    }
    for (const TLogicalVar& source : LogicalVarSources) {
        if (source.ConnectionNumber == number && source.ChannelNumber == channel &&
            (!byRow || source.FileRow == fileRow))
            return source.BufferIndex;
    }
    return 0;
}

}  // namespace qor
