#include "datasources/LiveHistory.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "datasources/OnlineState.h"
#include "datasources/PageAdvice.h"
#include "model/CurveModel.h"
#include "model/TimeStampRevisions.h"

namespace qor {

namespace {

// The rounds ahead whose pages are faulted in after a cycle, and at least this many bytes of each array.
constexpr size_t kRoundsAhead = 4;
constexpr size_t kLeastBytesAhead = size_t{256} << 10;

// What a cycle left for after its lock: the histories to cut back and the arrays to fault in ahead.
struct TLiveNote {
    bool Cut = false;
    size_t Window = 0;
    size_t CutAbove = 0;
    uint64_t Revision = 0;  // of the stamps when the cut was noted: a rewrite since cancels the cut
    size_t Ahead = 0;       // samples ahead of the end whose pages are faulted in
};

struct TLiveNotes {
    std::mutex Lock;
    std::map<int32_t, TLiveNote> ByBuffer;
};

TLiveNotes& liveNotes() {
    static TLiveNotes notes;
    return notes;
}

template <typename T>
void cutToLast(std::vector<T>& samples, size_t keep) {
    if (samples.size() > keep) samples.erase(samples.begin(), samples.end() - static_cast<ptrdiff_t>(keep));
}

// Cuts the buffer's values and stamps to their last `window` samples.
void cutHistory(int32_t bufferIndex, size_t window) {
    std::vector<float>& values = CurveValues[static_cast<size_t>(bufferIndex)];
    std::vector<double>& times = CurveTimes[static_cast<size_t>(bufferIndex)];
    cutToLast(values, window);
    cutToLast(times, window);
    MarkTimeStampsRewritten(times);
    CurveBufferInfos[static_cast<size_t>(bufferIndex)].SampleCount =
        static_cast<int32_t>(std::min<size_t>(values.size(), INT32_MAX));
}

template <typename T>
void takeRoom(std::vector<T>& samples, size_t room) {
    if (samples.capacity() >= room) return;
    samples.reserve(room);
    // Huge pages spare the live view most of its address translations when it reads a long window's stamps.
    AdviseHugePages(samples.data(), room * sizeof(T));
}

// A range of fresh memory at the end of an array.
struct TFreshRange {
    const void* Data = nullptr;
    size_t Bytes = 0;
};

template <typename T>
TFreshRange freshAhead(const std::vector<T>& samples, size_t ahead) {
    const size_t spare = samples.capacity() - samples.size();
    const size_t bytes = std::min(spare * sizeof(T), std::max(ahead * sizeof(T), kLeastBytesAhead));
    return {samples.data() + samples.size(), bytes};
}

bool isLiveBuffer(int32_t bufferIndex) {
    return IsValidBufferIndex(bufferIndex) && static_cast<size_t>(bufferIndex) < CurveValues.size() &&
           static_cast<size_t>(bufferIndex) < CurveTimes.size();
}

}  // namespace

size_t LiveHistoryRoom(size_t cutAbove, size_t appending) {
    // Room for a round beyond the one that passes the cut: the cut comes after the cycle.
    return cutAbove + 2 * appending + 1;
}

void PrepareLiveAppend(int32_t bufferIndex, size_t appending, size_t window, size_t cutAbove, bool stamped) {
    if (!isLiveBuffer(bufferIndex)) return;
    std::vector<float>& values = CurveValues[static_cast<size_t>(bufferIndex)];
    std::vector<double>& times = CurveTimes[static_cast<size_t>(bufferIndex)];
    // A history past its cut whose cut after the cycle did not come (its cycle's thread has not tended it
    // yet) is cut here rather than moved to larger memory.
    const bool full = values.size() + appending > values.capacity() ||
                      (stamped && times.size() + appending > times.capacity());
    if (full && values.size() > cutAbove) cutHistory(bufferIndex, window);
    const size_t room = LiveHistoryRoom(cutAbove, appending);
    takeRoom(values, room);
    if (stamped) takeRoom(times, room);
}

void NoteLiveAppend(int32_t bufferIndex, size_t appended, size_t window, size_t cutAbove) {
    if (!isLiveBuffer(bufferIndex)) return;
    const std::vector<double>& times = CurveTimes[static_cast<size_t>(bufferIndex)];
    TLiveNotes& notes = liveNotes();
    const std::lock_guard guard(notes.Lock);
    TLiveNote& note = notes.ByBuffer[bufferIndex];
    note.Ahead = std::max(note.Ahead, kRoundsAhead * appended);
    if (CurveValues[static_cast<size_t>(bufferIndex)].size() > cutAbove) {
        note.Cut = true;
        note.Window = window;
        note.CutAbove = cutAbove;
        note.Revision = TimeStampsRevision(TimeStampsId(times));
    }
}

void TendLiveHistories() {
    std::map<int32_t, TLiveNote> noted;
    {
        TLiveNotes& notes = liveNotes();
        const std::lock_guard guard(notes.Lock);
        noted.swap(notes.ByBuffer);
    }
    if (noted.empty()) return;
    bool first = true;
    for (const auto& [bufferIndex, note] : noted) {
        if (!note.Cut) continue;
        if (!first) HandCurveDataToWaiters();
        first = false;
        const TCurveDataLock lock = LockCurveData();
        if (!isLiveBuffer(bufferIndex)) continue;
        const std::vector<double>& times = CurveTimes[static_cast<size_t>(bufferIndex)];
        if (TimeStampsRevision(TimeStampsId(times)) != note.Revision) continue;
        if (CurveValues[static_cast<size_t>(bufferIndex)].size() > note.CutAbove)
            cutHistory(bufferIndex, note.Window);
    }
    // The ranges are taken under the lock and faulted in without it: faulting in does not change what the
    // memory holds, so a range that its buffer gave up meanwhile costs nothing but the faults.
    std::vector<TFreshRange> ranges;
    {
        const TCurveDataLock lock = LockCurveData();
        for (const auto& [bufferIndex, note] : noted) {
            if (!isLiveBuffer(bufferIndex)) continue;
            ranges.push_back(freshAhead(CurveValues[static_cast<size_t>(bufferIndex)], note.Ahead));
            ranges.push_back(freshAhead(CurveTimes[static_cast<size_t>(bufferIndex)], note.Ahead));
        }
    }
    for (const TFreshRange& range : ranges)
        if (range.Bytes > 0) PopulatePages(range.Data, range.Bytes);
}

void CutTextHistory(int32_t bufferIndex, size_t window) {
    if (!isLiveBuffer(bufferIndex) || static_cast<size_t>(bufferIndex) >= CurveStrings.size()) return;
    std::vector<double>& times = CurveTimes[static_cast<size_t>(bufferIndex)];
    cutToLast(CurveStrings[static_cast<size_t>(bufferIndex)], window);
    cutToLast(times, window);
    MarkTimeStampsRewritten(times);
}

}  // namespace qor
