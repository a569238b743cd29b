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

// Starts the choice over a block: nothing taken yet; `all` when the block is gone through from its first item.
void beginChoice(TNewerSamples& chosen, bool all) {
    chosen.All = all;
    chosen.Taken.clear();
    chosen.Count = 0;
    chosen.Dropped = 0;
}

// Notes whether item i is taken. While every item is, nothing is listed (the common case, nothing to copy);
// the first one left out lists those taken before it.
void noteChoice(TNewerSamples& chosen, size_t i, bool taken) {
    if (taken) {
        if (!chosen.All) chosen.Taken.push_back(static_cast<uint32_t>(i));
        ++chosen.Count;
        return;
    }
    if (chosen.All) {
        chosen.All = false;
        for (uint32_t before = 0; before < i; ++before) chosen.Taken.push_back(before);
    }
}

// A range of stamps (days); empty when Low > High.
struct TStampRun {
    double Low = HUGE_VAL;
    double High = -HUGE_VAL;
};

// The stamps of a block that lie off the time line and rise among themselves: the last such run.
struct TOffRun {
    double First = 0;
    double Newest = -HUGE_VAL;
    size_t Count = 0;
    size_t Begin = 0;  // the position of its first stamp in the block
    bool Ahead = false;
    void note(size_t at, double stamp, double slack, bool ahead) {
        if (Count > 0 && stamp > Newest && stamp - Newest <= slack) {
            Newest = stamp;
            ++Count;
            return;
        }
        *this = TOffRun{stamp, stamp, 1, at, ahead};
    }
    // It rises at the period over enough stamps.
    bool steady(double period) const {
        if (!(period > 0) || Count < kSteadyRunSamples) return false;
        const double gap = (Newest - First) / static_cast<double>(Count - 1);
        return gap >= period / 2 && gap <= 2 * period;
    }
};

// One pass over the block from position `from`: takes the stamps that go on from `running` (rising, at
// most `ahead` past the one before), leaves out quietly those at most `slack` behind it (read again), and
// notes the others as off the time line. A stream's first block (`run` not empty) takes its first stamp
// within the run its stamps agree on, and goes on from there. Returns one past the position of the last
// stamp taken (0: none).
size_t Pass(const uint8_t* times, size_t n, size_t from, double running, double ahead, double slack,
            const TStampRun& run, TNewerSamples& chosen, TOffRun& off) {
    beginChoice(chosen, from == 0);
    off = TOffRun{};
    size_t end = 0;
    bool first = run.Low <= run.High;
    for (size_t i = from; i < n; ++i) {
        const double stamp = StampAt(times, i);
        bool take = false;
        if (!StampCarriesData(stamp)) {
            ++chosen.Dropped;
        } else if (first) {
            take = stamp >= run.Low && stamp <= run.High;
            if (!take) ++chosen.Dropped;
        } else if (stamp > running) {
            take = stamp - running <= ahead;
            if (!take) off.note(i, stamp, slack, true);
        } else if (running - stamp > slack) {
            off.note(i, stamp, slack, false);
        }
        if (take) {
            running = stamp;
            first = false;
            end = i + 1;
        }
        noteChoice(chosen, i, take);
    }
    chosen.Newest = running;
    return end;
}

// The run that most of a first block's plausible stamps agree on: those at most `slack` apart, each from
// the next; among runs as large, the earliest. Empty (Low > High) when the block holds no plausible stamp.
TStampRun AgreedRun(const uint8_t* times, size_t n, double slack) {
    static thread_local std::vector<double> stamps;
    stamps.clear();
    for (size_t i = 0; i < n; ++i)
        if (StampCarriesData(StampAt(times, i))) stamps.push_back(StampAt(times, i));
    std::sort(stamps.begin(), stamps.end());
    TStampRun best;
    size_t bestCount = 0;
    for (size_t begin = 0, end = 0; begin < stamps.size(); begin = end) {
        for (end = begin + 1; end < stamps.size() && stamps[end] - stamps[end - 1] <= slack;) ++end;
        if (end - begin > bestCount) {
            bestCount = end - begin;
            best = TStampRun{stamps[begin], stamps[end - 1]};
        }
    }
    return best;
}

// The samples chosen rise at the period over enough stamps: a first block that confirms its time line.
bool SteadyTaken(const uint8_t* times, const TNewerSamples& chosen, double period) {
    if (chosen.Count == 0) return false;
    TOffRun run;
    run.First = StampAt(times, chosen.All ? 0 : chosen.Taken[0]);
    run.Newest = chosen.Newest;
    run.Count = chosen.Count;
    return run.steady(period);
}

double PeriodDays(double periodMs) {
    return std::isfinite(periodMs) && periodMs > 0 ? periodMs / kMsPerDay : 0;
}

// A few periods, and never less than the slack a road needs.
double SlackDays(double period) {
    return std::max(kTimeLineSlackMs / kMsPerDay, 4 * period);
}

// What a block shows of a stream's time line, before anything of it is taken.
struct TLook {
    double Period = 0;  // days
    double Slack = 0;   // days
    TOffRun Off;
    // The block goes on from the candidate held, not from the time line: a step, confirmed a block later.
    bool Continues = false;
    // Its last stamp on the time line lies behind the run off it (or there is no such run).
    bool EndsOnLine = false;
    // The step (days) that the run off the time line would begin, when nothing after its first stamp went on
    // from the time line; else NaN.
    double Step = std::nan("");
};

// The first pass over a stream's block: chosen holds the stamps on the time line.
TLook LookAt(const uint8_t* times, size_t n, double periodMs, const TStampTimeLine& line,
             TStampTimeLine::TClock::time_point now, TNewerSamples& chosen) {
    TLook look;
    look.Period = PeriodDays(periodMs);
    look.Slack = SlackDays(look.Period);
    if (!line.held()) {
        // The first block: the run its stamps agree on.
        Pass(times, n, 0, -HUGE_VAL, look.Slack, look.Slack, AgreedRun(times, n, look.Slack), chosen, look.Off);
        return look;
    }
    const size_t end = Pass(times, n, 0, line.Newest, look.Slack + DaysBetween(line.TakenAt, now), look.Slack,
                            TStampRun{}, chosen, look.Off);
    const TOffRun& off = look.Off;
    look.EndsOnLine = chosen.Count > 0 && (off.Count == 0 || end > off.Begin);
    if (off.Count == 0 || look.EndsOnLine) return look;
    // From the stamp the next sample would have had on the old time line.
    look.Step = off.First - (chosen.Newest + look.Period);
    look.Continues = line.CandidateCount > 0 && chosen.Count == 0 && off.First > line.CandidateNewest &&
                     off.First - line.CandidateNewest <= look.Slack + DaysBetween(line.CandidateAt, now);
    if (look.Continues) look.Step = line.CandidateFirst - (line.Newest + look.Period);
    return look;
}

}  // namespace

void TBlockClockSteps::Look(int32_t connection, const uint8_t* times, size_t n, double periodMs,
                            const TStampTimeLine& line, TStampTimeLine::TClock::time_point now) {
    if (!line.held() || n == 0) return;
    // The common block, whose last stamp goes on from the time line, shows no step: said without a pass.
    const double slack = SlackDays(PeriodDays(periodMs));
    const double last = StampAt(times, n - 1);
    if (StampCarriesData(last) && last > line.Newest &&
        last - line.Newest <= slack + DaysBetween(line.TakenAt, now)) {
        signs_.push_back(TSign{connection, std::nan(""), slack, true});
        return;
    }
    static thread_local TNewerSamples scratch;
    const TLook look = LookAt(times, n, periodMs, line, now, scratch);
    TSign sign{connection, std::nan(""), look.Slack, look.EndsOnLine};
    if (look.Continues || look.Off.steady(look.Period)) sign.Step = look.Step;
    signs_.push_back(sign);
}

bool TBlockClockSteps::Shared(double stepDays, double slackDays) const {
    const TSign* showing = nullptr;
    bool two = false;
    for (const TSign& sign : signs_) {
        if (sign.Against) return false;
        if (!(std::fabs(sign.Step - stepDays) <= std::max(sign.Slack, slackDays))) continue;
        if (showing == nullptr)
            showing = &sign;
        else
            two = two || sign.Connection != showing->Connection;
    }
    return two;
}

void ChooseTimeLineSamples(const uint8_t* times, size_t n, double periodMs, TStampTimeLine& line,
                           TStampTimeLine::TClock::time_point now, TNewerSamples& chosen,
                           const TBlockClockSteps* block) {
    chosen.Step = 0;
    chosen.GaveWay = 0;
    const bool firstBlock = !line.held();
    const bool candidate = line.CandidateCount > 0;
    const TLook look = LookAt(times, n, periodMs, line, now, chosen);
    const TOffRun& off = look.Off;
    const bool shared = !look.Continues && std::isfinite(look.Step) && block != nullptr &&
                        block->Shared(look.Step, look.Slack);
    if (look.Continues || shared) {
        // The server's clock stepped: confirmed by the block going on from the candidate (taken whole from
        // the candidate on), or by the block's streams showing it alike (taken from the run on). A
        // provisional time line was begun by bad stamps rather: it gives way, with no step to tell.
        (line.Provisional ? chosen.GaveWay : chosen.Step) = look.Step;
        const double from = look.Continues ? line.CandidateNewest : std::nextafter(off.First, -HUGE_VAL);
        const size_t begin = look.Continues ? 0 : off.Begin;
        line.Newest = from;
        line.TakenAt = look.Continues ? line.CandidateAt : now;
        ++line.Epoch;
        line.CandidateCount = 0;
        // Stamps that are no time lie where the first pass found them (this pass drops no others).
        const size_t dropped = chosen.Dropped;
        TOffRun after;
        Pass(times, n, begin, from, look.Slack + DaysBetween(line.TakenAt, now), look.Slack, TStampRun{}, chosen,
             after);
        chosen.Dropped = dropped;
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
        line.Provisional = firstBlock && !SteadyTaken(times, chosen, look.Period);
    }
    if (chosen.Count == 0) chosen.Newest = line.Newest;
}

void ChooseNewerSamples(const uint8_t* times, size_t n, double newest, TNewerSamples& chosen) {
    beginChoice(chosen, true);
    chosen.Step = 0;
    chosen.GaveWay = 0;
    for (size_t i = 0; i < n; ++i) {
        const double stamp = StampAt(times, i);
        const bool taken = stamp > newest;
        if (taken) newest = stamp;
        noteChoice(chosen, i, taken);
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
