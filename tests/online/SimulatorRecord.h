#pragma once
// What the simulator truly wrote (the files of its --record option, one per run), frame by frame with the
// stamps it handed out, so that a checker can tell of every sample a client holds which frame of which run
// it is, and which frames between two samples the client should have taken too.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ByteLayout.h"
#include "tools/SimulatorSignals.h"

namespace qortest {

struct TRecordedFrame {
    int Run = 0;            // 0 for the first run of the simulator, 1 for the one started after it, ...
    uint64_t Sequence = 0;  // the frame's number in its run (the counter channel's value)
    double Stamp = 0;       // as handed to the monitor files
    bool TrueStamp = true;  // the stamp of the frame's own time (no bad stamp, no outlier)
    bool RingDamaged = false;  // random bytes went over it in its ring after the monitor files took it
};

class TSimulatorRecord {
public:
    static constexpr size_t kRecordBytes = 21;

    // Reads the records of a run, after those read before; false when the file cannot be read.
    bool AddRun(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        if (!in.is_open()) return false;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        // A killed run may end in a half-written record: only whole ones count.
        for (size_t at = 0; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
            TRecordedFrame frame;
            frame.Run = runs_;
            const auto number = qor::getLE<int32_t>(data, at);
            frame.Sequence = qor::getLE<uint64_t>(data, at + 4);
            frame.Stamp = qor::getLE<double>(data, at + 12);
            frame.TrueStamp = (data[at + 20] & 1) != 0;
            frame.RingDamaged = (data[at + 20] & 2) != 0;
            std::vector<TRecordedFrame>& frames = frames_[number];
            index_[number].emplace(keyOf(frame.Stamp), static_cast<int64_t>(frames.size()));
            frames.push_back(frame);
        }
        ++runs_;
        return true;
    }

    // Connection `number`'s frames in the order written, every run's after the run before.
    const std::vector<TRecordedFrame>& Frames(int32_t number) const {
        static const std::vector<TRecordedFrame> none;
        const auto frames = frames_.find(number);
        return frames == frames_.end() ? none : frames->second;
    }

    // The place in Frames(number) of the frame stamped `stamp` whose counter (channel 1) reads `counter`;
    // -1 when the simulator wrote no such frame. The counter tells apart frames whose stamps a step back or
    // a new run made equal.
    int64_t IndexOf(int32_t number, double stamp, float counter) const {
        const auto index = index_.find(number);
        if (index == index_.end()) return -1;
        const auto range = index->second.equal_range(keyOf(stamp));
        for (auto it = range.first; it != range.second; ++it)
            if (qorsim::SampleValue(1, Frames(number)[static_cast<size_t>(it->second)].Sequence) == counter)
                return it->second;
        return -1;
    }

    // The place of frame `sequence` of run `run`; -1 when it was not written.
    int64_t IndexOfSequence(int32_t number, int run, uint64_t sequence) const {
        const std::vector<TRecordedFrame>& frames = Frames(number);
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].Run == run && frames[i].Sequence == sequence) return static_cast<int64_t>(i);
        return -1;
    }

    int Runs() const { return runs_; }

private:
    // The stamp's bits: equal_range finds every frame of a stamp.
    static uint64_t keyOf(double stamp) {
        uint64_t bits = 0;
        std::memcpy(&bits, &stamp, sizeof bits);
        return bits;
    }

    int runs_ = 0;
    std::map<int32_t, std::vector<TRecordedFrame>> frames_;
    std::map<int32_t, std::unordered_multimap<uint64_t, int64_t>> index_;
};

}  // namespace qortest
