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
        double BeginsAtSeconds;  // where the new time line begins, in seconds of the server's day
        int32_t Connection;
        bool New;
    };
    // A channel sizes the step from its last sample before it: to within one of its periods; its new time
    // line begins with its first frame after the step.
    const TFound found[] = {
        {"a channel of 1 ms", -30.0, 1, 100, 1, true},
        {"another channel of 1 ms", -30.4, 1, 100.001, 1, false},
        {"a channel of 10 s, its last sample 6 s before the step", -36.0, 10000, 104, 2, false},
        {"the clock set forward again", 30.0, 1, 150, 1, true},
        {"a channel of 10 s finds that one too", 38.0, 10000, 158, 2, false},
        {"set back 0.3 s", -0.3, 2, 200, 1, true},
        {"set back 1.9 s two seconds later", -1.9, 2, 201.7, 1, true},
        {"a channel of 2 ms finds that one too", -1.9, 2, 201.702, 1, false},
        {"another connection whose first frames after it were not read", -1.9, 2, 201.97, 2, false},
        {"set back 1.9 s again a second later", -1.9, 2, 202.7, 1, true},
        {"the other connection finds that one too", -1.9, 2, 202.7, 2, false},
    };
    for (const TFound& f : found)
        EXPECT_EQ(NoteClockStep(f.StepSeconds / 86400.0, f.PeriodMs / kMsPerDay, 45000 + f.BeginsAtSeconds / 86400,
                                f.Connection),
                  f.New)
            << f.Name;
    EXPECT_EQ(logLinesWith("the server's clock went back by 30 s"), 1);
    EXPECT_EQ(logLinesWith("the server's clock went forward by 30 s"), 1);
    EXPECT_EQ(logLinesWith("the server's clock went back by 0.3 s"), 1);
    EXPECT_EQ(logLinesWith("the server's clock went back by 1.9 s"), 2);
    EXPECT_EQ(logLinesWith("the server's clock went"), 5);
    EXPECT_NEAR(LastClockStepSeconds(), -1.9, 1e-6);
    ForgetClockSteps();
}

// A step said before monitoring was switched off is the same step when a channel of another connection shows it
// after the switch-on (its run held back across the switch, confirmed only then), however long that took: its
// new time line begins where the first one's did. The hint names no step from the switch-on until a new one.
TEST_F(ClockSteps, AStepSaidBeforeASwitchOnIsNotSaidAgainAfterIt) {
    ForgetClockSteps();
    const auto note = [](double stepSeconds, double beginsAtSeconds, int32_t connection) {
        return NoteClockStep(stepSeconds / 86400.0, 1 / kMsPerDay, 45000 + beginsAtSeconds / 86400, connection);
    };
    EXPECT_TRUE(note(-2.5, 100, 1));
    ClockStepsSwitchedOn();
    EXPECT_EQ(LastClockStepSeconds(), 0);
    EXPECT_FALSE(note(-2.5, 100.0005, 2)) << "another connection, right after the switch-on";
    qortest::LetTimePass(5500);
    EXPECT_FALSE(note(-2.6, 100.001, 3)) << "a third connection, seconds later";
    EXPECT_EQ(LastClockStepSeconds(), 0);
    EXPECT_TRUE(note(-2.5, 112, 2)) << "a step of the same size later on";
    EXPECT_EQ(logLinesWith("the server's clock went back by 2.5 s"), 2);
    EXPECT_NEAR(LastClockStepSeconds(), -2.5, 1e-6);
    ForgetClockSteps();
    EXPECT_TRUE(note(-2.5, 112, 2)) << "forgotten, as at a program's start";
}

// Three connections held back the same step across a restart of the server; the first block after it confirms
// each, and one connection, whose frames were bytes at an earlier step, measures its step from further back:
// the channel that shows the first step after that other step was told does not tell it again.
TEST_F(ClockSteps, AStepIsSaidOnceThoughAnotherWasToldBetweenItsChannels) {
    ForgetClockSteps();
    const auto note = [](double stepSeconds, double beginsAtSeconds, int32_t connection) {
        return NoteClockStep(stepSeconds / 86400.0, 10 / kMsPerDay, 45000 + beginsAtSeconds / 86400, connection);
    };
    EXPECT_TRUE(note(-1.9, 100, 1));
    EXPECT_TRUE(note(-3601.9, 100, 2));
    EXPECT_FALSE(note(-1.9, 100, 3));
    EXPECT_FALSE(note(-3601.9, 100, 2)) << "the other step, shown again";
    EXPECT_EQ(logLinesWith("the server's clock went back by 1.9 s"), 1);
    EXPECT_EQ(logLinesWith("the server's clock went"), 2);
    ForgetClockSteps();
}

// This machine's clock against the time that passed (suspends included): only the one moving apart from
// the other by more than a jitter is a step of it.
TEST(LocalClockStep, OnlyTheWallClockMovingApartIsAStep) {
    struct TCase {
        const char* Name;
        double WallMs;    // the wall clock moved on by
        double PassedMs;  // while this much time passed
        double StepSeconds;
    };
    const TCase cases[] = {
        {"a cycle", 300, 300, 0},
        {"a jitter of the readings", 1600, 300, 0},
        {"a suspend of ten minutes", 600000, 600000, 0},
        {"set forward an hour", 3600300, 300, 3600},
        {"set back 30 s", -29700, 300, -30},
    };
    const TLocalClocks before{45000.5, 1e6};
    for (const TCase& c : cases) {
        const TLocalClocks now{before.WallDays + c.WallMs / kMsPerDay, before.PassedMs + c.PassedMs};
        EXPECT_NEAR(LocalClockStep(before, now) * 86400, c.StepSeconds, 1e-3) << c.Name;
    }
    // Readings taken now, a moment apart: no step; none either for the first reading after a switch-on.
    const TLocalClocks first = ReadLocalClocks();
    EXPECT_EQ(LocalClockStep(first, ReadLocalClocks()), 0);
    ForgetClockSteps();
    EXPECT_EQ(TakeLocalClockStep(), 0);
    EXPECT_EQ(TakeLocalClockStep(), 0);
}

}  // namespace
}  // namespace qor
