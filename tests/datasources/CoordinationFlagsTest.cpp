#include "datasources/CoordinationFlags.h"

#include <gtest/gtest.h>

#include <thread>

namespace qor {
namespace {

TEST(CoordinationFlags, StartValues) {
    for (const std::atomic<bool>* flag :
         {&MonitoringOn, &RealtimeDataMode, &RamOnlineActive, &OnlineReadBusy, &CurveLoadBusy, &CurveDrawBusy,
          &RealtimeDrawBusy, &StatisticsBusy, &View3DBusy, &StopOnlinePoll})
        EXPECT_FALSE(flag->load());
    EXPECT_TRUE(ViewPaused.load());
    EXPECT_TRUE(OnlineRefreshPausing.load());
}

TEST(WaitDataIdle, ReturnsAtOnceWhenIdle) {
    // A step of an hour would hang the test if the routine slept before testing.
    EXPECT_TRUE(WaitDataIdle(WaitDataIdleSteps, std::chrono::hours(1)));
}

TEST(WaitDataIdle, GivesUpWithoutClearingAFlagThatStaysSet) {
    for (std::atomic<bool>* flag : {&CurveLoadBusy, &CurveDrawBusy}) {
        flag->store(true);
        EXPECT_FALSE(WaitDataIdle());
        EXPECT_TRUE(flag->load());
        flag->store(false);
    }
    // The online read flag is not part of the data side this wait is about.
    OnlineReadBusy.store(true);
    EXPECT_TRUE(WaitDataIdle());
    OnlineReadBusy.store(false);
}

TEST(WaitDataIdle, ReturnsOnceTheOtherThreadClearsItsFlag) {
    CurveLoadBusy.store(true);
    std::thread loader([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));  // own wait: the flag stays set a while
        CurveLoadBusy.store(false);
    });
    EXPECT_TRUE(WaitDataIdle(1000, std::chrono::milliseconds(15)));
    loader.join();
    EXPECT_FALSE(CurveLoadBusy.load());
}

}  // namespace
}  // namespace qor
