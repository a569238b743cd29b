// The online mode's arithmetic: the server clock file, the window end on both roads, the window span, the
// window the switch-on places and the grid phase that moves with the data.
#include <gtest/gtest.h>

#include <fstream>

#include "curves/PanelState.h"
#include "curves/online/PanelOnline.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "main/TestSupport.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/ProgramFolders.h"
#include "platform/ByteLayout.h"

namespace qor {
namespace {

constexpr double kNow = 45000.25;

double ms(double milliseconds) {
    return milliseconds / kMsPerDay;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(PanelOnline, TheServerClockComesFromTheFirstEightBytesOfItsFile) {
    qortest::ScratchDir scratch;
    const std::string path = scratch.file("mqoa.nls");
    EXPECT_FALSE(ReadServerClockFile(path).has_value()) << "missing";
    std::vector<uint8_t> bytes(8);
    putLE<double>(bytes.data(), 0, kNow);
    writeBytes(path, {bytes.begin(), bytes.begin() + 7});
    EXPECT_FALSE(ReadServerClockFile(path).has_value()) << "7 bytes";
    bytes.push_back(0x55);  // more than 8 bytes: the rest is not read
    writeBytes(path, bytes);
    ASSERT_TRUE(ReadServerClockFile(path).has_value());
    EXPECT_EQ(*ReadServerClockFile(path), kNow);

    // Through the server folder: an offset from the file, none (0) without it or with 7 bytes.
    ServerDir = scratch.path().string() + "\\";
    putLE<double>(bytes.data(), 0, NowDateTime() + 1.0 / 24);
    writeBytes(path, bytes);
    ServerClockOffset = 0;
    ReadServerClock();
    EXPECT_NEAR(ServerClockOffset.load(), 1.0 / 24, ms(1000));
    writeBytes(path, {bytes.begin(), bytes.begin() + 7});
    ServerClockOffset = 0;
    ReadServerClock();
    EXPECT_EQ(ServerClockOffset.load(), 0);
    ServerDir.clear();
}

TEST(PanelOnline, TheWindowEndFollowsTheServerClockOrTheRingData) {
    // Monitor-file road: server time (an hour ahead here) - 2 s.
    EXPECT_DOUBLE_EQ(OnlineViewEnd(kNow, 1.0 / 24, false, 0), kNow + 1.0 / 24 - ms(2000));
    // Shared-memory road: local time - 100 ms, unless the data end lies more than 150 ms away.
    EXPECT_DOUBLE_EQ(OnlineViewEnd(kNow, 1.0 / 24, true, kNow - ms(300)), kNow - ms(300));
    EXPECT_DOUBLE_EQ(OnlineViewEnd(kNow, 0, true, kNow - ms(200)), kNow - ms(100));
}

TEST(PanelOnline, TheWindowSpansPlotWidthTimesTimeBase) {
    EXPECT_DOUBLE_EQ(OnlineWindowDays(600, 10) * kMsPerDay, 6000);
    EXPECT_DOUBLE_EQ(OnlineWindowDays(601, 0.5) * kMsPerDay, 301);  // whole milliseconds, ties to even
}

// The switch-on places the live window ending now, on the server's clock: a view paused before the first
// refresh shows live time, never a window that ends before it begins.
TEST(PanelOnline, TheSwitchOnPlacesTheLiveWindowEndingNow) {
    qortest::ScratchDir scratch;
    ServerDir = scratch.path().string() + "\\";
    std::vector<uint8_t> bytes(8);
    putLE<double>(bytes.data(), 0, NowDateTime() + 1.0 / 24);
    writeBytes(scratch.file("mqoa.nls"), bytes);
    const int32_t plotWidth = PlotWidth;
    const double timeBase = TimeBase;
    PlotWidth = 600;
    TimeBase = 10;
    RamOnlineActive = false;
    StartOnline();
    EXPECT_NEAR(ViewEndTime, NowDateTime() + 1.0 / 24 - ms(2000), ms(1000));
    EXPECT_NEAR((ViewEndTime - ViewBeginTime) * kMsPerDay, 6000, 0.01);
    EXPECT_FALSE(ViewPaused);
    ViewPaused = true;
    PlotWidth = plotWidth;
    TimeBase = timeBase;
    ServerDir.clear();
}

TEST(PanelOnline, TheGridPhaseMovesWithTheViewBegin) {
    struct TCase {
        double phase;
        double movedMs;
        double step;
        double expected;
    };
    const TCase cases[] = {
        {0, 300, 2000, -300},      // moved left by what the view moved
        {-1900, 300, 2000, -200},  // brought back into (-step, step]
        {500, 25000, 2000, 0},     // a jump of more than 20 s starts over
        {0, 0, 2000, 0},
    };
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(AdvanceGridPhaseBy(c.phase, c.movedMs, c.step), c.expected)
            << c.phase << " " << c.movedMs;
}

}  // namespace
}  // namespace qor
