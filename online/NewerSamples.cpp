#include "online/NewerSamples.h"

#include <algorithm>
#include <cstring>

#include "model/DateTime.h"
#include "online/MonitorFiles.h"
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
    chosen.Outliers = 0;
    chosen.Pending.clear();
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

// A stamp more than this many periods past the one before is a jump that the stamps after it must confirm.
constexpr double kJumpPeriods = 1.25;

// The most a stamp goes on from the one before it by, `passedOver` places after it (an outlier left out among
// them, a frame without data): a jump, and a period more for each.
double JumpAcross(double jump, double passedOver) {
    return jump * (1 + passedOver / kJumpPeriods);
}

// The first stamp of the block at or after `from` that carries data (its position in `at`); NaN when there
// is none.
double NextDataStamp(const uint8_t* times, size_t n, size_t from, size_t* at = nullptr) {
    for (size_t j = from; j < n; ++j)
        if (StampCarriesData(StampAt(times, j))) {
            if (at != nullptr) *at = j;
            return StampAt(times, j);
        }
    return std::nan("");
}

// A range of stamps (days); empty when Low > High.
struct TStampRun {
    double Low = HUGE_VAL;
    double High = -HUGE_VAL;
};

// A run of stamps that rise among themselves, each within the slack of the one before.
struct TStampRise {
    double First = 0;
    double Newest = -HUGE_VAL;
    size_t Count = 0;
    size_t Begin = 0;  // the position of its first stamp in the block
    size_t Last = 0;   // the position of its newest stamp in the block
    bool Ahead = false;
    bool goesOnWith(double stamp, double slack) const {
        return Count > 0 && stamp > Newest && stamp - Newest <= slack;
    }
    // `stamp` at `at` goes on from it within a jump and a period for every place passed over since its newest
    // (an outlier among them, a frame without data), as a stamp on the time line goes on from the one before.
    bool followedBy(size_t at, double stamp, double jump) const {
        const double passedOver = at > Last ? static_cast<double>(at - Last - 1) : 0.0;
        return Count > 0 && stamp > Newest && stamp - Newest <= JumpAcross(jump, passedOver);
    }
};

// The stamps of a block that lie off the time line and rise among themselves: the last such run. Its
// positions are kept in `positions` (the chosen samples' Pending). Stamps that lie off the run itself (one
// far ahead, a short run of bad stamps) do not end it when a later stamp goes on from it and nothing was
// taken on the time line since it began: they are left out alone, as outliers are on the time line; so is a
// lone stamp behind the run that the next stamp would go on from too, and so are stamps off the run that rise
// among themselves (outliers at a fixed distance behind it) when a stamp goes on from the run as the time line
// would, within a jump, and from them only further. (Before, a stamp 120 s ahead, 20 stamps 43 min ahead or one
// stamp 1.5 s behind right after a step began the run anew behind them: the step's first frames were left out,
// and the step was measured and told again from there.)
struct TOffRun : TStampRise {
    bool Jump = false;  // one stamp at the block's end that jumped ahead within the allowance
    // `stamp` at `at` lies off the time line; `taken` is one past the position of the last stamp taken on it;
    // `jump`: how far a stamp goes on from the one before as the time line does.
    void note(size_t at, double stamp, double slack, double jump, bool ahead, size_t taken,
              std::vector<uint32_t>& positions) {
        Jump = false;
        // Only a run that began after the last stamp taken on the time line is gone on from.
        const bool goesOnHere = goesOnWith(stamp, slack) && Begin >= taken;
        // A lone stamp behind the run is one too: the stamp after it goes on from the run. So are stamps off it
        // that the stamp goes on from only further than the run it interrupted.
        const bool nearerInterrupted = interrupted_.followedBy(at, stamp, jump) && !followedBy(at, stamp, jump);
        if (!goesOnHere || Count == 1 || nearerInterrupted) {
            if (interrupted_.goesOnWith(stamp, slack) && taken <= interrupted_.Begin) {
                // The stamps since it was interrupted lay off it: the run goes on.
                std::swap(static_cast<TStampRise&>(*this), interrupted_);
                positions.swap(interruptedPositions_);
            } else if (!goesOnHere) {
                // The longer of the two waits for a stamp that goes on from it. Only a run that began after the
                // last stamp taken on the time line is ever gone on from again: one that began before it (stamps
                // off the time line among those taken, outliers behind it at a fixed distance) waits for nothing,
                // and gives way to the run that stamps interrupt now, however short (the first frames after a
                // step, cut short by such an outlier: left out with it before, the step measured from the outlier).
                if (Count >= interrupted_.Count || interrupted_.Begin < taken) {
                    interrupted_ = *this;
                    interruptedPositions_.swap(positions);
                }
                static_cast<TStampRise&>(*this) = TStampRise{stamp, stamp, 0, at, at, ahead};
                positions.clear();
            }
        }
        positions.push_back(static_cast<uint32_t>(at));
        Newest = stamp;
        Last = at;
        ++Count;
    }
    // `stamp` at `at` goes on from a run behind the stamps taken that began after the last of them (`taken`:
    // one past its position), within a jump and a period for every frame left out since the run's newest (an
    // outlier among them): this run, or the one that stamps off it interrupted (a stamp far ahead does not
    // end a run behind either).
    bool goesOnBehind(size_t at, double stamp, size_t taken, double jump) const {
        const auto behind = [&](const TStampRise& run) {
            return !run.Ahead && run.Begin >= taken && run.followedBy(at, stamp, jump);
        };
        return behind(*this) || (Count > 0 && behind(interrupted_));
    }
    // `stamp` at `at` would go on from the stamp taken before it (one past its position: `taken`) only across the
    // places of a run off the time line begun after that stamp, and the stamp after it goes on from that run
    // across its place rather than from it: the two interleave, and the run, two stamps or more against the one,
    // is the run. The stamp is an outlier among it, as a jump the stamp after it does not go on from is.
    bool interleavedBy(size_t at, double stamp, const uint8_t* times, size_t n, size_t taken, double jump) const {
        size_t nextAt = n;
        const double next = NextDataStamp(times, n, at + 1, &nextAt);
        const double across = JumpAcross(jump, static_cast<double>(nextAt - at - 1));
        if (std::isnan(next) || (next > stamp && next - stamp <= across)) return false;
        const auto interleaves = [&](const TStampRise& run) {
            return run.Count >= 2 && run.Begin >= taken && run.Last < at && run.followedBy(nextAt, next, jump);
        };
        return interleaves(*this) || (Count > 0 && interleaves(interrupted_));
    }
    // `stamp` jumps ahead of the run, within the slack, and `next`, the stamp after it, goes on from the run's
    // newest rather than from it: an outlier among the run.
    bool jumpsOffIt(double stamp, double next, double slack, double jump) const {
        return goesOnWith(stamp, slack) && stamp - Newest > jump && next > Newest && next < stamp;
    }
    // It rises at the period over enough stamps.
    bool steady(double period) const {
        if (!(period > 0) || Count < kSteadyRunSamples) return false;
        const double gap = (Newest - First) / static_cast<double>(Count - 1);
        return gap >= period / 2 && gap <= 2 * period;
    }

    // At the block's end: the run that stamps off this one interrupted has gone on since this one began (the two
    // interleave, as a run and stamps off it at a fixed distance do) and holds more stamps. It is the run, and
    // this one's stamps are outliers among it, though the block ends on one of them (`taken`: one past the
    // position of the last stamp taken on the time line, before which no run is gone on from). So is a lone
    // stamp behind that run, within the slack, that ends the block: an outlier among it, as one that the next
    // stamp went on from the run after would be.
    void settle(size_t taken, double slack, std::vector<uint32_t>& positions) {
        const bool loneBehind = Count == 1 && interrupted_.Count > 1 && Newest < interrupted_.Newest &&
                                interrupted_.Newest - Newest <= slack;
        if (interrupted_.Count > Count && (interrupted_.Last > Begin || loneBehind) && interrupted_.Begin >= taken) {
            std::swap(static_cast<TStampRise&>(*this), interrupted_);
            positions.swap(interruptedPositions_);
            Jump = false;
        }
    }

    // The run that stamps off it interrupted (the longer one, when several did).
    const TStampRise& interrupted() const { return interrupted_; }
    const std::vector<uint32_t>& interruptedPositions() const { return interruptedPositions_; }

private:
    // The run that stamps off it interrupted, and its positions.
    TStampRise interrupted_;
    std::vector<uint32_t> interruptedPositions_;
};

// A stamp this close after the one before names the same instant (a clock set back by one period writes
// the stamp again, to the rounding of its last bits): it does not go on from it.
double SameInstantDays(double jump) {
    return std::isfinite(jump) ? jump / 100 : 0;
}

// The same across `passedOver` places since the stamp before (bytes that are no time, outliers left out), each a
// frame a period long: a stamp no further on than a period for each names the instant of the last of them or an
// earlier one, written again (the clock went back while those frames carried no time of it).
double SameInstantAcross(double jump, double passedOver) {
    return std::isfinite(jump) ? SameInstantDays(jump) + jump / kJumpPeriods * passedOver : 0;
}

// One pass over the block from position `from`: takes the stamps that go on from `running` (rising, at
// most `ahead` past the one before) and notes the others as off the time line. A stamp that jumps more
// than `jump` ahead is taken only when the stamp after it goes on from it; when that one goes on from the
// stamp before instead, or lies far off (past `ahead`: nothing at the jump's next place goes on from it), the
// jump is an outlier, left out alone; at the block's end it is held back as a
// run of its own (a gap in the frames when the next block goes on from it). Every stamp noted off the time
// line counts as an outlier here; the caller takes the block's trailing run back from that count when it
// holds it back. A stream's first block (`run` not empty) takes its first stamp within the run its stamps
// agree on, and goes on from there. A stamp before `floor` (where the time line stands at the least) lies
// behind it, however far past `running` it is. `passedBefore`: places passed over after `running` before the
// block (an outlier at the end of the block before, lone stamps behind a run held back, each a block of its
// own). `period` (days; 0: none) bounds a stamp by the frames after it in the block as well: each was written
// after it, a period on, and read with it, so `ahead` less the time they took (by their count, and no more than
// the block's last stamp with data lies past it) is as far as the stamp may lie past `running`: a block's first
// stamp is bounded as its newest is. With it, `ahead` is what the block may lie past the `running` it begins
// from (the newest held), all of it: a gap a stamp took leaves that much less to the stamps after it, whose
// frames the server wrote after it (a block read after a hold, its first frames a gap past the newest held,
// does not take a step of the clock further on in it for a gap as well). Returns one past the position of the
// last stamp taken (0: none).
size_t Pass(const uint8_t* times, size_t n, size_t from, double running, double ahead, double slack, double jump,
            const TStampRun& run, TNewerSamples& chosen, TOffRun& off, double floor = -HUGE_VAL,
            size_t passedBefore = 0, double period = 0) {
    beginChoice(chosen, from == 0);
    off = TOffRun{};
    size_t end = 0;
    const double same = SameInstantDays(jump);
    bool first = run.Low <= run.High;
    size_t lastAt = n;
    double lastStamp = std::nan("");
    if (period > 0)
        for (size_t j = n; j > from && std::isnan(lastStamp);)
            if (StampCarriesData(StampAt(times, --j))) {
                lastAt = j;
                lastStamp = StampAt(times, j);
            }
    const double origin = running;
    for (size_t i = from; i < n; ++i) {
        const double stamp = StampAt(times, i);
        bool take = false;
        const double after = !std::isnan(lastStamp) && i < lastAt
                                 ? std::clamp(lastStamp - stamp, 0.0, period * static_cast<double>(lastAt - i))
                                 : 0.0;
        const double spent = period > 0 && std::isfinite(origin) ? std::max(running - origin, 0.0) : 0.0;
        const double within = ahead - after - spent;
        // Places passed over since the stamp taken before (an outlier left out among them, a frame without data).
        const double passedOver = static_cast<double>(i - std::max(end, from) + (end == 0 ? passedBefore : 0));
        const double writtenAgain = SameInstantAcross(jump, passedOver);
        if (!StampCarriesData(stamp)) {
            ++chosen.Dropped;
        } else if (first) {
            take = stamp >= run.Low && stamp <= run.High;
            if (!take) ++chosen.Dropped;
        } else if (stamp - running > same && stamp - running <= within && stamp >= floor &&
                   off.goesOnBehind(i, stamp, end, jump)) {
            // It goes on from a run behind the stamps taken that began after the last of them: the server's
            // clock went back (by a period or more) and its new run has passed the newest held. The stamp is
            // that run's, not the old time line's.
            off.note(i, stamp, slack, jump, false, end, chosen.Pending);
            ++chosen.Outliers;
        } else if (stamp - running > writtenAgain && stamp - running <= within && stamp >= floor &&
                   off.interleavedBy(i, stamp, times, n, end, jump)) {
            // The places passed over since the stamp taken before hold a run off the time line that the stamp
            // after this one goes on from: this one is an outlier among that run, left out alone.
            ++chosen.Outliers;
        } else if (stamp - running > writtenAgain && stamp - running <= within && stamp >= floor) {
            // Within a jump and a period for every place passed over since the stamp taken before (an
            // outlier left out among them, a frame without data), as a run off the time line goes on; and
            // further than a period for each, or it names the instant of one of them again.
            take = stamp - running <= JumpAcross(jump, passedOver);
            if (!take) {
                const double next = NextDataStamp(times, n, i + 1);
                if (std::isnan(next)) {
                    off.note(i, stamp, slack, jump, true, end, chosen.Pending);
                    off.Jump = off.Count == 1;
                    ++chosen.Outliers;
                } else if (next > running && next < stamp) {
                    ++chosen.Outliers;
                } else if (next - running > ahead) {
                    // The stamp after it lies far off (a run of bad stamps): nothing goes on from the jump.
                    ++chosen.Outliers;
                } else {
                    take = true;
                }
            }
        } else if (off.jumpsOffIt(stamp, NextDataStamp(times, n, i + 1), slack, jump)) {
            // A jump ahead of the run off the time line that the stamp after it does not go on from: an
            // outlier among the run, left out alone as one on the time line is.
            ++chosen.Outliers;
        } else {
            off.note(i, stamp, slack, jump, stamp - std::max(running + writtenAgain - same, floor) > same, end,
                     chosen.Pending);
            ++chosen.Outliers;
        }
        if (take) {
            running = stamp;
            first = false;
            end = i + 1;
        }
        noteChoice(chosen, i, take);
    }
    off.settle(end, slack, chosen.Pending);
    chosen.Newest = running;
    return end;
}

// A run that no stamp lies in: a first block takes nothing by it.
constexpr TStampRun kNoStampRun{HUGE_VAL, HUGE_VAL};

// The run that most of a first block's plausible stamps agree on: those at most `slack` apart, each from
// the next; among runs as large, the earliest. Empty (Low > High) when the block holds no plausible stamp.
// With a `reference` (where another connection of the server stands), the run nearest to it, and none
// (kNoStampRun) when even that lies further than the slack from it: the block's stamps are bad stamps of
// this connection (a run far ahead that the first block read happens to hold), never a time line.
TStampRun AgreedRun(const uint8_t* times, size_t n, double slack, double reference) {
    static thread_local std::vector<double> stamps;
    stamps.clear();
    for (size_t i = 0; i < n; ++i)
        if (StampCarriesData(StampAt(times, i)))
            stamps.push_back(StampAt(times, i));
    std::sort(stamps.begin(), stamps.end());
    TStampRun best;
    size_t bestCount = 0;
    double bestDistance = HUGE_VAL;
    for (size_t begin = 0, end = 0; begin < stamps.size(); begin = end) {
        for (end = begin + 1; end < stamps.size() && stamps[end] - stamps[end - 1] <= slack;) ++end;
        const TStampRun run{stamps[begin], stamps[end - 1]};
        if (std::isfinite(reference)) {
            // The run nearest to where another connection of the server stands.
            const double distance = reference < run.Low ? run.Low - reference : std::max(reference - run.High, 0.0);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = run;
            }
        } else if (end - begin > bestCount) {
            bestCount = end - begin;
            best = run;
        }
    }
    return std::isfinite(reference) && best.Low <= best.High && bestDistance > slack ? kNoStampRun : best;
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

// How far ahead of the newest held a stamp may lie besides the time that passed here since it was taken: the
// slack of the block's period, or of the period the newest held was written at where that is longer (its block
// was read as late as that period made it, whatever period the server writes at now).
double AheadSlack(const TStampTimeLine& line, double slack) {
    return std::max(slack, SlackDays(line.NewestPeriod));
}

double JumpDays(double period) {
    return period > 0 ? kJumpPeriods * period : HUGE_VAL;
}

// Where a time line stands to take `stamp` first, as a stamp that goes on from it: just before it, further than
// a stamp at the same instant.
double JustBefore(double stamp, double period) {
    return std::nextafter(stamp - 2 * SameInstantDays(JumpDays(period)), -HUGE_VAL);
}

// Where the old time line stands at `at` (days): a period on from its newest stamp, unless more time passed
// here since it was taken than a block read late explains (the poll was held), or the road read none of the
// frames written since (monitoring was switched off after it was taken), or the run lies ahead of it by more
// than the slack. The run that begins the new time line (its stamps from `runFirst` to `runNewest`, its block
// read at `at`) had gone on that long when it was read: a block's newest frame is read about as soon after its
// writing as the old time line's newest was, its first frame that much earlier. So the old time line stands
// the time that passed less the run's length on, when that is more than the slack; and, never less than a
// period, across a switch-off, whose frames the road never read. Where the road tells that the run is one the
// server started anew (TStampTimeLine::RunStartedAnew), the old time line ended with the old run and stands
// where the time passed puts it, never less than a period on, however short the server was away: the stamps of
// two runs tell nothing of the time between them (the frames between are no part of the step). Within one run
// the stamps tell it, behind or ahead alike: the time passed beyond a period is how late the block was read.
double LineStandsAt(const TStampTimeLine& line, TStampTimeLine::TClock::time_point at, double period,
                    double runFirst = 0, double runNewest = 0) {
    const double run = std::isfinite(runNewest - runFirst) ? std::max(runNewest - runFirst, 0.0) : 0.0;
    const double passed = DaysBetween(line.TakenAt, at) - run;
    const bool acrossASwitchOff = line.TakenAt < line.SwitchedOnAt;
    if (acrossASwitchOff || line.RunStartedAnew) return line.Newest + std::max(passed, period);
    return line.Newest + (passed > kTimeLineSlackMs / kMsPerDay ? passed : period);
}

// The period a run held back is judged by: the one its stamps were written at (`period`, the block's, for a
// run held back before that was kept).
double RunPeriod(const TStampTimeLine& line, double period) {
    return line.CandidatePeriod > 0 ? line.CandidatePeriod : period;
}

// The candidate is one block that may show again what the stream was handed, ended on the newest stamp held
// and took nothing before it: a block read again, not a run. (Frames new to the road that end there were
// written again: a step.)
bool CandidateReadAgain(const TStampTimeLine& line) {
    return line.CandidateShownAgain && line.CandidateNewest == line.Newest &&
           line.CandidateBegunAt == line.CandidateAt && !line.CandidateAfterTaken;
}

// The block's first stamp with data goes on from the run's tail (stamps that ended the block before off the run,
// held back after it) and lies no further past the run's newest than a period for each place passed over since
// it, the tail's counted (to the same hundredth of a jump): it names an instant of the tail's again, and the run
// went back beneath it by as much as the tail lies short of the run's next place (one period back writes the
// run's newest again). The block goes on from the tail, not from the run: across the tail's places a stamp goes
// on from the run only further on than that, as on the time line.
bool GoesOnFromTheTail(const uint8_t* times, size_t n, double period, const TStampTimeLine& line) {
    if (line.CandidateTail == 0) return false;
    size_t at = 0;
    const double next = NextDataStamp(times, n, 0, &at);
    const double jump = JumpDays(RunPeriod(line, period));
    const double placesSince = static_cast<double>(at + line.PlacesPassedOver + line.CandidateTail);
    return next > line.CandidateTailNewest &&
           next - line.CandidateTailNewest <= JumpAcross(jump, static_cast<double>(at)) &&
           next - line.CandidateNewest <= SameInstantAcross(jump, placesSince);
}

}  // namespace

bool GoesOnFromCandidate(const uint8_t* times, size_t n, double periodMs, const TStampTimeLine& line) {
    if (!line.held() || line.CandidateCount == 0 || line.CandidateJump) return false;
    if (GoesOnFromTheTail(times, n, PeriodDays(periodMs), line)) return false;
    // Its first stamp a period of the run after the candidate's newest, or as many more as places lie before
    // it (frames without data, lone stamps behind the run left out, each a block of its own); or the stamp
    // after it so, when the first does not go on: that one is an outlier of the run, as on the time line. A
    // candidate of one block that ended on the newest stamp held is a block read again instead.
    const double period = PeriodDays(periodMs);
    if (CandidateReadAgain(line)) return false;
    const auto goesOn = [&](double stamp, size_t at) {
        return stamp > line.CandidateNewest &&
               stamp - line.CandidateNewest <=
                   JumpDays(RunPeriod(line, period)) + static_cast<double>(at + line.PlacesPassedOver) * period;
    };
    size_t at = 0;
    const double first = NextDataStamp(times, n, 0, &at);
    if (goesOn(first, at)) return true;
    size_t then = 0;
    const double after = at < n ? NextDataStamp(times, n, at + 1, &then) : std::nan("");
    if (goesOn(after, then)) return true;
    // Stamps far ahead of both the candidate and the time line it left (further past the newer of the two than
    // the slack and a jump across their places: a run of bad stamps) are places passed over, as frames without
    // data are: the first stamp after them goes on from the candidate across them, or the block does not.
    const double runPeriod = RunPeriod(line, period);
    const auto farAhead = [&](double stamp, size_t place) {
        return stamp - std::max(line.CandidateNewest, line.Newest) >
               SlackDays(runPeriod) + JumpAcross(JumpDays(runPeriod), static_cast<double>(place));
    };
    double stamp = first;
    while (at < n && farAhead(stamp, at)) stamp = NextDataStamp(times, n, at + 1, &at);
    return stamp != first && goesOn(stamp, at);
}

namespace {

// Stamps from `first` to `newest`, `count` of them, rise at the period.
bool RunSteady(double first, double newest, size_t count, double period) {
    TOffRun run;
    run.First = first;
    run.Newest = newest;
    run.Count = count;
    return run.steady(period);
}

// Stamps from `first` to `newest`, `count` of them (two or more), rise at the period: on average within half to
// twice it apart.
bool RisesAtThePeriod(double first, double newest, size_t count, double period) {
    if (count < 2 || !(period > 0)) return false;
    const double gap = (newest - first) / static_cast<double>(count - 1);
    return gap >= period / 2 && gap <= 2 * period;
}

// A candidate shows a run of the server's clock: two stamps or more that rise at the period they were
// written at (a configuration loaded since may give the stream another). Fewer than kSteadyRunSamples do:
// a long period's run holds no more before it lasted kStepConfirmMs (a 1-s server's, three), and one held
// across a switch-off may hold fewer still. Whether it is a step or bad stamps is told by where the block
// after the gap lies, never by its length.
bool CandidateRisesAtItsPeriod(const TStampTimeLine& line, double period) {
    const double written = line.CandidatePeriod > 0 ? line.CandidatePeriod : period;
    return RisesAtThePeriod(line.CandidateFirst, line.CandidateNewest, line.CandidateCount, written);
}

// The block goes on from a candidate that rises at its period after frames that the road missed (a client held longer
// than the road keeps frames, a monitor data file written over or passed over before it was read): its first stamp lies
// past the candidate's newest, by no more than the slack and the time that passed here since the candidate's block was
// taken, and its newest stamp lies nearer to where the candidate's run stands now than to where the old time line does.
// Both are carried on alike by the time that passed here (a hold, a server that fell behind and then wrote what it owed
// at once, move both), and the old time line stands the candidate's step away from the run: across a gap, neither the
// jump from the candidate's newest stamp nor the old time line's reach since its newest was taken tells a return.
bool GoesOnFromCandidateAcrossAGap(const uint8_t* times, size_t n, double blockPeriod, double slack,
                                   const TStampTimeLine& line, TStampTimeLine::TClock::time_point now) {
    const double period = RunPeriod(line, blockPeriod);
    if (!line.held() || line.CandidateCount == 0 || line.CandidateJump ||
        !std::isfinite(line.CandidateStep) || !CandidateRisesAtItsPeriod(line, period))
        return false;
    if (CandidateReadAgain(line) || GoesOnFromTheTail(times, n, blockPeriod, line)) return false;
    const double next = NextDataStamp(times, n, 0);
    const double passed = DaysBetween(line.CandidateAt, now);
    if (!(next > line.CandidateNewest && next - line.CandidateNewest <= slack + passed)) return false;
    // A step within a jump (back by a period, a stamp written twice) leaves the run and the old time line
    // within a frame of each other: how late either block was read moves the comparison below further than
    // the step, so across frames missed it tells nothing, and the run, which the stream showed last, is gone
    // on from. (Right after the run, a stamp that lies the step past it is a return, told by the stamps.)
    const double step = std::fabs(line.CandidateStep);
    if (step <= JumpDays(period) && next - line.CandidateNewest > JumpDays(period) + step) return true;
    double newest = next;
    for (size_t i = 0; i < n; ++i)
        if (StampCarriesData(StampAt(times, i))) newest = std::max(newest, StampAt(times, i));
    // How far the block's newest stamp lies from where the run stands now; the old time line stands the
    // step away from the run.
    const double off = newest - (line.CandidateNewest + passed);
    if (!line.CandidateDatedApart) return std::fabs(off) < std::fabs(off + line.CandidateStep);
    // Across a load or a change of road the two blocks' moments may lag their newest frames by different
    // times: a server's burst by up to the slack, and a monitor data file (which brought one of them) by up to
    // a build more, since the server files a frame at the first build after it. The run may stand anywhere
    // within that of where the time passed puts it, and so may the old time line. A block that lies where both
    // may stand goes on from the run, which the stream showed last; only one nearer to where the old time line
    // may stand is a return.
    const double lag = slack + std::chrono::duration<double, std::milli>(kMonitorBuildInterval).count() / kMsPerDay;
    const auto apart = [&](double standsAt) { return std::max(std::fabs(off - standsAt) - lag, 0.0); };
    return apart(0) <= apart(-line.CandidateStep);
}

}  // namespace

bool GoesOnFromCandidateAfterAGap(const uint8_t* times, size_t n, double periodMs, const TStampTimeLine& line,
                                  TStampTimeLine::TClock::time_point now) {
    const double period = PeriodDays(periodMs);
    return GoesOnFromCandidate(times, n, periodMs, line) ||
           GoesOnFromCandidateAcrossAGap(times, n, period, SlackDays(period), line, now);
}

namespace {

// The block's trailing run is held back as the candidate, `step` (days) from where the time line stands;
// `afterTaken`: the block took stamps on the time line before it; `shownAgain`: the block may show again what
// the stream was handed.
void HoldCandidate(TStampTimeLine& line, const TOffRun& off, double step, double period,
                   TStampTimeLine::TClock::time_point now, bool alone, bool afterTaken, bool shownAgain) {
    line.CandidateAlone = alone;
    line.CandidateAfterTaken = afterTaken;
    line.CandidateShownAgain = shownAgain;
    line.CandidateFirst = off.First;
    line.CandidateNewest = off.Newest;
    line.CandidateCount = off.Count;
    line.CandidateAhead = off.Ahead;
    line.CandidateJump = off.Jump;
    line.PlacesPassedOver = 0;
    line.CandidateTail = 0;
    line.CandidateAt = now;
    line.CandidateBegunAt = now;
    line.CandidateStep = step;
    line.CandidateDatedApart = false;
    line.CandidatePeriod = period;
}

// What a block shows of a stream's time line, before anything of it is taken.
struct TLook {
    double Period = 0;  // days
    double Slack = 0;   // days
    TOffRun Off;
    // The run off the time line ends the block: nothing after its first stamp went on from the time line.
    bool Trailing = false;
    // The block goes on from the candidate held, not from the time line.
    bool Continues = false;
    // Its last stamp on the time line lies behind the run off it (or there is no such run).
    bool EndsOnLine = false;
    // The step (days) that the trailing run (or the candidate it goes on from) would begin; else NaN.
    double Step = std::nan("");
    // The block went on from the candidate and then came back to the time line within it: the stamps that
    // went on from the candidate before (left out with it as an excursion) and the newest of them.
    bool CameBack = false;
    size_t Returned = 0;
    double ReturnedNewest = -HUGE_VAL;
    // The trailing run interrupted a steady run off the time line that began after the stamps taken on it (a
    // step of the clock, right after which one connection wrote bad stamps): the step that run would begin
    // (NaN: none), its position and first stamp.
    double StepBefore = std::nan("");
    size_t BeforeBegin = 0;
    double BeforeFirst = 0;
};

// The first pass over a stream's block: chosen holds the stamps on the time line, and in Pending the
// positions of the trailing run.
TLook LookAt(const uint8_t* times, size_t n, double periodMs, const TStampTimeLine& line,
             TStampTimeLine::TClock::time_point now, TNewerSamples& chosen, double reference = std::nan(""),
             size_t framesLost = 0, size_t passedBefore = 0, bool sinceSwitchOn = false) {
    TLook look;
    look.Period = PeriodDays(periodMs);
    look.Slack = SlackDays(look.Period);
    const double jump = JumpDays(look.Period);
    size_t end = 0;
    // The block that goes on from the candidate held is the candidate's, whether or not it would also go
    // on from the time line (a small step back reaches the old stamps again).
    const bool goesOn = GoesOnFromCandidate(times, n, periodMs, line);
    const bool acrossAGap =
        !goesOn && GoesOnFromCandidateAcrossAGap(times, n, look.Period, look.Slack, line, now);
    // A run ahead of the time line held back that another connection of the server refuted by going on on its
    // time line meanwhile (bad stamps of this connection; not a jump, nor a block read again) is frames the
    // server wrote after the newest held, one a period: its clock went on by as many periods beneath them. A
    // block that does not go on from the run stands there at the least; its stamps before that lie behind the
    // time line (the clock went back while the stamps were bad). A run that no other connection refuted may be
    // frames of an old time line served again, which count for nothing.
    const bool readAgain = CandidateReadAgain(line);
    const bool runAhead = line.held() && line.CandidateCount > 0 && line.CandidateAhead && line.CandidateAlone &&
                          !line.CandidateJump && !readAgain;
    double excursionPeriods =
        runAhead ? RunPeriod(line, look.Period) * static_cast<double>(line.CandidateCount) : 0.0;
    // So is a steady run that began behind the time line (the clock went back), or at its newest stamp (written
    // again: back by one period): the old time line, were it to come back, stands a period past its newest for
    // every frame of the run. Stamps short of that, however far past the old newest (a run back 0.3 s passes it
    // after 0.3 s), do not bring it back; they lie behind it (the clock went back again), to the rounding of the
    // stamps' last bits alone: a run that steps back by one period writes its newest again, a period short of
    // where the old time line stands.
    const double behindFloor =
        line.held() && line.CandidateCount > 0 && !line.CandidateAhead && !line.CandidateJump && !readAgain &&
                line.CandidateFirst - line.Newest <= SameInstantDays(jump) &&
                CandidateRisesAtItsPeriod(line, look.Period)
            ? line.Newest + RunPeriod(line, look.Period) * static_cast<double>(line.CandidateCount) -
                  SameInstantDays(jump)
            : -HUGE_VAL;
    // The first block of frames written after monitoring was switched on again that ends short of where the
    // time passed puts the time line lies behind it as a whole: the server's clock went back while monitoring
    // was off, by more than its stamps went on meanwhile.
    const bool endsShort = sinceSwitchOn && EndsShortOfTimePassed(times, n, periodMs, line, now);
    const auto floorAt = [&] {
        if (endsShort) return HUGE_VAL;
        return std::max(runAhead ? line.Newest + excursionPeriods - jump : -HUGE_VAL, behindFloor);
    };
    if (goesOn || acrossAGap) {
        // Across a gap the block's first stamp was judged by where the run stands now: it goes on from the
        // run as a stamp a period after the one before would (a 1-s server's block of one stamp, past the
        // jump from the candidate's newest, would otherwise wait as a jump, and be taken for a return).
        const double running =
            acrossAGap ? std::max(line.CandidateNewest, NextDataStamp(times, n, 0) - look.Period)
                       : line.CandidateNewest;
        // A block that goes on from the run without a gap is the run's, judged by the period its stamps were
        // written at (the old run's last monitor data file, read after the configuration of a server started
        // anew at another period was loaded, is no run of jumps).
        const double runPeriod = goesOn ? RunPeriod(line, look.Period) : look.Period;
        const double runJump = JumpDays(runPeriod);
        end = Pass(times, n, 0, running, look.Slack + DaysBetween(line.CandidateAt, now), look.Slack, runJump,
                   TStampRun{}, chosen, look.Off, -HUGE_VAL, goesOn ? line.PlacesPassedOver : 0);
        look.Step = line.CandidateStep;
        // Unless the run comes back within the block to where the time line has gone meanwhile: the block
        // ends behind the run, going on from the newest held (a run far ahead that ended), or the run jumps
        // ahead by the step it made back (a clock that came back). Then the run was an excursion up to
        // there, and the rest of the block is taken as one that goes on from the time line.
        // A run that lasted kStepConfirmMs before it came back was a step by then (its return is
        // another step): its blocks may reach past that moment only because they came late.
        const double bound = AheadSlack(line, look.Slack) + DaysBetween(line.TakenAt, now);
        const double lastsBy = line.CandidateFirst + kStepConfirmMs / kMsPerDay - look.Period / 2;
        const TOffRun& back = look.Off;
        size_t from = n;
        // (After a run that began behind the time line, the frames the block took of the run count too.)
        const double behindRun = std::isfinite(behindFloor) && chosen.Count > 0
                                     ? behindFloor + runPeriod * static_cast<double>(chosen.Count)
                                     : behindFloor;
        if (back.Count > 0 && end <= back.Begin && back.First > line.Newest && back.First >= behindRun &&
            back.First - line.Newest <= bound &&
            std::max(line.CandidateNewest, chosen.Count > 0 ? chosen.Newest : -HUGE_VAL) < lastsBy)
            from = back.Begin;
        double before = line.CandidateNewest;
        // The position after the stamp before: the candidate's newest ended the block before.
        size_t afterBefore = 0;
        // (Across a gap, the block's first stamp was judged by where the run stands: no such jump.) The jump is
        // measured less a period for every place passed over since the stamp before (an outlier left out
        // among them, a frame without data): going on across them is no return.
        for (size_t k = 0; k < chosen.Count && from == n && look.Step < 0 && before < lastsBy; ++k) {
            const size_t at = chosen.All ? k : chosen.Taken[k];
            const double stamp = StampAt(times, at);
            const size_t passedOver = at - afterBefore + (k == 0 ? line.PlacesPassedOver : 0);
            const double gap = stamp - before - static_cast<double>(passedOver) * runPeriod;
            if ((k > 0 || !acrossAGap) && gap > runJump &&
                std::fabs(gap + look.Step) <= std::max(4 * runPeriod, -look.Step / 4) &&
                stamp > line.Newest && stamp - line.Newest <= bound) {
                from = at;
            } else {
                before = stamp;
                afterBefore = at + 1;
            }
        }
        if (from == n) {
            // A run off both that ends the block (the clock stepped again) is held back as it would be off
            // the time line.
            look.Continues = true;
            look.Trailing = back.Count > 0 && end <= back.Begin;
            if (!look.Trailing) chosen.Pending.clear();
            return look;
        }
        chosen.Pending.clear();
        look.CameBack = true;
        look.Step = std::nan("");
        look.Returned = 0;
        look.ReturnedNewest = line.CandidateNewest;
        for (size_t k = 0; k < chosen.Count && (chosen.All ? k : chosen.Taken[k]) < from; ++k) {
            ++look.Returned;
            look.ReturnedNewest = StampAt(times, chosen.All ? k : chosen.Taken[k]);
        }
        if (runAhead) excursionPeriods += RunPeriod(line, look.Period) * static_cast<double>(look.Returned);
        end = Pass(times, n, from, line.Newest, bound, look.Slack, jump, TStampRun{}, chosen, look.Off,
                   floorAt());
    }
    if (look.CameBack) {
        // Taken from where the run came back.
    } else if (!line.held()) {
        // The first block: the run its stamps agree on.
        end = Pass(times, n, 0, -HUGE_VAL, look.Slack, look.Slack, jump, AgreedRun(times, n, look.Slack, reference), chosen,
                   look.Off);
    } else {
        // Across a load where either block's moment dates from its monitor data file, the old time line may
        // stand anywhere within the slack of where the time passed puts it.
        const double datedApart = line.DatedApart ? look.Slack : 0.0;
        end = Pass(times, n, 0, line.Newest, AheadSlack(line, look.Slack) + datedApart + DaysBetween(line.TakenAt, now),
                   look.Slack, jump, TStampRun{}, chosen, look.Off, floorAt(), passedBefore, look.Period);
    }
    const TOffRun& off = look.Off;
    look.EndsOnLine = chosen.Count > 0 && (off.Count == 0 || end > off.Begin);
    look.Trailing = off.Count > 0 && !look.EndsOnLine;
    if (!look.Trailing) {
        chosen.Pending.clear();
        return look;
    }
    chosen.Outliers -= off.Count;
    // From where the old time line stands: a stream's first block (nothing held before it) measures from
    // the part of it that it takes.
    if ((!line.held() && chosen.Count == 0) || off.Jump) return look;
    // Frames the road lost before the block count as periods passed, and so do those of a run ahead, and the
    // places passed over between the stamp the step is measured from and the run (bytes that are no time,
    // outliers left out): each a frame the server wrote, a period on.
    const auto passedTo = [&](size_t begin) {
        return static_cast<double>(chosen.Count > 0 ? begin - end : look.CameBack ? 0 : begin + passedBefore);
    };
    const auto lineStandsFor = [&](size_t begin, double first, double newest) {
        const double passed = look.Period * passedTo(begin);
        return chosen.Count > 0 ? chosen.Newest + look.Period + passed
                                : LineStandsAt(line, now, look.Period * static_cast<double>(1 + framesLost) +
                                                              excursionPeriods + passed,
                                               first, newest);
    };
    look.Step = off.First - lineStandsFor(off.Begin, off.First, off.Newest);
    const TStampRise& before = off.interrupted();
    if (before.Count >= kSteadyRunSamples && before.Begin >= end && before.Last < off.Begin &&
        RunSteady(before.First, before.Newest, before.Count, look.Period)) {
        look.StepBefore = before.First - lineStandsFor(before.Begin, before.First, before.Newest);
        look.BeforeBegin = before.Begin;
        look.BeforeFirst = before.First;
    }
    return look;
}

// The trailing run off both the time line and its candidate, `step` (days) past the candidate, shows the
// clock stepping again rather than an outlier: it rises steadily, or lies further off than the slack.
bool StepsAgain(const TOffRun& off, double step, const TLook& look) {
    return !off.Jump && (off.steady(look.Period) || std::fabs(step) > look.Slack);
}

// How far the block's trailing run lies on from the run held back before it (`runNewest`: that run's newest
// stamp, in this block or before it), when the held run is the stream's alone (another connection of the
// server went on on its time line while it waited) and both rise steadily: a step of the server's clock moves
// every stamp a connection writes, a run of bad stamps too, so a jump of that run by the step the server's
// other connections make in the same block is the clock stepping beneath it. The run's tail held back at the
// end of the block before, which the block goes on from, is where it jumped: the tail and the trailing run that
// goes on from it rise together, at the period, over two stamps or more (blocks of one frame show no more at a
// time; the tail's own stamps were already judged off the run, and the block goes on from them and not from the
// run). NaN otherwise.
double StepBeneathRun(const TStampTimeLine& line, const TLook& look, double runNewest, size_t runCount) {
    if (!line.CandidateAlone || line.CandidateCount == 0 || line.CandidateJump || !look.Trailing ||
        !RunSteady(line.CandidateFirst, runNewest, runCount, look.Period))
        return std::nan("");
    const bool fromTail = line.CandidateTail > 0 && !look.Continues;
    const TOffRun& off = look.Off;
    const bool risesFromTail =
        fromTail && off.First > line.CandidateTailNewest &&
        off.First - line.CandidateTailNewest <=
            JumpAcross(JumpDays(look.Period), static_cast<double>(off.Begin)) &&
        RisesAtThePeriod(line.CandidateTailFirst, off.Newest, line.CandidateTail + off.Count, look.Period);
    if (!off.steady(look.Period) && !risesFromTail) return std::nan("");
    return (fromTail ? line.CandidateTailFirst : off.First) - (runNewest + look.Period);
}

// The time line begins anew `step` days from the old one, at the stamp `first`: a step of the server's clock,
// unless the old time line was provisional (begun by bad stamps, it gives way with no step).
void BeginAnew(TStampTimeLine& line, TNewerSamples& chosen, double step, double first) {
    (line.Provisional ? chosen.GaveWay : chosen.Step) = step;
    chosen.StepToldElsewhere = false;
    line.SteppedBy = line.Provisional ? 0 : step;
    line.SteppedFrom = first;
    ++line.Epoch;
}

// The server's clock stepped by `step` beneath the run held back (the stream's alone): the time line steps
// with the server's other connections, and the run, moved with it, is held back on with the block's samples of
// it (those that went on from it, `chosen`, and the trailing run, `off`), as far from the new time line as it
// lay from the old one. It is still judged as bad stamps or a stream started anew: by coming back to the time
// line, or by lasting.
void StepBeneathRunHeldBack(TStampTimeLine& line, TNewerSamples& chosen, double step, const TOffRun& off,
                            TStampTimeLine::TClock::time_point now) {
    BeginAnew(line, chosen, step, line.Newest + step);
    line.Newest += step;
    line.Provisional = false;
    static thread_local std::vector<uint32_t> held;
    held.clear();
    for (size_t k = 0; k < chosen.Count; ++k)
        held.push_back(chosen.All ? static_cast<uint32_t>(k) : chosen.Taken[k]);
    held.insert(held.end(), chosen.Pending.begin(), chosen.Pending.end());
    chosen.Pending.swap(held);
    line.CandidateFirst += step;
    line.CandidateNewest = off.Newest;
    line.PlacesPassedOver = 0;
    line.CandidateCount += chosen.Count + off.Count + line.CandidateTail;
    line.CandidateTail = 0;
    line.CandidateAt = now;
    line.CandidateDatedApart = false;
    chosen.All = false;
    chosen.Taken.clear();
    chosen.Count = 0;
    chosen.Newest = line.Newest;
}

// The run's tail held back (stamps that ended the block before off the run) was outliers of the run: let go, its
// places passed over by the blocks that go on from the run.
size_t DropRunTail(TStampTimeLine& line, TNewerSamples& chosen) {
    const size_t tail = line.CandidateTail;
    chosen.DropPendingTail += tail;
    line.PlacesPassedOver += tail;
    line.CandidateTail = 0;
    return tail;
}

// The block's trailing run holds stamps of the run held back again, and the block may show again what the stream
// was handed (`mayShowAgain`: the first after a load or a change of road): a block read again, no step beneath it.
// Every other block holds frames new to the road: a run that jumps back within its own span moved with the clock.
bool ShowsRunAgain(const TOffRun& off, const TStampTimeLine& line, bool mayShowAgain) {
    return mayShowAgain && off.Count > 0 && off.First <= line.CandidateNewest && off.Newest >= line.CandidateFirst;
}

// The block holds one stamp with data, off both the time line and the candidate held, which lies behind the
// candidate's newest within the slack, and the candidate is a steady run (a long period's run never is before
// it lasted, so a 1-s server's block of one stamp, a run's first frame, is never one): the stamp is an outlier
// of the run across blocks, as a lone stamp behind a run inside a block is. So is one that names the instant of
// the candidate's newest again (to a hundredth of a jump) in a block of frames new to the road (`mayShowAgain`
// false): written again, its clock set back by a period beneath the run, or an outlier of it, as the next block
// tells. (A block that may show again what the stream was handed shows that stamp again rather.)
bool LoneStampBehindRun(const uint8_t* times, size_t n, const TStampTimeLine& line, const TLook& look,
                        bool mayShowAgain) {
    if (!look.Trailing || look.Off.Count != 1 || line.CandidateCount == 0 || line.CandidateJump) return false;
    size_t at = 0;
    const double stamp = NextDataStamp(times, n, 0, &at);
    if (at != look.Off.Begin || !std::isnan(NextDataStamp(times, n, at + 1))) return false;
    const double writtenAgain = mayShowAgain ? 0.0 : SameInstantDays(JumpDays(look.Period));
    return (stamp < line.CandidateNewest || stamp - line.CandidateNewest <= writtenAgain) &&
           line.CandidateNewest - stamp <= look.Slack &&
           RunSteady(line.CandidateFirst, line.CandidateNewest, line.CandidateCount, RunPeriod(line, look.Period));
}

// Frames without data in whole blocks since the newest held, passed over before the block's first stamp (a run
// held back counts its own places).
size_t PlacesBefore(const TStampTimeLine& line) {
    return line.CandidateCount == 0 ? line.PlacesPassedOver : 0;
}

// The block's stamps with data rise from `newest` on, each further past the one before than the same instant
// across the places between them (SameInstantAcross).
bool RiseFrom(const uint8_t* times, size_t n, double newest, double jump, size_t passedBefore) {
    size_t passedOver = passedBefore;
    for (size_t i = 0; i < n; ++i) {
        const double stamp = StampAt(times, i);
        if (!StampCarriesData(stamp)) {
            ++passedOver;
            continue;
        }
        if (!(stamp - newest > SameInstantAcross(jump, static_cast<double>(passedOver)))) return false;
        newest = stamp;
        passedOver = 0;
    }
    return true;
}

}  // namespace

void TBlockClockSteps::Look(int32_t connection, const uint8_t* times, size_t n, double periodMs,
                            const TStampTimeLine& line, TStampTimeLine::TClock::time_point now,
                            bool sinceSwitchOn) {
    if (!line.held() || n == 0) return;
    const auto stepped = [&](TSign sign, double reaches) {
        if (line.SteppedBy != 0) {
            sign.SteppedBy = line.SteppedBy;
            sign.SteppedFrom = line.SteppedFrom;
        }
        sign.Newest = line.Newest;
        sign.Reaches = std::max(line.Newest, reaches);
        signs_.push_back(sign);
    };
    // The common block, whose stamps rise from the time line on and whose last stamp goes on from it (no
    // candidate held), shows no step: said without a pass. (A block whose stamps step back inside it, even
    // by one period, and then pass the newest held ends on a run behind, as the pass takes it.)
    const double slack = SlackDays(PeriodDays(periodMs));
    const double last = StampAt(times, n - 1);
    const bool endsShort = sinceSwitchOn && EndsShortOfTimePassed(times, n, periodMs, line, now);
    if (line.CandidateCount == 0 && StampCarriesData(last) && last > line.Newest &&
        last - line.Newest <= AheadSlack(line, slack) + DaysBetween(line.TakenAt, now) && !endsShort &&
        RiseFrom(times, n, line.Newest, JumpDays(PeriodDays(periodMs)), line.PlacesPassedOver)) {
        stepped(TSign{connection, std::nan(""), slack, true}, last);
        return;
    }
    static thread_local TNewerSamples scratch;
    const TLook look =
        LookAt(times, n, periodMs, line, now, scratch, std::nan(""), 0, PlacesBefore(line), sinceSwitchOn);
    TSign sign{connection, std::nan(""), look.Slack, look.EndsOnLine && !look.Continues};
    if (look.Continues || (look.Trailing && look.Off.steady(look.Period))) sign.Step = look.Step;
    sign.EndsOnStep = std::isfinite(sign.Step) && look.Continues != look.Trailing;
    sign.Before = look.StepBefore;
    if (look.Continues)
        sign.FromCandidate = StepBeneathRun(line, look, std::max(scratch.Newest, line.CandidateNewest),
                                            line.CandidateCount + scratch.Count);
    else if (scratch.Count == 0)
        sign.FromCandidate = StepBeneathRun(line, look, line.CandidateNewest, line.CandidateCount);
    // (A block that goes on from the candidate takes nothing on the time line.)
    stepped(sign, look.Continues ? line.Newest : scratch.Newest);
}

bool EndsShortOfTimePassed(const uint8_t* times, size_t n, double periodMs, const TStampTimeLine& line,
                           TStampTimeLine::TClock::time_point now) {
    if (!line.held() || line.CandidateCount > 0) return false;
    double newest = -HUGE_VAL;
    for (size_t i = 0; i < n; ++i) {
        const double stamp = StampAt(times, i);
        if (StampCarriesData(stamp)) newest = std::max(newest, stamp);
    }
    return newest > -HUGE_VAL &&
           newest < line.Newest + DaysBetween(line.TakenAt, now) - SlackDays(PeriodDays(periodMs));
}

bool TBlockClockSteps::Shared(double stepDays, double slackDays, double beginsAt) const {
    const TSign* showing = nullptr;
    bool two = false;
    for (const TSign& sign : signs_) {
        const double slack = std::max(sign.Slack, slackDays);
        // Going on on a time line begun by this step where the run begins shows the step, not the old time line.
        const bool alike = sign.steppedAlike(stepDays, beginsAt, slack);
        if (sign.Against && !alike) return false;
        if (!alike && !(std::fabs(sign.Step - stepDays) <= slack) &&
            !(std::fabs(sign.FromCandidate - stepDays) <= slack) && !(std::fabs(sign.Before - stepDays) <= slack))
            continue;
        if (showing == nullptr)
            showing = &sign;
        else
            two = two || sign.Connection != showing->Connection;
    }
    return two;
}

bool TBlockClockSteps::OnLineElsewhere(int32_t connection, double stepDays, double beginsAt,
                                       double slackDays) const {
    return std::any_of(signs_.begin(), signs_.end(), [&](const TSign& sign) {
        return sign.Against && sign.Connection != connection &&
               !sign.steppedAlike(stepDays, beginsAt, std::max(sign.Slack, slackDays));
    });
}

bool TBlockClockSteps::OnStepElsewhere(int32_t connection, double stepDays, double slackDays) const {
    return std::any_of(signs_.begin(), signs_.end(), [&](const TSign& sign) {
        return sign.EndsOnStep && sign.Connection != connection &&
               std::fabs(sign.Step - stepDays) <= std::max(sign.Slack, slackDays);
    });
}

void TBlockClockSteps::NoteHeld(int32_t connection, const TStampTimeLine& line) {
    if (line.held() && line.CandidateCount == 0 && !line.Provisional) held_.emplace_back(connection, line.Newest);
    if (line.held() && line.CandidateCount >= kSteadyRunSamples && !line.CandidateJump)
        runs_.push_back(TRunHeldBack{connection, line.CandidateNewest, line.CandidateStep});
}

double TBlockClockSteps::HeldElsewhere(int32_t connection) const {
    // The latest noted: a stream taken since the block was looked at stands where its block took it.
    for (auto noted = held_.rbegin(); noted != held_.rend(); ++noted)
        if (noted->first != connection) return noted->second;
    return std::nan("");
}

double TBlockClockSteps::RunElsewhere(int32_t connection, double stepDays, double slackDays) const {
    for (auto noted = runs_.rbegin(); noted != runs_.rend(); ++noted)
        if (noted->Connection != connection && std::fabs(noted->Step - stepDays) <= slackDays) return noted->Newest;
    return std::nan("");
}

double TBlockClockSteps::SteppedPast(int32_t connection, const TStampTimeLine& line, const uint8_t* times, size_t n,
                                     double jump, double slackDays, double* first, size_t* at) const {
    if (!line.held() || line.Provisional || n == 0) return std::nan("");
    for (const TSign& sign : signs_) {
        if (sign.Connection == connection || !std::isfinite(sign.SteppedBy)) continue;
        const double slack = std::max(sign.Slack, slackDays);
        // Where the old time line stood when the new one began: none of its frames lies there or past it.
        const double oldEnd = sign.SteppedFrom - sign.SteppedBy;
        // A time line begun by that step (or after it, on the stamps the new one has reached since) is the new
        // one already. (One begun by an earlier step, a little before the end, lies past the new time line's
        // first stamp as well, after a step back larger than its age.)
        const bool newLine =
            line.SteppedBy != 0 &&
            ((line.SteppedFrom >= sign.SteppedFrom && line.SteppedFrom <= sign.Newest + slack) ||
             sign.steppedAlike(line.SteppedBy, line.SteppedFrom, slack));
        // This stream stood there too: its newest lies before that end, and within the slack of it once carried
        // on by the places of bytes passed over since (a period each), however long before the step they began.
        const double passed = jump / kJumpPeriods * static_cast<double>(PlacesBefore(line));
        if (newLine || !(line.Newest < oldEnd && line.Newest + passed >= oldEnd - slack)) continue;
        // The block's first stamp off the old time line where the other stream stands: past that end, or,
        // after a step back longer than the bytes lasted, behind the newest held by more than a block read
        // again lies. Bytes that are no frames may come before it, but no stamp that goes on on the old time
        // line. The other stream stands, with this block, anywhere from its newest held to the newest its block
        // takes (a block read after a hold reaches as far past the one before as the hold lasted).
        bool onOldLine = false;
        for (size_t i = 0; i < n && !onOldLine; ++i) {
            const double stamp = StampAt(times, i);
            if (!StampCarriesData(stamp)) continue;
            onOldLine = stamp > line.Newest && stamp <= oldEnd + jump;
            const bool offTheOldLine = stamp > oldEnd + jump || stamp < line.Newest - slack;
            if (!onOldLine && offTheOldLine && stamp >= sign.Newest - slack && stamp <= sign.Reaches + slack) {
                *first = stamp;
                *at = i;
                return sign.SteppedBy;
            }
        }
        // None of its frames since has gone on on the old time line, and the other stream has gone on on the new
        // one further than the slack (the frames this stream wrote before the step have all been read by now):
        // the step moved it all the same, however long its frames carry no time.
        if (!onOldLine && sign.Newest - sign.SteppedFrom > slack) {
            *first = std::nan("");
            return sign.SteppedBy;
        }
    }
    return std::nan("");
}

namespace {

void ChooseOnTheTimeLine(const uint8_t* times, size_t n, double periodMs, TStampTimeLine& line,
                         TStampTimeLine::TClock::time_point now, TNewerSamples& chosen, const TBlockClockSteps* block,
                         int32_t connection, size_t framesLost, bool mayShowAgain, bool sinceSwitchOn) {
    chosen.Step = 0;
    chosen.BeforeStep = 0;
    chosen.GaveWay = 0;
    chosen.Excursion = 0;
    chosen.ExcursionSpan = 0;
    chosen.TakePending = false;
    chosen.DropPending = false;
    chosen.PendingBeforeStep = false;
    chosen.StepToldElsewhere = false;
    chosen.DropPendingTail = 0;
    chosen.KeepPendingTail = 0;
    const bool firstBlock = !line.held();
    const double period = PeriodDays(periodMs);
    const double slack = SlackDays(period);
    // A jump held back at the end of the block before: an outlier when this block goes on from the stamp
    // before it (its first stamp between the two), else a gap in the server's frames (it goes on the time
    // line first). Across frames the road missed (the block's first stamp lies further past the jump than a
    // jump: monitoring was off, a hold, a server started anew), neither goes on from its stamp: the block
    // tells by where it lies, nearer to where the time line stands now (the jump was an outlier) or to where
    // the jump, carried on as far, would (a gap), both carried on by the time that passed here. A jump read
    // in a block after the time line's newest that lies where the time line stood then (within a jump of its
    // newest carried on by the time that passed here between the two, by the period the jump was written at)
    // names the place the time line does: the block cannot tell the two apart, and the jump is a gap. The
    // outlier's place counts for the block's first stamp, as one passed over within a block does.
    size_t jumpOutliers = 0;
    if (line.CandidateCount > 0 && line.CandidateJump) {
        const double next = NextDataStamp(times, n, 0);
        if (std::isnan(next)) {
            // Nothing to tell by yet: the block's places lie after the jump, passed over.
            line.PlacesPassedOver += n;
            beginChoice(chosen, false);
            chosen.Newest = line.Newest;
            return;
        }
        const double jump = JumpDays(period);
        const bool pastTheJump = next - line.CandidateNewest > jump;
        const double lineNow = line.Newest + DaysBetween(line.TakenAt, now);
        const double jumpNow = line.CandidateNewest + DaysBetween(line.CandidateAt, now);
        const bool lineNearer = std::fabs(next - lineNow) < std::fabs(next - jumpNow) &&
                                std::fabs(jumpNow - lineNow) > JumpDays(RunPeriod(line, period));
        if ((next > line.Newest && next < line.CandidateNewest) || (pastTheJump && lineNearer)) {
            jumpOutliers = line.CandidateCount;
            chosen.DropPending = true;
        } else {
            line.Newest = line.CandidateNewest;
            line.TakenAt = line.CandidateAt;
            line.Provisional = false;
            chosen.TakePending = true;
            chosen.PendingBeforeStep = true;
        }
        line.CandidateCount = 0;
        line.CandidateJump = false;
    }
    // The run's tail held back at the end of the block before: kept only while this block goes on from it rather
    // than from the run (the clock may have stepped beneath the run there); else outliers of the run.
    if (line.CandidateCount > 0 && line.CandidateTail > 0) {
        size_t at = 0;
        const double next = NextDataStamp(times, n, 0, &at);
        const bool fromTail = next > line.CandidateTailNewest &&
                              next - line.CandidateTailNewest <= JumpAcross(JumpDays(period), static_cast<double>(at));
        if (!fromTail || GoesOnFromCandidateAfterAGap(times, n, periodMs, line, now))
            jumpOutliers += DropRunTail(line, chosen);
    } else {
        line.CandidateTail = 0;
    }
    // The server's clock stepped, shown by another connection, while this stream's frames carried no time
    // (bytes that are no frames from the step on): its block past where the old time line ended, where the
    // other connection stands, begins the new time line, which that connection told.
    // (A lone stamp held back that the block does not go on from is bytes too, an outlier.)
    if (block != nullptr && connection >= 0 &&
        (line.CandidateCount == 0 ||
         (line.CandidateCount == 1 && !GoesOnFromCandidate(times, n, periodMs, line)))) {
        double first = 0;
        size_t at = 0;
        const double step = block->SteppedPast(connection, line, times, n, JumpDays(period), slack, &first, &at);
        if (std::isfinite(step) && std::isnan(first)) {
            // Nothing of it yet: the time line stands where its newest stamp does, moved by the step, and the
            // stamps that come back go on from there as across a gap (the bound counts from when that was taken).
            BeginAnew(line, chosen, step, line.Newest + step);
            chosen.StepToldElsewhere = true;
            line.Newest += step;
        } else if (std::isfinite(step)) {
            // It begins with that stamp: the places before it in the block (bytes) are passed over, a period each.
            BeginAnew(line, chosen, step, first);
            chosen.StepToldElsewhere = true;
            const size_t lonePassed = line.CandidateCount == 1 && !CandidateReadAgain(line) ? 1 : 0;
            line.Newest =
                JustBefore(first - period * static_cast<double>(at + jumpOutliers + lonePassed), period);
            // It stands among this block's places now: none of the whole blocks of bytes before counts from it.
            line.PlacesPassedOver = 0;
            // That place was a frame as many periods before the block's last as places and frames lie between
            // them: it counts as taken that long before the block was read, the bound on the block counted from
            // there.
            line.TakenAt = now - std::chrono::duration_cast<TStampTimeLine::TClock::duration>(
                                     std::chrono::duration<double, std::milli>(
                                         period * kMsPerDay * static_cast<double>(n - 1 + jumpOutliers + lonePassed)));
        }
    }
    const bool candidate = line.CandidateCount > 0;
    const double reference = block != nullptr && connection >= 0 ? block->HeldElsewhere(connection) : std::nan("");
    // A lone stamp off the time line held back (not a block read again) was passed over when this block does
    // not go on from it: its place counts as well.
    const size_t lonePassed = line.CandidateCount == 1 && !CandidateReadAgain(line) ? 1 : 0;
    const TLook look =
        LookAt(times, n, periodMs, line, now, chosen, reference, framesLost,
               jumpOutliers + lonePassed + PlacesBefore(line), sinceSwitchOn);
    line.DatedApart = false;
    // The tail tells a step beneath the run only by a block of stamps off the time line.
    if (line.CandidateTail > 0 && (look.Continues || chosen.Count > 0 || !look.Trailing))
        jumpOutliers += DropRunTail(line, chosen);
    chosen.Outliers += jumpOutliers;
    const TOffRun& off = look.Off;
    // The run off the time line the block shows: the candidate it goes on from, else its trailing run.
    const double runStep = look.Continues ? line.CandidateStep : look.Trailing ? look.Step : std::nan("");
    const double runFirst = look.Continues ? line.CandidateFirst : look.Trailing ? off.First : std::nan("");
    const bool elsewhere =
        block != nullptr && connection >= 0 && block->OnLineElsewhere(connection, runStep, runFirst, look.Slack);
    bool confirmed = false;
    double confirmedStep = look.Step;
    bool holdAfter = false;
    size_t begin = 0;
    double from = 0;
    if (look.Continues) {
        // The block goes on from the candidate: a new time line when the server's other connections show the
        // same step, or when the run lasted kStepConfirmMs (each of its blocks went on from the one before
        // within a period). While another connection goes on on its time line (bad stamps of one connection
        // look so) only a run that lasted is: a connection's stream that the server started anew alone.
        const double lasted = std::max(chosen.Newest, line.CandidateNewest) - line.CandidateFirst;
        const bool lasting = lasted >= kStepConfirmMs / kMsPerDay - period / 2;
        const bool shared = block != nullptr && block->Shared(look.Step, look.Slack, line.CandidateFirst);
        // The run stands where the server's other connections stand, and the time line it left does not (the
        // stream began on a stale block, or its connection was started anew): the other connections going on
        // confirm the run rather than refute it.
        const double runNewest = std::max(chosen.Newest, line.CandidateNewest);
        const bool joinsElsewhere = std::fabs(runNewest - reference) <= look.Slack &&
                                    std::fabs(LineStandsAt(line, now, look.Period) - reference) >
                                        std::fabs(runNewest - reference) + look.Slack;
        // A steady run that the block leaves for yet another run off both time lines (not back to the old
        // one) was a step: the clock stepped again.
        // Not a run of one connection, though: another connection's stream that went on on its time line
        // while the run waited showed the run to be that connection's alone.
        const bool stepsAgain =
            look.Trailing && !elsewhere && !line.CandidateAlone &&
            StepsAgain(off, off.First - (runNewest + period), look) &&
            RunSteady(line.CandidateFirst, runNewest, line.CandidateCount + chosen.Count, period);
        // Such a run that jumps by the step the server's other connections make in this block moved with the
        // clock: the time line steps beneath it, by however little (back by one period too: a block that goes
        // on from the run before it jumps is no block read again).
        const double beneath = StepBeneathRun(line, look, runNewest, line.CandidateCount + chosen.Count);
        if (!lasting && !joinsElsewhere && std::isfinite(beneath) && block != nullptr &&
            block->Shared(beneath, look.Slack)) {
            chosen.Outliers -= off.Count;
            StepBeneathRunHeldBack(line, chosen, beneath, off, now);
            return;
        }
        // The stamps leave the run for where the server's other connections stand, which the run does not:
        // the run was bad stamps of this connection written as the clock stepped (an excursion, left out and
        // said), and the run after it shows the step, measured from the old time line across the run's frames
        // (one a period).
        const size_t runCount = line.CandidateCount + chosen.Count;
        const double fromOld = off.First - (line.Newest + RunPeriod(line, period) * static_cast<double>(runCount + 1));
        // A connection whose own run off its time line waits stands there too, when that run made the same step
        // from its time line as the stamps make here from this one: two connections show it.
        const auto leavesFor = [&](double standsAt) {
            return std::fabs(off.Newest - standsAt) <= look.Slack && std::fabs(runNewest - standsAt) > look.Slack;
        };
        const bool leftForElsewhere =
            look.Trailing && !lasting && std::fabs(fromOld) > JumpDays(period) &&
            (leavesFor(reference) ||
             (block != nullptr && leavesFor(block->RunElsewhere(connection, fromOld, look.Slack))));
        if (leftForElsewhere) {
            chosen.Excursion = runCount;
            chosen.ExcursionSpan = runNewest - line.CandidateFirst;
            chosen.DropPending = true;
            confirmed = true;
            confirmedStep = fromOld;
            begin = off.Begin;
            from = JustBefore(off.First, period);
            line.TakenAt = now;
            chosen.All = false;
            chosen.Taken.clear();
            chosen.Count = 0;
        } else if (!(lasting || joinsElsewhere || stepsAgain || (!elsewhere && (line.Provisional || shared)))) {
            // Held back a while longer, with the samples of this block. A trailing run off both that is too
            // short to rise steadily is held back after them as the run's tail: the next block tells whether the
            // clock stepped beneath the run there (the server's other connections show such a step only then).
            line.CandidateAlone = line.CandidateAlone || elsewhere;
            static thread_local std::vector<uint32_t> tail;
            tail.clear();
            if (look.Trailing && !off.Jump && !off.steady(look.Period)) tail.swap(chosen.Pending);
            chosen.Pending.clear();
            for (size_t k = 0; k < chosen.Count; ++k)
                chosen.Pending.push_back(chosen.All ? static_cast<uint32_t>(k) : chosen.Taken[k]);
            if (chosen.Count > 0) {
                line.CandidateNewest = chosen.Newest;
                line.PlacesPassedOver = 0;
            }
            if (!tail.empty()) {
                chosen.Pending.insert(chosen.Pending.end(), tail.begin(), tail.end());
                chosen.Outliers -= off.Count;
                line.CandidateTail = off.Count;
                line.CandidateTailFirst = off.First;
                line.CandidateTailNewest = off.Newest;
            }
            line.CandidateCount += chosen.Count;
            line.CandidateAt = now;
            line.CandidateDatedApart = false;
            chosen.All = false;
            chosen.Taken.clear();
            chosen.Count = 0;
            chosen.Newest = line.Newest;
            return;
        }
    }
    // A run off the time line that this block confirms as a step, with a run off the new time line after it
    // that ends the block: another connection that goes on on the new time line to its block's end refutes that
    // run as it would in any later block (bad stamps that began as the clock stepped). Judged by what the
    // block holds, never by where it begins or ends: the blocks of a monitor data file cut the frames wherever
    // the server's build falls, and the first block after the step may hold the run's beginning or not.
    const auto refutedAfterStep = [&](double stepDays) {
        return elsewhere || (block != nullptr && connection >= 0 &&
                             block->OnStepElsewhere(connection, stepDays, look.Slack));
    };
    if (look.Continues && !confirmed) {
        // Taken as the first pass chose it, what was held back before it.
        const bool refuted = look.Trailing && refutedAfterStep(look.Step);
        BeginAnew(line, chosen, look.Step, line.CandidateFirst);
        chosen.TakePending = true;
        line.CandidateCount = 0;
        line.Newest = chosen.Newest;
        line.TakenAt = now;
        line.Provisional = false;
        if (look.Trailing) {
            chosen.Outliers -= off.Count;
            HoldCandidate(line, off, off.First - LineStandsAt(line, now, period, off.First, off.Newest), period,
                          now, refuted, chosen.Count > 0, mayShowAgain);
        }
        return;
    }
    // A steady run held back that the block's trailing run leaves for yet another run off both time lines (not
    // back to the old one), with no other connection refuting it: the clock stepped, and then again. The run is
    // that first step, told and taken, however the block's streams share the second: that one is measured from
    // the run and confirmed after it (below).
    const bool candidateStepsFirst =
        candidate && !CandidateReadAgain(line) && look.Trailing && chosen.Count == 0 && !elsewhere &&
        !line.CandidateAlone && line.CandidateTail == 0 &&
        StepsAgain(off, off.First - (line.CandidateNewest + period), look) &&
        RunSteady(line.CandidateFirst, line.CandidateNewest, line.CandidateCount, period);
    if (confirmed) {
        // The run after an excursion, confirmed above.
    } else if (candidateStepsFirst) {
        // Taken below as a step followed by another.
    } else if (look.Trailing && std::fabs(look.StepBefore) > look.Slack && !elsewhere && block != nullptr &&
               block->Shared(look.StepBefore, look.Slack)) {
        // The block's streams show the step alike at the steady run that this stream's trailing run cut short
        // (bad stamps of this connection right after the step): taken from that run on, and the trailing run
        // is judged against the new time line. So even where the trailing run lies within the slack of the
        // step as well (a stamp behind the run's first frames by less than the slack): the step begins with the
        // first run that shows it, and a trailing run taken first would lose that run's frames.
        confirmed = true;
        confirmedStep = look.StepBefore;
        holdAfter = true;
        begin = look.BeforeBegin;
        from = JustBefore(look.BeforeFirst, period);
        line.TakenAt = now;
        chosen.DropPending = true;
    } else if (look.Trailing && std::isfinite(look.Step) && std::fabs(look.Step) > look.Slack && !elsewhere &&
               block != nullptr && block->Shared(look.Step, look.Slack, off.First)) {
        // The block's streams show the step alike: taken from the run on.
        confirmed = true;
        begin = off.Begin;
        from = JustBefore(off.First, period);
        line.TakenAt = now;
        chosen.DropPending = true;
    }
    TOffRun after;
    bool trailingAfter = false;
    if (confirmed) {
        // The server's clock stepped. A provisional time line was begun by bad stamps rather: it gives way,
        // with no step to tell.
        const size_t tailOutliers = line.CandidateTail > 0 ? DropRunTail(line, chosen) : 0;
        BeginAnew(line, chosen, confirmedStep, from);
        line.Newest = from;
        line.CandidateCount = 0;
        // Stamps that are no time lie where the first pass found them (this pass drops no others). What the
        // first pass took before the run goes on the old time line first (a step is no reason to lose it),
        // unless that time line was provisional: then it was begun by bad stamps.
        const size_t dropped = chosen.Dropped;
        static thread_local std::vector<uint32_t> before;
        before.clear();
        if (chosen.Step != 0)
            for (size_t k = 0; k < chosen.Count; ++k)
                before.push_back(chosen.All ? static_cast<uint32_t>(k) : chosen.Taken[k]);
        const size_t afterEnd = Pass(times, n, begin, from, slack + DaysBetween(line.TakenAt, now), slack,
                                     JumpDays(period), TStampRun{}, chosen, after);
        chosen.Dropped = dropped;
        chosen.Outliers += tailOutliers;
        trailingAfter = holdAfter && after.Count > 0 && afterEnd <= after.Begin && chosen.Count > 0;
        if (trailingAfter)
            chosen.Outliers -= after.Count;
        else
            chosen.Pending.clear();
        if (!before.empty()) {
            if (chosen.All)
                for (uint32_t k = 0; k < chosen.Count; ++k) chosen.Taken.push_back(k);
            chosen.Taken.insert(chosen.Taken.begin(), before.begin(), before.end());
            chosen.All = false;
            chosen.Count = chosen.Taken.size();
            chosen.BeforeStep = before.size();
        }
    } else if (!candidate && look.Trailing && std::fabs(look.StepBefore) <= look.Slack) {
        // The trailing run cut short a steady run off the time line whose step lies within the slack, which no
        // block confirms at once: that run waits as any such run does, held back with its samples, and the
        // trailing run after it as the run's tail. The next block tells whether the tail was outliers of the run,
        // the clock stepping beneath the run, or the stamps leaving it for another run. (A run further off that
        // the block does not confirm is bad stamps of the connection as often as not: the trailing run, as the
        // stamps the connection writes now, is the one held back.)
        const TStampRise& run = off.interrupted();
        static thread_local std::vector<uint32_t> held;
        held.assign(off.interruptedPositions().begin(), off.interruptedPositions().end());
        held.insert(held.end(), chosen.Pending.begin(), chosen.Pending.end());
        chosen.Pending.swap(held);
        chosen.Outliers -= run.Count;
        TOffRun steady;
        static_cast<TStampRise&>(steady) = run;
        const bool alone = block != nullptr && connection >= 0 &&
                           block->OnLineElsewhere(connection, look.StepBefore, run.First, look.Slack);
        HoldCandidate(line, steady, look.StepBefore, period, now, alone, chosen.Count > 0, mayShowAgain);
        line.CandidateTail = off.Count;
        line.CandidateTailFirst = off.First;
        line.CandidateTailNewest = off.Newest;
    } else if (look.Trailing || chosen.Count > 0) {
        // A candidate that the block did not go on from was no step: an outlier held back, a block read
        // again (behind the time line within the slack, quietly), or an excursion of bad stamps. A trailing
        // run is held back as the new candidate.
        double trailingStep = look.Step;
        if (candidate) {
            const bool readAgain = CandidateReadAgain(line);
            if (!readAgain && chosen.Count == 0 && line.CandidateTail == 0 &&
                LoneStampBehindRun(times, n, line, look, mayShowAgain)) {
                // A lone stamp behind a steady run held back, a block of its own: held back after the run as
                // its tail (Pending holds its position), as a stamp inside a block waits for the next: an
                // outlier of the run when the next block goes on from the run across its place; the first of
                // another run behind it when that block goes on from it instead.
                line.CandidateTail = 1;
                line.CandidateTailFirst = look.Off.First;
                line.CandidateTailNewest = look.Off.First;
                chosen.Newest = line.Newest;
                return;
            }
            const double beneath = readAgain || chosen.Count > 0 || ShowsRunAgain(off, line, mayShowAgain)
                                       ? std::nan("")
                                       : StepBeneathRun(line, look, line.CandidateNewest, line.CandidateCount);
            if (std::isfinite(beneath) && block != nullptr && block->Shared(beneath, look.Slack)) {
                // The clock stepped beneath a run of this connection alone, which goes on moved with it: by
                // however little, as where the block first goes on from the run (a step back within the slack
                // too: the block holds none of the run's stamps again).
                StepBeneathRunHeldBack(line, chosen, beneath, off, now);
                return;
            }
            if (line.CandidateTail > 0 && !readAgain && look.Trailing && chosen.Count == 0 && !elsewhere &&
                !line.CandidateAlone &&
                RunSteady(line.CandidateFirst, line.CandidateNewest, line.CandidateCount, RunPeriod(line, period))) {
                // The block went on from the run's tail and not from the run (else the tail was let go): the
                // stamps left the steady run for another run behind it, off both time lines, as when one block
                // shows both. The run was a step, told with its size and what it held back taken but the tail,
                // which begins the next candidate with the block's trailing run, measured from the run's newest.
                BeginAnew(line, chosen, line.CandidateStep, line.CandidateFirst);
                chosen.TakePending = true;
                chosen.KeepPendingTail = line.CandidateTail;
                line.Newest = line.CandidateNewest;
                line.TakenAt = line.CandidateAt;
                line.Provisional = false;
                TOffRun next = off;
                next.First = line.CandidateTailFirst;
                next.Count += line.CandidateTail;
                HoldCandidate(line, next, next.First - (line.Newest + RunPeriod(line, period)), period, now, false,
                              false, false);
                chosen.Newest = line.Newest;
                return;
            }
            if (line.CandidateTail > 0) chosen.Outliers += DropRunTail(line, chosen);
            if (!readAgain && look.Trailing && chosen.Count == 0 && !elsewhere && !line.CandidateAlone &&
                StepsAgain(off, off.First - (line.CandidateNewest + period), look) &&
                RunSteady(line.CandidateFirst, line.CandidateNewest, line.CandidateCount, period)) {
                // A steady run that the stamps left for yet another run off both time lines, not back to the
                // old one: the clock stepped, and then again. The first step is told and what it held back
                // taken; the new run is measured from it.
                BeginAnew(line, chosen, line.CandidateStep, line.CandidateFirst);
                chosen.TakePending = true;
                line.Newest = line.CandidateNewest;
                line.TakenAt = line.CandidateAt;
                line.Provisional = false;
                trailingStep = off.First - LineStandsAt(line, now, period, off.First, off.Newest);
            } else if (!readAgain && line.CandidateCount + look.Returned == 1) {
                // A lone stamp off the time line is an outlier wherever it lay in its block (one 120 s ahead
                // at a block's end waited for the next block to tell).
                ++chosen.Outliers;
            } else if (!readAgain) {
                // With the stamps of this block that went on from the candidate before it came back.
                chosen.Excursion = line.CandidateCount + look.Returned;
                chosen.ExcursionSpan =
                    std::max(line.CandidateNewest, look.ReturnedNewest) - line.CandidateFirst;
            }
            chosen.DropPending = !chosen.TakePending;
        }
        line.CandidateCount = 0;
        if (look.Trailing)
            HoldCandidate(line, off, trailingStep, period, now, elsewhere, chosen.Count > 0, mayShowAgain);
    } else if (candidate) {
        // Nothing of the block went on from either time line, nor off them (bytes that are no time, stamps far
        // off left out): every place of it is a frame of the stream, a period long, that the run held back
        // passes over, as it passes over such places within a block. (Before, a run whose next block was all
        // such bytes was asked to go on from its newest stamp within the places of the block after alone.)
        line.PlacesPassedOver += n;
    }
    if (chosen.Count > 0) {
        line.Newest = chosen.Newest;
        line.TakenAt = now;
        line.Provisional = firstBlock && !SteadyTaken(times, chosen, look.Period);
    }
    if (trailingAfter)
        HoldCandidate(line, after, after.First - (line.Newest + period), period, now,
                      refutedAfterStep(confirmedStep), chosen.Count > 0, mayShowAgain);
    if (chosen.Count == 0) chosen.Newest = line.Newest;
}

}  // namespace

void ChooseTimeLineSamples(const uint8_t* times, size_t n, double periodMs, TStampTimeLine& line,
                           TStampTimeLine::TClock::time_point now, TNewerSamples& chosen,
                           const TBlockClockSteps* block, int32_t connection, size_t framesLost,
                           bool mayShowAgain, bool sinceSwitchOn) {
    const double newest = line.Newest;
    ChooseOnTheTimeLine(times, n, periodMs, line, now, chosen, block, connection, framesLost, mayShowAgain,
                        sinceSwitchOn);
    // A run started anew is measured by its first block alone (a run held back keeps the step it began with).
    line.RunStartedAnew = false;
    if (line.Newest != newest) line.NewestPeriod = PeriodDays(periodMs);
    // Of the time line: a block whose frames all carry no data passes over its places; a block with any stamp
    // that does ends the count (its places are counted by its own pass). A run held back counts its own places.
    const bool noData = n > 0 && std::isnan(NextDataStamp(times, n, 0));
    if (line.CandidateCount == 0)
        line.PlacesPassedOver = noData && line.held() && line.Newest == newest ? line.PlacesPassedOver + n : 0;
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
