#pragma once
// The steps of the server's clock that the live time lines followed (online/NewerSamples.h): each step is
// said once in the log and, until monitoring is switched on again, on the monitoring button's hint. Every
// shown channel of the server finds the same step, in the same read cycle or a few later: those count as
// one. Safe on any thread.
#include <functional>

namespace qor {

// A time line of a channel started anew `stepDays` from the old one (negative: the clock went back); the
// channel's sample period is periodDays. True when the step is new, false when it is the one noted a moment
// ago for another channel: a channel of a long period finds it a few of its periods later, and sizes it to
// within a period.
bool NoteClockStep(double stepDays, double periodDays = 0);
// The newest step in seconds (negative: back), 0 when none since the switch-on.
double LastClockStepSeconds();
// Monitoring switched on: no step is told any more.
void ForgetClockSteps();
// Called (on the read cycle's thread) after a new step was noted: the window shows it.
void SetClockStepHandler(std::function<void()> handler);

}  // namespace qor
