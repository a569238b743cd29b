#pragma once
// The steps of the server's clock that the live time lines followed (online/NewerSamples.h): each step is
// said once in the log and, until monitoring is switched on again, on the monitoring button's hint. Every
// shown channel of the server finds the same step, in the same read cycle or a few later: those count as
// one. Beside them the steps of this machine's clock, by which the live view is drawn. Safe on any thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace qor {

// A time line of a channel of `connection` started anew `stepDays` from the old one (negative: the clock went
// back), its first stamp beginsAtDays; the channel's sample period is periodDays. True when the step is new,
// false when it is one noted before for another channel (each step told is kept, not the last alone: another
// step may be told between the channels of one): a channel of a long period finds it a few of its periods later
// and sizes it to within a period, but its new time line begins where the other's does (within the longer
// period), however late it is confirmed (across a switch-off and on too); a channel of a connection that did
// not show it yet may begin later (its first frames after the step were not read), a moment later. Two steps
// of about the same size a few seconds apart are two: the connection that showed the first shows the second at
// another frame.
bool NoteClockStep(double stepDays, double periodDays, double beginsAtDays, int32_t connection);
// A step's size as it is said (seconds, without sign): to a tenth below 10 s, else whole seconds.
std::string FormatStepSeconds(double stepDays);
// The newest step in seconds (negative: back), 0 when none since the switch-on.
double LastClockStepSeconds();
// Monitoring switched on: the hint names no step until the next one, and this machine's clock is read anew
// (TakeLocalClockStep). A step said before stays said: a channel that shows it after the switch-on (its run
// confirmed only then) does not say it again.
void ClockStepsSwitchedOn();
// Forgets the steps said as well, as a program that starts.
void ForgetClockSteps();
// Called (on the read cycle's thread) after a new step was noted: the window shows it.
void SetClockStepHandler(std::function<void()> handler);

// This machine's clock (the date-time the live view is drawn by, days) beside the time that passed since
// its start, suspends included (ms): the one moving apart from the other is a step of this machine's clock
// (set by hand, or by a time synchronisation), which a suspend is not.
struct TLocalClocks {
    double WallDays = 0;
    double PassedMs = 0;
};
TLocalClocks ReadLocalClocks();
// The time that passed on this machine, suspends included, as a steady clock's time point: the clock of the
// live time lines (online/NewerSamples.h), so that samples a server stamped while this machine slept are
// explained by the time that passed, not taken for a step of the server's clock.
std::chrono::steady_clock::time_point PassedTimeNow();
// The step of this machine's clock between two readings (days, negative: back); 0 within the slack of the
// live time lines (a reading's jitter, a slewing clock).
double LocalClockStep(const TLocalClocks& before, const TLocalClocks& now);
// The step of this machine's clock since the call before (0 for the first since the switch-on, which reads
// the server clock offset anew).
double TakeLocalClockStep();

}  // namespace qor
