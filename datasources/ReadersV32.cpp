#include "datasources/ReadersV32.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datasources/DamagedFile.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/FloatRecords.h"
#include "datasources/LoadProgress.h"
#include "datasources/LoadWorkers.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/PageAdvice.h"
#include "datasources/SampleBlocks.h"
#include "datasources/SampleRange.h"
#include "datasources/SampleTarget.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/Descramble.h"
#include "model/SafeParse.h"
#include "platform/ByteLayout.h"

namespace qor {

namespace {

// The blocks are read from the file in runs of at most kRunBytes (one read each; blocks closer than
// kRunGapBytes share a run with the bytes between them), each into a slot of a ring that holds 2 x
// kWindowBytes (at least two slots a thread): the memory a read keeps beside the curve buffers.
constexpr size_t kWindowBytes = 8u << 20;
constexpr size_t kRunBytes = 256u << 10;
size_t WindowBytes = kWindowBytes;
size_t RunBytes = kRunBytes;
constexpr int64_t kRunGapBytes = 64 << 10;
// The first read of a block takes the count and this many record bytes: a full block as the recorder writes
// it. Larger blocks (16-bit and text records) are read whole when they are decoded.
constexpr size_t kUsualRecordBytes = 15000;
constexpr size_t kMaxCurveSamples = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// Damage found by reads running side by side is marked and logged by one of them at a time.
std::mutex DamageMarking;

bool IsBinaryBlockFormat(int16_t format) {
    return format == kFormatBinary32 || format == kFormatBinary33 || format == kFormatBinary68 ||
           format == kFormatBinary80;
}

template <typename T>
void GrowFor(std::vector<T>& samples, size_t needed, bool exact) {
    if (needed <= samples.capacity()) return;
    // The first read into an empty buffer knows about its size; appending to earlier files grows
    // geometrically so that a curve over many files is not copied once per file.
    const size_t geometric = samples.capacity() + samples.capacity() / 2;
    samples.reserve(exact ? needed : std::max(needed, geometric));
    if constexpr (std::is_same_v<T, float>)
        AdviseHugePages(samples.data() + samples.size(), (samples.capacity() - samples.size()) * sizeof(T));
}

// Copies n scrambled bytes and descrambles the copy (the key restarting at `in`).
void CopyDescrambled(const uint8_t* in, uint8_t* out, size_t n) {
    const uint8_t* key = DescrambleKeyTable.data();
    for (size_t done = 0; done < n; done += DescrambleBlockSize) {
        const size_t part = std::min<size_t>(n - done, DescrambleBlockSize);
        for (size_t i = 0; i < part; ++i) out[done + i] = in[done + i] ^ key[i];
    }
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
    static constexpr size_t kBytes = 3;
    bool HighByteFirst;
    float operator()(const uint8_t* record, bool&) const {
        const uint16_t bits = HighByteFirst ? static_cast<uint16_t>((record[1] << 8) | record[2])
                                            : static_cast<uint16_t>((record[2] << 8) | record[1]);
        return static_cast<float>(static_cast<int16_t>(bits));
    }
};
struct TBitRecordValue {
    static constexpr size_t kBytes = 2;
    float operator()(const uint8_t* record, bool&) const { return record[1] != 0 ? 1.0f : 0.0f; }
};

// Decodes the records of one descrambled block onto the end of the array: c copies of each record's value,
// scaled as (raw - offset) x gain when Scaled; with Ranged every record's value enters the range, also one
// that stands for no sample. The array is first grown by one sample per record, which the usual block (every
// record one sample) fills in one pass; at the first record that stands for another count the rest of the
// block is appended record by record.
template <bool Scaled, bool Ranged, typename Value>
void DecodeBlock(const uint8_t* records, uint32_t count, Value value, float offset, float gain,
                 TSampleRange& range, bool& nanSeen, std::vector<float>& values) {
    const auto take = [offset, gain](float v) { return Scaled ? (v - offset) * gain : v; };
    bool nan = false;
    const size_t at = values.size();
    values.resize(at + count);
    float* out = values.data() + at;
    uint32_t r = 0;
    for (; r < count; ++r) {
        const uint8_t* record = records + r * Value::kBytes;
        if (record[0] != 1) break;
        out[r] = take(value(record, nan));
    }
    if constexpr (Ranged) range.widen(out, r);
    nanSeen |= nan;
    if (r == count) return;
    values.resize(at + r);
    for (; r < count; ++r) {
        const uint8_t* record = records + r * Value::kBytes;
        const float v = take(value(record, nanSeen));
        if constexpr (Ranged) range.widen(v);
        if (record[0] != 0) values.insert(values.end(), record[0], v);
    }
}

// Per thread: the descrambled records of the block being decoded, and the bytes of a block read alone.
struct TThreadBuffers {
    std::vector<uint8_t> Records;
    std::vector<uint8_t> Block;
    std::vector<uint8_t> Run;  // the runs of a group of channels read on one thread
};

TThreadBuffers& ThreadBuffers() {
    thread_local TThreadBuffers buffers;
    return buffers;
}

constexpr uint32_t kReadAlone = std::numeric_limits<uint32_t>::max();

// The entries of a signal in the index, in index order, up to where the index is exhausted; entries whose
// first-value date-time is the no-time value are passed over.
template <typename Visit>
void ForEachSignalEntry(const TBlockIndex& index, const TSignalKey& key, Visit&& visit) {
    for (const uint32_t position : index.positionsOf(key)) {
        TIndexEntry entry;
        if (!index.entryAt(position, entry)) break;
        if (entry.NoTime) continue;
        visit(entry);
    }
}

// The most blocks a channel's list is made room for ahead of its listing (a day of 1 ms samples has some
// 29,000 blocks); a damaged index may list offsets many times over, and a longer list grows as it is made.
constexpr size_t kMaxReservedBlocks = 1u << 16;

// One block of a signal, in index order.
struct TBlockRef {
    int64_t Offset = 0;
    int64_t Room = 0;  // bytes up to the next block of the signal (blocks never overlap) or the index
    uint32_t Run = kReadAlone;  // the run that reads its first bytes; kReadAlone: read when it is decoded
    size_t FirstBytes = 0;      // bytes read with the run: the count and the records of a usual block
    // Set by the thread that read the run, under the channel's lock: the first bytes, and how many of them
    // the read gave.
    const uint8_t* Bytes = nullptr;
    size_t Got = 0;
    bool Read = false;
    // On the road in pieces: the sample of this read where the block's samples start, were every block
    // before it full (one sample per record of its first bytes).
    size_t FirstSample = 0;
};

// What a piece of the file saw of one channel's blocks it decoded in place: the range of their samples, and
// the first of them (in the channel's index order) that held a NaN.
struct TPieceMarks {
    TSampleRange Range;
    bool Used = false;
    size_t NanBlock = std::numeric_limits<size_t>::max();
};

// A run of the file read with one call into a slot of the ring, and the blocks whose first bytes it holds.
struct TV32Run {
    int64_t Offset = 0;
    size_t Bytes = 0;
    size_t FirstPlaced = 0;  // its blocks in the list of placed blocks (file order)
    size_t EndPlaced = 0;
};

// Room for the slots of the ring, kept on the thread from one load to the next: a reload reads into memory
// the process holds already, and nothing is zeroed before the reads overwrite it.
class TWindowRoom {
public:
    uint8_t* data() { return bytes_.get(); }
    void ensure(size_t bytes) {
        if (bytes <= capacity_) return;
        bytes_.reset();
        bytes_ = std::make_unique_for_overwrite<uint8_t[]>(bytes);
        capacity_ = bytes;
        AdviseHugePages(bytes_.get(), bytes);
    }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_ = 0;
};

// Called for every block a channel has decoded (or passed over): its run's slot is free once the run's
// last block is.
using TBlockDone = std::function<void(const TBlockRef&)>;

// While it lives, the damage marks and log lines of a read go to its list of effects (made at once
// without one).
class TEffectsKept {
public:
    explicit TEffectsKept(TChannelReadV32& read) {
        if (read.Effects != nullptr) capture_.emplace(*read.Effects);
    }

private:
    std::optional<TLoadEffectCapture> capture_;
};

// One channel's read of one file, set up on the calling thread; its blocks are then decoded in index order
// on whichever worker has read them.
class TChannelRead {
public:
    TChannelRead(const TSampleReadRequest& request, const TOpenedDataFile& file, TRecordForm form,
                 TChannelReadV32& read)
        : read_(read),
          request_(request),
          file_(file),
          form_(form),
          recordBytes_(RecordBytes(form)),
          info_(SampleBufferInfo(request.BufferIndex)),
          values_(SampleBufferValues(request.BufferIndex)),
          texts_(SampleBufferStrings(request.BufferIndex)),
          bigEndian_(request.TypeCode == 0),
          scaled_(!(request.Offset == 0.0f && request.Gain == 1.0f)) {}

    // Room for the list of the signal's blocks, made on the loading thread before the lists are made on the
    // workers: the lists live until the read ends on the loading thread, and taken on the workers (new
    // threads at every load) they left the workers' malloc arenas holding a few MB more after each load.
    void reserveBlockList(const TBlockIndex& index, const TSignalKey& key) {
        size_t listed = 0;
        ForEachSignalEntry(index, key, [&](const TIndexEntry& entry) { listed += entry.ListedBlocks; });
        blocks_.reserve(std::min(listed, kMaxReservedBlocks));
    }

    // Prepares the buffer and lists the signal's blocks (then reserve() makes room for their samples).
    void listBlocks(const TBlockIndex& index, const TSignalKey& key) {
        prepareBuffer();
        collectBlocks(index, key);
    }

    // Room for the samples of usual blocks (one sample per record), once for the first file of a buffer.
    void reserve() {
        if (form_ == TRecordForm::Text) return;
        size_t records = 0;
        for (const TBlockRef& block : blocks_)
            records += (block.FirstBytes - kBlockCountBytes) / recordBytes_;
        std::vector<float>& samples = values();
        const float* before = samples.data();
        reserved_ = std::min(records, kMaxCurveSamples);
        GrowFor(samples, samples.size() + reserved_, firstFill_);
        grown_ = samples.data() != before;
    }

    // Faults in the fresh memory the buffer took for the samples of this read in one call instead of a
    // fault per page while they are decoded: far cheaper where page faults are dear (virtual machines).
    void populate() {
        if (!grown_) return;
        std::vector<float>& samples = values();
        const size_t room = std::min(reserved_, samples.capacity() - samples.size());
        PopulatePages(samples.data() + samples.size(), room * sizeof(float));
    }

    std::vector<TBlockRef>& blocks() { return blocks_; }

    // Block `b` has been read: its first `got` bytes are at `bytes`, in a run's slot. The blocks are
    // decoded in index order, each as soon as it and those before it are read, by the thread that read the
    // last of them: when an earlier block is not read yet, or another thread is decoding the channel's
    // blocks, that thread goes on with this one. `done` is told of every block decoded.
    void blockRead(size_t b, uint32_t run, const uint8_t* bytes, size_t got, const TBlockDone& done) {
        {
            const std::lock_guard<std::mutex> lock(order_);
            TBlockRef& block = blocks_[b];
            block.Run = run;
            block.Bytes = bytes;
            block.Got = got;
            block.Read = true;
            if (decoding_ || b != next_) return;
            decoding_ = true;
        }
        decodeReadBlocks(done);
    }

    // The road in pieces: the file is cut by bytes into pieces read side by side, and every block is decoded
    // straight to the place in the buffer where it starts when every block before it is full (the blocks a
    // recorder writes). A block that is not where it was placed (fewer or more samples than its room
    // promised, damage, a short read) ends the placing: the channel's samples from that block on are
    // decoded anew in index order once every piece has ended (endPieces), as the other roads decode them.

    // Places the blocks and sizes the buffer for their samples (on a worker: the sizing writes the
    // buffer's memory once). A channel that cannot be placed (other records than floats, blocks out of file
    // order, no room) is read whole by endPieces.
    void placeBlocks() {
        size_t samples = 0;
        bool placeable = form_ == TRecordForm::Float && !blocks_.empty();
        for (TBlockRef& block : blocks_) {
            placeable = placeable && !block.Read;
            block.FirstSample = samples;
            samples += (block.FirstBytes - kBlockCountBytes) / recordBytes_;
        }
        std::vector<float>& samplesHeld = values();
        piecesFrom_ = samplesHeld.size();
        placeable = placeable && piecesFrom_ + samples <= std::min(samplesHeld.capacity(), kMaxCurveSamples);
        if (!placeable) {
            placedUpTo_ = 0;
            return;
        }
        samplesHeld.resize(piecesFrom_ + samples);
        placedUpTo_ = blocks_.size();
    }
    bool placed() const { return placedUpTo_.load(std::memory_order_relaxed) > 0; }
    bool placesBlock(size_t b) const { return b < placedUpTo_.load(std::memory_order_relaxed); }
    bool floats() const { return form_ == TRecordForm::Float; }

    // Decodes block `b` from its first `got` bytes at `head` to its place, or ends the placing there.
    void decodePlaced(size_t b, const uint8_t* head, size_t got, TPieceMarks& marks) {
        if (!placesBlock(b)) return;
        const TBlockRef& block = blocks_[b];
        const bool last = b + 1 == blocks_.size();
        const size_t room = last ? values().size() - piecesFrom_ - block.FirstSample
                                 : blocks_[b + 1].FirstSample - block.FirstSample;
        const uint32_t count = got >= kBlockCountBytes ? getLE<uint16_t>(head, 0) : 0;
        const bool fits = got >= kBlockCountBytes && (last ? count <= room : count == room) &&
                          kBlockCountBytes + static_cast<size_t>(count) * recordBytes_ <= got;
        if (!fits) {
            endPlacingAt(b);
            return;
        }
        const TFloatScaling scaling{scaled_, request_.Offset, request_.Gain};
        bool nan = false;
        const uint32_t decoded =
            DecodeSingleFloats(head + kBlockCountBytes, DescrambleKeyTable.data(), count, scaling,
                               values().data() + piecesFrom_ + block.FirstSample, marks.Range, nan);
        if (decoded < count) {  // a record that stands for another count than one
            endPlacingAt(b);
            return;
        }
        marks.Used = marks.Used || count > 0;
        if (nan) marks.NanBlock = std::min(marks.NanBlock, b);
        if (last) lastCount_ = count;
    }

    // Takes in what a piece saw of the channel.
    void addPieceMarks(const TPieceMarks& marks) {
        const std::lock_guard<std::mutex> lock(order_);
        if (marks.Used && marks.Range.any()) {
            pieceRange_.widen(marks.Range.Low);
            pieceRange_.widen(marks.Range.High);
        }
        piecesUsed_ = piecesUsed_ || marks.Used;
        nanBlock_ = std::min(nanBlock_, marks.NanBlock);
    }

    // No block from `b` on is decoded in place: it was not where it was placed, or a piece could not read
    // it.
    void endPlacingAt(size_t b) {
        size_t upTo = placedUpTo_.load(std::memory_order_relaxed);
        while (b < upTo && !placedUpTo_.compare_exchange_weak(upTo, b, std::memory_order_relaxed)) {
        }
    }

    // After every piece: the buffer holds the placed samples up to the first block that was not where it
    // was placed, and the blocks from there on are decoded in index order; then the summary takes them.
    void endPieces() {
        const TEffectsKept kept(read_);
        try {
            const size_t upTo = placedUpTo_.load(std::memory_order_relaxed);
            std::vector<float>& samples = values();
            if (upTo > 0 && upTo == blocks_.size()) {
                samples.resize(piecesFrom_ + blocks_.back().FirstSample + lastCount_);
                range_ = pieceRange_;
                rangeUsed_ = piecesUsed_;
                nanSeen_ = nanBlock_ < blocks_.size();
            } else {
                samples.resize(piecesFrom_ + (upTo < blocks_.size() ? blocks_[upTo].FirstSample : 0));
                // The placed samples are the blocks' records one by one: their range is theirs.
                range_ = TSampleRange{};
                range_.widen(samples.data() + piecesFrom_, samples.size() - piecesFrom_);
                rangeUsed_ = samples.size() > piecesFrom_;
                nanSeen_ = nanBlock_ < upTo;
                for (size_t b = upTo; b < blocks_.size() && !stopped_; ++b) decodeReadBlock(blocks_[b]);
            }
            if (form_ != TRecordForm::Text) SummarizeCurveSamples(values());
        } catch (...) {
            read_.Failure = std::current_exception();
        }
    }

    // What ended the channel's read early (out of memory), kept for its caller.
    void fail(std::exception_ptr failure) { read_.Failure = std::move(failure); }

    // Ends the read when every block has been decoded: the range and the count of the buffer, a NaN's mark.
    // The buffer's samples are complete here, once per buffer and file, on a load worker (the buffers of a
    // file end side by side).
    void finish() {
        const TEffectsKept kept(read_);
        if (rangeUsed_) {
            info_.DataMax = std::max(info_.DataMax, static_cast<double>(range_.High));
            info_.DataMin = std::min(info_.DataMin, static_cast<double>(range_.Low));
        }
        const size_t held = form_ == TRecordForm::Text ? texts().size() : values().size();
        info_.SampleCount = static_cast<int32_t>(std::min(held, kMaxCurveSamples));
        if (nanSeen_) markDamaged();
    }

private:
    // Decodes the blocks from next_ on while they are read, then leaves the channel to the thread that
    // reads its next block. Blocks read alone (those that lie before an earlier block of the signal) are
    // read here. A failure stops the channel's decoding; its blocks are passed over from then on.
    void decodeReadBlocks(const TBlockDone& done) {
        const TEffectsKept kept(read_);
        for (;;) {
            const TBlockRef& block = blocks_[next_];
            if (!stopped_) {
                try {
                    decodeReadBlock(block);
                    // The min/max summary takes the samples just decoded while they are in the cache, by the
                    // thread that owns the channel's decoding (no other thread appends meanwhile).
                    if (form_ != TRecordForm::Text) SummarizeCurveSamples(values());
                } catch (...) {
                    read_.Failure = std::current_exception();
                    stopped_ = true;
                }
            }
            done(block);
            const std::lock_guard<std::mutex> lock(order_);
            ++next_;
            if (next_ == blocks_.size() || !blocks_[next_].Read) {
                decoding_ = false;
                return;
            }
        }
    }

    void decodeReadBlock(const TBlockRef& block) {
        if (block.Run != kReadAlone) {
            decodeBlock(block, block.Bytes, block.Got);
            return;
        }
        std::vector<uint8_t>& bytes = ThreadBuffers().Block;
        if (bytes.size() < block.FirstBytes) bytes.resize(block.FirstBytes);
        const size_t got = ReadDataFileAt(file_.Handle, block.Offset, bytes.data(), block.FirstBytes);
        decodeBlock(block, bytes.data(), got);
    }

    std::vector<float>& values() { return values_; }
    std::vector<std::string>& texts() { return texts_; }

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
            info_.SampleCount = static_cast<int32_t>(std::min(held, kMaxCurveSamples));
        if (form_ == TRecordForm::Text) {
            texts().resize(static_cast<size_t>(info_.SampleCount));
        } else {
            if (values().size() > static_cast<size_t>(info_.SampleCount)) MarkCurveSamplesRewritten(values());
            values().resize(static_cast<size_t>(info_.SampleCount));
        }
        if (info_.SampleCount == 0) {
            info_.DataMax = kNoDataMax;
            info_.DataMin = kNoDataMin;
        }
        firstFill_ = info_.SampleCount == 0;
    }

    // The signal's blocks in index order, each with its room: up to the next block of the signal or up to
    // the index. An offset listed again gets no room, so that a block is never read twice; blocks without
    // room for a count (outside the sample area, or listed again) are passed over without a mark, which
    // stands only for damaged records (a file still being written may list blocks it has not yet written).
    void collectBlocks(const TBlockIndex& index, const TSignalKey& key) {
        std::vector<int64_t> offsets;
        offsets.reserve(blocks_.capacity());
        ForEachSignalEntry(index, key, [&](const TIndexEntry& entry) {
            for (uint32_t k = 0; k < entry.ListedBlocks; ++k) offsets.push_back(index.blockOffset(entry, k));
        });
        std::vector<std::pair<int64_t, size_t>> sorted(offsets.size());
        for (size_t i = 0; i < offsets.size(); ++i) sorted[i] = {offsets[i], i};
        std::sort(sorted.begin(), sorted.end());
        std::vector<int64_t> ends(offsets.size(), 0);
        for (size_t s = 0; s < sorted.size();) {
            size_t next = s + 1;
            while (next < sorted.size() && sorted[next].first == sorted[s].first) ++next;
            ends[sorted[s].second] = next < sorted.size() ? sorted[next].first : index.start();
            s = next;
        }
        for (size_t i = 0; i < offsets.size(); ++i) {
            const int64_t room = ends[i] - offsets[i];
            if (room < static_cast<int64_t>(kBlockCountBytes)) continue;
            TBlockRef block;
            block.Offset = offsets[i];
            block.Room = room;
            block.FirstBytes =
                static_cast<size_t>(std::min<int64_t>(room, kBlockCountBytes + kUsualRecordBytes));
            blocks_.push_back(block);
        }
        // A block that lies before an earlier block of the signal is read when its turn comes: a run
        // holding it would wait for runs after it.
        int64_t furthest = -1;
        for (TBlockRef& block : blocks_) {
            if (block.Offset < furthest) block.Read = true;
            furthest = std::max(furthest, block.Offset);
        }
    }

    // Decodes one block from its first `got` bytes at `head`.
    void decodeBlock(const TBlockRef& block, const uint8_t* head, size_t got) {
        if (got < kBlockCountBytes) {  // the file cannot be read here: keep what was read
            stopped_ = true;
            return;
        }
        const uint32_t count = getLE<uint16_t>(head, 0);
        if (count > MaxBlockRecords(form_)) {  // more records than a block can hold
            markDamaged();
            return;
        }
        const size_t recordBytes = static_cast<size_t>(count) * recordBytes_;
        if (static_cast<int64_t>(kBlockCountBytes + recordBytes) > block.Room) return;
        const bool whole = got >= kBlockCountBytes + recordBytes;
        if (form_ == TRecordForm::Float && whole) {  // the usual block: descrambled while it is decoded
            decodeFloats(head + kBlockCountBytes, DescrambleKeyTable.data(), count);
            return;
        }
        std::vector<uint8_t>& plain = ThreadBuffers().Records;
        if (plain.size() < recordBytes) plain.resize(recordBytes);
        if (whole) {
            CopyDescrambled(head + kBlockCountBytes, plain.data(), recordBytes);
        } else {
            // A block larger than its first read: its records are read whole.
            if (ReadDataFileAt(file_.Handle, block.Offset + static_cast<int64_t>(kBlockCountBytes),
                               plain.data(), recordBytes) < recordBytes) {
                stopped_ = true;  // the file ended under the reader
                return;
            }
            XorDescramble(plain.data(), static_cast<int32_t>(recordBytes));
        }
        if (form_ == TRecordForm::Float)
            decodeFloats(plain.data(), PlainRecordsKey(), count);
        else
            decodeRecords(plain.data(), count);
    }

    // Float records, record r being the bytes records[5r ..] XORed with key[5r ..].
    void decodeFloats(const uint8_t* records, const uint8_t* key, uint32_t count) {
        std::vector<float>& samples = values();
        const size_t at = samples.size();
        samples.resize(at + count);
        const TFloatScaling scaling{scaled_, request_.Offset, request_.Gain};
        uint32_t r = DecodeSingleFloats(records, key, count, scaling, samples.data() + at, range_, nanSeen_);
        rangeUsed_ = rangeUsed_ || count > 0;
        if (r < count) {
            // Records that stand for another count than one: appended one by one.
            samples.resize(at + r);
            for (; r < count; ++r) {
                uint8_t record[kFloatRecordBytes];
                for (size_t k = 0; k < kFloatRecordBytes; ++k)
                    record[k] = records[r * kFloatRecordBytes + k] ^ key[r * kFloatRecordBytes + k];
                const float v = scaling.Scaled
                                    ? (TFloatRecordValue{}(record, nanSeen_) - scaling.Offset) * scaling.Gain
                                    : TFloatRecordValue{}(record, nanSeen_);
                range_.widen(v);
                if (record[0] != 0) samples.insert(samples.end(), record[0], v);
            }
        }
        if (samples.size() > kMaxCurveSamples) {  // more samples than a curve can count
            samples.resize(at);
            stopped_ = true;
        }
    }

    // Bit and 16-bit records, descrambled.
    void decodeRecords(const uint8_t* records, uint32_t count) {
        if (form_ == TRecordForm::Text) {
            decodeTexts(records, count);
            return;
        }
        std::vector<float>& samples = values();
        const size_t before = samples.size();
        if (form_ == TRecordForm::Bit) {
            DecodeBlock<false, false>(records, count, TBitRecordValue{}, 0.0f, 1.0f, range_, nanSeen_,
                                      samples);
        } else {
            const TInt16RecordValue value{bigEndian_};
            if (scaled_)
                DecodeBlock<true, true>(records, count, value, request_.Offset, request_.Gain, range_,
                                        nanSeen_, samples);
            else
                DecodeBlock<false, true>(records, count, value, 0.0f, 1.0f, range_, nanSeen_, samples);
            rangeUsed_ = rangeUsed_ || count > 0;
        }
        if (samples.size() > kMaxCurveSamples) {  // more samples than a curve can count
            samples.resize(before);
            stopped_ = true;
        }
    }

    void decodeTexts(const uint8_t* records, uint32_t count) {
        std::vector<std::string>& strings = texts();
        const size_t before = strings.size();
        const uint8_t* record = records;
        for (uint32_t r = 0; r < count; ++r, record += recordBytes_) {
            const uint8_t copies = record[0];
            if (copies == 0) continue;
            const size_t length = std::min<size_t>(record[1], kMaxTextSampleChars);
            strings.insert(strings.end(), copies,
                           std::string(reinterpret_cast<const char*>(record + 2), length));
        }
        if (strings.size() > kMaxCurveSamples) {
            strings.resize(before);
            stopped_ = true;
        }
    }

    TChannelReadV32& read_;
    const TSampleReadRequest& request_;
    const TOpenedDataFile& file_;
    const TRecordForm form_;
    const size_t recordBytes_;
    TCurveBufferInfo& info_;
    // Resolved on the calling thread: an export's scratch buffer, or the curve's own arrays.
    std::vector<float>& values_;
    std::vector<std::string>& texts_;
    const bool bigEndian_;
    const bool scaled_;
    std::vector<TBlockRef> blocks_;
    std::mutex order_;       // guards next_, decoding_ and the blocks' Read marks
    size_t next_ = 0;        // the first block not yet decoded
    bool decoding_ = false;  // a thread is decoding the blocks
    TSampleRange range_;
    bool rangeUsed_ = false;
    bool marked_ = false;
    bool nanSeen_ = false;
    bool firstFill_ = true;
    bool stopped_ = false;
    bool grown_ = false;   // the buffer took fresh memory for this read
    size_t reserved_ = 0;  // samples of usual blocks: what the read expects to append
    // The road in pieces: where this read's samples start, the blocks decoded in place (those before the
    // first that was not where it was placed), the count of the last block, and what the pieces saw.
    size_t piecesFrom_ = 0;
    std::atomic<size_t> placedUpTo_{0};
    uint32_t lastCount_ = 0;
    TSampleRange pieceRange_;
    bool piecesUsed_ = false;
    size_t nanBlock_ = std::numeric_limits<size_t>::max();
};

// The signal key and record form of a request, or false when the channel cannot be read from the file.
bool ResolveRequest(const TSampleReadRequest& request, const TOpenedDataFile& file, TSignalKey& key,
                    TRecordForm& form) {
    const uint8_t kindCode = SignalKindCode(file.Format, request.ValueKind, request.TypeCode);
    int16_t keyChannel = request.ChannelNumber;
    if (request.ValueKind == kValueKindBit && file.Format != kFormatBinary80) {
        // The older formats number bit channels after the analog ones.
        TConnection* connection = nullptr;
        if (!GetChannelRecord(request.FileRow, request.ConnectionIndex, request.ChannelNumber, nullptr,
                              &connection))
            return false;
        keyChannel = static_cast<int16_t>(request.ChannelNumber - connection->AnalogChannelCount);
    }
    key = BuildSignalKey(file.Format, request.ConnectionNumber, kindCode, keyChannel);
    form = RecordFormOf(request.ValueKind, kindCode);
    return true;
}

// The opened file every request names, when it is a binary block file that can be read.
const TOpenedDataFile* ReadableFile(int row) {
    if (row < 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size())
        return nullptr;
    const TOpenedDataFile& file = OpenedDataFiles[static_cast<size_t>(row)];
    if (LowerAscii(file.FileName).find("online.cfg") != std::string::npos)
        return nullptr;  // never a data file
    if (!IsBinaryBlockFormat(file.Format) || !IsOpenDataFileHandle(file.Handle)) return nullptr;
    return &file;
}

// A block of a file read by several channels: the channel (its place in the list of channels read), the
// block in the channel's index order, and what the planning of the runs needs of it at hand.
struct TPlacedBlock {
    uint32_t Offset = 0;  // block offsets are 32-bit fields of the index
    uint32_t FirstBytes = 0;
    uint32_t Channel = 0;
    uint32_t Block = 0;
};

// The lists the runs of a load are planned with, kept on the loading thread from one load to the next, so
// that a reload plans in memory the process holds already (fresh pages cost more than the planning).
struct TRunPlanRoom {
    std::vector<TPlacedBlock> Placed;  // in file order
    std::vector<TPlacedBlock> Sorting;
};

// Lists in room.Placed the blocks of all channels that are not read alone, in file order; blocks at the
// same offset (a damaged index) in the order of their channels. A stable radix sort by the offsets' four
// bytes: a large file has tens of thousands of blocks, whose comparison sort cost milliseconds of the
// load's single-threaded start.
void PlaceBlocksInFileOrder(const std::vector<TChannelRead*>& channels, TRunPlanRoom& room) {
    std::vector<TPlacedBlock>& placed = room.Placed;
    placed.clear();
    size_t listed = 0;
    for (TChannelRead* channel : channels) listed += channel->blocks().size();
    placed.reserve(listed);
    for (uint32_t c = 0; c < channels.size(); ++c) {
        const std::vector<TBlockRef>& blocks = channels[c]->blocks();
        for (size_t b = 0; b < blocks.size(); ++b)
            if (!blocks[b].Read)
                placed.push_back({static_cast<uint32_t>(blocks[b].Offset),
                                  static_cast<uint32_t>(blocks[b].FirstBytes), c, static_cast<uint32_t>(b)});
    }
    std::vector<TPlacedBlock>& sorted = room.Sorting;
    sorted.resize(placed.size());
    for (int shift = 0; shift < 32; shift += 8) {
        std::array<size_t, 257> starts{};
        const auto digit = [shift](const TPlacedBlock& block) { return (block.Offset >> shift) & 0xFFu; };
        for (const TPlacedBlock& block : placed) ++starts[digit(block) + 1];
        if (std::find(starts.begin(), starts.end(), placed.size()) != starts.end()) continue;  // one digit
        for (size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
        for (const TPlacedBlock& block : placed) sorted[starts[digit(block)]++] = block;
        placed.swap(sorted);
    }
}

// Places the first bytes of every block that is not read alone in runs, in file order; room.Placed lists
// the blocks in file order, each run its stretch of them. The blocks learn their run when it is read.
void PlanRuns(const std::vector<TChannelRead*>& channels, std::vector<TV32Run>& runs, TRunPlanRoom& room) {
    PlaceBlocksInFileOrder(channels, room);
    const std::vector<TPlacedBlock>& placed = room.Placed;
    for (size_t p = 0; p < placed.size(); ++p) {
        const TPlacedBlock& block = placed[p];
        const int64_t offset = block.Offset;
        const int64_t end = offset + block.FirstBytes;
        if (!runs.empty()) {
            TV32Run& run = runs.back();
            const int64_t runEnd = run.Offset + static_cast<int64_t>(run.Bytes);
            if (offset <= runEnd + kRunGapBytes && static_cast<size_t>(end - run.Offset) <= RunBytes) {
                run.Bytes = std::max(run.Bytes, static_cast<size_t>(end - run.Offset));
                run.EndPlaced = p + 1;
                continue;
            }
        }
        runs.push_back({offset, block.FirstBytes, p, p + 1});
    }
}

// The ring of slots the runs are read into: run r goes into slot r % count once run r - count has no
// block left to decode. Runs take their slots in file order, and a block waits only for blocks before it
// in the file, so the earliest run with undecoded blocks can always go on.
class TSlotRing {
public:
    TSlotRing(TWindowRoom& room, const std::vector<TV32Run>& runs, int threads)
        : undecoded_(runs.size()), decoded_(runs.size()) {
        for (const TV32Run& run : runs) slotBytes_ = std::max(slotBytes_, run.Bytes);
        const size_t byMemory = slotBytes_ > 0 ? 2 * WindowBytes / slotBytes_ : 0;
        count_ = std::min(runs.size(), std::max(byMemory, 2 * static_cast<size_t>(std::max(threads, 1))));
        room.ensure(count_ * slotBytes_);
        bytes_ = room.data();
        for (size_t r = 0; r < runs.size(); ++r) undecoded_[r] = runs[r].EndPlaced - runs[r].FirstPlaced;
    }

    // The slot of run r, once its last user is done with it.
    uint8_t* take(size_t r) {
        if (r >= count_) decoded_[r - count_].wait(false, std::memory_order_acquire);
        return bytes_ + (r % count_) * slotBytes_;
    }

    // One block of run r has been decoded.
    void blockDecoded(size_t r) {
        if (undecoded_[r].fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        decoded_[r].store(true, std::memory_order_release);
        decoded_[r].notify_all();
    }

private:
    std::vector<std::atomic<size_t>> undecoded_;  // per run
    std::vector<std::atomic<bool>> decoded_;      // per run: its slot is free
    uint8_t* bytes_ = nullptr;
    size_t slotBytes_ = 0;
    size_t count_ = 0;
};

// A group takes this share of the bytes of the channels not yet grouped, divided among the threads (at
// least one channel): the first groups are large and read with few calls, the last ones small, so that a
// thread that the system sets aside near the end holds up the load by a small group only. Split by bytes,
// a few long channels make as many tasks as many short ones of the same bytes would.
constexpr size_t kGroupRoundsLeft = 2;

// The road of the block reads: chosen by the file and the channels, or one of the two for tests.
TBlockReadRoad ReadRoad = TBlockReadRoad::Chosen;

// Whether the file is in the system's cache: a spread sample of the blocks' first bytes says so.
bool InSystemCache(const TOpenedDataFile& file, const std::vector<std::unique_ptr<TChannelRead>>& channels) {
    constexpr size_t kCacheProbes = 256;
    size_t blocks = 0;
    for (const std::unique_ptr<TChannelRead>& channel : channels) blocks += channel->blocks().size();
    const size_t step = std::max<size_t>(1, blocks / kCacheProbes);
    size_t at = 0;  // the blocks of all channels counted one after another
    for (const std::unique_ptr<TChannelRead>& channel : channels) {
        const std::vector<TBlockRef>& list = channel->blocks();
        for (size_t b = (step - at % step) % step; b < list.size(); b += step)
            if (!DataFileByteCached(file.Handle, list[b].Offset)) return false;
        at += list.size();
    }
    return true;
}

// A group of channels reads its blocks with one call where they lie together: below this many channels a
// group, the calls take more time than the copies they make (a call costs as much as copying some 20 kB).
constexpr size_t kChannelsPerGroupRead = 4;

// The roads in groups of channels and in pieces read smaller parts all over the file (the blocks of a
// recorder's file take turns between the channels): cheap from the system's cache, dear from a disk. They
// are taken when the file is in the cache (a spread sample of the blocks' first bytes says so) and there
// are several threads: in groups when there are enough channels for groups of kChannelsPerGroupRead or more
// (kGroupRoundsLeft a thread), else in pieces, whose reads hold the blocks of every channel; in runs
// otherwise.
TBlockReadRoad RoadOf(const TOpenedDataFile& file, const std::vector<std::unique_ptr<TChannelRead>>& channels,
                      int threads) {
    if (ReadRoad != TBlockReadRoad::Chosen) return ReadRoad;
    if (threads < 2 || !InSystemCache(file, channels)) return TBlockReadRoad::InRuns;
    const size_t groups = kGroupRoundsLeft * static_cast<size_t>(threads);
    const bool floats =
        std::all_of(channels.begin(), channels.end(),
                    [](const std::unique_ptr<TChannelRead>& channel) { return channel->floats(); });
    if (channels.size() < kChannelsPerGroupRead * groups && floats) return TBlockReadRoad::InPieces;
    return channels.size() >= static_cast<size_t>(threads) ? TBlockReadRoad::ChannelGroups
                                                           : TBlockReadRoad::InRuns;
}

// Reads run r into `bytes` and hands each of its blocks to its channel.
void ReadRun(const TOpenedDataFile& file, const std::vector<TChannelRead*>& channels, const TV32Run& run,
             size_t r, const std::vector<TPlacedBlock>& placed, uint8_t* bytes, const TBlockDone& done) {
    const size_t got = ReadDataFileAt(file.Handle, run.Offset, bytes, run.Bytes);
    for (size_t p = run.FirstPlaced; p < run.EndPlaced; ++p) {
        const TPlacedBlock& block = placed[p];
        const size_t inRun = static_cast<size_t>(block.Offset - run.Offset);
        const size_t blockGot = got > inRun ? std::min<size_t>(got - inRun, block.FirstBytes) : 0;
        channels[block.Channel]->blockRead(block.Block, static_cast<uint32_t>(r), bytes + inRun, blockGot,
                                           done);
    }
}

// The runs of a group one after another into the same room.
void ReadGroupRuns(const TOpenedDataFile& file, const std::vector<TChannelRead*>& group,
                   const std::vector<TV32Run>& runs, const std::vector<TPlacedBlock>& placed,
                   uint8_t* bytes) {
    const TBlockDone done = [](const TBlockRef&) {};
    for (size_t r = 0; r < runs.size(); ++r) ReadRun(file, group, runs[r], r, placed, bytes, done);
}

// Reads the blocks of a group of channels on the calling thread in runs in file order, into memory that
// stays in the thread's cache; each block is decoded as soon as it is read (on one thread every block
// finds the channel's earlier blocks decoded).
// A task of the workers must not throw: a failure to get memory for the plan or a run ends the read of
// every channel of the group.
void ReadGroupInRuns(const TOpenedDataFile& file, const std::vector<TChannelRead*>& group) {
    try {
        std::vector<TV32Run> runs;
        TRunPlanRoom room;
        PlanRuns(group, runs, room);
        std::vector<uint8_t>& bytes = ThreadBuffers().Run;
        size_t longest = 0;
        for (const TV32Run& run : runs) longest = std::max(longest, run.Bytes);
        if (bytes.size() < longest) bytes.resize(longest);
        ReadGroupRuns(file, group, runs, room.Placed, bytes.data());
    } catch (...) {
        for (TChannelRead* channel : group) channel->fail(std::current_exception());
    }
}

// Neighbouring channels (by the file offset of their first blocks) make a group, and each group is one task
// of the workers, the groups smaller toward the end: a thread reads the blocks of its group that lie
// together (the blocks of a recorder's file take turns between the channels) with one read, and no group
// waits for another, nor a thread for one that the system has set aside.
void ReadChannelGroups(const TOpenedDataFile& file,
                       const std::vector<std::unique_ptr<TChannelRead>>& channels, TLoadWorkers& workers,
                       const std::function<std::function<void(size_t)>(size_t)>& reading) {
    std::vector<TChannelRead*> byPlace;
    for (const std::unique_ptr<TChannelRead>& channel : channels) byPlace.push_back(channel.get());
    const auto firstOffset = [](TChannelRead* channel) {
        return channel->blocks().empty() ? int64_t{0} : channel->blocks().front().Offset;
    };
    std::stable_sort(byPlace.begin(), byPlace.end(),
                     [&](TChannelRead* a, TChannelRead* b) { return firstOffset(a) < firstOffset(b); });
    const auto bytesOf = [](TChannelRead* channel) {
        int64_t bytes = 0;
        for (const TBlockRef& block : channel->blocks()) bytes += static_cast<int64_t>(block.FirstBytes) + 1;
        return bytes;
    };
    std::vector<int64_t> channelBytes(byPlace.size());
    int64_t left = 0;
    for (size_t k = 0; k < byPlace.size(); ++k) left += channelBytes[k] = bytesOf(byPlace[k]);
    const int64_t share = static_cast<int64_t>(kGroupRoundsLeft) * workers.threads();
    std::vector<std::vector<TChannelRead*>> tasks;
    for (size_t first = 0; first < byPlace.size();) {
        const int64_t wanted = (left + share - 1) / share;
        size_t end = first;
        int64_t bytes = 0;
        while (end < byPlace.size() && (end == first || bytes + channelBytes[end] <= wanted))
            bytes += channelBytes[end++];
        tasks.emplace_back(byPlace.begin() + static_cast<std::ptrdiff_t>(first),
                           byPlace.begin() + static_cast<std::ptrdiff_t>(end));
        left -= bytes;
        first = end;
    }
    // The progress counts the channels of the groups ended (the groups are taken in order), not the groups.
    const std::function<void(size_t)> report = reading(byPlace.size());
    std::function<void(size_t)> waiting;
    std::vector<size_t> channelsBefore(tasks.size() + 1, 0);
    for (size_t k = 0; k < tasks.size(); ++k) channelsBefore[k + 1] = channelsBefore[k] + tasks[k].size();
    if (report) waiting = [&](size_t ended) { report(channelsBefore[std::min(ended, tasks.size())]); };
    workers.run(
        tasks.size(), [&](size_t k) { ReadGroupInRuns(file, tasks[k]); }, waiting);
}

// The file is read in runs in file order, each run by one worker, which decodes the run's blocks while
// their bytes are in its cache; a block whose channel has an earlier block still to decode is decoded by
// the thread that gets there. One pass over the file in large reads: the road from a disk.
void ReadInRuns(const TOpenedDataFile& file, const std::vector<std::unique_ptr<TChannelRead>>& channels,
                TLoadWorkers& workers, const std::function<std::function<void(size_t)>(size_t)>& reading) {
    std::vector<TChannelRead*> all;
    for (const std::unique_ptr<TChannelRead>& channel : channels) all.push_back(channel.get());
    std::vector<TV32Run> runs;
    thread_local TRunPlanRoom planRoom;
    PlanRuns(all, runs, planRoom);
    const std::vector<TPlacedBlock>& placed = planRoom.Placed;
    thread_local TWindowRoom room;
    TSlotRing ring(room, runs, workers.threads());
    const TBlockDone done = [&](const TBlockRef& block) {
        if (block.Run != kReadAlone) ring.blockDecoded(block.Run);
    };
    workers.run(
        runs.size(), [&](size_t r) { ReadRun(file, all, runs[r], r, placed, ring.take(r), done); },
        reading(runs.size()));
}

// The road in pieces (TChannelRead::placeBlocks): the runs of every channel that can be placed are cut by
// bytes into kGroupRoundsLeft pieces a thread, each one task that reads its runs in file order and decodes
// every block it read to its place; then each channel ends on a worker of its own. A few long channels are
// so read with as few calls as many short ones.
void ReadInPieces(const TOpenedDataFile& file, const std::vector<std::unique_ptr<TChannelRead>>& channels,
                  TLoadWorkers& workers, const std::function<std::function<void(size_t)>(size_t)>& reading) {
    // A shown load keeps the window answering while the buffers are sized and the channels end.
    std::function<void(size_t)> answering;
    if (LoadProgressWanted()) answering = [](size_t) { KeepLoadResponsive(); };
    workers.run(
        channels.size(), [&](size_t k) { channels[k]->placeBlocks(); }, answering);
    std::vector<TChannelRead*> placedChannels;
    for (const std::unique_ptr<TChannelRead>& channel : channels)
        if (channel->placed()) placedChannels.push_back(channel.get());
    std::vector<TV32Run> runs;
    thread_local TRunPlanRoom planRoom;
    try {
        PlanRuns(placedChannels, runs, planRoom);
    } catch (...) {  // no plan: every channel is read whole when it ends
        runs.clear();
        for (TChannelRead* channel : placedChannels) channel->endPlacingAt(0);
    }
    const std::vector<TPlacedBlock>& placed = planRoom.Placed;
    size_t runBytes = 0;
    for (const TV32Run& run : runs) runBytes += run.Bytes;
    const size_t pieces = std::min(runs.size(), kGroupRoundsLeft * static_cast<size_t>(workers.threads()));
    std::vector<size_t> firstRuns{0};  // piece k reads runs [firstRuns[k], firstRuns[k + 1])
    size_t bytes = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        bytes += runs[r].Bytes;
        if (bytes * pieces >= runBytes * firstRuns.size() && r + 1 < runs.size()) firstRuns.push_back(r + 1);
    }
    firstRuns.push_back(runs.size());
    const size_t tasks = firstRuns.size() - 1;
    workers.run(
        runs.empty() ? 0 : tasks,
        [&](size_t k) {
            const size_t firstRun = firstRuns[k];
            const size_t endRun = firstRuns[k + 1];
            try {
                std::vector<TPieceMarks> marks(placedChannels.size());
                size_t longest = 0;
                for (size_t r = firstRun; r < endRun; ++r) longest = std::max(longest, runs[r].Bytes);
                std::vector<uint8_t>& room = ThreadBuffers().Run;
                if (room.size() < longest) room.resize(longest);
                for (size_t r = firstRun; r < endRun; ++r) {
                    const TV32Run& run = runs[r];
                    // A run whose blocks are all to be decoded anew (their channels' placing ended before
                    // them, as in a file whose records stand for several samples) is not read.
                    bool wanted = false;
                    for (size_t p = run.FirstPlaced; p < run.EndPlaced && !wanted; ++p)
                        wanted = placedChannels[placed[p].Channel]->placesBlock(placed[p].Block);
                    if (!wanted) continue;
                    const size_t got = ReadDataFileAt(file.Handle, run.Offset, room.data(), run.Bytes);
                    for (size_t p = run.FirstPlaced; p < run.EndPlaced; ++p) {
                        const TPlacedBlock& block = placed[p];
                        const size_t inRun = static_cast<size_t>(block.Offset - run.Offset);
                        const size_t blockGot =
                            got > inRun ? std::min<size_t>(got - inRun, block.FirstBytes) : 0;
                        placedChannels[block.Channel]->decodePlaced(block.Block, room.data() + inRun,
                                                                    blockGot, marks[block.Channel]);
                    }
                }
                for (size_t c = 0; c < placedChannels.size(); ++c) placedChannels[c]->addPieceMarks(marks[c]);
            } catch (...) {  // the piece's blocks are read when their channels end
                for (size_t p = runs[firstRun].FirstPlaced; p < runs[endRun - 1].EndPlaced; ++p)
                    placedChannels[placed[p].Channel]->endPlacingAt(placed[p].Block);
            }
        },
        reading(tasks));
    workers.run(
        channels.size(), [&](size_t k) { channels[k]->endPieces(); }, answering);
}

}  // namespace

void ReadChannelsV32(std::vector<TChannelReadV32>& reads, TLoadWorkers& workers) {
    if (reads.empty()) return;
    const TOpenedDataFile* file = ReadableFile(reads.front().Request.FileRow);
    if (file == nullptr) return;
    const std::shared_ptr<const TBlockIndex> index = BlockIndexOfFile(reads.front().Request.FileRow);
    // No usable address book (a file the server is still writing has none yet): nothing to read, and
    // no mark either.
    if (index->status() != TIndexStatus::Ok) return;

    // Set up on this thread: the key of each channel and its buffer. The channels' blocks are then listed
    // side by side (a large file has tens of thousands), and the room for their samples is made on this
    // thread again, so that the buffers' memory comes from where it always does.
    struct TListing {
        std::unique_ptr<TChannelRead> Channel;
        TSignalKey Key;
        TChannelReadV32* Read = nullptr;
        std::exception_ptr Failure;
    };
    std::vector<TListing> listings;
    for (TChannelReadV32& read : reads) {
        const TSampleReadRequest& request = read.Request;
        TSignalKey key;
        TRecordForm form;
        if (!IsValidBufferIndex(request.BufferIndex) || !ResolveRequest(request, *file, key, form) ||
            !EnsureSampleBuffer(request.BufferIndex))
            continue;
        try {
            auto channel = std::make_unique<TChannelRead>(request, *file, form, read);
            channel->reserveBlockList(*index, key);
            listings.push_back({std::move(channel), key, &read, {}});
        } catch (...) {
            read.Failure = std::current_exception();
        }
    }
    workers.run(listings.size(), [&](size_t k) {
        TListing& listing = listings[k];
        try {
            listing.Channel->listBlocks(*index, listing.Key);
        } catch (...) {
            listing.Failure = std::current_exception();
        }
    });
    std::vector<std::unique_ptr<TChannelRead>> planned;
    for (TListing& listing : listings) {
        try {
            if (listing.Failure) std::rethrow_exception(listing.Failure);
            listing.Channel->reserve();
            planned.push_back(std::move(listing.Channel));
        } catch (...) {
            listing.Read->Failure = std::current_exception();
        }
    }

    // A load that shows its progress lets the window answer while the workers fault in the buffers' fresh
    // memory (about as much work as the reading on a first load, next to none on a reload) and then read
    // and decode the blocks.
    constexpr double kPopulateShare = 0.4;
    const bool progress = LoadProgressWanted();
    std::function<void(size_t)> populating;
    if (progress)
        populating = [&](size_t ended) {
            ReportLoadProgress(kPopulateShare * static_cast<double>(ended) /
                               static_cast<double>(planned.size()));
        };
    const auto reading = [progress](size_t tasks) {
        std::function<void(size_t)> report;
        if (progress)
            report = [tasks](size_t ended) {
                ReportLoadProgress(kPopulateShare + (1 - kPopulateShare) * static_cast<double>(ended) /
                                                        static_cast<double>(tasks));
            };
        return report;
    };
    workers.run(
        planned.size(), [&](size_t k) { planned[k]->populate(); }, populating);
    switch (RoadOf(*file, planned, workers.threads())) {
        case TBlockReadRoad::ChannelGroups:
            ReadChannelGroups(*file, planned, workers, reading);
            break;
        case TBlockReadRoad::InPieces:
            ReadInPieces(*file, planned, workers, reading);
            break;
        default:
            ReadInRuns(*file, planned, workers, reading);
    }
    // Every buffer's samples of the file are complete: each ends on a worker of its own.
    std::function<void(size_t)> finishing;
    if (LoadProgressWanted()) finishing = [](size_t) { KeepLoadResponsive(); };
    workers.run(
        planned.size(), [&](size_t k) { planned[k]->finish(); }, finishing);
    ReportLoadProgress(1);
}

void SetBlockReadRoad(TBlockReadRoad road) {
    ReadRoad = road;
}

void SetBlockReadSizes(size_t windowBytes, size_t runBytes) {
    WindowBytes = windowBytes > 0 ? windowBytes : kWindowBytes;
    RunBytes = runBytes > 0 ? runBytes : kRunBytes;
}

void ReadChannelSamplesV32(const TSampleReadRequest& request) {
    std::vector<TChannelReadV32> reads(1);
    reads[0].Request = request;
    TLoadWorkers alone(1);
    ReadChannelsV32(reads, alone);
    if (reads[0].Failure) std::rethrow_exception(reads[0].Failure);
}

}  // namespace qor
