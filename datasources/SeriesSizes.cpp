#include "datasources/SeriesSizes.h"

#include <climits>
#include <cmath>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace qor {

namespace {

// Enough for every series of many opened files; beyond it everything learnt is let go and learnt anew.
constexpr size_t kMostKeptSeries = size_t{1} << 16;

// A channel number no series has: the key of a connection, kind and period as a whole.
constexpr int32_t kAnyChannel = INT32_MIN;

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
};

TLearntSizes& Learnt() {
    static TLearntSizes learnt;
    return learnt;
}

size_t LearntSamples(const TSizeKey& key) {
    TLearntSizes& learnt = Learnt();
    const std::lock_guard<std::mutex> lock(learnt.Lock);
    const auto found = learnt.Samples.find(key);
    return found == learnt.Samples.end() ? 0 : found->second;
}

// The header's frames at the period, when the period is a whole number of frame periods' fractions.
size_t HeaderSamples(int32_t frames, double clockMs, double periodMs) {
    if (frames <= 0 || !(clockMs > 0) || !(periodMs > 0)) return 0;
    const double perFrame = clockMs / periodMs;
    const double whole = std::nearbyint(perFrame);
    if (whole < 1 || whole > 1000 || std::fabs(perFrame - whole) > 1e-9 * whole) return 0;
    return static_cast<size_t>(frames) * static_cast<size_t>(whole);
}

}  // namespace

size_t ExpectedSeriesSamples(const TSeriesKey& key, int32_t headerFrames, double clockMs) {
    if (!key.File.known()) return HeaderSamples(headerFrames, clockMs, key.PeriodMs);
    if (const size_t exact = LearntSamples(SizeKey(key, key.ChannelNumber)); exact > 0) return exact;
    if (const size_t header = HeaderSamples(headerFrames, clockMs, key.PeriodMs); header > 0) return header;
    return LearntSamples(SizeKey(key, kAnyChannel));
}

void LearnSeriesSamples(const TSeriesKey& key, size_t samples) {
    if (!key.File.known() || samples == 0) return;
    TLearntSizes& learnt = Learnt();
    const std::lock_guard<std::mutex> lock(learnt.Lock);
    if (learnt.Samples.size() >= kMostKeptSeries) learnt.Samples.clear();
    learnt.Samples[SizeKey(key, key.ChannelNumber)] = samples;
    learnt.Samples[SizeKey(key, kAnyChannel)] = samples;
}

void ForgetSeriesSamples() {
    TLearntSizes& learnt = Learnt();
    const std::lock_guard<std::mutex> lock(learnt.Lock);
    learnt.Samples.clear();
}

}  // namespace qor
