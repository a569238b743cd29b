#include "datasources/CompressedReaders.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "datasources/ChannelLookups.h"
#include "datasources/CompressedIndex.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/LoadEffects.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/SampleTarget.h"
#include "datasources/SeriesInflate.h"
#include "datasources/SeriesSizes.h"
#include "datasources/ViewRange.h"
#include "model/DateTime.h"
#include "model/LogWriter.h"
#include "model/TextFields.h"
#include "platform/ByteLayout.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr size_t kRunHeadBytes = 28;  // format 88: three runs and the stream length
constexpr int kRunCount = 3;
constexpr size_t kMaxBufferSamples = INT32_MAX;  // SampleCount is 32 bits wide

// Whether count more samples after the first `first` still fit one buffer.
bool FitsBuffer(size_t first, uint64_t count) {
    return first <= kMaxBufferSamples && count <= kMaxBufferSamples - first;
}

// What reading one index entry led to.
enum class EntryOutcome {
    NextEntry,   // nothing placed that ends the search: go on with the next matching entry
    Placed,      // a stream inflated: its samples are placed and the search ends
    Unreadable,  // the series could not be read whole: the reader ends (what it placed stays)
    NotInflated  // the stream did not inflate: the reader ends with false
};

// The streams of all series in memory at once, whatever the number of threads reading them, take at most
// this much (a single stream above it is read alone), in rooms kept from one series and one load to the
// next: the memory a load takes beside the curve buffers does not grow with the length of a channel, nor
// with the loads (rooms taken anew on each load's new threads were left behind in their malloc arenas).
constexpr size_t kStreamBudgetBytes = size_t{28} << 20;

class TStreamRooms {
public:
    // A room for a stream of `bytes`, once the streams held leave room for it in the budget.
    std::vector<uint8_t> take(size_t bytes) {
        std::unique_lock<std::mutex> lock(lock_);
        freed_.wait(lock, [&] {
            return held_ == 0 || bytes <= kStreamBudgetBytes - std::min(held_, kStreamBudgetBytes);
        });
        held_ += bytes;
        std::vector<uint8_t> room;
        if (!kept_.empty()) {
            auto fits = std::find_if(kept_.begin(), kept_.end(), [bytes](const std::vector<uint8_t>& k) {
                return k.capacity() >= bytes;
            });
            if (fits == kept_.end()) fits = kept_.begin();
            room.swap(*fits);
            kept_.erase(fits);
        }
        lock.unlock();
        if (room.capacity() < bytes) {
            // A kept room too small is let go before a larger one is taken, and the larger one takes a little
            // more than this stream, so that the streams of one file, of nearly the same length, find it
            // large enough from then on (a room grown for each of them left its smaller memory behind).
            std::vector<uint8_t>().swap(room);
            constexpr size_t kRoomStep = size_t{64} << 10;
            try {
                room.reserve((bytes + bytes / 32 + kRoomStep - 1) / kRoomStep * kRoomStep);
            } catch (const std::bad_alloc&) {
                // Left to the read of the stream, which tells the reader's failure (the budget is given
                // back by the hold).
            }
        }
        return room;
    }

    // Gives back the room of a stream of `bytes`; it is kept while the kept rooms fit the budget.
    void give(size_t bytes, std::vector<uint8_t>&& room) {
        {
            const std::lock_guard<std::mutex> lock(lock_);
            held_ -= bytes;
            size_t kept = room.capacity();
            for (const std::vector<uint8_t>& k : kept_) kept += k.capacity();
            if (kept <= kStreamBudgetBytes) kept_.push_back(std::move(room));
        }
        freed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable freed_;
    size_t held_ = 0;
    std::vector<std::vector<uint8_t>> kept_;
};

TStreamRooms& StreamRooms() {
    static TStreamRooms rooms;
    return rooms;
}

// A series' stream in memory, within the budget, from its read to the end of its inflation.
class TStreamHold {
public:
    explicit TStreamHold(int64_t bytes)
        : bytes_(bytes > 0 ? static_cast<size_t>(bytes) : 0), room_(StreamRooms().take(bytes_)) {}
    ~TStreamHold() { StreamRooms().give(bytes_, std::move(room_)); }
    TStreamHold(const TStreamHold&) = delete;
    TStreamHold& operator=(const TStreamHold&) = delete;

    std::vector<uint8_t>& bytes() { return room_; }

private:
    const size_t bytes_;
    std::vector<uint8_t> room_;
};

struct TCompressedRun {
    int32_t Count = 0;
    float Value = 0;
};

class CompressedChannelRead {
public:
    CompressedChannelRead(const TSampleReadRequest& request, bool runHeads)
        : request_(request), runHeads_(runHeads) {}

    bool run();

private:
    bool resolveChannel();
    EntryOutcome readEntry(const TChannelIndexEntry& entry);
    EntryOutcome readRunSeries(const TChannelIndexEntry& entry);
    EntryOutcome readPlainSeries(const TChannelIndexEntry& entry);
    bool readStream(uint64_t offset, int64_t length, std::vector<uint8_t>& bytes) const;
    bool offsetWithinStreams(uint64_t offset, int64_t length) const;
    EntryOutcome placeInflated(const TInflateOutcome& outcome, size_t base, size_t before,
                               size_t streamLength);
    EntryOutcome inflateNumbers(const std::vector<uint8_t>& stream, size_t base, size_t first, size_t before,
                                size_t runSamples, const TSeriesSizeClaim& size);
    EntryOutcome inflateTexts(const std::vector<uint8_t>& stream);
    size_t placementIndex() const;
    void finishNumbers(size_t first, const TChannelIndexEntry& entry, bool entryRange);
    void widenByEntry(const TChannelIndexEntry& entry);
    void startRange();
    void updateTimeRange() const;

    uint64_t declaredSamples() const;
    EntryOutcome seriesUnreadable() const;
    EntryOutcome streamNotInflated(const TInflateOutcome& outcome, int64_t length, size_t readLength) const;

    const TSampleReadRequest& request_;
    const bool runHeads_;  // format 88
    TOpenedDataFile* file_ = nullptr;
    std::shared_ptr<const TCompressedFileIndex> index_;
    uint8_t kindCode_ = 0;
    int16_t keyChannel_ = 0;
    bool text_ = false;
    bool bit_ = false;
    bool scaled_ = false;
    bool rangeStarted_ = false;
    size_t startIndex_ = 0;
    TSampleTarget target_;
    TSeriesKey seriesKey_;
};

bool CompressedChannelRead::resolveChannel() {
    text_ = request_.ValueKind == 7;
    bit_ = request_.ValueKind == 9;
    if (!PrepareSampleTarget(request_.BufferIndex, text_, target_)) return false;
    file_ = OpenedReaderRow(request_.FileRow);
    if (file_ == nullptr) return false;
    const int16_t format = file_->Format;
    if (format != kFormatCompressed70 && format != kFormatCompressed86 && format != kFormatCompressed88)
        return false;
    TConnection* connection = nullptr;
    const int16_t connectionIndex =
        GetConnectionByNumber(request_.FileRow, request_.ConnectionNumber, &connection);
    if (!GetChannelRecord(request_.FileRow, connectionIndex, request_.ChannelNumber, nullptr, &connection))
        return false;
    if (!CompressedKindCode(format, request_.ValueKind, kindCode_)) return false;
    keyChannel_ = request_.ChannelNumber;
    if (format == kFormatCompressed70 && bit_)
        keyChannel_ = static_cast<int16_t>(request_.ChannelNumber - connection->AnalogChannelCount);
    if (!text_)
        seriesKey_ = {FileIdentityOf(*file_), request_.ConnectionNumber, kindCode_, keyChannel_,
                      request_.PeriodMs};
    scaled_ = !text_ && !bit_ && (request_.Offset != 0.0f || request_.Gain != 1.0f);
    // Without a text width or a sample period the samples have no size or no place: nothing to read.
    if (text_ && request_.Len == 0) return false;
    const double period = request_.PeriodMs;
    if (!std::isfinite(period) || period <= 0) return false;
    const double start = std::nearbyint(request_.StartOffsetMs / period);  // halves to even
    startIndex_ = std::isfinite(start) && start > 0
                      ? static_cast<size_t>(std::min(start, double(kMaxSeriesSamples)))
                      : 0;
    return true;
}

bool CompressedChannelRead::run() {
    if (!resolveChannel()) return true;
    index_ = CompressedIndexOfRow(request_.FileRow);
    if (!index_) return true;
    // These readers never mark a file damaged: an index that cannot be used, or an entry cut off by
    // its end, gives no samples from this file.
    if (index_->State == TCompressedIndexState::Damaged) return true;
    for (const TIndexKeyMatch& match : index_->find(request_.ConnectionNumber, kindCode_, keyChannel_)) {
        if (!match.Complete) return true;
        const EntryOutcome outcome = readEntry(match.Entry);
        if (outcome == EntryOutcome::NotInflated) return false;
        if (outcome == EntryOutcome::Unreadable) return true;
        if (outcome == EntryOutcome::Placed) break;
    }
    updateTimeRange();
    return true;
}

EntryOutcome CompressedChannelRead::readEntry(const TChannelIndexEntry& entry) {
    const EntryOutcome outcome = runHeads_ ? readRunSeries(entry) : readPlainSeries(entry);
    FinishSampleTarget(target_);
    return outcome;
}

// Whether a series part lies whole before the index.
bool CompressedChannelRead::offsetWithinStreams(uint64_t offset, int64_t length) const {
    return length > 0 && offset <= static_cast<uint64_t>(index_->IndexStart) &&
           static_cast<uint64_t>(length) <= static_cast<uint64_t>(index_->IndexStart) - offset;
}

// The bytes of a series part; false when they do not lie whole before the index.
bool CompressedChannelRead::readStream(uint64_t offset, int64_t length, std::vector<uint8_t>& bytes) const {
    bytes.clear();
    if (!offsetWithinStreams(offset, length)) return false;
    return ReadDataFileBytes(file_->Handle, static_cast<int64_t>(offset), static_cast<size_t>(length), bytes);
}

EntryOutcome CompressedChannelRead::seriesUnreadable() const {
    if (request_.Owner != nullptr)
        MakeOrDeferLoadEffect([owner = reinterpret_cast<TOwnerWindow>(request_.Owner),
                               number = request_.ConnectionNumber, channel = request_.ChannelNumber] {
            ShowMessageBox(owner, MessageBoxText(LangSection::Message, 0),
                           MessageBoxText(LangSection::Message, 59) + FormatChannelId(number, channel) +
                               MessageBoxText(LangSection::Message, 60),
                           TMessageIcon::Information);
        });
    return EntryOutcome::Unreadable;
}

EntryOutcome CompressedChannelRead::streamNotInflated(const TInflateOutcome& outcome, int64_t length,
                                                      size_t readLength) const {
    std::string text = ShownFileName(file_->FileName) + ", port=" + std::to_string(request_.ConnectionNumber) +
                       ", No=" + std::to_string(request_.ChannelNumber);
    if (!runHeads_)
        text += ", Len=" + std::to_string(length) + ", ReadLen=" + std::to_string(readLength) + "!";
    if (outcome.Result == TInflateResult::OutOfMemory) text += " (out of memory)";
    MakeOrDeferLoadEffect([text] { WriteLogLine(true, "DeCompressBuf.Error", 1000, text); });
    return EntryOutcome::NotInflated;
}

size_t CompressedChannelRead::placementIndex() const {
    const size_t held = text_ ? target_.Strings->size() : target_.Values->size();
    return held == 0 ? startIndex_ : held;
}

EntryOutcome CompressedChannelRead::readPlainSeries(const TChannelIndexEntry& entry) {
    // The size is asked for, and the room of a known size taken (its zeros written), before the stream is
    // held: a series that waits for another of its family to measure its size holds none of the streams'
    // budget meanwhile, and the streams in memory wait for their inflation alone.
    const TSeriesSizeClaim size(seriesKey_, file_->FrameCount, file_->Clock);
    const size_t before = text_ ? 0 : target_.Values->size();
    const size_t first = text_ ? 0 : placementIndex();
    if (!text_ && entry.SeriesLength > 0) {
        const auto length = static_cast<size_t>(entry.SeriesLength);
        PrepareSeriesRoom(*target_.Values, first, size.samples(), length);
        // A series of a known size is read into the end of its own room and inflated there: no stream room,
        // and so no wait for the streams' budget either.
        const auto read = [&](uint8_t* into) {
            return offsetWithinStreams(entry.SeriesOffset, entry.SeriesLength) &&
                   ReadDataFileAt(file_->Handle, static_cast<int64_t>(entry.SeriesOffset), into, length) ==
                       length;
        };
        TInflateOutcome inPlace;
        if (InflateSeriesInPlace(length, read, *target_.Values, first, size.samples(), inPlace)) {
            const EntryOutcome outcome = placeInflated(inPlace, first, before, length);
            if (outcome == EntryOutcome::Placed && target_.Values->size() > first)
                finishNumbers(first, entry, true);
            return outcome;
        }
    }
    TStreamHold hold(entry.SeriesLength);
    std::vector<uint8_t>& stream = hold.bytes();
    if (!readStream(entry.SeriesOffset, entry.SeriesLength, stream)) {
        if (!text_) target_.Values->resize(before);
        return seriesUnreadable();
    }
    if (text_) return inflateTexts(stream);
    const EntryOutcome outcome = inflateNumbers(stream, first, first, before, 0, size);
    if (outcome == EntryOutcome::Placed && target_.Values->size() > first) finishNumbers(first, entry, true);
    return outcome;
}

EntryOutcome CompressedChannelRead::readRunSeries(const TChannelIndexEntry& entry) {
    if (!scaled_) widenByEntry(entry);
    std::vector<uint8_t> head;
    if (!readStream(entry.SeriesOffset, kRunHeadBytes, head)) return seriesUnreadable();
    TCompressedRun runs[kRunCount];
    int64_t runTotal = 0;
    for (int k = 0; k < kRunCount; ++k) {
        runs[k].Count = getLE<int32_t>(head.data(), 8 * k);
        runs[k].Value = getLE<float>(head.data(), 8 * k + 4);
        runTotal += runs[k].Count;
    }
    const int32_t streamLength = getLE<int32_t>(head.data(), 24);
    // Counts below 0, or a stream longer than the buffer the entry declares for it, do not fit the layout.
    const bool runsFit = runs[0].Count >= 0 && runs[1].Count >= 0 && runs[2].Count >= 0;
    if (!runsFit || streamLength > entry.SeriesLength) return EntryOutcome::NextEntry;
    const TSeriesSizeClaim size(seriesKey_, file_->FrameCount, file_->Clock);
    TStreamHold hold(streamLength);
    std::vector<uint8_t>& stream = hold.bytes();
    stream.clear();
    if (streamLength > 0 && !readStream(uint64_t{entry.SeriesOffset} + kRunHeadBytes, streamLength, stream))
        return seriesUnreadable();
    if (text_) return streamLength > 0 ? inflateTexts(stream) : EntryOutcome::NextEntry;

    const size_t before = target_.Values->size();
    const size_t first = placementIndex();
    // Runs cost a few bytes each yet stand for any number of samples: they may not declare more than
    // the file's header says a channel holds.
    if (static_cast<uint64_t>(runTotal) > declaredSamples() ||
        !FitsBuffer(first, static_cast<uint64_t>(runTotal)))
        return EntryOutcome::NextEntry;
    if (runTotal > 0) {
        std::vector<float>& values = *target_.Values;
        values.resize(first);
        values.reserve(first + static_cast<size_t>(runTotal));
        for (const TCompressedRun& run : runs)
            values.insert(values.end(), static_cast<size_t>(run.Count), run.Value);
    }
    if (streamLength > 0) {
        const EntryOutcome outcome = inflateNumbers(stream, first, first + static_cast<size_t>(runTotal),
                                                    before, static_cast<size_t>(runTotal), size);
        if (outcome == EntryOutcome::Placed && target_.Values->size() > first)
            finishNumbers(first, entry, false);
        return outcome;
    }
    // No stream: the runs stand alone and further entries of the channel follow them.
    if (runTotal == 0)
        target_.Values->resize(before);
    else
        finishNumbers(first, entry, false);
    return EntryOutcome::NextEntry;
}

// Inflates a stream into the samples from `first` on; this entry's samples begin at `base` (before the
// `runSamples` of the runs of format 88), and `before` is what the buffer held before the entry. The
// stream goes straight into the buffer, in a room of the size the series is expected to hold; when nothing
// tells that size, the stream is measured first (and the size learnt for the rest of its family), so that
// no room is guessed, grown or trimmed.
EntryOutcome CompressedChannelRead::inflateNumbers(const std::vector<uint8_t>& stream, size_t base,
                                                   size_t first, size_t before, size_t runSamples,
                                                   const TSeriesSizeClaim& size) {
    std::vector<float>& values = *target_.Values;
    if (!FitsBuffer(first, kMaxSeriesSamples)) {
        values.resize(before);
        return EntryOutcome::Unreadable;
    }
    size_t streamSamples = size.samples() > runSamples ? size.samples() - runSamples : 0;
    if (size.samples() == 0) {
        const TInflateOutcome measured = MeasureInflatedBytes(stream.data(), stream.size());
        if (measured.Result != TInflateResult::Inflated) {
            values.resize(before);
            return streamNotInflated(measured, static_cast<int64_t>(stream.size()), stream.size());
        }
        streamSamples = (measured.Bytes + sizeof(float) - 1) / sizeof(float);
        LearnSeriesSamples(seriesKey_, runSamples + measured.Bytes / sizeof(float));
    }
    const TInflateOutcome outcome = InflateSeries(stream.data(), stream.size(), values, first, streamSamples);
    return placeInflated(outcome, base, before, stream.size());
}

// What an inflation into the samples from this entry's `base` on leaves: the samples kept and their size
// learnt, or the buffer back at `before` for a stream that failed or held nothing.
EntryOutcome CompressedChannelRead::placeInflated(const TInflateOutcome& outcome, size_t base, size_t before,
                                                  size_t streamLength) {
    std::vector<float>& values = *target_.Values;
    if (outcome.Result != TInflateResult::Inflated) {
        values.resize(before);
        return streamNotInflated(outcome, static_cast<int64_t>(streamLength), streamLength);
    }
    if (outcome.Bytes == 0) {  // an empty stream adds nothing, not even the runs before it
        values.resize(before);
        return EntryOutcome::NextEntry;
    }
    // A stream of fewer bytes than one sample still ends the search, but places nothing.
    if (values.size() == base)
        values.resize(before);
    else
        LearnSeriesSamples(seriesKey_, values.size() - base);
    return EntryOutcome::Placed;
}

EntryOutcome CompressedChannelRead::inflateTexts(const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> bytes;
    const TInflateOutcome outcome = InflateSeries(stream.data(), stream.size(), bytes, 0);
    if (outcome.Result != TInflateResult::Inflated)
        return streamNotInflated(outcome, static_cast<int64_t>(stream.size()), stream.size());
    if (outcome.Bytes == 0) return EntryOutcome::NextEntry;
    const size_t width = request_.Len;
    const size_t count = bytes.size() / width;
    if (count == 0) return EntryOutcome::Placed;
    std::vector<std::string>& strings = *target_.Strings;
    const size_t first = placementIndex();
    if (count > kMaxTextSeriesSamples || !FitsBuffer(first, count)) return EntryOutcome::Placed;
    strings.resize(first);
    strings.reserve(first + count);
    for (size_t i = 0; i < count; ++i) strings.push_back(CurveTextSample(bytes.data() + i * width, width));
    return EntryOutcome::Placed;
}

void CompressedChannelRead::startRange() {
    if (rangeStarted_) return;
    rangeStarted_ = true;
    StartDataRangeIfEmpty(target_);
}

void CompressedChannelRead::widenByEntry(const TChannelIndexEntry& entry) {
    startRange();
    WidenDataRange(*target_.Info, static_cast<double>(entry.MaxValue));
    WidenDataRange(*target_.Info, static_cast<double>(entry.MinValue));
}

// The new samples [first, end) of a number or bit series: numbers are scaled and widen the range, or
// (unscaled) the entry's own extremes do. The samples are not inspected otherwise: a NaN stays, and the
// range, the drawing and the statistics pass over it.
void CompressedChannelRead::finishNumbers(size_t first, const TChannelIndexEntry& entry, bool entryRange) {
    float* begin = target_.Values->data() + first;
    float* end = target_.Values->data() + target_.Values->size();
    if (bit_) return;
    TCurveBufferInfo& info = *target_.Info;
    if (scaled_) {
        const float offset = request_.Offset;
        const float gain = request_.Gain;
        for (float* at = begin; at != end; ++at) *at = (*at - offset) * gain;
        startRange();
        WidenDataRange(info, begin, end);
        return;
    }
    if (entryRange) widenByEntry(entry);
}

// The most samples one channel of this file can hold by its header: the declared frames at the channel's
// period (a connection may sample faster than the frame clock), with room for a last run that reaches
// past the final frame; never more than the fixed bound of a series.
uint64_t CompressedChannelRead::declaredSamples() const {
    const double clock = file_->Clock;
    const double period = request_.PeriodMs;
    double perFrame = clock > 0 && period > 0 ? std::ceil(clock / period) : 1.0;
    perFrame = std::clamp(std::isfinite(perFrame) ? perFrame : 1.0, 1.0, 1000.0);
    const double frames = std::max(0, file_->FrameCount);
    return static_cast<uint64_t>(
        std::min(frames * perFrame + 65536.0, static_cast<double>(kMaxSeriesSamples)));
}

// The data window widened by the buffer's samples as this read leaves them (kept for later, with the
// count of now, while reads run side by side).
void CompressedChannelRead::updateTimeRange() const {
    const TCurveBufferInfo& info = *target_.Info;
    if (info.SampleCount <= 0 || OpenedDataFileCount <= 0 || OpenedDataFiles.empty()) return;
    MakeOrDeferLoadEffect([buffer = target_.Info, count = info.SampleCount, period = request_.PeriodMs] {
        if (OpenedDataFileCount <= 0 || OpenedDataFiles.empty()) return;
        buffer->StartTime = OpenedDataFiles[0].StartTime;
        if (buffer->StartTime + 1.0 / kMsPerDay < DataBeginTime) {
            DataBeginTime = buffer->StartTime;
            SetViewRange(DataBeginTime, ViewRangeNow().End);
        }
        const double span = (static_cast<double>(count) - 1.0) * period;
        if (buffer->StartTime + (span - 1.0) / kMsPerDay > DataEndTime) {
            DataEndTime = buffer->StartTime + span / kMsPerDay;
            SetViewRange(ViewRangeNow().Begin, DataEndTime);
        }
    });
}

}  // namespace

bool ReadCompressedChannelV70(const TSampleReadRequest& request) {
    return GuardSampleRead("ReadChannelSamplesV70", request.BufferIndex,
                           [&] { return CompressedChannelRead(request, false).run(); });
}

bool ReadCompressedChannelV88(const TSampleReadRequest& request) {
    return GuardSampleRead("ReadChannelSamplesV88", request.BufferIndex,
                           [&] { return CompressedChannelRead(request, true).run(); });
}

void ReadChannelSamplesV70(const TSampleReadRequest& request) {
    (void)ReadCompressedChannelV70(request);
}

void ReadChannelSamplesV88(const TSampleReadRequest& request) {
    (void)ReadCompressedChannelV88(request);
}

}  // namespace qor
