// The steps of the server's clock that the live time lines followed: each is said once, whichever of the
// channels finds it, and the newest is kept for the monitoring button's hint.
#include <gtest/gtest.h>

#include "OnlineTestSupport.h"
#include "model/DateTime.h"
#include "online/ClockSteps.h"

namespace qor {
namespace {

using ClockSteps = qortest::OnlineTest;

TEST_F(ClockSteps, AStepIsSaidOnceWhicheverChannelFindsIt) {
    ForgetClockSteps();
    struct TFound {
        const char* Name;
        double StepSeconds;
        double PeriodMs;
        bool New;
    };
    // A channel sizes the step from its last sample before it: to within one of its periods.
    const TFound found[] = {
        {"a channel of 1 ms", -30.0, 1, true},
        {"another channel of 1 ms", -30.4, 1, false},
        {"a channel of 10 s, its last sample 6 s before the step", -36.0, 10000, false},
        {"the clock set forward again", 30.0, 1, true},
        {"a channel of 10 s finds that one too", 38.0, 10000, false},
    };
    for (const TFound& f : found)
        EXPECT_EQ(NoteClockStep(f.StepSeconds / 86400.0, f.PeriodMs / kMsPerDay), f.New) << f.Name;
    EXPECT_EQ(logLinesWith("the server's clock went back by 30 s"), 1);
    EXPECT_EQ(logLinesWith("the server's clock went forward by 30 s"), 1);
    EXPECT_EQ(logLinesWith("the server's clock went"), 2);
    EXPECT_NEAR(LastClockStepSeconds(), 30, 1e-6);
    ForgetClockSteps();
}

}  // namespace
}  // namespace qor
