#include "online/ClockSteps.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/DateTime.h"
#include "model/LogWriter.h"
#include "online/NewerSamples.h"

namespace qor {

namespace {

constexpr const char* kClockStepLogTag = "OnlineTimeLine";
constexpr int32_t kClockStepCode = 1;
// Channels that find the same step later than this are slow to show it; a step is a rare event.
constexpr auto kSameStepWithin = std::chrono::seconds(5);
// The new time lines of one step begin within a period of each other, and within the rounding of the stamps
// and a server's writing of its connections' frames one after the other besides.
constexpr double kSameBeginMs = 50;

// A step said in the log, and the channels that showed it.
struct TToldStep {
    double Days = 0;
    double BeginsAt = 0;  // days: where its new time line began
    double Period = 0;    // days: the period of the channel that noted it
    std::set<int32_t> Connections;  // the connections whose channels showed it
    std::chrono::steady_clock::time_point At{};
};

// Steps told, newest last: a channel may show a step after another connection told another one (runs held back
// across a server's restart, confirmed together by its first block, one connection's measured from further back).
constexpr size_t kToldStepsKept = 16;

struct TClockSteps {
    std::mutex mutex;
    std::vector<TToldStep> told;
    bool hinted = false;  // the last step was said since the switch-on
    std::function<void()> handler;
    std::optional<TLocalClocks> local;  // this machine's clocks at the last TakeLocalClockStep
};

TClockSteps& Steps() {
    static TClockSteps steps;
    return steps;
}

}  // namespace

std::string FormatStepSeconds(double stepDays) {
    const double seconds = std::fabs(stepDays) * kMsPerDay / 1000.0;
    // Below 10 s to a tenth (a step back of 300 ms is no "0 s"), below a tenth to the millisecond (a step
    // back of one period is no "0.0 s"), else whole seconds.
    if (seconds < 0.095) {
        char text[16];
        std::snprintf(text, sizeof text, "%.3f", seconds);
        return text;
    }
    if (seconds < 9.95) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", seconds);
        return text;
    }
    return std::to_string(std::llround(seconds));
}

bool NoteClockStep(double stepDays, double periodDays, double beginsAtDays, int32_t connection) {
    TClockSteps& steps = Steps();
    std::function<void()> handler;
    {
        std::lock_guard lock(steps.mutex);
        const auto now = std::chrono::steady_clock::now();
        const double period = std::isfinite(periodDays) && periodDays > 0 ? periodDays : 0;
        const auto within = kSameStepWithin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double, std::milli>(4 * period * kMsPerDay));
        // Where the new time lines begin: the same frame, or the first frame of the longer period after it.
        // Where its new time line begins tells the step by the stamps, however late it was confirmed (a run
        // held back across a switch-off and on). A connection that did not show the step yet shows it, a
        // moment later, wherever its new time line begins: its first frames after the step may not have been
        // read (monitoring was off, and the server's first data file after the switch-on begins each
        // connection where it took up the request).
        for (TToldStep& told : steps.told) {
            const double sameBegin = std::max(period, told.Period) + kSameBeginMs / kMsPerDay;
            if (std::fabs(stepDays - told.Days) <= kTimeLineSlackMs / kMsPerDay + period &&
                (!(std::fabs(beginsAtDays - told.BeginsAt) > sameBegin) ||
                 (now - told.At <= within && told.Connections.count(connection) == 0))) {
                told.Connections.insert(connection);
                return false;
            }
        }
        if (steps.told.size() >= kToldStepsKept) steps.told.erase(steps.told.begin());
        steps.told.push_back(TToldStep{stepDays, beginsAtDays, period, {connection}, now});
        steps.hinted = true;
        handler = steps.handler;
    }
    WriteLogLine(true, kClockStepLogTag, kClockStepCode,
                 std::string("the server's clock went ") + (stepDays < 0 ? "back" : "forward") + " by " +
                     FormatStepSeconds(stepDays) + " s; the live curves and online files follow its new time");
    if (handler) handler();
    return true;
}

double LastClockStepSeconds() {
    TClockSteps& steps = Steps();
    std::lock_guard lock(steps.mutex);
    return steps.hinted && !steps.told.empty() ? steps.told.back().Days * kMsPerDay / 1000.0 : 0.0;
}

void ClockStepsSwitchedOn() {
    TClockSteps& steps = Steps();
    std::lock_guard lock(steps.mutex);
    steps.hinted = false;
    steps.local.reset();
}

void ForgetClockSteps() {
    TClockSteps& steps = Steps();
    std::lock_guard lock(steps.mutex);
    steps.told.clear();
    steps.hinted = false;
    steps.local.reset();
}

std::chrono::steady_clock::time_point PassedTimeNow() {
    timespec passed{};
    clock_gettime(CLOCK_BOOTTIME, &passed);
    return std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::seconds(passed.tv_sec) + std::chrono::nanoseconds(passed.tv_nsec)));
}

TLocalClocks ReadLocalClocks() {
    const double passedMs =
        std::chrono::duration<double, std::milli>(PassedTimeNow().time_since_epoch()).count();
    return {NowDateTime(), passedMs};
}

double LocalClockStep(const TLocalClocks& before, const TLocalClocks& now) {
    const double step = (now.WallDays - before.WallDays) - (now.PassedMs - before.PassedMs) / kMsPerDay;
    return std::isfinite(step) && std::fabs(step) > kTimeLineSlackMs / kMsPerDay ? step : 0.0;
}

double TakeLocalClockStep() {
    const TLocalClocks now = ReadLocalClocks();
    TClockSteps& steps = Steps();
    std::lock_guard lock(steps.mutex);
    const double step = steps.local ? LocalClockStep(*steps.local, now) : 0.0;
    steps.local = now;
    return step;
}

void SetClockStepHandler(std::function<void()> handler) {
    TClockSteps& steps = Steps();
    std::lock_guard lock(steps.mutex);
    steps.handler = std::move(handler);
}

}  // namespace qor
