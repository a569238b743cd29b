#include "datasources/LiveHistory.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "datasources/CurveDataHolds.h"
#include "datasources/OnlineState.h"
#include "datasources/PageAdvice.h"
#include "model/CurveDataHeld.h"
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
void takeRoom(std::vector<T>& samples, size_t room, size_t appending) {
    if (samples.capacity() >= room) return;
    ExpectCurveDataHeld("a live history's room taken");
    const size_t held = samples.size();
    samples.reserve(room);
    // Huge pages spare the live view most of its address translations when it reads a long window's stamps.
    // Not where the append about to come writes: the kernel zeroes a huge page whole (2 MB) at its first
    // write, and every history shown takes its room in the same cycle, under the lock (hundreds of MB at
    // once). Those first pages are small ones; the huge ones beyond are faulted in after the cycle.
    const size_t written = (held + appending) * sizeof(T);
    if (room * sizeof(T) > written)
        AdviseHugePages(reinterpret_cast<const char*>(samples.data()) + written, room * sizeof(T) - written);
}

// A range of fresh memory at the end of an array.
struct TFreshRange {
    const void* Data = nullptr;
    size_t Bytes = 0;
};

// How far an array's memory was faulted in: its first byte, and the bytes from there. Faulting in pages
// that are in already costs a walk of their page tables all the same (on this kind of machine the larger
// part of the client's time with hundreds of histories), so every page is asked for once.
struct TFaultedIn {
    const void* Data = nullptr;
    size_t Bytes = 0;
};

struct TFaultedInArrays {
    TFaultedIn Values;
    TFaultedIn Times;
};

// Taken and changed with the notes' lock held.
std::map<int32_t, TFaultedInArrays>& faultedIn() {
    static std::map<int32_t, TFaultedInArrays> arrays;
    return arrays;
}

// The pages ahead of the array's end not faulted in before; `known` is moved past them.
template <typename T>
TFreshRange freshAhead(const std::vector<T>& samples, size_t ahead, TFaultedIn& known) {
    const size_t spare = samples.capacity() - samples.size();
    const size_t end = samples.size() * sizeof(T) +
                       std::min(spare * sizeof(T), std::max(ahead * sizeof(T), kLeastBytesAhead));
    // Other memory than before (the array moved, or was given up and taken anew): nothing of it is known.
    if (known.Data != samples.data()) known = {samples.data(), 0};
    const size_t from = std::max(known.Bytes, samples.size() * sizeof(T));
    if (end <= from) return {};
    known.Bytes = end;
    return {reinterpret_cast<const char*>(samples.data()) + from, end - from};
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
    const TCurveDataHold hold("a history's room taken before an append");
    std::vector<float>& values = CurveValues[static_cast<size_t>(bufferIndex)];
    std::vector<double>& times = CurveTimes[static_cast<size_t>(bufferIndex)];
    // A history past its cut whose cut after the cycle did not come (its cycle's thread has not tended it
    // yet) is cut here rather than moved to larger memory.
    const bool full = values.size() + appending > values.capacity() ||
                      (stamped && times.size() + appending > times.capacity());
    if (full && values.size() > cutAbove) cutHistory(bufferIndex, window);
    const size_t room = LiveHistoryRoom(cutAbove, appending);
    takeRoom(values, room, appending);
    if (stamped) takeRoom(times, room, appending);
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
        const TCurveDataHold hold("a history's cut-back");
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
        TLiveNotes& notes = liveNotes();
        const std::lock_guard guard(notes.Lock);
        for (const auto& [bufferIndex, note] : noted) {
            if (!isLiveBuffer(bufferIndex)) continue;
            TFaultedInArrays& known = faultedIn()[bufferIndex];
            ranges.push_back(
                freshAhead(CurveValues[static_cast<size_t>(bufferIndex)], note.Ahead, known.Values));
            ranges.push_back(
                freshAhead(CurveTimes[static_cast<size_t>(bufferIndex)], note.Ahead, known.Times));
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
