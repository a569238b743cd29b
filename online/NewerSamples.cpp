#include "online/NewerSamples.h"

#include <algorithm>
#include <cstring>

#include "model/DateTime.h"
#include "platform/ByteLayout.h"

namespace qor {

namespace {

double StampAt(const uint8_t* times, size_t i) {
    return getLE<double>(times, i * 8);
}

double DaysBetween(TStampTimeLine::TClock::time_point from, TStampTimeLine::TClock::time_point to) {
    return std::max(std::chrono::duration<double, std::milli>(to - from).count(), 0.0) / kMsPerDay;
}

// The stamps of a block that lie off the time line and rise among themselves: the last such run.
struct TOffRun {
    double First = 0;
    double Newest = -HUGE_VAL;
    size_t Count = 0;
    bool Ahead = false;
    void note(double stamp, double slack, bool ahead) {
        if (Count > 0 && stamp > Newest && stamp - Newest <= slack) {
            Newest = stamp;
            ++Count;
            return;
        }
        *this = TOffRun{stamp, stamp, 1, ahead};
    }
};

// One pass over the block: takes the stamps that go on from `running` (rising, at most `ahead` past the
// one before), leaves out quietly those at most `slack` behind it (read again), and notes the others as off
// the time line. A stream's first block (`anchor` finite) takes its first stamp within `reach` of the
// block's middle stamp, and goes on from there.
void Pass(const uint8_t* times, size_t n, double running, double ahead, double slack, double anchor,
          double reach, TNewerSamples& chosen, TOffRun& off) {
    chosen.All = true;
    chosen.Taken.clear();
    chosen.Count = 0;
    chosen.Dropped = 0;
    off = TOffRun{};
    bool first = std::isfinite(anchor);
    for (size_t i = 0; i < n; ++i) {
        const double stamp = StampAt(times, i);
        bool take = false;
        if (!StampCarriesData(stamp)) {
            ++chosen.Dropped;
        } else if (first) {
            take = std::fabs(stamp - anchor) <= reach;
            if (!take) ++chosen.Dropped;
        } else if (stamp > running) {
            take = stamp - running <= ahead;
            if (!take) off.note(stamp, slack, true);
        } else if (running - stamp > slack) {
            off.note(stamp, slack, false);
        }
        if (take) {
            running = stamp;
            first = false;
            if (!chosen.All) chosen.Taken.push_back(static_cast<uint32_t>(i));
            ++chosen.Count;
            continue;
        }
        if (chosen.All) {
            // The first sample left out: the ones before it are listed.
            chosen.All = false;
            for (uint32_t before = 0; before < i; ++before) chosen.Taken.push_back(before);
        }
    }
    chosen.Newest = running;
}

// The middle of a block's plausible stamps, NaN when it has none.
double MiddleStamp(const uint8_t* times, size_t n) {
    static thread_local std::vector<double> stamps;
    stamps.clear();
    for (size_t i = 0; i < n; ++i)
        if (StampCarriesData(StampAt(times, i))) stamps.push_back(StampAt(times, i));
    if (stamps.empty()) return std::nan("");
    const auto middle = stamps.begin() + static_cast<ptrdiff_t>(stamps.size() / 2);
    std::nth_element(stamps.begin(), middle, stamps.end());
    return *middle;
}

}  // namespace

void ChooseTimeLineSamples(const uint8_t* times, size_t n, double periodMs, TStampTimeLine& line,
                           TStampTimeLine::TClock::time_point now, TNewerSamples& chosen) {
    chosen.Step = 0;
    const double period = std::isfinite(periodMs) && periodMs > 0 ? periodMs / kMsPerDay : 0;
    // A few periods, and never less than the slack a road needs.
    const double slack = std::max(kTimeLineSlackMs / kMsPerDay, 4 * period);
    TOffRun off;
    if (!line.held()) {
        // The first block: from its middle stamp, as far as the block itself reaches.
        const double middle = MiddleStamp(times, n);
        const double reach = slack + static_cast<double>(n) * period;
        Pass(times, n, -HUGE_VAL, slack, slack, middle, reach, chosen, off);
    } else {
        Pass(times, n, line.Newest, slack + DaysBetween(line.TakenAt, now), slack, std::nan(""), 0, chosen,
             off);
    }
    const bool candidate = line.CandidateCount > 0;
    if (candidate && chosen.Count == 0 && off.Count > 0 && off.First > line.CandidateNewest &&
        off.First - line.CandidateNewest <= slack + DaysBetween(line.CandidateAt, now)) {
        // The block goes on from the candidate and not from the time line: the server's clock stepped.
        // From the stamp the next sample would have had on the old time line.
        chosen.Step = line.CandidateFirst - (line.Newest + period);
        line.Newest = line.CandidateNewest;
        line.TakenAt = line.CandidateAt;
        ++line.Epoch;
        line.CandidateCount = 0;
        Pass(times, n, line.Newest, slack + DaysBetween(line.TakenAt, now), slack, std::nan(""), 0, chosen,
             off);
    } else if (off.Count > 0 || (candidate && chosen.Count > 0)) {
        // A candidate that the block did not go on from was bad stamps (or, behind the time line, a block
        // read again); a new one waits for the next block.
        if (candidate && line.CandidateAhead) chosen.Dropped += line.CandidateCount;
        line.CandidateFirst = off.First;
        line.CandidateNewest = off.Newest;
        line.CandidateCount = off.Count;
        line.CandidateAhead = off.Ahead;
        line.CandidateAt = now;
    }
    if (chosen.Count > 0) {
        line.Newest = chosen.Newest;
        line.TakenAt = now;
    }
    if (chosen.Count == 0) chosen.Newest = line.Newest;
}

void ChooseNewerSamples(const uint8_t* times, size_t n, double newest, TNewerSamples& chosen) {
    chosen.All = true;
    chosen.Taken.clear();
    chosen.Count = 0;
    chosen.Step = 0;
    chosen.Dropped = 0;
    for (size_t i = 0; i < n; ++i) {
        const double stamp = StampAt(times, i);
        if (stamp > newest) {
            newest = stamp;
            if (!chosen.All) chosen.Taken.push_back(static_cast<uint32_t>(i));
            ++chosen.Count;
            continue;
        }
        if (chosen.All) {
            // The first sample left out: the ones before it are listed.
            chosen.All = false;
            for (uint32_t before = 0; before < i; ++before) chosen.Taken.push_back(before);
        }
    }
    chosen.Newest = newest;
}

const uint8_t* GatherChosenSamples(const uint8_t* items, size_t width, const TNewerSamples& chosen,
                                   std::vector<uint8_t>& scratch) {
    if (chosen.All) return items;
    scratch.resize(chosen.Taken.size() * width);
    for (size_t k = 0; k < chosen.Taken.size(); ++k)
        std::memcpy(scratch.data() + k * width, items + static_cast<size_t>(chosen.Taken[k]) * width, width);
    return scratch.data();
}

}  // namespace qor
