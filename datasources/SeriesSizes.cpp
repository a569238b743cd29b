/*
 * Predicts how many samples a series holds from a process-wide table guarded by one mutex. A claim
 * that finds no size either enters its family in Measuring or sleeps on Changed.
 * LearnSeriesSamples stores a size under the series' own channel and again under kAnyChannel, then
 * wakes the sleepers. The measuring claim's destructor releases the family even when nothing was
 * learnt. A file of unknown identity bypasses the table and has only its header to go by.
 */
#include "datasources/SeriesSizes.h"

#include <climits>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace qor {

namespace {

// Enough for every series of many opened files; beyond it everything learnt is let go and learnt anew.
constexpr size_t kMostKeptSeries = size_t{1} << 16;

// A channel number no series has: the key of a connection, kind and period as a whole.
constexpr int32_t kAnyChannel = INT32_MIN;

// File size and modification time are part of the key, so a rewritten file misses its old entries
// instead of getting a stale count.
struct TSizeKey {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedNs = 0;
    int32_t ConnectionNumber = 0;
    int32_t Channel = 0;
    uint8_t KindCode = 0;
    double PeriodMs = 0;
    bool operator==(const TSizeKey&) const = default;
};

struct TSizeKeyHash {
    size_t operator()(const TSizeKey& key) const {
        size_t hash = std::hash<uint64_t>()(key.Inode);
        const auto mix = [&hash](uint64_t value) {
            hash ^= std::hash<uint64_t>()(value) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
        };
        mix(key.Device);
        mix(static_cast<uint64_t>(key.Size));
        mix(static_cast<uint64_t>(key.ModifiedNs));
        // The inner uint32_t casts keep a negative channel such as kAnyChannel from sign-extending
        // over the connection's half.
        mix(static_cast<uint64_t>(static_cast<uint32_t>(key.ConnectionNumber)) << 32 |
            static_cast<uint32_t>(key.Channel));
        mix(key.KindCode);
        mix(std::hash<double>()(key.PeriodMs));
        return hash;
    }
};

TSizeKey SizeKey(const TSeriesKey& key, int32_t channel) {
    return {key.File.Device,      key.File.Inode, key.File.Size, key.File.ModifiedNs,
            key.ConnectionNumber, channel,        key.KindCode,  key.PeriodMs};
}

struct TLearntSizes {
    std::mutex Lock;
    std::unordered_map<TSizeKey, size_t, TSizeKeyHash> Samples;
    // The families (file, connection, kind and period) whose size a series is measuring now.
    std::unordered_set<TSizeKey, TSizeKeyHash> Measuring;
    std::condition_variable Changed;
};

TLearntSizes& Learnt() {
    static TLearntSizes learnt;
    return learnt;
}

// Under the lock.
size_t LearntSamples(const TLearntSizes& learnt, const TSizeKey& key) {
    const auto found = learnt.Samples.find(key);
    return found == learnt.Samples.end() ? 0 : found->second;
}

// The header's frames at the period, when the period is a whole number of frame periods' fractions.
size_t HeaderSamples(int32_t frames, double clockMs, double periodMs) {
    if (frames <= 0 || !(clockMs > 0) || !(periodMs > 0)) return 0;
    const double perFrame = clockMs / periodMs;
    const double whole = std::nearbyint(perFrame);
    // At a clock of 10 ms, a period of 2.5 ms gives 4 samples a frame, so 1000 frames make 4000; 3
    // ms (3.33) and 20 ms (0.5) give 0, not known.
    if (whole < 1 || whole > 1000 || std::fabs(perFrame - whole) > 1e-9 * whole) return 0;
    return static_cast<size_t>(frames) * static_cast<size_t>(whole);
}

// Under the lock.
size_t ExpectedSamples(const TLearntSizes& learnt, const TSeriesKey& key, int32_t headerFrames,
                       double clockMs) {
    if (const size_t exact = LearntSamples(learnt, SizeKey(key, key.ChannelNumber)); exact > 0) return exact;
    if (const size_t header = HeaderSamples(headerFrames, clockMs, key.PeriodMs); header > 0) return header;
    return LearntSamples(learnt, SizeKey(key, kAnyChannel));
}

}  // namespace

TSeriesSizeClaim::TSeriesSizeClaim(const TSeriesKey& key, int32_t headerFrames, double clockMs) : key_(key) {
    if (!key.File.known()) {
        samples_ = HeaderSamples(headerFrames, clockMs, key.PeriodMs);
        return;
    }
    TLearntSizes& learnt = Learnt();
    std::unique_lock<std::mutex> lock(learnt.Lock);
    // Changed is shared by all families and a measurer may end without learning, so each wake
    // looks again; the first waiter to find its family free measures in turn. A thread holding a
    // measuring claim must not claim in the same family, or it waits for itself.
    for (;;) {
        samples_ = ExpectedSamples(learnt, key, headerFrames, clockMs);
        if (samples_ > 0) return;
        measuring_ = learnt.Measuring.insert(SizeKey(key, kAnyChannel)).second;
        if (measuring_) return;
        learnt.Changed.wait(lock);
    }
}

TSeriesSizeClaim::~TSeriesSizeClaim() {
    if (!measuring_) return;
    TLearntSizes& learnt = Learnt();
    {
        const std::lock_guard<std::mutex> lock(learnt.Lock);
        learnt.Measuring.erase(SizeKey(key_, kAnyChannel));
    }
    learnt.Changed.notify_all();
}

void LearnSeriesSamples(const TSeriesKey& key, size_t samples) {
    // Zero stands for not known in the table, so it is never stored.
    if (!key.File.known() || samples == 0) return;
    TLearntSizes& learnt = Learnt();
    const std::lock_guard<std::mutex> lock(learnt.Lock);
    if (learnt.Samples.size() >= kMostKeptSeries) learnt.Samples.clear();
    learnt.Samples[SizeKey(key, key.ChannelNumber)] = samples;
    learnt.Samples[SizeKey(key, kAnyChannel)] = samples;
    learnt.Changed.notify_all();
}

void ForgetSeriesSamples() {
    TLearntSizes& learnt = Learnt();
    const std::lock_guard<std::mutex> lock(learnt.Lock);
    // Measuring stays as it is: live claims still own their entries and erase them at their end.
    learnt.Samples.clear();
}

}  // namespace qor
