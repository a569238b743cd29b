#include "datasources/ReadersV32.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "datasources/DamagedFile.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SampleBlocks.h"
#include "model/CurveModel.h"
#include "model/Descramble.h"
#include "model/SafeParse.h"
#include "platform/ByteLayout.h"

namespace qor {

namespace {

// Raw records of this many bytes are gathered before they are expanded, so that the sample array of a
// channel is sized once for most files; larger channels are expanded in several steps.
constexpr size_t kChunkBytes = 8u << 20;
// One read takes the count and this many record bytes: a full block as the recorder writes it.
constexpr size_t kUsualRecordBytes = 15000;

struct TBlockSpan {
    size_t At = 0;  // first record byte in the chunk
    uint32_t Records = 0;
    uint32_t Singles = 0;  // records that stand for exactly one sample
};

// Buffers kept between the reads of one thread; they grow to the largest size needed and are reused.
struct TReadBuffers {
    std::vector<uint32_t> SignalOffsets;                       // block offsets of the signal, in index order
    std::vector<std::pair<uint32_t, uint32_t>> SortedOffsets;  // (offset, position in SignalOffsets)
    // Per block: where its room ends (the next block of the signal, or the index).
    std::vector<int64_t> BlockEnds;
    std::vector<uint8_t> Chunk;  // descrambled records of the blocks being gathered
    std::vector<TBlockSpan> ChunkBlocks;
};

TReadBuffers& Buffers() {
    thread_local TReadBuffers buffers;
    return buffers;
}

// Damage found by reads running side by side is marked and logged by one of them at a time.
std::mutex DamageMarking;

// Samples expanded from the records go through a small staging area into the curve buffer, so that the
// buffer's memory is written once (no zero-filling before it is written).
class TValueSink {
public:
    explicit TValueSink(std::vector<float>& target) : target_(target) {}
    ~TValueSink() { flush(); }
    TValueSink(const TValueSink&) = delete;
    TValueSink& operator=(const TValueSink&) = delete;

    void put(uint8_t count, float value) {
        if (filled_ + count > kStageSamples) flush();
        float* out = stage_.data() + filled_;
        if (count == 1)
            *out = value;
        else
            std::fill(out, out + count, value);
        filled_ += count;
    }
    // Room for `count` samples written by the caller (count at most kStageSamples).
    float* claim(size_t count) {
        if (filled_ + count > kStageSamples) flush();
        float* out = stage_.data() + filled_;
        filled_ += count;
        return out;
    }
    void flush() {
        target_.insert(target_.end(), stage_.data(), stage_.data() + filled_);
        filled_ = 0;
    }

    static constexpr size_t kStageSamples = 8192;  // more than a full bit or float block

private:
    std::vector<float>& target_;
    std::array<float, kStageSamples> stage_;
    size_t filled_ = 0;
};

// Large sample arrays are backed by huge pages where the system allows it: far fewer page faults while the
// fresh memory is written.
void AdviseHugePages(const void* data, size_t bytes) {
    constexpr uintptr_t kHugePage = 2u << 20;
    if (bytes < 2 * kHugePage) return;
    const auto begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

bool IsBinaryBlockFormat(int16_t format) {
    return format == kFormatBinary32 || format == kFormatBinary33 || format == kFormatBinary68 ||
           format == kFormatBinary80;
}

template <typename T>
void GrowFor(std::vector<T>& samples, size_t needed, bool exact) {
    if (needed <= samples.capacity()) return;
    // The first read into an empty buffer knows its size; appending to earlier files grows geometrically so
    // that a curve over many files is not copied once per file.
    const size_t geometric = samples.capacity() + samples.capacity() / 2;
    samples.reserve(exact ? needed : std::max(needed, geometric));
    if constexpr (std::is_same_v<T, float>)
        AdviseHugePages(samples.data() + samples.size(), (samples.capacity() - samples.size()) * sizeof(T));
}

// The value of one record of each numeric form (the count byte comes first in every form).
struct TFloatRecordValue {
    float operator()(const uint8_t* record, bool& nanSeen) const {
        float value;
        std::memcpy(&value, record + 1, sizeof(value));
        const bool nan = value != value;
        nanSeen |= nan;
        return nan ? 0.0f : value;  // a NaN is stored as 0
    }
};
struct TInt16RecordValue {
    bool HighByteFirst;
    float operator()(const uint8_t* record, bool&) const {
        const uint16_t bits = HighByteFirst ? static_cast<uint16_t>((record[1] << 8) | record[2])
                                            : static_cast<uint16_t>((record[2] << 8) | record[1]);
        return static_cast<float>(static_cast<int16_t>(bits));
    }
};
struct TBitRecordValue {
    float operator()(const uint8_t* record, bool&) const { return record[1] != 0 ? 1.0f : 0.0f; }
};

struct TValueRange {
    float High = -std::numeric_limits<float>::infinity();
    float Low = std::numeric_limits<float>::infinity();
    bool NanSeen = false;
};

// Expands the records of one block: c copies of each record's value, scaled as (raw - offset) x gain when
// Scaled; with Ranged every record's value enters the range, also one that stands for no sample. A block
// whose records all stand for one sample takes the short way, four records at a time.
template <bool Scaled, bool Ranged, typename Value>
void ExpandBlock(const uint8_t* records, const TBlockSpan& block, size_t recordBytes, Value value,
                 float offset, float gain, TValueRange& range, TValueSink& sink) {
    constexpr int kLanes = 4;  // independent range accumulators, so that the loop does not wait on one
    float high[kLanes];
    float low[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        high[k] = range.High;
        low[k] = range.Low;
    }
    bool nanSeen = false;
    const auto take = [offset, gain](float v) { return Scaled ? (v - offset) * gain : v; };
    const uint32_t count = block.Records;
    if (block.Singles == count && count <= TValueSink::kStageSamples) {
        float* out = sink.claim(count);
        uint32_t r = 0;
        for (; r + kLanes <= count; r += kLanes) {
            for (int k = 0; k < kLanes; ++k) {
                const float v = take(value(records + (r + k) * recordBytes, nanSeen));
                if constexpr (Ranged) {
                    high[k] = std::max(high[k], v);
                    low[k] = std::min(low[k], v);
                }
                out[r + k] = v;
            }
        }
        for (; r < count; ++r) {
            const float v = take(value(records + r * recordBytes, nanSeen));
            if constexpr (Ranged) {
                high[0] = std::max(high[0], v);
                low[0] = std::min(low[0], v);
            }
            out[r] = v;
        }
    } else {
        for (uint32_t r = 0; r < count; ++r) {
            const uint8_t* record = records + r * recordBytes;
            const float v = take(value(record, nanSeen));
            if constexpr (Ranged) {
                high[0] = std::max(high[0], v);
                low[0] = std::min(low[0], v);
            }
            sink.put(record[0], v);
        }
    }
    for (int k = 0; k < kLanes; ++k) {
        range.High = std::max(range.High, high[k]);
        range.Low = std::min(range.Low, low[k]);
    }
    range.NanSeen |= nanSeen;
}

class TChannelRead {
public:
    TChannelRead(const TSampleReadRequest& request, const TOpenedDataFile& file, TRecordForm form)
        : request_(request),
          file_(file),
          form_(form),
          recordBytes_(RecordBytes(form)),
          info_(CurveBufferInfos[static_cast<size_t>(request.BufferIndex)]),
          bigEndian_(request.TypeCode == 0),
          scaled_(!(request.Offset == 0.0f && request.Gain == 1.0f)),
          buffers_(Buffers()) {}

    void run(const TBlockIndex& index, const TSignalKey& key) {
        prepareBuffer();
        collectOffsets(index, key);
        limitBlocks(index.start());
        gatherBlocks();
    }

private:
    std::vector<float>& values() { return CurveValues[static_cast<size_t>(request_.BufferIndex)]; }
    std::vector<std::string>& texts() { return CurveStrings[static_cast<size_t>(request_.BufferIndex)]; }

    void markDamaged() {
        if (marked_) return;
        const std::lock_guard<std::mutex> lock(DamageMarking);
        MarkDataFileBad(file_.FileName, request_.ConnectionNumber, request_.ChannelNumber);
        marked_ = true;
    }

    // The samples of the buffer are exactly its first SampleCount array elements from here on.
    void prepareBuffer() {
        const size_t held = form_ == TRecordForm::Text ? texts().size() : values().size();
        if (info_.SampleCount < 0 || static_cast<size_t>(info_.SampleCount) > held)
            info_.SampleCount =
                static_cast<int32_t>(std::min<size_t>(held, std::numeric_limits<int32_t>::max()));
        if (form_ == TRecordForm::Text)
            texts().resize(static_cast<size_t>(info_.SampleCount));
        else
            values().resize(static_cast<size_t>(info_.SampleCount));
        if (info_.SampleCount == 0) {
            info_.DataMax = kNoDataMax;
            info_.DataMin = kNoDataMin;
        }
        firstFill_ = info_.SampleCount == 0;
    }

    void collectOffsets(const TBlockIndex& index, const TSignalKey& key) {
        buffers_.SignalOffsets.clear();
        for (const uint32_t position : index.positionsOf(key)) {
            TIndexEntry entry;
            if (!index.entryAt(position, entry)) break;  // the index is exhausted
            if (entry.NoTime) continue;
            for (uint32_t k = 0; k < entry.ListedBlocks; ++k)
                buffers_.SignalOffsets.push_back(index.blockOffset(entry, k));
        }
    }

    // Each block has room up to the next block of the signal (blocks never overlap) or up to the index;
    // an offset listed again gets no room, so that a block is never read twice.
    void limitBlocks(int64_t indexStart) {
        const size_t count = buffers_.SignalOffsets.size();
        buffers_.SortedOffsets.resize(count);
        for (size_t i = 0; i < count; ++i)
            buffers_.SortedOffsets[i] = {buffers_.SignalOffsets[i], static_cast<uint32_t>(i)};
        std::sort(buffers_.SortedOffsets.begin(), buffers_.SortedOffsets.end());
        buffers_.BlockEnds.assign(count, 0);
        for (size_t s = 0; s < count;) {
            size_t next = s + 1;
            while (next < count && buffers_.SortedOffsets[next].first == buffers_.SortedOffsets[s].first)
                ++next;
            const int64_t end =
                next < count ? static_cast<int64_t>(buffers_.SortedOffsets[next].first) : indexStart;
            buffers_.BlockEnds[buffers_.SortedOffsets[s].second] =
                end;  // the first listing in index order is read
            s = next;
        }
    }

    void gatherBlocks() {
        size_t used = 0;
        buffers_.ChunkBlocks.clear();
        for (size_t i = 0; i < buffers_.SignalOffsets.size(); ++i) {
            const int64_t offset = buffers_.SignalOffsets[i];
            const int64_t room = buffers_.BlockEnds[i] - offset;
            // Outside the sample area, or listed again: skipped without a mark, which stands only for
            // damaged records (a file still being written may list blocks it has not yet written).
            if (room < static_cast<int64_t>(kBlockCountBytes)) continue;
            const size_t first =
                static_cast<size_t>(std::min<int64_t>(room, kBlockCountBytes + kUsualRecordBytes));
            if (buffers_.Chunk.size() < used + first) buffers_.Chunk.resize(used + first);
            const size_t got = ReadDataFileAt(file_.Handle, offset, buffers_.Chunk.data() + used, first);
            if (got < kBlockCountBytes) break;  // the file cannot be read here: keep what was read
            const uint32_t records = getLE<uint16_t>(buffers_.Chunk.data(), used);
            const size_t recordBytes = static_cast<size_t>(records) * recordBytes_;
            if (records > MaxBlockRecords(form_)) {  // more records than a block can hold
                markDamaged();
                continue;
            }
            if (static_cast<int64_t>(kBlockCountBytes + recordBytes) > room) continue;
            const size_t blockBytes = kBlockCountBytes + recordBytes;
            if (got < blockBytes) {
                if (buffers_.Chunk.size() < used + blockBytes) buffers_.Chunk.resize(used + blockBytes);
                const size_t rest = ReadDataFileAt(file_.Handle, offset + static_cast<int64_t>(got),
                                                   buffers_.Chunk.data() + used + got, blockBytes - got);
                if (got + rest < blockBytes) break;  // the file ended under the reader
            }
            XorDescramble(buffers_.Chunk.data() + used + kBlockCountBytes, static_cast<int32_t>(recordBytes));
            buffers_.ChunkBlocks.push_back({used + kBlockCountBytes, records});
            used += blockBytes;
            if (used >= kChunkBytes) {
                if (!expandChunk()) return;
                used = 0;
                buffers_.ChunkBlocks.clear();
            }
        }
        expandChunk();
    }

    // Expands the gathered blocks into the buffer. False when the buffer cannot take them.
    bool expandChunk() {
        if (buffers_.ChunkBlocks.empty()) return true;
        uint64_t total = 0;
        for (TBlockSpan& block : buffers_.ChunkBlocks) {
            const uint8_t* record = buffers_.Chunk.data() + block.At;
            uint32_t singles = 0;
            for (uint32_t r = 0; r < block.Records; ++r, record += recordBytes_) {
                total += record[0];
                singles += record[0] == 1 ? 1u : 0u;
            }
            block.Singles = singles;
        }
        const uint64_t start = static_cast<uint64_t>(info_.SampleCount);
        if (start + total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return false;  // more samples than a curve can count
        }
        const size_t end = static_cast<size_t>(start + total);
        if (form_ == TRecordForm::Text) {
            GrowFor(texts(), end, firstFill_);
            texts().resize(end);
            expandTexts(texts().data() + start);
        } else {
            GrowFor(values(), end, firstFill_);
            TValueSink sink(values());
            switch (form_) {
                case TRecordForm::Bit:
                    expandBits(sink);
                    break;
                case TRecordForm::Int16:
                    expandNumbers(sink, TInt16RecordValue{bigEndian_});
                    break;
                default:
                    expandNumbers(sink, TFloatRecordValue{});
                    break;
            }
        }
        info_.SampleCount = static_cast<int32_t>(end);
        firstFill_ = false;
        if (nanSeen_) markDamaged();
        return true;
    }

    template <typename Value>
    void expandNumbers(TValueSink& sink, Value value) {
        TValueRange range;
        const float offset = request_.Offset;
        const float gain = request_.Gain;
        for (const TBlockSpan& block : buffers_.ChunkBlocks) {
            const uint8_t* records = buffers_.Chunk.data() + block.At;
            if (scaled_)
                ExpandBlock<true, true>(records, block, recordBytes_, value, offset, gain, range, sink);
            else
                ExpandBlock<false, true>(records, block, recordBytes_, value, offset, gain, range, sink);
        }
        nanSeen_ = nanSeen_ || range.NanSeen;
        bool any = false;
        for (const TBlockSpan& block : buffers_.ChunkBlocks) any = any || block.Records > 0;
        if (any) {
            info_.DataMax = std::max(info_.DataMax, static_cast<double>(range.High));
            info_.DataMin = std::min(info_.DataMin, static_cast<double>(range.Low));
        }
    }

    void expandBits(TValueSink& sink) const {
        TValueRange unused;
        for (const TBlockSpan& block : buffers_.ChunkBlocks) {
            const uint8_t* records = buffers_.Chunk.data() + block.At;
            ExpandBlock<false, false>(records, block, recordBytes_, TBitRecordValue{}, 0.0f, 1.0f, unused,
                                      sink);
        }
    }

    void expandTexts(std::string* out) const {
        for (const TBlockSpan& block : buffers_.ChunkBlocks) {
            const uint8_t* record = buffers_.Chunk.data() + block.At;
            for (uint32_t r = 0; r < block.Records; ++r, record += recordBytes_) {
                const uint8_t count = record[0];
                if (count == 0) continue;
                const size_t length = std::min<size_t>(record[1], kMaxTextSampleChars);
                const std::string text(reinterpret_cast<const char*>(record + 2), length);
                for (uint8_t k = 0; k < count; ++k) *out++ = text;
            }
        }
    }

    const TSampleReadRequest& request_;
    const TOpenedDataFile& file_;
    const TRecordForm form_;
    const size_t recordBytes_;
    TCurveBufferInfo& info_;
    const bool bigEndian_;
    const bool scaled_;
    TReadBuffers& buffers_;
    bool marked_ = false;
    bool nanSeen_ = false;
    bool firstFill_ = true;
};

}  // namespace

void ReadChannelSamplesV32(const TSampleReadRequest& request) {
    if (!IsValidBufferIndex(request.BufferIndex)) return;
    const int row = request.FileRow;
    if (row < 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size()) return;
    const TOpenedDataFile& file = OpenedDataFiles[static_cast<size_t>(row)];
    if (LowerAscii(file.FileName).find("online.cfg") != std::string::npos) return;  // never a data file
    if (!IsBinaryBlockFormat(file.Format) || !IsOpenDataFileHandle(file.Handle)) return;

    const uint8_t kindCode = SignalKindCode(file.Format, request.ValueKind, request.TypeCode);
    int16_t keyChannel = request.ChannelNumber;
    if (request.ValueKind == kValueKindBit && file.Format != kFormatBinary80) {
        // The older formats number bit channels after the analog ones.
        TConnection* connection = nullptr;
        if (!GetChannelRecord(row, request.ConnectionIndex, request.ChannelNumber, nullptr, &connection))
            return;
        keyChannel = static_cast<int16_t>(request.ChannelNumber - connection->AnalogChannelCount);
    }
    const TSignalKey key = BuildSignalKey(file.Format, request.ConnectionNumber, kindCode, keyChannel);

    const std::shared_ptr<const TBlockIndex> index = BlockIndexOfFile(row);
    // No usable address book (a file the server is still writing has none yet): nothing to read, and
    // no mark either.
    if (index->status() != TIndexStatus::Ok) return;
    if (!EnsureCurveBufferIndex(request.BufferIndex)) return;
    TChannelRead(request, file, RecordFormOf(request.ValueKind, kindCode)).run(*index, key);
}

}  // namespace qor
