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

// The memory of live histories written through after a cycle, at most this much in one tending: the rest
// waits for the next cycles, so that a switch-on with many channels does not hold its thread for long.
constexpr size_t kRoomBytesPerTending = size_t{96} << 20;

// What a cycle left for after its lock: the histories to cut back, and those whose memory is still fresh.
struct TLiveNote {
    bool Cut = false;
    size_t Window = 0;
    size_t CutAbove = 0;
    uint64_t Revision = 0;  // of the stamps when the cut was noted: a rewrite since cancels the cut
};

struct TLiveNotes {
    std::mutex Lock;
    std::map<int32_t, TLiveNote> ByBuffer;
    // The memory each buffer's values were given written through, by where it lies: a buffer whose
    // values lie elsewhere has memory that no one wrote yet.
    std::map<int32_t, const float*> Written;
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

// A history's memory written through, off the lock: the kernel hands out fresh memory when it is first
// written, page by page, and on a virtual machine that first write of every page costs far more than the
// copy itself. Written here, by the cycle's thread on memory no other thread sees, the history's later
// appends under the lock write memory that is ready.
template <typename T>
std::vector<T> writtenRoom(size_t room) {
    std::vector<T> samples;
    samples.reserve(room);
    AdviseHugePages(samples.data(), room * sizeof(T));
    samples.resize(room);
    samples.clear();
    return samples;
}

// A history moved into the room made for it: its samples copied into the room and the arrays swapped; the
// room's array then holds the memory the history held, given up by the caller with the lock let go.
template <typename T>
void moveInto(std::vector<T>& samples, std::vector<T>& room) {
    room.assign(samples.begin(), samples.end());
    samples.swap(room);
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

void NoteLiveAppend(int32_t bufferIndex, size_t window, size_t cutAbove) {
    if (!isLiveBuffer(bufferIndex)) return;
    const std::vector<double>& times = CurveTimes[static_cast<size_t>(bufferIndex)];
    const std::vector<float>& values = CurveValues[static_cast<size_t>(bufferIndex)];
    TLiveNotes& notes = liveNotes();
    const std::lock_guard guard(notes.Lock);
    TLiveNote& note = notes.ByBuffer[bufferIndex];
    if (values.size() > cutAbove) {
        note.Cut = true;
        note.Window = window;
        note.CutAbove = cutAbove;
        note.Revision = TimeStampsRevision(TimeStampsId(times));
    }
}

void TendLiveHistories() {
    std::map<int32_t, TLiveNote> noted;
    TLiveNotes& notes = liveNotes();
    {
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
    // The histories whose memory was not written through yet, as far as the budget goes (at least one):
    // their rooms are made without the lock, and each is moved into its room under the lock on its own (a
    // copy of what it holds, a few rounds of samples at that time).
    struct TFresh {
        int32_t Buffer = 0;
        const float* Values = nullptr;
        size_t Room = 0;
        bool Stamped = false;
    };
    std::vector<TFresh> fresh;
    {
        const TCurveDataLock lock = LockCurveData();
        const std::lock_guard guard(notes.Lock);
        size_t budget = kRoomBytesPerTending;
        for (const auto& [bufferIndex, note] : noted) {
            if (!isLiveBuffer(bufferIndex)) continue;
            const std::vector<float>& values = CurveValues[static_cast<size_t>(bufferIndex)];
            const std::vector<double>& times = CurveTimes[static_cast<size_t>(bufferIndex)];
            const auto written = notes.Written.find(bufferIndex);
            if (values.capacity() == 0 ||
                (written != notes.Written.end() && written->second == values.data()))
                continue;
            const bool stamped = times.capacity() >= values.capacity();
            const size_t bytes = values.capacity() * (sizeof(float) + (stamped ? sizeof(double) : 0));
            if (bytes > budget && !fresh.empty()) {
                notes.ByBuffer[bufferIndex];  // for the next tending
                continue;
            }
            budget -= std::min(budget, bytes);
            fresh.push_back({bufferIndex, values.data(), values.capacity(), stamped});
        }
    }
    for (const TFresh& history : fresh) {
        std::vector<float> values = writtenRoom<float>(history.Room);
        std::vector<double> times =
            history.Stamped ? writtenRoom<double>(history.Room) : std::vector<double>();
        HandCurveDataToWaiters();
        {
            const TCurveDataLock lock = LockCurveData();
            if (!isLiveBuffer(history.Buffer)) continue;
            std::vector<float>& held = CurveValues[static_cast<size_t>(history.Buffer)];
            std::vector<double>& heldTimes = CurveTimes[static_cast<size_t>(history.Buffer)];
            // A buffer moved or emptied meanwhile, or grown past the room, is left as it is.
            if (held.data() != history.Values || held.size() > history.Room ||
                heldTimes.size() > history.Room)
                continue;
            // The same samples and stamps in other memory: nothing the drawing learnt of them changes.
            moveInto(held, values);
            if (history.Stamped) moveInto(heldTimes, times);
            const std::lock_guard guard(notes.Lock);
            notes.Written[history.Buffer] = held.data();
        }
        // The memory the history held is given up here, with the lock let go.
    }
}

void CutTextHistory(int32_t bufferIndex, size_t window) {
    if (!isLiveBuffer(bufferIndex) || static_cast<size_t>(bufferIndex) >= CurveStrings.size()) return;
    std::vector<double>& times = CurveTimes[static_cast<size_t>(bufferIndex)];
    cutToLast(CurveStrings[static_cast<size_t>(bufferIndex)], window);
    cutToLast(times, window);
    MarkTimeStampsRewritten(times);
}

}  // namespace qor
