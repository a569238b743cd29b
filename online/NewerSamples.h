#pragma once
// The one rule by which live samples are taken, whichever road brought them (shared-memory ring or monitor
// data file): a sample enters a live curve or an online file only when its time stamp is plausible and
// newer than the newest one held on the stream's time line, and newer than the sample taken before it in
// the same block. So neither the last block of an earlier monitoring run read again at a switch-on, nor a
// block that a server started anew or a ring wrap hands over a second time, makes a curve step back or hold
// a sample twice.
//
// Plausible before newest: a stamp that is not above 0 or lies past the last date-time (a NaN, an infinity)
// is never taken, and neither is one that lies further ahead of the newest held than the road can explain:
// the time that passed on this machine since that newest sample was taken, and kTimeLineSlackMs besides (a
// block read late, a poll's jitter). Nothing is bounded by this machine's clock itself: the server's may
// differ by minutes. Such a stamp never becomes the newest held, so one bad stamp costs only itself. The
// frames after a stamp in its block, each written a period after it and read with it, take their time off
// that bound (by their count, no more than the block's last stamp with data lies past it): a block's first
// stamp is bounded as its newest is, and a block beyond the bound by its newest is a run ahead from its first.
//
// Outliers: a stamp that jumps more than 1.25 periods ahead is taken only when the stamp after it goes on
// from it; when that one goes on from the stamp before instead, or lies far off (beyond the bound: a run of
// bad stamps right after the jump), the jump is an outlier, left out alone and counted
// (TNewerSamples::Outliers), and the samples around it are kept. One at a block's end is held back
// until the next block tells: an outlier when that block's first stamp lies between it and the stamp before
// it, or, across frames the road missed, lies nearer to where the time line stands now than to where the jump
// does, the two more than a jump apart (a jump read after the time line's newest, where the time line stood by
// the time that passed here, is no outlier); else a gap in the server's frames (taken then). Its place, and
// that of a lone stamp held back that the next block does not go on from, counts for the next block's first
// stamp as a place passed over. Stamps behind inside a block, or far off, that the block goes on from the time
// line after are outliers as well. A
// run off the time line passes over a jump ahead of it by the same rule. A stamp goes on from the one taken
// before within a jump and a period for every place passed over since (an outlier, a frame without data, a stamp
// before kEarliestPlantDay; for a run held back, every place of a block that took nothing and held nothing back), and
// a block from a run held back when its first stamp, or the stamp after a first one off the run, or the first after
// stamps far ahead of both the run and the time line (a run of bad stamps, places passed over), does; a block
// of one stamp behind a steady run held back is an outlier, its place counted for the next. Places that hold a
// run off the line begun since the stamp taken before (two stamps or more) that the stamp after goes on from are
// no places passed over: a stamp across them is an outlier among that run (the two interleave; the run has more).
//
// A new time line: stamps that end a block off the time line (behind it by any amount, or ahead beyond the
// bound) and rise among themselves show that the server's clock stepped or that stamps are bad. The first
// block of frames written after monitoring was switched on again lies behind the time line as a whole when it
// ends short of where the time passed puts it by more than the slack (EndsShortOfTimePassed): the clock went
// back while monitoring was off, however far past the newest held its stamps lie. A run behind
// that passes the newest held within the block still ends it (a step back inside a block), and a stamp
// within a hundredth of a jump of the one before names the same instant (a step back of one period), as does one
// no further on than a period for every place passed over since (each a frame, its stamp damaged). They are
// held back (TNewerSamples::Pending: the consumer keeps their values) as a candidate, and so is every later
// block that goes on from the candidate (its first stamp a period after the candidate's newest), even where
// it would also go on from the time line (a small step back reaches stamps of the old time line again). A
// step is confirmed:
// - at once, within the block (TBlockClockSteps, the block's streams looked at before any is taken), when
//   streams of at least two connections show the same step (within the slack), each by a run that rises
//   steadily at its period over at least kSteadyRunSamples stamps or by a block that goes on from its
//   candidate, no stream of the block ends on its old time line, and the step is larger than the slack; a
//   step back within the slack waits a block (a block read again looks the same within one block);
// - by the next block(s) going on from the candidate, when the other connections show the same step, or,
//   with one connection, once the candidate lasted kStepConfirmMs in its own stamps (every block going on
//   from the one before within a period).
// While a stream of another connection goes on on its time line in the same block, only a run that lasted
// kStepConfirmMs is, or a run that stands where that other connection stands while the time line it left
// does not (the stream began on a stale block): one time stamp serves all channels of a connection's frame,
// so bad stamps hit one connection, while a clock step moves every connection of a server. When it is confirmed, what was held back goes on the new time line first
// (TNewerSamples::TakePending), then the block: nothing with a true stamp after the step is lost. (A jump held
// back at a block's end that the next block shows a gap goes on the old time line, before any step of that
// block: TNewerSamples::PendingBeforeStep.) A step
// confirmed within the block that holds it takes the part of the block before it on the old time line first
// (TNewerSamples::BeforeStep): nothing before the step is lost either. When a
// block goes on from the time line instead, or comes back to it within the block (it ends behind the run on
// the time line, or jumps ahead by about the step the run made back), the candidate was an excursion of bad
// stamps: its stamps (and the block's up to the return) are left out and counted (TNewerSamples::Excursion), except a candidate of one block that ended on the newest
// stamp held, took nothing of the block before it and came with a block that may show again what the stream
// was handed (a block read again), which goes quietly, and a lone stamp, an outlier (TNewerSamples::Outliers). A
// block of frames new to the road that ends on the newest stamp held, one stamp or more, was written again by the
// server: its clock went back.
// A run ahead of one connection alone (another went on on its time line meanwhile) is frames written after the
// newest held, one a period: the stamps come back no nearer than that many periods on, and those that come
// back short of it went back while the stamps were bad (a step, measured from there). A candidate is an
// excursion only when the stamps come
// back to the old time line: a steady candidate (kSteadyRunSamples at the period) that the stamps leave for
// yet another run off both (steady itself, or further off than the slack) was a step, confirmed then with its
// own size and its held-back samples taken (TakePending); the new run is the next candidate, its step
// measured from the first step's newest stamp. Nor where that run stands where the server's other connections
// stand and the candidate does not: the candidate was bad stamps written as the clock stepped (an Excursion), and
// the run begins the new time line, its step measured from the old one across the candidate's frames, one a
// period. Another connection stands on its time line when that is not in doubt, and on a candidate of its own
// (kSteadyRunSamples or more) that made the same step (TBlockClockSteps::RunElsewhere): two connections show it.
// Not so a candidate that another connection of the server refuted by going on on its time line while it waited,
// or, in the block that began it after a step that block confirmed, on the new time line
// (TStampTimeLine::CandidateAlone, TBlockClockSteps::OnStepElsewhere): it is only ever confirmed by lasting or
// by standing where the other connections stand. A clock step moves its stamps too:
// when it jumps by the step the server's other connections make in the same block (by however little: a block
// that first goes on from the run is no block read again), the time line steps beneath it (Step with nothing
// taken) and the run, moved with it, is held back on; so where a block past the run's is wholly the jump, unless it
// holds stamps of the run again and may show again what the stream was handed (a block read again). A jump
// among a block's last stamps, too few to rise steadily, is held back after
// the run as its tail (TStampTimeLine::CandidateTail): the next block tells, as for a jump at a block's end,
// whether the clock stepped beneath the run there or the tail was outliers of it: a block that goes on from the
// tail tells the step with it, the two rising at the period over two stamps or more (blocks of one frame). A
// lone stamp in a block of frames new to the road that names the run's newest instant again (a period back) is
// such a tail, and across the tail's places a stamp goes on from the run only further on than a period for each:
// one no further names an instant of the tail's again, and goes on from the tail. Across frames the road missed (a
// hold, monitoring off, a monitor data file passed over), a block past a candidate that rises at its period
// (two stamps or more, by the period they were written at, kept with it) goes on from it when it lies nearer
// to where the candidate's run stands now than to where the old time line does (the candidate's step away
// from it), both carried on by the time that passed here; neither the jump across the gap nor the old time
// line's reach since its newest stamp tells a return, nor the candidate's length a step from bad stamps.
// The step is measured from where the old time line stands when the run begins: a period on from its newest
// stamp, or, when more than the slack passed here since that was taken (the poll was held), when monitoring was
// switched off since (however short the time passed: the road read nothing of it), or when the run lies
// further than the slack ahead (a server started anew after a while away), that much later less how far the
// run had gone on when its block was read.
// Either way the time line starts anew from the new stamps, its Epoch counts up and TNewerSamples::Step
// tells the step, so that everything that holds the stream's rising stamps (curve buffers, online files,
// alarms, live logicals) starts anew with it. A stream whose frames were bytes up to the step and across it (its
// newest carried on by the places of bytes since reaching where that time line ended) begins the new
// time line with its first stamp where another connection stands (with the block: from its newest held to the
// newest its part of the block takes), past where that connection's step ended the
// old one, or behind its newest by more than the slack (a step back longer than the bytes); or, while its frames
// carry no time, once that connection has gone on on its new time line further than the slack: from its newest
// stamp moved by the step (TBlockClockSteps::SteppedPast; the step told by that connection,
// TNewerSamples::StepToldElsewhere). Stamps
// before kEarliestPlantDay never begin a time line.
//
// A stream's first block: it takes the run nearest to the newest stamp that a stream of another connection
// of the server holds (a clock is the server's), else the run that most of its plausible stamps agree on
// (stamps at most the slack apart; among runs as large, the earliest), so a lone stamp far from the others
// is left out. Unless
// what it takes rises steadily at the period (as a run that shows a step within a block), the time line it
// begins is provisional until a later block goes on from it: when the stream's next blocks
// confirm a run off it instead (as they would confirm a step), it was begun by bad stamps (a long period's
// block holds one) and gives way without a step told: TNewerSamples::GaveWay instead of Step, the Epoch
// counts up, and what holds the stream's stamps drops the provisional samples as at a step.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

// How far a stamp may lie ahead of the newest held besides the time that passed since it was taken, and
// how far behind it a run of stamps is held back as a block read again rather than a clock set back at once.
inline constexpr double kTimeLineSlackMs = 2000;
// How long a run off the time line of one connection must last (in its own stamps) before it is a new
// time line, when no other connection of the server shows the same step: 3.5 s, half a second longer than
// the longest run of bad stamps a server is known to write (3 s), and no longer, since the new time line's
// samples wait that long (held back, never taken back) before they reach the curves, the online files and
// the alarms. It is reached with the first block whose newest stamp lies that far past the run's first, less
// half a period: a 1-s server's step is taken with its fourth frame on the new time line, a 2-ms server's
// with the block that holds its 3.5th second; the monitor data file's blocks (about 1.3 s) add up to one.
inline constexpr double kStepConfirmMs = 3500;
// Stamps before this date (1990-01-01) are never a plant's: a frame that holds one carries no data.
inline constexpr double kEarliestPlantDay = 32874;
// How many stamps of a run off the time line, one period apart (on average within half to twice the
// period), show that it rises steadily.
inline constexpr size_t kSteadyRunSamples = 5;

// The day after the last a date-time names (10000-01-01; model/DateTime.h).
inline constexpr double kPastLastDateTime = 2958466;

// A stamp that can be a sample's: a plant's time, from kEarliestPlantDay on and before kPastLastDateTime (a
// frame without data, bytes that are no stamp, or a count of another unit such as milliseconds since 1970, are
// not). A frame whose stamp is none is a place without data wherever places are counted: random bytes over a
// ring hold a number of days before 1990 as often as not, and a run goes on across them as across any.
inline bool StampCarriesData(double stamp) {
    return stamp >= kEarliestPlantDay && stamp < kPastLastDateTime;
}

// The samples of one block item that are taken: all of them (the rule's common case, nothing to copy), or
// the positions listed in Taken.
struct TNewerSamples {
    bool All = true;
    std::vector<uint32_t> Taken;
    size_t Count = 0;
    double Newest = 0;    // the newest stamp taken, or the newest held when none is
    double Step = 0;      // days: a new time line began in this block, this far from the old one (<0: back)
    // Of the samples taken, the first BeforeStep go on the old time line, before the step (the part of the
    // block that the server wrote before its clock stepped); the others on the new one.
    size_t BeforeStep = 0;
    double GaveWay = 0;   // days: as Step, from a provisional time line, which was no step to tell
    size_t Dropped = 0;   // stamps left out as not plausible (not finite, not above 0, too far ahead)
    size_t Outliers = 0;  // stamps left out alone as off the run of their block (or of the block after)
    // A run off the time line that came back to it (bad stamps, no clock step): its stamps, left out, and
    // how long it lasted (days, in its own stamps).
    size_t Excursion = 0;
    double ExcursionSpan = 0;
    // The samples held back while a run off the time line waits to be confirmed (kept by the consumer, who
    // alone has their values): TakePending, they go on the time line before this block's chosen samples;
    // DropPending (or TakePending), what was held back is let go; then the block's positions in Pending are
    // held back anew.
    bool TakePending = false;
    bool DropPending = false;
    // The last samples held back, a run's tail that proved outliers of the run, are let go (before the rest).
    size_t DropPendingTail = 0;
    // TakePending: what was held back belongs to the old time line (a jump at the end of the block before
    // that turned out a gap in the server's frames), and goes before the step with the first BeforeStep;
    // else it was a run confirmed as the step, and begins the new time line.
    bool PendingBeforeStep = false;
    // The last samples held back, a run's tail that begins another run behind the run (the run was a step), stay
    // held back for that run while the others are taken or let go.
    size_t KeepPendingTail = 0;
    std::vector<uint32_t> Pending;
    // Step: the step of the server's clock that a stream of another connection showed, and that this stream's
    // frames did not (they were no frames from it on): that stream told it, and it is not told again.
    bool StepToldElsewhere = false;
};

// One stream's time line (a channel as the read cycle takes it).
struct TStampTimeLine {
    using TClock = std::chrono::steady_clock;
    double Newest = -HUGE_VAL;     // the newest stamp taken on the current time line; -inf: nothing yet
    TClock::time_point TakenAt{};  // when it was taken
    // When monitoring was last switched on again (set by the consumer at the switch-on): a newest taken before
    // then was taken before the switch-off, and the frames the server wrote meanwhile were never read.
    TClock::time_point SwitchedOnAt{};
    // Days: the period the newest stamp was written at (0: not known). A block read late is as late as its
    // server's period makes it, and a configuration loaded since (a server started anew at another period)
    // does not make the newest held less late: stamps ahead of it are bounded by the slack of the longer period.
    double NewestPeriod = 0;
    // Places of whole blocks passed over since the newest stamp: the run's held back while there is one (since
    // its newest: blocks that took nothing and held nothing back, lone stamps behind it left out as its outliers,
    // a tail of it that proved outliers), else the time line's (since its newest held: blocks whose frames all
    // carry no data). Each a frame its server wrote a period on, passed over for the next block's first stamp
    // as places inside a block are: a stamp no further on than a period for each names an earlier instant again
    // (the clock went back).
    size_t PlacesPassedOver = 0;
    // Stamps off the time line that rise among themselves, seen in the last block: their first and newest.
    double CandidateFirst = 0;
    double CandidateNewest = -HUGE_VAL;
    size_t CandidateCount = 0;
    bool CandidateAhead = false;   // it lay ahead of the time line (behind it: a block read again, or older)
    TClock::time_point CandidateAt{};
    TClock::time_point CandidateBegunAt{};
    // The block that began it took stamps on the time line before it (a step back inside a block): it is no
    // block read again, even where it ends on the newest stamp held (as many periods back as frames follow).
    bool CandidateAfterTaken = false;
    double CandidateStep = 0;      // days: the step it would begin, measured once, when it began
    // A stream of another connection of the server went on on its time line in a block while the candidate
    // waited: it is this connection's alone (bad stamps, or its stream started anew), no step of the clock.
    bool CandidateAlone = false;
    // Days: the period its stamps were written at (a configuration loaded anew before it is confirmed may
    // give the stream another). A run held back is judged by it, whatever the blocks after it are written at.
    double CandidatePeriod = 0;
    // The candidate is one stamp at a block's end that jumped ahead within the allowance: a gap in the
    // server's frames when the next block goes on from it, else an outlier.
    bool CandidateJump = false;
    // The candidate's block was taken before a configuration load or before another road took over: its moment
    // and that of the blocks after it may lag their newest frames by different times (a monitor data file's
    // block dates from its file, which a server files at its next burst; a server started anew at another
    // period files at another lag, a ring block dates from its announcement). Set by the consumer at the load
    // or the change of road where the monitor data file brought either block; let go once a block adds to the
    // candidate.
    bool CandidateDatedApart = false;
    // The same of the time line itself: its newest came with a block taken before a configuration load or before
    // another road took over, and the monitor data file brought that block (a newest dated by a ring block's
    // announcement lags its frames no more than any block to come). The time passed places it no better than the
    // slack: the next block lies beyond the bound only further than the slack more (set by the consumer at the
    // load or the change of road; let go once a block was judged).
    bool DatedApart = false;
    // The road tells that the next block's frames begin a run the server started anew after the newest held (its
    // configuration written again, its ring written from its first place again): the time line ended with the
    // old run, and the old clock, had it gone on, stands as far past its newest as the time that passed here
    // says, less how far the new run had gone on when its block was read (LineStandsAt), however short the
    // server was away. Set by the consumer for the block; let go once a block was judged.
    bool RunStartedAnew = false;
    // Stamps that ended the last block off the run held back, too few to rise steadily (or a lone stamp behind
    // the run, a block of its own): held back after the run's samples. The next block tells: the clock stepped
    // beneath the run there when it goes on from them and the server's other connections step alike (they are
    // the run's, moved with it); the stamps left the run for another run behind it, off both time lines, when it
    // goes on from them and not from the run (the run was a step, and they begin the next candidate:
    // TNewerSamples::KeepPendingTail); else they were outliers of the run (TNewerSamples::DropPendingTail).
    size_t CandidateTail = 0;
    double CandidateTailFirst = 0;
    double CandidateTailNewest = 0;
    // The candidate's block may show again what the stream was handed before (the read cycle says so of the
    // first block after a configuration load or after another road took over): a candidate of that block alone
    // that ends on the newest stamp held is a block read again. Of frames new to the road, it is a step.
    bool CandidateShownAgain = false;
    uint32_t Epoch = 0;            // counts the time lines begun
    // The step of the server's clock the current time line began by (days; 0: none, or it gave way to a first
    // block's) and its first stamp: another connection's run off its time line by the same step, begun there,
    // is the same step, which this time line going on shows rather than refutes.
    double SteppedBy = 0;
    double SteppedFrom = 0;
    bool Provisional = false;      // begun by a first block, which no later block has gone on from yet
    bool held() const { return Newest > -HUGE_VAL; }
    // The consumer holds `newest` as its newest sample (it was filled or cut by others): the time line goes
    // on from there.
    void holdFrom(double newest, TClock::time_point at) {
        if (newest == Newest) return;
        Newest = newest;
        TakenAt = at;
        CandidateCount = 0;
        CandidateTail = 0;
        Provisional = false;
        PlacesPassedOver = 0;
    }
    // Nothing held: the next block is taken as a stream's first.
    void forget() {
        Newest = -HUGE_VAL;
        PlacesPassedOver = 0;
        DatedApart = false;
        SteppedBy = 0;
        CandidateNewest = -HUGE_VAL;
        CandidateCount = 0;
        CandidateTail = 0;
        Provisional = false;
    }
};

// What the streams of one block (one server's) show of a step of its clock, gathered before any of them is
// taken: a step is shared when streams of at least two connections show it alike, by a steady run (the block's
// trailing run, or one that a trailing run of bad stamps cut short), by a block that goes on from their
// candidate, or by a run of bad stamps held back that jumps by it, and no stream's block ends on its old time
// line.
class TBlockClockSteps {
public:
    void Clear() {
        signs_.clear();
        held_.clear();
        runs_.clear();
    }
    // Looks at one stream's block (as ChooseTimeLineSamples would take it, without moving the time line).
    // `connection` tells the streams whose stamps the server writes apart.
    // `sinceSwitchOn`: as for ChooseTimeLineSamples.
    void Look(int32_t connection, const uint8_t* times, size_t n, double periodMs, const TStampTimeLine& line,
              TStampTimeLine::TClock::time_point now, bool sinceSwitchOn = false);
    // A step of stepDays, within slackDays, is shared by the block's streams. A stream that goes on on a time
    // line begun by that step, within slackDays of `beginsAt` (the stamp the run showing it begins at), shows
    // it too.
    bool Shared(double stepDays, double slackDays, double beginsAt = std::nan("")) const;
    // A stream of another connection than `connection` goes on on its time line in this block: the one the
    // run of stepDays begun at `beginsAt` left (one that began by that step there is the run's own).
    bool OnLineElsewhere(int32_t connection, double stepDays = std::nan(""), double beginsAt = std::nan(""),
                         double slackDays = 0) const;
    // A stream of another connection than `connection` ends this block on a run off its time line that made a
    // step of stepDays (within slackDays): one it goes on from, or a steady one that ends its block. Where this
    // block confirms that step for `connection` too and a run off the new time line ends its part, the other
    // stream went on, in the same block, on the time line that run left.
    bool OnStepElsewhere(int32_t connection, double stepDays, double slackDays) const;
    // A stream of `connection` holds `line` (noted as the block is looked at, and as its streams are taken):
    // where it stands, when that is not in doubt (no run off it waiting, not begun by a first block that no
    // later block went on from), is where the server's clock stands. A stream's first block of another
    // connection takes the run nearest to it, and nothing when that lies beyond the slack from it. A run off it
    // waiting is noted with its step (RunElsewhere).
    void NoteHeld(int32_t connection, const TStampTimeLine& line);
    // The newest stamp held by a stream of another connection than `connection`; NaN when none.
    double HeldElsewhere(int32_t connection) const;
    // The newest stamp of a run off its time line held back (kSteadyRunSamples stamps or more) by a stream of
    // another connection than `connection`, whose step from that time line lies within slackDays of stepDays
    // (noted with NoteHeld); NaN when none.
    double RunElsewhere(int32_t connection, double stepDays, double slackDays) const;
    // The step (days) that a stream of another connection than `connection` began its time line by, which
    // `line` stood on at its end and took nothing past (its newest before where the old time line stood when
    // the new one began, and within the slack of it once carried on by the places of bytes passed over since),
    // when no stamp of the block (n stamps, one or more) goes on on the old
    // time line: the clock moves every connection, and this one's frames from the step on carried no time
    // (bytes that are no frames). Its first stamp where that stream stands with the block (within the slack of
    // its newest held, or of the newest its part of the block takes), past that end beyond `jump` or behind
    // `line`'s newest by more than the slack (a step back longer than the bytes), in `first`, its position in
    // `at`; NaN in `first` when the block holds none and that stream has gone on on
    // its new time line further than the slack (this one's frames from before the step have all been read by
    // then). NaN when none.
    double SteppedPast(int32_t connection, const TStampTimeLine& line, const uint8_t* times, size_t n, double jump,
                       double slackDays, double* first, size_t* at) const;

private:
    struct TSign {
        int32_t Connection = 0;
        double Step = 0;       // days; NaN: none shown
        double Slack = 0;      // days
        bool Against = false;  // the block ends on the old time line
        bool EndsOnStep = false;  // the block ends on the run of Step (one it goes on from, or a steady one)
        // days: how far the block's run lies on from the run off the time line that the stream held before it
        // (a step of the clock moves a run of bad stamps too); NaN: none shown
        double FromCandidate = std::nan("");
        // days: the step a steady run off the time line would begin that the block's trailing run cut short;
        // NaN: none shown
        double Before = std::nan("");
        // days: the step its time line began by, and its first stamp; NaN: none
        double SteppedBy = std::nan("");
        double SteppedFrom = std::nan("");
        double Newest = std::nan("");  // days: the newest stamp its time line held
        double Reaches = std::nan("");  // days: the newest its block takes on that time line (Newest: none)
        bool steppedAlike(double stepDays, double beginsAt, double slackDays) const {
            return std::fabs(SteppedBy - stepDays) <= slackDays && std::fabs(SteppedFrom - beginsAt) <= slackDays;
        }
    };
    struct TRunHeldBack {
        int32_t Connection = 0;
        double Newest = 0;  // days
        double Step = 0;    // days: from the time line it left
    };
    std::vector<TSign> signs_;
    std::vector<std::pair<int32_t, double>> held_;
    std::vector<TRunHeldBack> runs_;
};

// Chooses among n time stamps (8-byte date-times, unaligned, little-endian) those that go on the time line
// (see above), moves the time line along and starts a new one when a step is confirmed: at once when
// `block` (the streams of the same block, looked at before) shares it, else a block later. `now` is the time
// on this machine's steady clock at which the block is taken; periodMs the stream's sample period (a step
// of a few periods is always on the time line). `framesLost`: the stream's frames that the road lost right
// before the block's first (written over before they could be read); a step at the block's first stamp is
// measured across them, as across frames without data. `mayShowAgain`: the block may show again frames the
// stream was handed before (the first after a configuration load or after another road took over); every
// other block holds frames new to the road, so that a stamp in it equal to the newest held was written again
// by the server (its clock set back by one period), never read again. `sinceSwitchOn`: the block is the
// stream's first of frames the server wrote after monitoring was switched on again; when it ends short of
// where the time passed puts the time line (EndsShortOfTimePassed), its stamps all lie behind the time line.
void ChooseTimeLineSamples(const uint8_t* times, size_t n, double periodMs, TStampTimeLine& line,
                           TStampTimeLine::TClock::time_point now, TNewerSamples& chosen,
                           const TBlockClockSteps* block = nullptr, int32_t connection = -1,
                           size_t framesLost = 0, bool mayShowAgain = false, bool sinceSwitchOn = false);
// A block of frames the server wrote after monitoring was switched on again ends where the time that passed
// here since the newest held was taken puts the time line, within the slack: the server wrote its frames
// meanwhile, whatever it wrote of them. Its newest stamp with data lying further behind than that (however far
// past the newest held) shows its clock set back while monitoring was off. False with nothing held, or with a
// run off the time line held back (whose own rules judge the block).
bool EndsShortOfTimePassed(const uint8_t* times, size_t n, double periodMs, const TStampTimeLine& line,
                           TStampTimeLine::TClock::time_point now);

// The block goes on from the candidate `line` holds (a run off the time line waiting to be confirmed): its
// first stamp with data a period after the candidate's newest, or as many more as frames without data lie
// before it.
bool GoesOnFromCandidate(const uint8_t* times, size_t n, double periodMs, const TStampTimeLine& line);
// The same, or, past a candidate that rises at the period it was written at, across frames the road missed
// (monitoring off, a hold): the block lies nearer to where the candidate's run stands now than to where the
// old time line does (each within the slack of where the time passed puts it, where the candidate is dated
// apart from the block), as the time line itself takes it (ChooseTimeLineSamples).
bool GoesOnFromCandidateAfterAGap(const uint8_t* times, size_t n, double periodMs, const TStampTimeLine& line,
                                  TStampTimeLine::TClock::time_point now);

// The plain rule behind it, for a consumer that takes only samples already chosen: those newer than `newest`
// and than every stamp taken before them. A stamp that is not a number is never newer.
void ChooseNewerSamples(const uint8_t* times, size_t n, double newest, TNewerSamples& chosen);

// The chosen items of `width` bytes each, one after the other: `items` itself when all are chosen, else
// their copy in `scratch`.
const uint8_t* GatherChosenSamples(const uint8_t* items, size_t width, const TNewerSamples& chosen,
                                   std::vector<uint8_t>& scratch);

}  // namespace qor
