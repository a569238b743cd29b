// Where the live drawing breaks a curve after monitoring was off: a table of neighbouring samples around a
// noted break (the last held before the switch-off, frames of the pause the server still held, the first
// fresh sample) and whether a stroke may join them; and what the store keeps of a buffer's breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "datasources/LiveBreaks.h"
#include "model/DateTime.h"

namespace qor {
namespace {

constexpr double kHeld = 46000.5;  // the newest stamp held at the switch-off
constexpr double kMs = 1 / kMsPerDay;

TEST(LiveBreaks, NeighboursJoinOnlyWhereNoPauseLiesBetweenThem) {
    ForgetLiveBreaks(7);
    NoteLiveBreak(7, kHeld, 3000, 1, kHeld - 10000 * kMs);  // 3 s off, 1-ms samples
    const std::vector<TLiveBreak> breaks = LiveBreaksOf(7);
    ASSERT_EQ(breaks.size(), 1u);
    struct TCase {
        const char* What;
        double Earlier;
        double Later;
        bool Broken;
    };
    const TCase cases[] = {
        {"the held newest and the first fresh sample", kHeld, kHeld + 3000 * kMs, true},
        {"frames of the pause the ring still held, then the fresh ones", kHeld + 1200 * kMs, kHeld + 3000 * kMs,
         true},
        {"a block read again over an emptied curve", kHeld - 400 * kMs, kHeld + 2500 * kMs, true},
        {"neighbours a period apart at the break", kHeld, kHeld + 1 * kMs, false},
        {"a few dropped stamps", kHeld + 10 * kMs, kHeld + 13 * kMs, false},
        {"a gap long before the pause", kHeld - 5000 * kMs, kHeld - 4000 * kMs, false},
        {"a gap long after it", kHeld + 8000 * kMs, kHeld + 9000 * kMs, false},
    };
    for (const TCase& c : cases) EXPECT_EQ(CrossesLiveBreak(breaks, c.Earlier, c.Later), c.Broken) << c.What;
}

TEST(LiveBreaks, AShortPauseBreaksNothingAndTheStoreFollowsTheBuffer) {
    ForgetLiveBreaks(8);
    ForgetLiveBreaks(9);
    NoteLiveBreak(8, kHeld, 30, 10, kHeld - 1);  // less than four 10-ms periods
    EXPECT_TRUE(LiveBreaksOf(8).empty());
    NoteLiveBreak(8, kHeld, 3000, 10, kHeld - 1);
    NoteLiveBreak(8, kHeld + 60000 * kMs, 3000, 10, kHeld - 1);
    EXPECT_EQ(LiveBreaksOf(8).size(), 2u);
    // A history that no longer reaches the first break drops it.
    NoteLiveBreak(8, kHeld + 120000 * kMs, 3000, 10, kHeld + 30000 * kMs);
    EXPECT_EQ(LiveBreaksOf(8).size(), 2u);
    CopyLiveBreaks({8}, 9);
    EXPECT_EQ(LiveBreaksOf(9).size(), 2u);
    // A formula over two sources: the breaks of both, in time order; over sources without any: none.
    ForgetLiveBreaks(7);
    NoteLiveBreak(7, kHeld + 90000 * kMs, 3000, 10, kHeld - 1);
    CopyLiveBreaks({8, 7}, 10);
    const std::vector<TLiveBreak> both = LiveBreaksOf(10);
    ASSERT_EQ(both.size(), 3u);
    EXPECT_TRUE(CrossesLiveBreak(both, kHeld + 90000 * kMs, kHeld + 92000 * kMs));
    EXPECT_TRUE(std::is_sorted(both.begin(), both.end(), [](const TLiveBreak& a, const TLiveBreak& b) {
        return a.HeldNewest < b.HeldNewest;
    }));
    ForgetLiveBreaks(8);
    EXPECT_TRUE(LiveBreaksOf(8).empty());
    CopyLiveBreaks({8}, 9);
    EXPECT_TRUE(LiveBreaksOf(9).empty());
    ForgetLiveBreaks(7);
    CopyLiveBreaks({8, 7}, 10);
    EXPECT_TRUE(LiveBreaksOf(10).empty());
}

}  // namespace
}  // namespace qor
