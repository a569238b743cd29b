// The live time line of a stream: which stamps of a block are taken, which are left out as not plausible,
// and when the time line starts anew (the server's clock stepped) or a run off it is dropped as bad stamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "model/DateTime.h"
#include "online/NewerSamples.h"
#include "platform/ByteLayout.h"

namespace qor {
namespace {

constexpr double kBase = 45000.5;  // days
constexpr double kInf = HUGE_VAL;

// A block of stamps given in ms after kBase (non-finite values and -1 stand for themselves).
std::vector<uint8_t> Stamps(const std::vector<double>& ms) {
    std::vector<uint8_t> bytes(ms.size() * 8);
    for (size_t i = 0; i < ms.size(); ++i)
        putLE<double>(bytes.data(), i * 8, std::isfinite(ms[i]) && ms[i] != -1 ? kBase + ms[i] / kMsPerDay : ms[i]);
    return bytes;
}

std::vector<double> Frames(double firstMs, int count) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) ms.push_back(firstMs + i);
    return ms;
}

std::vector<double> Every(double firstMs, double periodMs, int count) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) ms.push_back(firstMs + i * periodMs);
    return ms;
}

// One-stamp blocks of a 1-s server, `count` of them from firstMs on.
std::vector<std::vector<double>> Seconds(double firstMs, int count) {
    std::vector<std::vector<double>> blocks;
    for (int i = 0; i < count; ++i) blocks.push_back({firstMs + i * 1000.0});
    return blocks;
}

std::vector<double> Mixed(std::vector<double> first, const std::vector<double>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

struct TBlock {
    std::vector<double> Ms;
    double AfterMs;      // on this machine's clock, after the block before
    size_t Taken;        // samples taken
    size_t LeftOut;      // stamps left out and counted: not plausible, outliers, an excursion that came back
    double StepSeconds;  // of a new time line begun with the block
    double GaveWaySeconds = 0;  // of a provisional time line that gave way to the block's, untold
    // The block may show again what the stream was handed (the first after a load or a change of road).
    bool ShownAgain = false;
    double PeriodMs = 0;  // of the block's frames (a server started anew); 0: the case's
    // The road tells that the block begins a run the server started anew (the read cycle also judges it as the
    // first block after a gap: EndsShortOfTimePassed).
    bool StartedAnew = false;
};

struct TTimeLineCase {
    const char* Name;
    std::vector<TBlock> Blocks;
    double PeriodMs = 1;
};

TEST(TimeLine, PlausibleBeforeNewestAndANewTimeLineOnlyWhenTheStreamGoesOnFromIt) {
    // Each a frame of its own, a period long, its stamp damaged or not.
    const std::vector<double> bad = {100, kInf, 102, std::nan(""), 104, -1, 106, 107 + 120000, 108, 109};
    // A 1-s server whose clock steps by `stepMs` after three seconds: the new run is held back until it
    // lasted kStepConfirmMs, then taken with what was held back.
    const auto secondsStep = [](double stepMs) {
        std::vector<TBlock> blocks;
        for (const auto& ms : Seconds(0, 3)) blocks.push_back({ms, 1000, 1, 0, 0});
        const auto after = Seconds(3000 + stepMs, 4);
        for (size_t b = 0; b < after.size(); ++b)
            blocks.push_back({after[b], 1000, b + 1 < after.size() ? 0u : 1u, 0, b + 1 < after.size() ? 0 : stepMs / 1000});
        return blocks;
    };
    // Frames `from` .. `to` of a 1-ms stream of which 110..129 lie 43 min ahead, and every tenth, from 105
    // on, 1.5 s ahead (an outlier in the middle of every block of 10): those among the run far ahead are
    // followed by stamps far off, and no stamp of the time line comes after them until the run ends but the
    // next outlier.
    const auto outliersAmongARunFarAhead = [](int from, int to) {
        std::vector<double> ms;
        for (int frame = from; frame < to; ++frame)
            ms.push_back(frame % 10 == 5 ? frame + 1500.0 : frame >= 110 && frame < 130 ? frame + 2580000.0 : frame);
        return ms;
    };
    // A 100-ms server in one-frame blocks set back one period after 2 s, and 3 s later (before that step lasted
    // kStepConfirmMs) back 1.9 s: the second run's first stamp lies behind the first run, alone in its block,
    // and the block after it goes on from it. Both steps are told, the second once its run lasted, and every
    // frame after each reaches the time line.
    const auto backOnePeriodThenBack = [] {
        std::vector<TBlock> blocks;
        for (int ms = 0; ms <= 2000; ms += 100) blocks.push_back({{double(ms)}, 100, 1, 0, 0});
        for (int ms = 2000; ms <= 4900; ms += 100) blocks.push_back({{double(ms)}, 100, 0, 0, 0});
        blocks.push_back({{3100}, 100, 0, 0, 0});
        blocks.push_back({{3200}, 100, 0, 0, -0.1});
        for (int ms = 3300; ms < 6600; ms += 100) blocks.push_back({{double(ms)}, 100, 0, 0, 0});
        blocks.push_back({{6600}, 100, 1, 0, -1.9});
        blocks.push_back({{6700}, 100, 1, 0, 0});
        return blocks;
    };
    // A block of 100 frames of a 20-ms server (2 s), from firstMs on.
    const auto twoSeconds = [](double firstMs) {
        std::vector<double> ms;
        for (int k = 0; k < 100; ++k) ms.push_back(firstMs + 20.0 * k);
        return ms;
    };
    // A 1-s server in one-frame blocks, switched off after its third frame: the first block after the switch-on
    // holds one stamp 6 s on, read 6.19 s later (a jump at the block's end, where the time line stands by the
    // time that passed); the server is then started anew at 2 ms, its clock where the old one stood, and its
    // first block, read 2.7 s later, lies a little nearer to the time line carried on than to the jump.
    const auto oneStampAfterASwitchOff = [] {
        std::vector<TBlock> blocks{{{0}, 0, 1, 0, 0}, {{1000}, 1000, 1, 0, 0}, {{2000}, 1000, 1, 0, 0},
                                   {{8000}, 6190, 0, 0, 0}};
        std::vector<double> anew;
        for (int k = 0; k < 100; ++k) anew.push_back(11575 + 2.0 * k);
        blocks.push_back({anew, 2711, 100, 0, 0, 0, false, 2});
        return blocks;
    };
    // A 1-ms stream in 100-frame blocks from frame `offset` on whose clock goes back one period at frame 1000 and
    // forward one period at frame 2000: the stamps come back a period past where the old time line stands, and
    // the run between (its first stamp the newest held written again) was an excursion.
    const auto backOnePeriodAndReturn = [](int offset) {
        std::vector<TBlock> blocks;
        for (int first = offset; first < 3000; first += 100) {
            std::vector<double> ms;
            size_t taken = 0;
            for (int frame = first; frame < first + 100; ++frame) {
                ms.push_back(frame >= 1000 && frame < 2000 ? frame - 1.0 : frame);
                taken += frame < 1000 || frame >= 2000;
            }
            blocks.push_back({ms, 100, taken, first <= 2000 && first + 100 > 2000 ? 1000u : 0u, 0});
        }
        return blocks;
    };
    TTimeLineCase cases[] = {
        {"a first block is taken whole", {{Frames(0, 10), 0, 10, 0, 0}}},
        {"a run back by one period whose stamps come back a period past the old time line, at a block's first frame, "
         "was an excursion",
         backOnePeriodAndReturn(0)},
        {"a run back by one period whose stamps come back a period past the old time line, in a block's middle, was "
         "an excursion",
         backOnePeriodAndReturn(50)},
        {"a run back by one period that the stamps leave for a run 1.9 s behind it, in blocks of one frame, was a "
         "step",
         backOnePeriodThenBack(), 100},
        {"outliers among the frames with which the time line comes back after a run held back are left out alone",
         {{Frames(0, 100), 0, 100, 0, 0},
          {outliersAmongARunFarAhead(100, 120), 20, 9, 2, 0},
          {outliersAmongARunFarAhead(120, 150), 30, 18, 20, 0}}},
        {"stamps 1.5 s ahead among a run far ahead are outliers, the run in the middle of a block or ending it",
         {{Frames(0, 100), 0, 100, 0, 0}, {outliersAmongARunFarAhead(100, 150), 100, 27, 23, 0},
          {Frames(150, 100), 100, 100, 0, 0}}},
        {"a stamp 1.5 s ahead among a run far ahead is an outlier where the run begins and ends the block",
         {{Frames(0, 100), 0, 100, 0, 0},
          {{2580100, 2580101, 1602, 2580103, 2580104}, 100, 0, 1, 0},
          {{2580105, 2580106, 1607, 2580108, 2580109}, 100, 0, 1, 0},
          {Frames(110, 100), 100, 100, 8, 0}}},
        {"+inf, NaN, -1 and 120 s ahead are left out, the good samples after them taken",
         {{Frames(0, 100), 0, 100, 0, 0}, {bad, 100, 6, 4, 0}, {Frames(110, 10), 100, 10, 0, 0}}},
        {"a block 43 min ahead is dropped when the next one goes on from the time line",
         {{Frames(0, 100), 0, 100, 0, 0}, {Frames(100 + 2580000, 100), 100, 0, 0, 0}, {Frames(200, 100), 100, 100, 100, 0}}},
        {"a clock set back 30 s, one connection", secondsStep(-30000), 1000},
        {"a clock set forward 30 s, one connection", secondsStep(30000), 1000},
        {"a clock set back 1.9 s, one connection", secondsStep(-1900), 1000},
        {"a step back of 1.5 s that lasted before a late block brings its return is a step, its return a gap",
         {{Frames(1000, 1000), 0, 1000, 0, 0},
          {Frames(500, 1000), 1000, 0, 0, 0},
          {Mixed(Frames(1500, 3500), Frames(6500, 1000)), 5000, 4500, 0, -1.5}}},
        {"a step back of 30 s while monitoring was off for 8 s is told as 30 s",
         {{{0}, 0, 1, 0, 0}, {{1000}, 1000, 1, 0, 0}, {{2000}, 1000, 1, 0, 0}, {{10000 - 30000}, 8000, 0, 0, 0},
          {{11000 - 30000}, 1000, 0, 0, 0}, {{12000 - 30000}, 1000, 0, 0, 0}, {{13000 - 30000}, 1000, 1, 0, -30}},
         1000},
        {"a block read again is left out quietly",
         {{Frames(0, 100), 0, 100, 0, 0}, {Frames(0, 100), 100, 0, 0, 0, 0, true}, {Frames(100, 100), 100, 100, 0, 0}}},
        {"a clock set back one period writes the newest stamp again in a block of its own: a step, told once it "
         "lasted",
         {{{0}, 0, 1, 0, 0}, {{1000}, 1000, 1, 0, 0}, {{2000}, 1000, 1, 0, 0}, {{2000}, 1000, 0, 0, 0},
          {{3000}, 1000, 0, 0, 0}, {{4000}, 1000, 0, 0, 0}, {{5000}, 1000, 1, 0, -1}},
         1000},
        {"the time that passed here explains a gap", {{Frames(0, 100), 0, 100, 0, 0}, {Frames(60100, 100), 60000, 100, 0, 0}}},
        {"a stamp 1.5 s ahead inside a block is one outlier",
         {{Frames(0, 100), 0, 100, 0, 0}, {Mixed(Mixed(Frames(100, 50), {1650}), Frames(151, 49)), 100, 99, 1, 0},
          {Frames(200, 100), 100, 100, 0, 0}}},
        {"a stamp 1.5 s ahead at a block's end is held back and is one outlier",
         {{Frames(0, 100), 0, 100, 0, 0}, {Mixed(Frames(100, 99), {1699}), 100, 99, 0, 0},
          {Frames(200, 100), 100, 100, 1, 0}}},
        {"a stamp behind inside a block is one outlier",
         {{Frames(0, 100), 0, 100, 0, 0}, {Mixed(Mixed(Frames(100, 50), {50}), Frames(151, 49)), 100, 99, 1, 0}}},
        {"a stamp 1.5 s ahead at a block's end is an outlier when the next block comes late and goes on",
         {{Frames(0, 100), 0, 100, 0, 0}, {Mixed(Frames(100, 99), {1699}), 100, 99, 0, 0},
          {Frames(200, 100), 3000, 100, 1, 0}}},
        {"a lone stamp 1.5 s ahead, a block of its own, is an outlier: the next stamp goes on across its place",
         {{Frames(0, 100), 0, 100, 0, 0}, {{1600}, 1, 0, 0, 0}, {{101}, 1, 1, 1, 0}, {{102}, 1, 1, 0, 0}}},
        {"a lone stamp behind, a block of its own, is an outlier: the next stamp goes on across its place",
         {{Frames(0, 100), 0, 100, 0, 0}, {{-1400}, 1, 0, 0, 0}, {{101}, 1, 1, 1, 0}, {{102}, 1, 1, 0, 0}}},
        {"a stamp 1.5 s ahead at a block's end is an outlier when the next block comes after frames missed",
         {{Frames(0, 100), 0, 100, 0, 0}, {Mixed(Frames(100, 99), {1699}), 100, 99, 0, 0},
          {Frames(3200, 100), 3100, 100, 1, 0}}},
        {"a gap at a block's end is taken when the next block comes after frames missed and lies on from it",
         {{Frames(0, 100), 0, 100, 0, 0}, {Mixed(Frames(100, 50), {1000}), 100, 50, 0, 0},
          {Frames(4001, 100), 3000, 100, 0, 0}}},
        {"a lone stamp at a block's end after frames missed that lies where the time line stands by the time that "
         "passed is a gap, whichever the block after it lies nearer",
         oneStampAfterASwitchOff(), 1000},
        {"a gap at a block's end goes on the time line with the block that goes on from it",
         {{Frames(0, 100), 0, 100, 0, 0}, {Mixed(Frames(100, 50), {1000}), 100, 50, 0, 0},
          {Frames(1001, 100), 1000, 100, 0, 0}}},
        {"a first block's stamp far from its others is left out",
         {{{2580000, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 9, 1, 0}}},
        {"a first block of one stamp 43 min ahead gives way quietly to the run the next blocks go on with",
         {{{2580000}, 0, 1, 0, 0}, {{1000}, 1000, 0, 0, 0}, {{2000}, 1000, 1, 0, 0, -2580}, {{3000}, 1000, 1, 0, 0}},
         1000},
        {"a first block of a good stamp and one 43 min ahead takes the good one",
         {{{0, 1000 + 2580000}, 0, 1, 0, 0}, {{2000}, 1000, 1, 1, 0}, {{3000}, 1000, 1, 0, 0}}, 1000},
        {"a first block that the next goes on from is kept (a stamp two periods on, across the place of a lone "
         "stamp far ahead left out), and a later step of it told",
         {{{0}, 0, 1, 0, 0}, {{2580000}, 1000, 0, 0, 0}, {{2000}, 1000, 1, 1, 0}, {{3000 - 30000}, 1000, 0, 0, 0},
          {{4000 - 30000}, 1000, 0, 0, 0}, {{5000 - 30000}, 1000, 0, 0, 0}, {{6000 - 30000}, 1000, 1, 0, -30}},
         1000},
        {"a run 43 min ahead that comes back within the block after it is an excursion, the block's samples after it kept",
         {{Frames(0, 100), 0, 100, 0, 0}, {Mixed(Frames(100, 50), Frames(150 + 2580000, 50)), 100, 50, 0, 0},
          {Mixed(Frames(200 + 2580000, 50), Frames(250, 50)), 100, 50, 100, 0}, {Frames(300, 100), 100, 100, 0, 0}}},
        {"a first block before 1990 begins no time line", {{{-1.3e12}, 0, 0, 1, 0}, {Frames(0, 10), 100, 10, 0, 0}}},
        {"a first block of a few stamps gives way untold to a run 30 s back that the next blocks go on with",
         {{Frames(0, 3), 0, 3, 0, 0}, {Frames(100 - 30000, 100), 100, 0, 0, 0},
          {Frames(200 - 30000, 100), 100, 100, 0, 0, -29.9}}},
        {"a run back by one period that goes on across an outlier 43 min ahead is held back, no return",
         {{Frames(0, 100), 0, 100, 0, 0},
          {Mixed(Mixed(Frames(99, 5), {2580104}), Frames(105, 4)), 10, 0, 1, 0},
          {Mixed(Mixed(Frames(109, 5), {2580114}), Frames(115, 4)), 10, 0, 1, 0}}},
        {"a lone stamp behind a run held back, a block of its own, is an outlier once the block after it goes on "
         "from the run across it",
         {{Frames(0, 100), 0, 100, 0, 0}, {Frames(85, 50), 50, 0, 0, 0}, {{60}, 1, 0, 0, 0},
          {Frames(136, 49), 49, 0, 1, 0}, {Frames(185, 3500), 3500, 3500, 0, -0.015}}},
        {"a block that begins with a stamp behind a run held back goes on from the run across it",
         {{Frames(0, 100), 0, 100, 0, 0}, {Frames(85, 50), 50, 0, 0, 0}, {Mixed({60}, Frames(136, 49)), 50, 0, 1, 0},
          {Frames(185, 3500), 3500, 3500, 0, -0.015}}},
        {"a run back by two periods goes on across a lone stamp behind it, no return",
         {{Frames(0, 100), 0, 100, 0, 0}, {Frames(98, 50), 50, 0, 0, 0}, {{140}, 1, 0, 0, 0},
          {Frames(149, 49), 49, 0, 1, 0}, {Frames(198, 3500), 3500, 3500, 0, -0.002}}},
        {"a stamp at a block's end that goes on across an outlier behind is taken, the outlier left out",
         {{Frames(0, 100), 0, 100, 0, 0}, {Mixed(Frames(100, 50), {50, 151}), 52, 51, 1, 0},
          {Frames(152, 100), 100, 100, 0, 0}}},
        {"a run held back that the block after a lone stamp behind it does not go on from is an excursion",
         {{Frames(0, 100), 0, 100, 0, 0}, {Frames(85, 50), 50, 0, 0, 0}, {{60}, 1, 0, 0, 0},
          {Frames(150, 50), 50, 50, 51, 0}}},
        {"a server away 1.1 s and started anew with its clock 5 s ahead, its road telling it, went forward 5 s, "
         "the time away no part of it",
         {{Frames(0, 100), 0, 100, 0, 0}, {Frames(100, 100), 100, 100, 0, 0},
          {Frames(6300, 100), 1200, 0, 0, 0, 0, false, 0, true}, {Frames(6400, 3500), 3500, 3500, 0, 5.0}}},
        {"a run 30 s ahead within one run, its block read 0.3 s late, went forward 30 s: the time passed beyond a "
         "period is how late the block was read",
         {{Frames(0, 100), 0, 100, 0, 0}, {Frames(100, 100), 100, 100, 0, 0}, {Frames(30200, 100), 400, 0, 0, 0},
          {Frames(30300, 3500), 3500, 3500, 0, 30.0}}},
        {"a 1-s server whose blocks were read 3 s after their frames (connections written frame by frame, each a "
         "frame behind the one before), killed and started anew at 20 ms with its clock where the old one stood: "
         "its first block, read at once, goes on from the time line",
         {{{0}, 0, 1, 0, 0}, {{1000}, 1000, 1, 0, 0}, {{2000}, 1000, 1, 0, 0}, {{3000}, 1000, 1, 0, 0},
          {Every(6565, 20, 7), 702, 7, 0, 0, 0, true, 20}, {Every(6705, 20, 5), 50, 5, 0, 0, 0, false, 20},
          {Every(6805, 20, 200), 4000, 200, 0, 0, 0, false, 20}},
         1000},
        {"a 20-ms server killed before it announced its last block of 2 s and started anew at once with its clock "
         "3 s ahead, its road telling it, went forward 3 s: the new run's first block, read 4 s after the newest held, lies within the "
         "bound by its first stamp, beyond it by its newest",
         {{twoSeconds(0), 0, 100, 0, 0},
          {twoSeconds(2000), 2000, 100, 0, 0},
          {twoSeconds(9058), 4062, 0, 0, 0, 0, false, 0, true},
          {twoSeconds(11058), 2000, 100, 0, 3.0}},
         20},
        {"a server started anew 1.5 s after its newest frame with its clock 4 s back, its road telling it, went "
         "back 4 s: the old clock stands where the time passed puts it, however short the server was away (its "
         "stamps half a period off the old run's, which they pass)",
         {{Frames(0, 100), 0, 100, 0, 0}, {Frames(100, 100), 100, 100, 0, 0},
          {Frames(-2300.5, 100), 1600, 0, 0, 0, 0, false, 0, true}, {Frames(-2200.5, 3500), 3500, 3500, 0, -4.0}}},
        {"the same run off the time line, no road telling of a run started anew, is measured from a period past "
         "the newest held, as a step within one run",
         {{Frames(0, 100), 0, 100, 0, 0}, {Frames(100, 100), 100, 100, 0, 0}, {Frames(-2300.5, 100), 1600, 0, 0, 0},
          {Frames(-2200.5, 3500), 3500, 3500, 0, -2.5}}},
        {"a server started anew 7 s after its newest frame with its clock 4 s back, its road telling it, went "
         "back 4 s, though its first block lies past the newest held and within the bound",
         {{Frames(0, 100), 0, 100, 0, 0}, {Frames(100, 100), 100, 100, 0, 0},
          {Frames(3200, 100), 7100, 0, 0, 0, 0, false, 0, true}, {Frames(3300, 3500), 3500, 3500, 0, -4.0}}},
    };
    for (const TTimeLineCase& c : cases) {
        TStampTimeLine line;
        TNewerSamples chosen;
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        uint32_t epoch = 0;
        for (size_t b = 0; b < c.Blocks.size(); ++b) {
            const TBlock& block = c.Blocks[b];
            now += std::chrono::microseconds(static_cast<int64_t>(block.AfterMs * 1000));
            const std::vector<uint8_t> bytes = Stamps(block.Ms);
            line.RunStartedAnew = block.StartedAnew;
            ChooseTimeLineSamples(bytes.data(), block.Ms.size(), block.PeriodMs > 0 ? block.PeriodMs : c.PeriodMs,
                                  line, now, chosen, nullptr, -1, 0, block.ShownAgain, block.StartedAnew);
            EXPECT_EQ(chosen.Count, block.Taken) << c.Name << ", block " << b;
            EXPECT_EQ(chosen.Dropped + chosen.Outliers + chosen.Excursion, block.LeftOut) << c.Name << ", block " << b;
            EXPECT_NEAR(chosen.Step * 86400, block.StepSeconds, 0.2) << c.Name << ", block " << b;
            EXPECT_NEAR(chosen.GaveWay * 86400, block.GaveWaySeconds, 0.2) << c.Name << ", block " << b;
            if (block.StepSeconds != 0 || block.GaveWaySeconds != 0) ++epoch;
            EXPECT_EQ(line.Epoch, epoch) << c.Name << ", block " << b;
            // The samples taken rise, and none of them is a bad stamp.
            std::vector<uint8_t> scratch;
            const uint8_t* taken = GatherChosenSamples(bytes.data(), 8, chosen, scratch);
            for (size_t i = 0; i < chosen.Count; ++i) {
                const double stamp = getLE<double>(taken, i * 8);
                EXPECT_TRUE(StampCarriesData(stamp)) << c.Name;
                if (i > 0) {
                    EXPECT_GT(stamp, getLE<double>(taken, (i - 1) * 8)) << c.Name;
                }
            }
            if (chosen.Count > 0) {
                EXPECT_EQ(line.Newest, getLE<double>(taken, (chosen.Count - 1) * 8)) << c.Name;
            }
        }
    }
}

// A 1-ms stream of 100-frame blocks every 100 ms whose clock steps after a second, at a block's first frame
// or in its middle: each step, back by one period, 50 ms (in the middle of a block, the run after it ends on
// the newest stamp the block took before it: no block read again), 300 ms or 1.9 s, or forward by 30 s, is told
// once with its size once the new run lasted, and every frame written after it reaches the time line, those
// held back meanwhile first; a run that comes back to the old time line is held back as long and then left
// out, counted.
TEST(TimeLine, AStepOfOneConnectionIsFollowedOnceItLastedAndNothingHeldBackIsLost) {
    for (const double stepMs : {-1.0, -50.0, -300.0, -1900.0, 30000.0}) {
        for (const int stepFrame : {1000, 1050}) {
            for (const bool comesBack : {false, true}) {
                SCOPED_TRACE(std::to_string(stepMs) + " at frame " + std::to_string(stepFrame) +
                             (comesBack ? " coming back" : ""));
                TStampTimeLine line;
                TNewerSamples chosen;
                auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
                size_t held = 0;
                size_t delivered = 0;
                size_t steps = 0;
                size_t leftOut = 0;
                double last = -HUGE_VAL;
                const int backFrame = comesBack ? stepFrame + 2000 : 1000000;
                for (int b = 0; b < 70; ++b) {
                    now += std::chrono::milliseconds(100);
                    std::vector<double> ms;
                    for (int frame = b * 100; frame < b * 100 + 100; ++frame)
                        ms.push_back(10000 + frame + (frame >= stepFrame && frame < backFrame ? stepMs : 0));
                    const std::vector<uint8_t> bytes = Stamps(ms);  // no stamp at -1 ms
                    ChooseTimeLineSamples(bytes.data(), 100, 1, line, now, chosen);
                    if (chosen.Step != 0) {
                        ++steps;
                        EXPECT_NEAR(chosen.Step * kMsPerDay, stepMs, 1.5);
                    }
                    if (chosen.TakePending) delivered += held;
                    if (chosen.TakePending || chosen.DropPending) held = 0;
                    held += chosen.Pending.size();
                    if (b >= 10) delivered += chosen.Count;
                    leftOut += chosen.Dropped + chosen.Outliers + chosen.Excursion;
                    std::vector<uint8_t> scratch;
                    const uint8_t* taken = GatherChosenSamples(bytes.data(), 8, chosen, scratch);
                    for (size_t i = 0; i < chosen.Count; ++i) {
                        const double stamp = getLE<double>(taken, i * 8);
                        if (chosen.Step == 0 && !chosen.TakePending) {
                            EXPECT_GT(stamp, last);
                        }
                        last = stamp;
                    }
                }
                if (comesBack) {
                    // The frames from the step to the way back, held back and then left out. (A run back by one
                    // period that comes back writes one stamp twice more: it goes on from the run and is left
                    // out with it.)
                    EXPECT_EQ(steps, 0u);
                    EXPECT_EQ(leftOut, 2000u);
                    EXPECT_EQ(delivered, 6000u - 2000u);
                } else {
                    EXPECT_EQ(steps, 1u);
                    EXPECT_EQ(leftOut, 0u);
                    EXPECT_EQ(delivered + held, 6000u);
                }
            }
        }
    }
}

// The same stream whose clock steps twice, 3 s apart, at blocks' first frames or in their middle: a run that
// goes on to yet another run instead of coming back was a step. Each step is told once with its own size, in
// order, and every frame written after the first reaches the time line, none left out.
TEST(TimeLine, AStepFollowedByAnotherBeforeItLastedIsToldWithItsOwnSize) {
    const struct {
        double FirstMs, SecondMs;
    } steps[] = {{-10000, -1900}, {-1900, 30000}, {30000, -300}, {-10000, -3600000},
                 // back again while the run lies past the old newest: no return of the old time line
                 {-300, -300}, {-2500, -300}, {-2500, -120}};
    for (const auto& step : steps) {
        for (const int offsetFrame : {0, 50}) {
            const int firstFrame = 1000 + offsetFrame;
            const int secondFrame = firstFrame + 3000 - offsetFrame / 2;
            SCOPED_TRACE(std::to_string(step.FirstMs) + " then " + std::to_string(step.SecondMs) +
                         " from frame " + std::to_string(firstFrame));
            TStampTimeLine line;
            TNewerSamples chosen;
            auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
            size_t held = 0;
            size_t delivered = 0;
            size_t leftOut = 0;
            std::vector<double> told;
            for (int b = 0; b < 100; ++b) {
                now += std::chrono::milliseconds(100);
                std::vector<double> ms;
                for (int frame = b * 100; frame < b * 100 + 100; ++frame)
                    ms.push_back(10000 + frame + (frame >= firstFrame ? step.FirstMs : 0) +
                                 (frame >= secondFrame ? step.SecondMs : 0));
                const std::vector<uint8_t> bytes = Stamps(ms);
                ChooseTimeLineSamples(bytes.data(), 100, 1, line, now, chosen);
                if (chosen.Step != 0) told.push_back(chosen.Step * kMsPerDay);
                if (chosen.TakePending) delivered += held;
                if (chosen.TakePending || chosen.DropPending) held = 0;
                held += chosen.Pending.size();
                if (b >= 10) delivered += chosen.Count;
                leftOut += chosen.Dropped + chosen.Outliers + chosen.Excursion;
            }
            ASSERT_EQ(told.size(), 2u);
            EXPECT_NEAR(told[0], step.FirstMs, 1.5);
            EXPECT_NEAR(told[1], step.SecondMs, 1.5);
            EXPECT_EQ(leftOut, 0u);
            EXPECT_EQ(delivered + held, 9000u);
        }
    }
}

// A stream back 2.5 s and 3 s later back again by less than the run passed the old newest stamp (the monitor
// data file's blocks of more than a second hold the second step in their middle; back by one period writes one
// stamp again): the old time line, were it to come back, would stand past the run. Both steps are told,
// nothing is left out as an excursion.
TEST(TimeLine, ARunBehindThatStepsBackAgainPastTheOldNewestIsNoReturn) {
    const struct {
        double PeriodMs;
        int BlockFrames, OffsetFrame;
        double FirstMs, SecondMs;
    } cases[] = {{10, 130, 0, -2500, -300}, {10, 130, 37, -2500, -300}, {10, 127, 0, -2500, -300},
                 {10, 127, 37, -2500, -300}, {10, 100, 37, -2500, -300}, {100, 10, 0, -2500, -100},
                 // back one period twice: the second run's first stamp writes the first run's newest again, a
                 // period short of where the old time line would stand
                 {2, 650, 0, -2, -2}, {2, 650, 123, -2, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.PeriodMs) + " ms, " + std::to_string(c.BlockFrames) +
                     " frames a block from frame " + std::to_string(c.OffsetFrame) + ", " +
                     std::to_string(c.FirstMs) + " then " + std::to_string(c.SecondMs));
        TStampTimeLine line;
        TNewerSamples chosen;
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        size_t leftOut = 0;
        std::vector<double> told;
        const int frames = static_cast<int>(12000 / c.PeriodMs);
        for (int b = 0; b < frames / c.BlockFrames; ++b) {
            now += std::chrono::milliseconds(static_cast<int>(c.PeriodMs * c.BlockFrames));
            std::vector<double> ms;
            for (int frame = b * c.BlockFrames + c.OffsetFrame; frame < (b + 1) * c.BlockFrames + c.OffsetFrame;
                 ++frame) {
                const double at = c.PeriodMs * frame;
                ms.push_back(10000 + at + (at >= 2000 ? c.FirstMs : 0) + (at >= 5000 ? c.SecondMs : 0));
            }
            const std::vector<uint8_t> bytes = Stamps(ms);
            ChooseTimeLineSamples(bytes.data(), ms.size(), c.PeriodMs, line, now, chosen);
            if (chosen.Step != 0) told.push_back(chosen.Step * kMsPerDay);
            leftOut += chosen.Dropped + chosen.Outliers + chosen.Excursion;
        }
        EXPECT_EQ(leftOut, 0u);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_NEAR(told[0], c.FirstMs, 1.5 * c.PeriodMs);
        EXPECT_NEAR(told[1], c.SecondMs, 1.5 * c.PeriodMs);
    }
}

// Several streams read from the same blocks: each block is looked at for every stream first, as the read
// cycle does, then each stream's samples are chosen.
struct TStream {
    int32_t Connection;
    double PeriodMs;
    std::vector<std::vector<double>> Blocks;  // each 100 ms after the one before
    std::vector<size_t> Taken;
    std::vector<double> StepSeconds;
    std::vector<size_t> Excursion{};  // stamps said to have left the time line and come back; unchecked if empty
};

struct TBlockStepCase {
    const char* Name;
    std::vector<TStream> Streams;
    int BlockMs = 100;  // on this machine's clock, between one block and the next
    // The client held that much longer before block HeldAt.
    size_t HeldAt = 0;
    int HeldMs = 0;
};

// A 20-ms server in blocks of 100 frames (one every 2 s), its clock set back 3 s at frame 500, a block's first;
// damaged, its stamps are bad from there on: frame 500 no time, 510 NaN, 520 -1, 530 120 s ahead, and 600-659
// 43 min ahead (moved back with the clock).
std::vector<std::vector<double>> BackAsStampsTurnBad(bool damaged) {
    std::vector<std::vector<double>> blocks;
    for (int f = 0; f < 1200; f += 100) {
        std::vector<double> ms = Every(f * 20.0 - 20000 - (f >= 500 ? 3000 : 0), 20, 100);
        if (damaged && f == 500) {
            ms[0] = kInf;
            ms[10] = std::nan("");
            ms[20] = -1;
            ms[30] += 120000;
        }
        for (int k = 0; damaged && f == 600 && k < 60; ++k) ms[k] += 2580000;
        blocks.push_back(ms);
    }
    return blocks;
}

// Every stream's blocks in turn, the streams of a block looked at together before any is taken.
void ExpectBlockSteps(std::span<const TBlockStepCase> cases) {
    for (const TBlockStepCase& c : cases) {
        std::vector<TStampTimeLine> lines(c.Streams.size());
        TNewerSamples chosen;
        TBlockClockSteps shared;
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        for (size_t b = 0; b < c.Streams[0].Blocks.size(); ++b) {
            now += std::chrono::milliseconds(c.BlockMs + (b == c.HeldAt ? c.HeldMs : 0));
            std::vector<std::vector<uint8_t>> bytes;
            shared.Clear();
            for (size_t s = 0; s < c.Streams.size(); ++s) {
                const TStream& stream = c.Streams[s];
                bytes.push_back(Stamps(stream.Blocks[b]));
                shared.NoteHeld(stream.Connection, lines[s]);
                shared.Look(stream.Connection, bytes[s].data(), stream.Blocks[b].size(), stream.PeriodMs,
                            lines[s], now);
            }
            for (size_t s = 0; s < c.Streams.size(); ++s) {
                const TStream& stream = c.Streams[s];
                ChooseTimeLineSamples(bytes[s].data(), stream.Blocks[b].size(), stream.PeriodMs, lines[s],
                                      now, chosen, &shared, stream.Connection);
                shared.NoteHeld(stream.Connection, lines[s]);
                EXPECT_EQ(chosen.Count, stream.Taken[b]) << c.Name << ", stream " << s << ", block " << b;
                EXPECT_NEAR(chosen.Step * 86400, stream.StepSeconds[b], 0.2)
                    << c.Name << ", stream " << s << ", block " << b;
                EXPECT_EQ(chosen.Step != 0, stream.StepSeconds[b] != 0)
                    << c.Name << ", stream " << s << ", block " << b;
                if (!stream.Excursion.empty()) {
                    EXPECT_EQ(chosen.Excursion, stream.Excursion[b]) << c.Name << ", stream " << s << ", block " << b;
                }
                // What is taken with a step lies on the new time line, but for the part of the block before it.
                std::vector<uint8_t> scratch;
                const uint8_t* taken = GatherChosenSamples(bytes[s].data(), 8, chosen, scratch);
                for (size_t i = 0; i < chosen.Count; ++i) {
                    const double ms = (getLE<double>(taken, i * 8) - kBase) * kMsPerDay;
                    if (i < chosen.BeforeStep) {
                        EXPECT_GE(ms, 0) << c.Name << ", stream " << s << ", block " << b;
                    } else if (stream.StepSeconds[b] < 0) {
                        EXPECT_LT(ms, 0) << c.Name << ", stream " << s << ", block " << b;
                    } else {
                        EXPECT_LT(ms, 2580000) << c.Name << ", stream " << s << ", block " << b;
                    }
                }
            }
        }
    }
}

TEST(TimeLine, AStepThatTheBlocksConnectionsShareIsTakenWithTheBlockThatHoldsIt) {
    const std::vector<double> start = Frames(0, 100);
    const std::vector<double> goesOn = Frames(100, 100);
    const std::vector<double> back = Frames(100 - 30000, 100);
    const std::vector<double> backLater = Frames(200 - 30000, 100);
    const std::vector<double> fewBack = Mixed(Frames(100, 97), Frames(197 - 30000, 3));
    // Forward 30 s in the middle of the block, the new time line's first stamps damaged on one connection: no
    // time, then one stamp 120 s ahead and ten 43 min ahead among the true ones.
    std::vector<double> forwardDamaged = Frames(100, 50);
    for (const std::vector<double>& part : {std::vector<double>{kInf}, Frames(30151, 9), {30160 + 120000.0},
                                            Frames(30161, 9), Frames(30170 + 2580000, 10), Frames(30180, 20)})
        forwardDamaged = Mixed(forwardDamaged, part);
    // The same with one stamp 1.5 s behind among the new time line's first (an outlier behind).
    const std::vector<double> forwardOutlierBehind =
        Mixed(Mixed(Frames(100, 50), Frames(30150, 25)), Mixed({30175 - 1500.0}, Frames(30176, 24)));
    // Connection 2 writes a run 43 min ahead for three blocks; the server's clock goes back 30 s at the third,
    // which moves that run as well; then connection 2 comes back to the new time line.
    const std::vector<std::vector<double>> beneathRun = {start, Frames(100 + 2580000, 100), Frames(200 + 2580000, 100),
                                                         Frames(300 + 2580000 - 30000, 100), Frames(400 - 30000, 100)};
    const std::vector<std::vector<double>> steppedUnder = {start, goesOn, Frames(200, 100), Frames(300 - 30000, 100),
                                                           Frames(400 - 30000, 100)};
    // The same, back 1.9 s (within the slack: the other connections wait a block to take it).
    const std::vector<std::vector<double>> beneathRunWithin = {
        start, Frames(100 + 2580000, 100), Frames(200 + 2580000, 100), Frames(300 + 2580000 - 1900, 100),
        Frames(400 - 1900, 100)};
    const std::vector<std::vector<double>> steppedUnderWithin = {start, goesOn, Frames(200, 100),
                                                                 Frames(300 - 1900, 100), Frames(400 - 1900, 100)};
    // Back 0.3 s at frame 150 (within the slack: confirmed by the next block), that block the one in which
    // connection 2 begins a run 43 min ahead at frame 240; back one period beneath the run at frame 350; the run
    // comes back at frame 450. Wherever the blocks cut the frames, the block that confirms the first step shows
    // the run refuted (the other connections go on on the new time line), and the second step moves it.
    const std::vector<std::vector<double>> confirmedThenOnePeriod = {
        Frames(-1000, 100), Mixed(Frames(-900, 50), Frames(-1150, 50)), Frames(-1100, 100),
        Mixed(Frames(-1000, 50), Frames(-951, 50)), Frames(-901, 100), Frames(-801, 100)};
    const std::vector<std::vector<double>> runBegunAsConfirmed = {
        Frames(-1000, 100),
        Mixed(Frames(-900, 50), Frames(-1150, 50)),
        Mixed(Frames(-1100, 40), Frames(-1060 + 2580000.0, 60)),
        Mixed(Frames(-1000 + 2580000.0, 50), Frames(-951 + 2580000.0, 50)),
        Mixed(Frames(-901 + 2580000.0, 50), Frames(-851, 50)),
        Frames(-801, 100)};
    // Back 10 s at the last frame of a block, beneath a run 43 min ahead on connection 2: the block shows one
    // stamp of the step on every connection, too few to rise steadily; the next block shows the rest.
    const std::vector<std::vector<double>> beneathRunAtTheEnd = {
        start, Frames(100 + 2580000, 100), Frames(200 + 2580000, 100),
        Mixed(Frames(300 + 2580000, 99), {399 + 2580000 - 10000.0}), Frames(400 + 2580000 - 10000, 100),
        Frames(500 - 10000, 100)};
    // The same stamp 10 s behind at the block's end on connection 2 alone, the run going on after it: an outlier.
    const std::vector<std::vector<double>> runOutlierAtTheEnd = {
        start, Frames(100 + 2580000, 100), Frames(200 + 2580000, 100),
        Mixed(Frames(300 + 2580000, 99), {399 + 2580000 - 10000.0}), Frames(400 + 2580000, 100), Frames(500, 100)};
    const std::vector<std::vector<double>> steppedUnderAtTheEnd = {
        start, goesOn, Frames(200, 100), Mixed(Frames(300, 99), {399 - 10000.0}), Frames(400 - 10000, 100),
        Frames(500 - 10000, 100)};
    // Forward 30 s in the middle of the block, connection 2's new time line cut short by a run 43 min ahead
    // of it, which comes back in the next block.
    const std::vector<double> forwardThenRun =
        Mixed(Frames(100, 50), Mixed(Frames(30150, 20), Frames(30170 + 2580000, 30)));
    const std::vector<double> runComesBack = Mixed(Frames(30200 + 2580000, 50), Frames(30250, 50));
    // The same with stamps 1.5 s ahead among connection 2's new time line before the run.
    std::vector<double> forwardOutliersThenRun = Frames(100, 50);
    for (const std::vector<double>& part : {Frames(30150, 5), {30155 + 1500.0}, Frames(30156, 9),
                                            {30165 + 1500.0}, Frames(30166, 4), Frames(30170 + 2580000, 30)})
        forwardOutliersThenRun = Mixed(forwardOutliersThenRun, part);
    // Connection 2 writes a stamp 43 min ahead at every tenth frame (its fifth) from frame 105 to 295, and a run of
    // 20 at the same distance that ends block 1 with its first `inFirst` frames: its true frames come back in block
    // 2, inFirst - 5 places before the first such stamp after the run.
    const auto runAcrossOutliersAhead = [&](int inFirst) {
        std::vector<std::vector<double>> blocks = {start, Frames(100, 100), Frames(200, 100), Frames(300, 100)};
        for (int f = 105; f < 300; f += 10) blocks[static_cast<size_t>(f / 100)][f % 100] += 2580000;
        for (int f = 200 - inFirst; f < 220 - inFirst; ++f)
            if (f % 10 != 5) blocks[static_cast<size_t>(f / 100)][f % 100] += 2580000;
        return blocks;
    };
    // Back one period (the newest stamp written again), both connections; on connection 2 one stamp 1.5 s
    // ahead among the run behind.
    const std::vector<double> before = Frames(-300, 100);
    const std::vector<double> onePeriodBack = Frames(-201, 50);
    const std::vector<double> onePeriodBackOutlier =
        Mixed(Frames(-201, 25), Mixed({-176 + 1500.0}, Frames(-175, 24)));
    // Forward 30 s at the block's first frame; on connection 2 one stamp 1.5 s ahead among the run ahead.
    const std::vector<double> forwardOutlierAhead =
        Mixed(Frames(30100, 50), Mixed({30150 + 1500.0}, Frames(30151, 49)));
    // One of three connections writes a run 43 min ahead for three blocks; the server's clock goes back one
    // period in the middle of the second, which moves that run as well; then it comes back to the new time line.
    const double ahead = 2580000;
    const std::vector<std::vector<double>> beneathRunOnePeriod = {
        Frames(-500, 100), Frames(-400 + ahead, 100), Mixed(Frames(-300 + ahead, 50), Frames(-251 + ahead, 50)),
        Frames(-201 + ahead, 100), Frames(-101, 100)};
    const std::vector<std::vector<double>> steppedUnderOnePeriod = {
        Frames(-500, 100), Frames(-400, 100), Mixed(Frames(-300, 50), Frames(-251, 50)), Frames(-201, 100),
        Frames(-101, 100)};
    // Connection 2 writes 300 stamps 43 min ahead; as they end, the server's clock goes back by their length
    // (0.3 s): that connection's next stamp lies a period after the newest it held, where the other two stand.
    const std::vector<std::vector<double>> backOnTwo = {Frames(-700, 100), Frames(-600, 100), Frames(-500, 100),
                                                        Frames(-400, 100), Frames(-300 - 300, 100),
                                                        Frames(-200 - 300, 100)};
    const std::vector<std::vector<double>> backUnderRun = {
        Frames(-700, 100), Frames(-600 + 2580000, 100), Frames(-500 + 2580000, 100), Frames(-400 + 2580000, 100),
        Frames(-300 - 300, 100), Frames(-200 - 300, 100)};
    // Back 2.5 s in the middle of a block on two connections; connection 2 writes a stamp 1.5 s behind every
    // 200 frames, before the step and after it (those after it rise among themselves within the 2 s).
    const auto backWithOutliersBehind = [](bool outliers) {
        std::vector<double> ms = Mixed(Frames(100, 500), Frames(600 - 2500, 800));
        for (size_t f = 300; outliers && f < 1400; f += 200) ms[f - 100] -= 1500;
        return ms;
    };
    // The server's clock goes back an hour at frame 100; the second connection (1 here) writes 150 stamps 43 min
    // ahead from that frame on (moved back with the clock: 1020 s behind the old time line), then its true ones.
    const auto hourBack = [](double firstMs) { return Frames(firstMs - 3600000, 100); };
    // The server writes connection 1 four blocks ahead of connection 2 and steps back 0.3 s at frame 1000:
    // connection 1 shows the step first (connection 2 still on the old time line), is confirmed when
    // connection 2 shows it, and then goes on on the new time line while connection 2's run waits a block.
    const auto aheadOfTheOther = [](int firstFrame) {
        std::vector<std::vector<double>> blocks;
        for (int f = firstFrame; f < firstFrame + 1200; f += 100)
            blocks.push_back(Frames(f - 2000 - (f >= 1000 ? 300 : 0), 100));
        return blocks;
    };
    // The server's clock goes back 2.5 s (or an hour) at block 1, shown by connections 1 and 3; connection 2
    // writes bytes that are no frames from the step on until its stamps come back at block 27: past where the
    // old time line ended (behind it after the hour), or 43 min ahead of that. Now and then such bytes hold a
    // plant's time: a lone stamp far ahead at block 20, and one before the first true stamp at block 27.
    const auto silentAcrossStep = [](int32_t connection, bool silent, double comesBackAt, double backMs = 2500) {
        TStream stream{connection, 1, {Frames(-3000, 100)}, {100}, {0}};
        for (int b = 1; b <= 30; ++b) {
            const bool quiet = silent && b < 27;
            std::vector<double> bytes;
            if (silent && (b == 20 || b == 27)) bytes.push_back(4e11 + b);
            stream.Blocks.push_back(
                quiet ? bytes : Mixed(bytes, Frames(-2900 - backMs + (b - 1) * 100 + comesBackAt, 100)));
            stream.Taken.push_back(quiet || comesBackAt != 0 ? 0 : 100);
            stream.StepSeconds.push_back(b == (silent ? 27 : 1) ? -backMs / 1000 : 0);
        }
        return stream;
    };
    // The server's clock goes back one period at block 1 and an hour at block 5, shown by connections 1 and 3;
    // connection 2 writes bytes that are no frames from block 3 on, longer than the slack past the second step,
    // and its stamps come back, an hour back, at block 40.
    const auto bytesAcrossHourBack = [](int32_t connection, bool bytes) {
        TStream stream{connection, 1, {}, {}, {}};
        for (int b = 0; b < 42; ++b) {
            const bool quiet = bytes && b >= 3 && b < 40;
            stream.Blocks.push_back(quiet ? std::vector<double>(100, std::nan(""))
                                          : Frames(b * 100 - 1000 - (b >= 1 ? 1 : 0) - (b >= 5 ? 3600000 : 0), 100));
            stream.Taken.push_back(quiet || b == 1 ? 0 : 100);
            stream.StepSeconds.push_back(b == 2 ? -0.001 : b == (bytes ? 26 : 5) ? -3600 : 0);
        }
        return stream;
    };
    // Back an hour in the middle of a block on two connections, `before` frames into it; connection 2 writes a
    // stamp 1.5 s behind in the middle of every 10 frames, before the step and after it: the new time line's first
    // five frames come before such a stamp, which lies within the slack of the step.
    const auto hourBackOutliersBehind = [](bool outliers, int before, int after) {
        std::vector<std::vector<double>> blocks{
            Frames(0, 100), Mixed(Frames(100, before), Frames(100 + before - 3600000, after)),
            Frames(100 + before + after - 3600000, 100)};
        for (size_t b = 0; outliers && b < blocks.size(); ++b)
            for (double& ms : blocks[b])
                if (std::fmod(ms + 3600000, 10) == 5) ms -= 1500;
        return blocks;
    };
    // Bytes that are no frames: no time, or, as often as not, a stamp of a few seconds into the days' count.
    const auto randomBytes = [](int count) {
        std::vector<double> ms;
        for (int k = 0; k < count; ++k) ms.push_back(k % 3 == 0 ? (0.00002 - kBase) * kMsPerDay : std::nan(""));
        return ms;
    };
    // Three 1-ms connections in blocks of 50 frames whose clock goes back 0.3 s at block 10's first frame; connection
    // 2 writes 1500 stamps 43 min ahead from block 2 on (moved back with the clock).
    const auto backBeneathRunAtABlock = [](int32_t connection, bool run) {
        TStream stream{connection, 1, {}, {}, {}, {}};
        for (int b = 0; b < 36; ++b) {
            const bool ahead = run && b >= 2 && b < 32;
            stream.Blocks.push_back(Frames(b * 50.0 - 10000 - (b >= 10 ? 300 : 0) + (ahead ? 2580000 : 0), 50));
            stream.Taken.push_back(ahead || (!run && b == 10) ? 0 : 50);
            stream.StepSeconds.push_back(b == (run ? 10 : 11) ? -0.3 : 0);
            stream.Excursion.push_back(run && b == 32 ? 1500 : 0);
        }
        return stream;
    };
    // A 100-ms server in 10-frame blocks whose clock goes back 1.9 s at block 2 and an hour at block 5; with bytes,
    // blocks 2 and 3 of the connection are bytes that are no time.
    const auto backUnderBytesThenHour = [](bool bytes) {
        std::vector<std::vector<double>> blocks;
        for (int b = 0; b < 7; ++b)
            blocks.push_back(bytes && (b == 2 || b == 3)
                                 ? std::vector<double>(10, std::nan(""))
                                 : Every(b * 1000.0 - 10000 - (b >= 2 ? 1900 : 0) - (b >= 5 ? 3600000 : 0), 100, 10));
        return blocks;
    };
    // A 10-ms server in 100-frame blocks whose clock goes back 0.3 s at block 2; damaged, the first 20 frames of
    // block 3 are random bytes, each a number of days long before 1990 (as random bytes often are).
    const auto steppedBackUnderBytes = [](bool damaged) {
        std::vector<std::vector<double>> blocks;
        for (int b = 0; b < 5; ++b) blocks.push_back(Every(b * 1000.0 - 5000 - (b >= 2 ? 300 : 0), 10, 100));
        for (int k = 0; damaged && k < 20; ++k) blocks[3][static_cast<size_t>(k)] = (1000.0 + k - kBase) * kMsPerDay;
        return blocks;
    };
    // A 10-ms server of 2-s blocks set back an hour at block 1, shown by connections 1 and 3; connection 2 writes
    // bytes that are no frames across the step (one of them a plant's time far ahead, held back alone), and its
    // stamps come back halfway through block 2, where the others stand.
    const auto bytesHalfABlockAcrossHourBack = [](int32_t connection, bool bytes) {
        TStream stream{connection, 10, {Every(0, 10, 200)}, {200}, {0}};
        std::vector<double> lone(200, std::nan(""));
        lone[0] = 4e11;
        stream.Blocks.push_back(bytes ? lone : Every(2000 - 3600000, 10, 200));
        stream.Blocks.push_back(bytes ? Mixed(std::vector<double>(100, std::nan("")), Every(5000 - 3600000, 10, 100))
                                      : Every(4000 - 3600000, 10, 200));
        stream.Taken.insert(stream.Taken.end(), {bytes ? 0u : 200u, bytes ? 100u : 200u});
        stream.StepSeconds.insert(stream.StepSeconds.end(), {bytes ? 0 : -3600.0, bytes ? -3600.0 : 0});
        return stream;
    };
    // A 100-ms server in 10-frame blocks whose clock goes back 0.3 s at block 3's first frame; connection 2's
    // frames are bytes that are no time from block 2 on. The client is held after block 4: the block read at the
    // release holds 40 frames, and of connection 2 only its last 10, whose stamps came back (the copy hands out
    // no bytes between runs), 2.7 s past where its old time line stood across the bytes it was handed.
    const auto bytesAcrossStepThenHeld = [](int32_t connection, bool bytes) {
        TStream stream{connection, 100, {}, {}, {}};
        for (int b = 0; b < 7; ++b) {
            const int first = b < 5 ? b * 10 : b == 5 ? (bytes ? 80 : 50) : 90;
            const int count = b == 5 && !bytes ? 40 : 10;
            const bool quiet = bytes && b >= 2 && b < 5;
            stream.Blocks.push_back(quiet ? std::vector<double>(10, std::nan(""))
                                          : Every(first * 100.0 - 10000 - (first >= 30 ? 300 : 0), 100, count));
            stream.Taken.push_back(quiet || (!bytes && b == 3) ? 0 : static_cast<size_t>(count));
            stream.StepSeconds.push_back(b == (bytes ? 5 : 4) ? -0.3 : 0);
        }
        return stream;
    };
    // A 100-ms server in 10-frame blocks whose clock goes back 1.9 s at block 5's first frame; connection 2's frames
    // are bytes that are no time from block 2 on (3 s before the step) up to block `back`, where its stamps come back.
    const auto bytesFromBeforeStep = [](int32_t connection, bool bytes, int back) {
        TStream stream{connection, 100, {}, {}, {}};
        for (int b = 0; b < back + 2; ++b) {
            const bool quiet = bytes && b >= 2 && b < back;
            stream.Blocks.push_back(quiet ? std::vector<double>(10, std::nan(""))
                                          : Every(b * 1000.0 - 10000 - (b >= 5 ? 1900 : 0), 100, 10));
            stream.Taken.push_back(quiet || (!bytes && b == 5) ? 0 : 10);
            // The others confirm the step back within the slack a block later; the bytes' stream takes it where
            // its stamps come back, or, bytes on, once the others went on past the slack.
            stream.StepSeconds.push_back(b == (bytes ? 8 : 6) ? -1.9 : 0);
        }
        return stream;
    };
    // Two 1-ms connections whose clock goes back 5 ms at frame 1210; connection 2's block before it ends on a stamp
    // 1.5 s ahead (an outlier), and its next ten frames, a block of their own, are bytes that are no time.
    const auto jumpThenBytesThenBack = [](int32_t connection, bool damaged) {
        TStream stream{connection, 1, {Frames(-1000, 100), Frames(-900, 100), Frames(-800, 10)}, {100, 100, 10},
                       {0, 0, 0}};
        if (damaged) {
            stream.Blocks[1].back() += 1500;
            stream.Blocks[2].assign(10, std::nan(""));
            stream.Taken = {100, 99, 0};
        }
        stream.Blocks.insert(stream.Blocks.end(), {Frames(-795, 100), Frames(-695, 100)});
        stream.Taken.insert(stream.Taken.end(), {0, 100});
        stream.StepSeconds.insert(stream.StepSeconds.end(), {0, -0.005});
        return stream;
    };
    // A 1-s server's one-frame blocks, its clock set back one period after the third: the stamp written again.
    const std::vector<std::vector<double>> oneSecondBack = {{-5000}, {-4000}, {-3000}, {-3000}, {-2000}};
    const TBlockStepCase cases[] = {
        {"a connection whose frames are no frames from a step back on takes the step once its stamps pass the old "
         "time line's end",
         {silentAcrossStep(1, false, 0), silentAcrossStep(2, true, 0), silentAcrossStep(3, false, 0)}},
        {"a connection silent across a step whose stamps come back 43 min ahead is moved by the step, and begins "
         "nothing there",
         {silentAcrossStep(1, false, 0), silentAcrossStep(2, true, 2580000), silentAcrossStep(3, false, 0)}},
        {"a connection whose frames are no frames from a step back of an hour on takes the step where the others "
         "stand once its stamps come back, behind its old time line",
         {silentAcrossStep(1, false, 0, 3600000), silentAcrossStep(2, true, 0, 3600000),
          silentAcrossStep(3, false, 0, 3600000)}},
        {"a connection whose frames are bytes across a step back an hour is moved by the step once the others went "
         "on past the slack, its curve empty until its stamps come back",
         {bytesAcrossHourBack(1, false), bytesAcrossHourBack(2, true), bytesAcrossHourBack(3, false)}},
        {"a clock set back one period at a frame whose stamp one connection damaged: its next frame, a period on "
         "across that place, names the same instant again, and both connections take the step",
         {{1, 1, {before, Mixed(Frames(-200, 50), Frames(-151, 50)), Frames(-101, 100)}, {100, 50, 100},
           {0, 0, -0.001}},
          {2, 1, {before, Mixed(Frames(-200, 50), Mixed({kInf}, Frames(-150, 49))), Frames(-101, 100)},
           {100, 50, 100}, {0, 0, -0.001}}}},
        {"a connection whose frames are bytes across a step back an hour, its stamps coming back halfway through a "
         "block of 2 s, takes them all with the step: the place before them counts as taken as long before the "
         "block's last frame as the frames between",
         {bytesHalfABlockAcrossHourBack(1, false), bytesHalfABlockAcrossHourBack(2, true),
          bytesHalfABlockAcrossHourBack(3, false)},
         2000},
        {"a clock set back 30 s on two connections",
         {{0, 1, {start, back}, {100, 100}, {0, -30}}, {1, 1, {start, back}, {100, 100}, {0, -30}}}},
        {"a clock set forward 30 s on two connections",
         {{0, 1, {start, Frames(30100, 100)}, {100, 100}, {0, 30}},
          {1, 1, {start, Frames(30100, 100)}, {100, 100}, {0, 30}}}},
        {"a clock set back an hour in the middle of the block: the part before goes on the old time line, the new "
         "part on the new one",
         {{0, 1, {start, Mixed(Frames(100, 50), Frames(150 - 3600000, 50))}, {100, 100}, {0, -3600}},
          {1, 1, {start, Mixed(Frames(100, 50), Frames(150 - 3600000, 50))}, {100, 100}, {0, -3600}}}},
        {"a slow connection takes the step that two others share",
         {{0, 1, {start, back}, {100, 100}, {0, -30}},
          {1, 1, {start, back}, {100, 100}, {0, -30}},
          {2, 40, {Every(-200, 40, 8), Every(-30000 + 80, 40, 2)}, {8, 2}, {0, -30}}}},
        {"a run 43 min ahead on one connection while another goes on is dropped",
         {{0, 1, {start, Frames(100 + 2580000, 100), Frames(200, 100)}, {100, 0, 100}, {0, 0, 0}},
          {1, 1, {start, goesOn, Frames(200, 100)}, {100, 100, 100}, {0, 0, 0}}}},
        {"the channels of one connection alone do not confirm a step a block later",
         {{0, 1, {start, back, backLater}, {100, 0, 0}, {0, 0, 0}},
          {0, 1, {start, back, backLater}, {100, 0, 0}, {0, 0, 0}}}},
        {"a run 43 min ahead that goes on on one connection while another goes on is no step",
         {{0, 1, {start, Frames(100 + 2580000, 100), Frames(200 + 2580000, 100), Frames(300, 100)}, {100, 0, 0, 100},
           {0, 0, 0, 0}},
          {1, 1, {start, goesOn, Frames(200, 100), Frames(300, 100)}, {100, 100, 100, 100}, {0, 0, 0, 0}}}},
        {"a run of a few stamps waits a block",
         {{0, 1, {start, fewBack, backLater}, {100, 97, 100}, {0, 0, -30}},
          {1, 1, {start, fewBack, backLater}, {100, 97, 100}, {0, 0, -30}}}},
        {"a run that does not rise at the period waits a block",
         {{0, 1, {start, Every(100 - 30000, 10, 10), backLater}, {100, 0, 100}, {0, 0, -30}},
          {1, 1, {start, Every(100 - 30000, 10, 10), backLater}, {100, 0, 100}, {0, 0, -30}}}},
        {"a first block read 43 min ahead on one connection while another stands on its time line begins nothing",
         {{0, 1, {start, goesOn, Frames(200, 100), Frames(300, 100)}, {100, 100, 100, 100}, {0, 0, 0, 0}},
          {1, 1, {Frames(2580000, 100), Frames(100 + 2580000, 100), Mixed(Frames(200 + 2580000, 50), Frames(250, 50)),
                  Frames(300, 100)},
           {0, 0, 50, 100}, {0, 0, 0, 0}}}},
        {"a run 43 min ahead on one connection that comes back within a block keeps the block's samples after it",
         {{0, 1, {start, goesOn, Frames(200, 100), Frames(300, 100)}, {100, 100, 100, 100}, {0, 0, 0, 0}},
          {1, 1, {start, Mixed(Frames(100, 50), Frames(150 + 2580000, 50)),
                  Mixed(Frames(200 + 2580000, 50), Frames(250, 50)), Frames(300, 100)},
           {100, 50, 50, 100}, {0, 0, 0, 0}}}},
        {"a run 43 min ahead on one connection across two blocks that comes back within the second, among stamps "
         "at its distance every tenth frame: such a stamp after the run's return is an outlier among the frames that "
         "came back, and the run is said whole",
         {{0, 1, {start, goesOn, Frames(200, 100), Frames(300, 100)}, {100, 100, 100, 100}, {0, 0, 0, 0}},
          {1, 1, runAcrossOutliersAhead(10), {100, 81, 81, 100}, {0, 0, 0, 0}, {0, 0, 20, 0}},
          {2, 1, {start, goesOn, Frames(200, 100), Frames(300, 100)}, {100, 100, 100, 100}, {0, 0, 0, 0}}}},
        {"the same, three true frames between the run's end and the first such stamp after it",
         {{0, 1, {start, goesOn, Frames(200, 100), Frames(300, 100)}, {100, 100, 100, 100}, {0, 0, 0, 0}},
          {1, 1, runAcrossOutliersAhead(8), {100, 83, 79, 100}, {0, 0, 0, 0}, {0, 0, 20, 0}},
          {2, 1, {start, goesOn, Frames(200, 100), Frames(300, 100)}, {100, 100, 100, 100}, {0, 0, 0, 0}}}},
        {"damaged stamps right after a step are left out alone: the step is taken from its first true stamp",
         {{0, 1, {start, Mixed(Frames(100, 50), Frames(30150, 50))}, {100, 100}, {0, 30}},
          {1, 1, {start, forwardDamaged}, {100, 88}, {0, 30}}}},
        {"a stamp behind right after a step is left out alone: the step is taken from its first stamp",
         {{0, 1, {start, Mixed(Frames(100, 50), Frames(30150, 50))}, {100, 100}, {0, 30}},
          {1, 1, {start, forwardOutlierBehind}, {100, 99}, {0, 30}}}},
        {"a clock set back beneath a run 43 min ahead on one connection moves the run: one step, one excursion",
         {{0, 1, steppedUnder, {100, 100, 100, 100, 100}, {0, 0, 0, -30, 0}},
          {1, 1, beneathRun, {100, 0, 0, 0, 100}, {0, 0, 0, -30, 0}, {0, 0, 0, 0, 300}}}},
        {"a clock set back within the slack beneath a run 43 min ahead on one connection moves the run",
         {{0, 1, steppedUnderWithin, {100, 100, 100, 0, 100}, {0, 0, 0, 0, -1.9}},
          {2, 1, steppedUnderWithin, {100, 100, 100, 0, 100}, {0, 0, 0, 0, -1.9}},
          {1, 1, beneathRunWithin, {100, 0, 0, 0, 100}, {0, 0, 0, -1.9, 0}, {0, 0, 0, 0, 300}}}},
        {"a run 43 min ahead that begins in the block confirming a step back within the slack is refuted there: a "
         "clock set back one period beneath it moves the run",
         {{0, 1, confirmedThenOnePeriod, {100, 50, 100, 50, 100, 100}, {0, 0, -0.3, 0, -0.001, 0}},
          {2, 1, confirmedThenOnePeriod, {100, 50, 100, 50, 100, 100}, {0, 0, -0.3, 0, -0.001, 0}},
          {1, 1, runBegunAsConfirmed, {100, 50, 40, 0, 50, 100}, {0, 0, -0.3, -0.001, 0, 0}, {0, 0, 0, 0, 210, 0}}}},
        {"a clock set back at a block's last frame beneath a run 43 min ahead on one connection moves the run's "
         "stamp there with it",
         {{0, 1, steppedUnderAtTheEnd, {100, 100, 100, 99, 100, 100}, {0, 0, 0, 0, -10, 0}},
          {2, 1, steppedUnderAtTheEnd, {100, 100, 100, 99, 100, 100}, {0, 0, 0, 0, -10, 0}},
          {1, 1, beneathRunAtTheEnd, {100, 0, 0, 0, 0, 100}, {0, 0, 0, 0, -10, 0}, {0, 0, 0, 0, 0, 400}}}},
        {"a stamp behind a run 43 min ahead at a block's end that the run goes on after is left out alone",
         {{0, 1, {start, goesOn, Frames(200, 100), Frames(300, 100), Frames(400, 100), Frames(500, 100)},
           {100, 100, 100, 100, 100, 100}, {0, 0, 0, 0, 0, 0}},
          {1, 1, runOutlierAtTheEnd, {100, 0, 0, 0, 0, 100}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 399}}}},
        {"a clock set back one period beneath a run 43 min ahead on one connection moves the run: one step, "
         "one excursion",
         {{0, 1, steppedUnderOnePeriod, {100, 100, 50, 100, 100}, {0, 0, 0, -0.001, 0}},
          {2, 1, steppedUnderOnePeriod, {100, 100, 50, 100, 100}, {0, 0, 0, -0.001, 0}},
          {1, 1, beneathRunOnePeriod, {100, 0, 0, 0, 100}, {0, 0, -0.001, 0, 0}, {0, 0, 0, 0, 300}}}},
        {"a step whose new time line a run of bad stamps cuts short on one connection is taken with the block",
         {{0, 1, {start, Mixed(Frames(100, 50), Frames(30150, 50)), Frames(30200, 100)}, {100, 100, 100}, {0, 30, 0}},
          {1, 1, {start, forwardThenRun, runComesBack}, {100, 70, 50}, {0, 30, 0}, {0, 0, 30 + 50}}}},
        {"stamps ahead among a step's new time line that a run of bad stamps cuts short are left out alone",
         {{0, 1, {start, Mixed(Frames(100, 50), Frames(30150, 50))}, {100, 100}, {0, 30}},
          {1, 1, {start, forwardOutliersThenRun}, {100, 68}, {0, 30}}}},
        {"a stamp ahead among a run one period back does not cut the run short",
         {{0, 1, {before, onePeriodBack, Frames(-151, 100)}, {100, 0, 100}, {0, 0, -0.001}},
          {1, 1, {before, onePeriodBackOutlier, Frames(-151, 100)}, {100, 0, 100}, {0, 0, -0.001}}}},
        {"a stamp ahead among a run ahead does not cut the run short",
         {{0, 1, {start, Frames(30100, 100)}, {100, 100}, {0, 30}},
          {1, 1, {start, forwardOutlierAhead}, {100, 99}, {0, 30}}}},
        {"a clock set back by the length of a run of bad stamps as it ends is a step of that connection too",
         {{0, 1, backOnTwo, {100, 100, 100, 100, 0, 100}, {0, 0, 0, 0, 0, -0.3}},
          {1, 1, backUnderRun, {100, 0, 0, 0, 0, 100}, {0, 0, 0, 0, 0, -0.3}, {0, 0, 0, 0, 300, 0}},
          {2, 1, backOnTwo, {100, 100, 100, 100, 0, 100}, {0, 0, 0, 0, 0, -0.3}}}},
        {"outliers behind at a fixed distance across a step back within a block are left out alone",
         {{0, 1, {start, backWithOutliersBehind(false)}, {100, 1300}, {0, -2.5}},
          {1, 1, {start, backWithOutliersBehind(true)}, {100, 1294}, {0, -2.5}}}},
        {"a stamp behind at a block's end right after a step back that its steady run shows is left out alone: the "
         "step is taken from the run's first stamp",
         {{0, 1, hourBackOutliersBehind(false, 50, 6), {100, 56, 100}, {0, -3600, 0}},
          {1, 1, hourBackOutliersBehind(true, 50, 6), {90, 50, 90}, {0, -3600, 0}}}},
        {"a stamp behind right after a step back, among more such stamps before it than frames since, is left out "
         "alone: the step is taken from its first stamp",
         {{0, 1, hourBackOutliersBehind(false, 200, 100), {100, 300, 100}, {0, -3600, 0}},
          {1, 1, hourBackOutliersBehind(true, 200, 100), {90, 270, 90}, {0, -3600, 0}}}},
        {"stamps behind at a fixed distance among a step's new time line, the block ending on one of them, are left "
         "out alone: the step is taken with the block from its first stamp",
         {{0, 1, hourBackOutliersBehind(false, 200, 96), {100, 296, 100}, {0, -3600, 0}},
          {1, 1, hourBackOutliersBehind(true, 200, 96), {90, 266, 90}, {0, -3600, 0}}}},
        {"a lone stamp 120 s ahead at a block's end is an outlier, not an excursion",
         {{0, 1, {start, goesOn, Frames(200, 100)}, {100, 100, 100}, {0, 0, 0}},
          {1, 1, {start, Mixed(Frames(100, 99), {199 + 120000.0}), Frames(200, 100)}, {100, 99, 100}, {0, 0, 0},
           {0, 0, 0}}}},
        {"a clock set back one period in blocks of one frame: the stamp written again begins the step, which the "
         "block after it confirms",
         {{0, 1000, oneSecondBack, {1, 1, 1, 0, 1}, {0, 0, 0, 0, -1}},
          {1, 1000, oneSecondBack, {1, 1, 1, 0, 1}, {0, 0, 0, 0, -1}}}},
        {"a connection that steps a block later takes the step that the first confirms",
         {{0, 1, {start, back, backLater}, {100, 0, 100}, {0, 0, -30}},
          {1, 1, {start, goesOn, backLater}, {100, 100, 100}, {0, 0, -30}}}},
        {"a connection written behind another takes the small step back that the other's new time line shows",
         {{1, 1, aheadOfTheOther(400), {100, 100, 100, 100, 100, 100, 0, 0, 0, 0, 100, 100},
           {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.3, 0}},
          {2, 1, aheadOfTheOther(0), {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 0, 100},
           {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.3}}}},
        {"a run of bad stamps that begins as the clock steps back an hour, and ends where the other connections "
         "stand, is an excursion: the step is told once, from the old time line",
         {{0, 1, {start, hourBack(100), hourBack(200), hourBack(300)}, {100, 100, 100, 100}, {0, -3600, 0, 0}},
          {2, 1, {start, hourBack(100), hourBack(200), hourBack(300)}, {100, 100, 100, 100}, {0, -3600, 0, 0}},
          {1, 1, {start, Frames(100 + ahead - 3600000, 100),
                  Mixed(Frames(200 + ahead - 3600000, 50), Frames(250 - 3600000, 50)), hourBack(300)},
           {100, 0, 50, 100}, {0, 0, -3600, 0}, {0, 0, 150, 0}}}},
        {"a run of bad stamps that ends where another connection's run back 30 s, still held back, stands is an "
         "excursion: the step is told from the old time line, and confirms the other connection's run",
         {{0, 1, {start, back, backLater, Frames(300 - 30000, 100), Frames(400 - 30000, 100)}, {100, 0, 0, 100, 100},
           {0, 0, 0, -30, 0}},
          {1, 1, {start, Frames(100 + ahead - 30000, 100),
                  Mixed(Frames(200 + ahead - 30000, 50), Frames(250 - 30000, 50)), Frames(300 - 30000, 100),
                  Frames(400 - 30000, 100)},
           {100, 0, 50, 100, 100}, {0, 0, -30, 0, 0}, {0, 0, 150, 0, 0}}}},
        {"a clock set back as one connection's stamps turn bad: the step is told once, and the true frames between "
         "the bad ones are taken on the new time line",
         {{1, 20, BackAsStampsTurnBad(true), {100, 100, 100, 100, 100, 96, 40, 100, 100, 100, 100, 100},
           {0, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0, 0}},
          {2, 20, BackAsStampsTurnBad(false), std::vector<size_t>(12, 100), {0, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0, 0}}},
         2000},
        {"a clock set back as the stamps of a server's one connection turn bad: the step is told once it lasted, and "
         "the true frames between the bad ones are taken on the new time line",
         {{1, 20, BackAsStampsTurnBad(true), {100, 100, 100, 100, 100, 0, 40, 100, 100, 100, 100, 100},
           {0, 0, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0}}},
         2000},
        {"a step back within the slack that one connection confirms while the other's frames are bytes: the other's "
         "run is the same step, and its stamps that come back a period on for every place from it go on from it",
         {{1, 10, {Every(-8000, 10, 200), Every(-7900, 10, 200), Every(-5900, 10, 200), Every(-3900, 10, 200)},
           {200, 0, 200, 200}, {0, 0, -1.9, 0}},
          {2, 10, {Every(-8000, 10, 200), Every(-7900, 10, 200), randomBytes(200),
                   Mixed(Mixed(randomBytes(100), Every(-3900 + 2580000, 10, 20)), Every(-2700, 10, 80))},
           {200, 0, 0, 80}, {0, 0, 0, -1.9}, {0, 0, 0, 0}}},
         2000},
        {"a clock set back 0.3 s at a block's first frame beneath a run 43 min ahead on one of three 1-ms "
         "connections: the run steps with the clock though it jumps back within its own span, and is said whole when "
         "it comes back",
         {backBeneathRunAtABlock(1, false), backBeneathRunAtABlock(2, true), backBeneathRunAtABlock(3, false)},
         50},
        {"a clock set back 1.9 s while one connection's frames are bytes that are no time, then an hour: that "
         "connection's stamps come back on the run the other shows, the step measured across the bytes' places, and "
         "its run is taken as that step before the hour is",
         {{1, 100, backUnderBytesThenHour(false), {10, 10, 0, 0, 10, 10, 10}, {0, 0, 0, 0, -1.9, -3600, 0}},
          {2, 100, backUnderBytesThenHour(true), {10, 10, 0, 0, 0, 0, 10}, {0, 0, 0, 0, 0, -1.9, -3600}}},
         1000},
        {"a clock set back 0.3 s at a block's first frame, the next block's first 20 frames of one connection random "
         "bytes that hold a time before any plant's: they are places without data, and its run goes on across them",
         {{1, 10, steppedBackUnderBytes(false), {100, 100, 0, 100, 100}, {0, 0, 0, -0.3, 0}},
          {2, 10, steppedBackUnderBytes(true), {100, 100, 0, 80, 100}, {0, 0, 0, -0.3, 0}},
          {3, 10, steppedBackUnderBytes(false), {100, 100, 0, 100, 100}, {0, 0, 0, -0.3, 0}}},
         1000},
        {"a clock set back a few periods after an outlier at a block's end and a block of bytes on one connection: "
         "the outlier's place and the bytes' count for the step, which both connections show",
         {jumpThenBytesThenBack(1, false), jumpThenBytesThenBack(2, true)}},
        {"a clock set back 0.3 s while one connection's frames are bytes, then held: that connection's stamps that "
         "come back in the block read at the release, where the others stand with it, begin the new time line",
         {bytesAcrossStepThenHeld(1, false), bytesAcrossStepThenHeld(2, true), bytesAcrossStepThenHeld(3, false)},
         1000,
         5,
         3000},
        {"a clock set back 1.9 s while one connection's frames are bytes that began 3 s before the step: its stamps "
         "that come back where the others stand begin the new time line, as when the bytes began at the step",
         {bytesFromBeforeStep(1, false, 8), bytesFromBeforeStep(2, true, 8), bytesFromBeforeStep(3, false, 8)},
         1000},
        {"the same, the bytes lasting until the others went on past the slack: that connection is moved by the step "
         "then, and its stamps go on from there",
         {bytesFromBeforeStep(1, false, 10), bytesFromBeforeStep(2, true, 10), bytesFromBeforeStep(3, false, 10)},
         1000},
    };
    ExpectBlockSteps(cases);
}

// The server's clock steps back; connection 1 writes a stamp 1.5 s behind in the middle of every block the server
// writes, before the step and after it (as a server that damages a block's middle frame writes it), the step up to
// half a block before the first such stamp after it. Wherever a read block ends after the step, the step is told
// once on each connection and every frame but those stamps is taken once.
struct TStepAmongOutliersCase {
    const char* Name;
    double StepMs;
    int Every;             // frames of the server's block; the outlier is its middle one
    int StepFrom, StepTo;  // the step's frame, tried from..to
    int EndsAfterTo;       // the read block holding the step ends 1..EndsAfterTo frames after it
    int BlockFrames;       // frames of the read blocks before and after it
    int Lag;               // connection 1 written this many frames behind connection 0
};

TEST(TimeLine, WhereverABlockEndsAfterAStepAmongOutliersBehindEveryTrueFrameIsTakenOnce) {
    const std::vector<TStepAmongOutliersCase> cases{
        {"back an hour, blocks of ten", -3600000, 10, 305, 310, 30, 100, 0},
        // Two 1-ms connections written frame by frame, one a frame behind the other, read from the monitor data
        // file in blocks of about 1.3 s: the step back lies within the slack of the outliers before it.
        {"back 0.3 s, blocks of fifty, frame by frame", -300, 50, 4750, 4750, 60, 1300, 1},
    };
    for (const TStepAmongOutliersCase& k : cases)
        for (int stepAt = k.StepFrom; stepAt <= k.StepTo; ++stepAt)
            for (int endsAfter = 1; endsAfter <= k.EndsAfterTo; ++endsAfter) {
                const int frames = stepAt + endsAfter + 2 * k.BlockFrames;
                const std::vector<int> ends{stepAt - 2 * k.BlockFrames, stepAt - k.BlockFrames, stepAt + endsAfter,
                                            stepAt + endsAfter + k.BlockFrames, frames};
                const auto stampOf = [&](int f, bool outliers) {
                    const double ms = f + (f >= stepAt ? k.StepMs : 0.0);
                    return outliers && f % k.Every == k.Every / 2 && f > ends[0] && f != stepAt ? ms - 1500 : ms;
                };
                const std::string where = std::string(k.Name) + " " + std::to_string(stepAt) + "/" +
                                          std::to_string(endsAfter);
                std::vector<TStampTimeLine> lines(2);
                std::vector<size_t> taken(2);
                std::vector<size_t> held(2);
                std::vector<int> steps(2);
                TNewerSamples chosen;
                TBlockClockSteps shared;
                auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
                for (size_t b = 0; b < ends.size(); ++b) {
                    now += std::chrono::milliseconds(ends[b] - (b == 0 ? 0 : ends[b - 1]));
                    std::vector<std::vector<uint8_t>> bytes;
                    shared.Clear();
                    for (int32_t c = 0; c < 2; ++c) {
                        const int lag = c == 1 ? k.Lag : 0;
                        std::vector<double> ms;
                        for (int f = b == 0 ? 0 : ends[b - 1] - lag; f < ends[b] - lag; ++f)
                            ms.push_back(stampOf(f, c == 1));
                        bytes.push_back(Stamps(ms));
                        shared.NoteHeld(c, lines[c]);
                        shared.Look(c, bytes[c].data(), ms.size(), 1, lines[c], now);
                    }
                    for (int32_t c = 0; c < 2; ++c) {
                        ChooseTimeLineSamples(bytes[c].data(), bytes[c].size() / 8, 1, lines[c], now, chosen,
                                              &shared, c);
                        shared.NoteHeld(c, lines[c]);
                        // What is held back, taken and let go, as the read cycle keeps it.
                        held[c] -= std::min(chosen.DropPendingTail, held[c]);
                        const size_t keep = std::min(chosen.KeepPendingTail, held[c]);
                        taken[c] += chosen.Count + (chosen.TakePending ? held[c] - keep : 0);
                        if (chosen.TakePending || chosen.DropPending) held[c] = keep;
                        held[c] += chosen.Pending.size();
                        if (chosen.Step != 0) {
                            ++steps[c];
                            EXPECT_NEAR(chosen.Step * kMsPerDay, k.StepMs, 10) << where << " c" << c;
                        }
                    }
                }
                const int lastOfOne = frames - k.Lag;
                int outliers = 0;
                for (int f = 0; f < lastOfOne; ++f) outliers += stampOf(f, true) != stampOf(f, false) ? 1 : 0;
                EXPECT_EQ(taken[0], static_cast<size_t>(frames)) << where;
                EXPECT_EQ(taken[1], static_cast<size_t>(lastOfOne - outliers)) << where;
                EXPECT_EQ(steps[0], 1) << where;
                EXPECT_EQ(steps[1], 1) << where;
            }
}

// Three 10-ms connections in blocks of one or two frames; connection 2 writes 70 stamps 43 min ahead, and the
// server's clock goes back one period beneath that run: its frame 51 is stamped as frame 50 was, to the rounding
// of the last bits (the same, or a little above or below), alone in its block or at the end of one. The run moves
// with the clock as the other connections' stamps do: every connection's time line steps back once, by 0.01 s,
// the run is left out whole, once, and every frame with a true stamp is taken once.
TEST(TimeLine, AClockSetBackOnePeriodBeneathARunOfOneConnectionInShortBlocksMovesTheRun) {
    constexpr int kFrames = 120;
    constexpr int kStepAt = 51;
    constexpr int kRunFrom = 20;
    constexpr int kRunTo = 90;
    for (const int framesPerBlock : {1, 2})
        for (const double lastBitsMs : {0.0, 0.001, -0.001}) {
            const std::string where = std::to_string(framesPerBlock) + "-frame blocks, the stamp written again " +
                                      std::to_string(lastBitsMs) + " ms off";
            const auto stampMs = [&](int connection, int f) {
                double ms = f * 10.0 - (f >= kStepAt ? 10 : 0) + (f == kStepAt ? lastBitsMs : 0);
                if (connection == 2 && f >= kRunFrom && f < kRunTo) ms += 2580000;
                return ms;
            };
            std::vector<TStampTimeLine> lines(3);
            std::vector<std::vector<int>> held(3);
            std::vector<std::vector<int>> taken(3);
            std::vector<int> steps(3, 0);
            size_t excursion = 0;
            size_t excursions = 0;
            size_t othersLeftOut = 0;
            TNewerSamples chosen;
            TBlockClockSteps shared;
            auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
            for (int first = 0; first < kFrames; first += framesPerBlock) {
                now += std::chrono::milliseconds(10 * framesPerBlock);
                std::vector<std::vector<uint8_t>> bytes;
                shared.Clear();
                for (int32_t c = 1; c <= 3; ++c) {
                    std::vector<double> ms;
                    for (int f = first; f < first + framesPerBlock; ++f) ms.push_back(stampMs(c, f));
                    bytes.push_back(Stamps(ms));
                    shared.NoteHeld(c, lines[c - 1]);
                    shared.Look(c, bytes.back().data(), ms.size(), 10, lines[c - 1], now);
                }
                for (int32_t c = 1; c <= 3; ++c) {
                    const size_t s = static_cast<size_t>(c - 1);
                    ChooseTimeLineSamples(bytes[s].data(), bytes[s].size() / 8, 10, lines[s], now, chosen, &shared,
                                          c);
                    shared.NoteHeld(c, lines[s]);
                    // What is held back, taken and let go, as the read cycle keeps it.
                    std::vector<int>& back = held[s];
                    back.resize(back.size() - std::min(chosen.DropPendingTail, back.size()));
                    const size_t keep = std::min(chosen.KeepPendingTail, back.size());
                    if (chosen.TakePending) taken[s].insert(taken[s].end(), back.begin(), back.end() - keep);
                    for (size_t k = 0; k < chosen.Count; ++k)
                        taken[s].push_back(first + static_cast<int>(chosen.All ? k : chosen.Taken[k]));
                    if (chosen.TakePending || chosen.DropPending) back.erase(back.begin(), back.end() - keep);
                    for (const uint32_t at : chosen.Pending) back.push_back(first + static_cast<int>(at));
                    if (chosen.Step != 0) {
                        ++steps[s];
                        EXPECT_NEAR(chosen.Step * kMsPerDay, -10, 0.01) << where << ", connection " << c;
                    }
                    if (c == 2) {
                        excursion += chosen.Excursion;
                        excursions += chosen.Excursion > 0 ? 1 : 0;
                        othersLeftOut += chosen.Outliers + chosen.Dropped;
                    }
                }
            }
            for (int32_t c = 1; c <= 3; ++c) {
                const size_t s = static_cast<size_t>(c - 1);
                std::vector<int> trueFrames;
                for (int f = 0; f < kFrames; ++f)
                    if (c != 2 || f < kRunFrom || f >= kRunTo) trueFrames.push_back(f);
                std::sort(taken[s].begin(), taken[s].end());
                EXPECT_EQ(taken[s], trueFrames) << where << ", connection " << c;
                EXPECT_EQ(steps[s], 1) << where << ", connection " << c;
            }
            EXPECT_EQ(excursion, size_t{kRunTo - kRunFrom}) << where;
            EXPECT_EQ(excursions, 1u) << where;
            EXPECT_EQ(othersLeftOut, 0u) << where;
        }
}

// A 100-ms server on the monitor data file steps its clock back; before the blocks that confirm the step,
// the road misses frames (the client held, a monitor data file written over or passed over under load). The
// block after the gap lies past the run the stamps left the time line for, and within the reach that the
// time passed here gives the old time line too, even about the step past the run's newest stamp: it goes on
// from the run, which stands nearer. The step is told once with its size, what was held back is taken, and
// nothing is said to have left the time line. Where the stamps came back to the old time line within the
// frames missed, the block lies nearer to it: the run was an excursion.
TEST(TimeLine, AStepIsFollowedAcrossFramesTheRoadMissed) {
    struct TRead {
        int First;  // the block's first frame
        int Count;
        int AfterMs;  // on this machine's clock, after the block before it
        double PeriodMs = 0;  // of the block's frames from its first on (a server started anew); 0: the case's
        // Monitoring was switched off after the block before and on again 0.5 s before this one was read.
        bool AfterASwitchOff = false;
    };
    struct Case {
        const char* Name;
        int Connections;
        double StepMs;
        int StepFrame;
        int BackFrame;  // the stamps come back to the old time line (bad stamps, no step)
        std::vector<TRead> Reads;
        double PeriodMs = 100;
    };
    const Case cases[] = {
        {"three connections back 0.3 s, the client held 3.4 s",
         3,
         -300,
         50,
         1000,
         {{24, 13, 1300}, {37, 13, 1300}, {50, 13, 1300}, {97, 13, 4700}}},
        {"three connections back 0.3 s, a monitor data file written over",
         3,
         -300,
         50,
         1000,
         {{24, 13, 1300}, {37, 13, 1300}, {50, 13, 1300}, {76, 13, 2600}}},
        {"one connection back 1.9 s, a file passed over under load: the gap about the step",
         1,
         -1900,
         40,
         1000,
         {{10, 20, 2000}, {30, 20, 2000}, {71, 20, 4600}, {91, 20, 2000}}},
        {"one connection back one period, its block after the gap read sooner after its writing",
         1,
         -100,
         40,
         1000,
         {{10, 20, 2000}, {30, 20, 2000}, {71, 20, 3900}}},
        {"three connections whose stamps came back within the frames missed",
         3,
         -1900,
         50,
         70,
         {{24, 13, 1300}, {37, 13, 1300}, {50, 13, 1300}, {76, 13, 2600}}},
        {"one 1-s connection back 1.9 s, off after three stamps of the run, one stamp after the gap",
         1,
         -1900,
         10,
         1000,
         {{6, 1, 1000}, {7, 1, 1000}, {8, 1, 1000}, {9, 1, 1000}, {10, 1, 1000}, {11, 1, 1000}, {12, 1, 1000},
          {18, 1, 6000}},
         1000},
        {"one connection back an hour, then written at 20 ms after a gap",
         1,
         -3600000,
         40,
         1000,
         {{10, 20, 2000}, {30, 20, 2000}, {50, 10, 1000}, {80, 60, 3000, 20}}},
        // A whole-ring block of a 20-ms server, read 3.3 s after the newest held: the run had gone on 2 s by
        // then, so its first frame was written 1.3 s after that newest, and the old time line stood there.
        {"three 20-ms connections back 3 s while monitoring was off, the run 1.3 s after the newest held",
         3,
         -3000,
         500,
         1000,
         {{300, 100, 2000}, {400, 35, 700}, {500, 100, 3300, 0, true}, {600, 100, 2000}},
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto periodOf = [&c](const TRead& read) { return read.PeriodMs > 0 ? read.PeriodMs : c.PeriodMs; };
        const auto frames = [&](const TRead& read) {
            std::vector<double> ms;
            for (int k = 0; k < read.Count; ++k) {
                const double at = read.First * c.PeriodMs + k * periodOf(read);
                const bool stepped = at >= c.StepFrame * c.PeriodMs && at < c.BackFrame * c.PeriodMs;
                ms.push_back(at + (stepped ? c.StepMs : 0));
            }
            return ms;
        };
        std::vector<TStampTimeLine> lines(static_cast<size_t>(c.Connections));
        TNewerSamples chosen;
        TBlockClockSteps shared;
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        std::vector<double> told;
        size_t leftOut = 0;
        for (const TRead& read : c.Reads) {
            now += std::chrono::milliseconds(read.AfterMs);
            if (read.AfterASwitchOff)
                for (TStampTimeLine& line : lines) line.SwitchedOnAt = now - std::chrono::milliseconds(500);
            const std::vector<uint8_t> bytes = Stamps(frames(read));
            const auto n = static_cast<size_t>(read.Count);
            shared.Clear();
            for (int32_t connection = 0; connection < c.Connections; ++connection) {
                shared.NoteHeld(connection, lines[connection]);
                shared.Look(connection, bytes.data(), n, periodOf(read), lines[connection], now,
                            read.AfterASwitchOff);
            }
            for (int32_t connection = 0; connection < c.Connections; ++connection) {
                const bool heldBack = lines[connection].CandidateCount > 0;
                ChooseTimeLineSamples(bytes.data(), n, periodOf(read), lines[connection], now, chosen, &shared,
                                      connection, 0, false, read.AfterASwitchOff);
                shared.NoteHeld(connection, lines[connection]);
                if (chosen.Step != 0) told.push_back(std::round(chosen.Step * 864000) / 10);
                // A step told takes what the run held back (a step confirmed with its block held nothing back).
                EXPECT_TRUE(chosen.Step == 0 || !heldBack || chosen.TakePending);
                leftOut += chosen.Excursion;
            }
        }
        if (c.BackFrame < 1000) {
            EXPECT_TRUE(told.empty());
            EXPECT_GT(leftOut, 0u);
        } else {
            EXPECT_EQ(told, std::vector<double>(static_cast<size_t>(c.Connections), c.StepMs / 1000));
            EXPECT_EQ(leftOut, 0u);
        }
    }
}

// A 20-ms server steps back one period and is started anew at 2 ms before the step is confirmed, its clock
// where the old one stood. The old run's last block, read after the new configuration was loaded, goes on from
// the run held back, and so does the new run's first block, a second later: both by the run's own period (the
// configuration gives the new one), which confirms the step once the run lasted.
TEST(TimeLine, ARunHeldBackIsJudgedByThePeriodItWasWrittenAt) {
    TStampTimeLine line;
    TNewerSamples chosen;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    const std::vector<uint8_t> first = Stamps(Every(0, 20, 100));
    ChooseTimeLineSamples(first.data(), 100, 20, line, now, chosen);
    ASSERT_EQ(chosen.Count, 100u);
    now += std::chrono::seconds(1);
    const std::vector<uint8_t> back = Stamps(Every(1980, 20, 50));
    ChooseTimeLineSamples(back.data(), 50, 20, line, now, chosen);
    ASSERT_EQ(chosen.Count, 0u);
    ASSERT_EQ(line.CandidateCount, 50u);
    now += std::chrono::seconds(1);
    const std::vector<uint8_t> lastOfOldRun = Stamps(Every(2980, 20, 50));
    ChooseTimeLineSamples(lastOfOldRun.data(), 50, 2, line, now, chosen);
    EXPECT_EQ(chosen.Excursion, 0u);
    EXPECT_EQ(chosen.Count, 0u);
    EXPECT_EQ(line.CandidateCount, 100u);
    now += std::chrono::seconds(2);
    const std::vector<uint8_t> anew = Stamps(Every(3960 + 1000, 2, 500));
    EXPECT_TRUE(GoesOnFromCandidateAfterAGap(anew.data(), 500, 2, line, now));
    ChooseTimeLineSamples(anew.data(), 500, 2, line, now, chosen);
    EXPECT_NEAR(chosen.Step * kMsPerDay, -20, 1);
    EXPECT_TRUE(chosen.TakePending);
    EXPECT_EQ(chosen.Count, 500u);
}

// A 20-ms server whose blocks of 2 s are filed at its next burst steps back, and the run's block is the last
// before a load: the block after it (a server started anew, filing 0.1 s after its frames) lies where the time
// passed puts the old time line, 1.9 s late for the run (2.1 s where the server fell behind its bursts, which
// the monitor data file's build adds to). Across a load that is where the run may stand too: it goes on from
// the run. Within one run of the server the time passed tells them apart, and so does a step
// larger than the slack either way.
TEST(TimeLine, AfterALoadARunStandsWithinTheSlackOfWhereTheTimePassedPutsIt) {
    struct TCase {
        const char* Name;
        double StepMs;
        bool DatedApart;
        bool GoesOn;
    } const cases[] = {{"one run of the server: where the old time line stands", -1900, false, false},
                       {"after a load: where both may stand", -1900, true, true},
                       {"after a load: the run's block filed later than the slack (a server behind its bursts)",
                        -2100, true, true},
                       {"after a load: only where the old time line may stand", -5000, true, false}};
    for (const TCase& c : cases) {
        TStampTimeLine line;
        TNewerSamples chosen;
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        const std::vector<uint8_t> first = Stamps(Every(0, 20, 100));
        ChooseTimeLineSamples(first.data(), 100, 20, line, now, chosen);
        now += std::chrono::seconds(2);
        const std::vector<uint8_t> run = Stamps(Every(2000 + c.StepMs, 20, 100));
        ChooseTimeLineSamples(run.data(), 100, 20, line, now, chosen);
        ASSERT_EQ(line.CandidateCount, 100u) << c.Name;
        line.CandidateDatedApart = c.DatedApart;
        now += std::chrono::seconds(2);
        // From a second past the run's newest up to where the old time line stands now.
        const double runNewest = 3980 + c.StepMs;
        const int count = static_cast<int>((5980 - runNewest - 1000) / 20) + 1;
        const std::vector<uint8_t> next = Stamps(Every(runNewest + 1000, 20, count));
        EXPECT_EQ(GoesOnFromCandidateAfterAGap(next.data(), static_cast<size_t>(count), 20, line, now), c.GoesOn)
            << c.Name;
    }
}

// The same of the time line itself: a 20-ms server of 2-s blocks filed at its next burst is killed and started
// anew 0.3 s later at 1 ms, its clock 1.9 s ahead of the old one, and its first block (1.2 s, filed 0.1 s after
// its frames) is read 3.7 s after the old run's last file, which came 2 s after its newest frame. Within one run
// of the server the block lies 1.8 s beyond the bound, a run ahead; across a load the old time line may stand
// the slack later than the time passed puts it, and the block goes on from it. A step larger than the slack
// lies beyond that too.
TEST(TimeLine, AfterALoadTheTimeLineStandsWithinTheSlackOfWhereTheTimePassedPutsIt) {
    struct TCase {
        const char* Name;
        double StepMs;  // past the new run's clock 1.9 s ahead
        bool DatedApart;
        size_t Taken;
    } const cases[] = {{"one run of the server: a run ahead", 0, false, 0},
                       {"after a load: within the slack of where the old time line may stand", 0, true, 1200},
                       {"after a load: 3 s further, a run ahead all the same", 3000, true, 0}};
    for (const TCase& c : cases) {
        TStampTimeLine line;
        TNewerSamples chosen;
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        const std::vector<uint8_t> first = Stamps(Every(0, 20, 100));
        ChooseTimeLineSamples(first.data(), 100, 20, line, now, chosen);
        now += std::chrono::seconds(2);
        const std::vector<uint8_t> last = Stamps(Every(2000, 20, 100));
        ChooseTimeLineSamples(last.data(), 100, 20, line, now, chosen);
        line.DatedApart = c.DatedApart;
        now += std::chrono::milliseconds(3746);
        const std::vector<uint8_t> anew = Stamps(Every(3980 + 6380 + c.StepMs, 1, 1200));
        ChooseTimeLineSamples(anew.data(), 1200, 1, line, now, chosen, nullptr, -1, 0, true);
        EXPECT_EQ(chosen.Count, c.Taken) << c.Name;
        EXPECT_EQ(line.CandidateCount, 1200 - c.Taken) << c.Name;
        EXPECT_FALSE(line.DatedApart) << c.Name;
    }
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A stream that goes on past the last date-time (a server's clock or stamp format gone wrong) is no time,
// however steadily it rises: it is left out and never becomes a new time line.
TEST(TimeLine, StampsPastTheLastDateTimeAreNoTime) {
    const double ms = 1 / kMsPerDay;
    const auto block = [ms](double first) {
        std::vector<uint8_t> bytes(10 * 8);
        for (size_t i = 0; i < 10; ++i) putLE<double>(bytes.data(), i * 8, first + static_cast<double>(i) * ms);
        return bytes;
    };
    for (const double first : {2958466.0, 1e7}) {
        TStampTimeLine line;
        TNewerSamples chosen;
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        std::vector<uint8_t> bytes = block(kBase);
        ChooseTimeLineSamples(bytes.data(), 10, 1.0, line, now, chosen);
        ASSERT_EQ(chosen.Count, 10u);
        for (int b = 0; b < 3; ++b) {
            now += std::chrono::milliseconds(10);
            bytes = block(first + b * 10 * ms);
            ChooseTimeLineSamples(bytes.data(), 10, 1.0, line, now, chosen);
            EXPECT_EQ(chosen.Count, 0u) << first;
            EXPECT_EQ(chosen.Dropped, 10u) << first;
            EXPECT_EQ(chosen.Step, 0) << first;
        }
        now += std::chrono::milliseconds(10);
        bytes = block(kBase + 40 * ms);
        ChooseTimeLineSamples(bytes.data(), 10, 1.0, line, now, chosen);
        EXPECT_EQ(chosen.Count, 10u) << first;
        EXPECT_EQ(line.Epoch, 0u) << first;
    }
}

}  // namespace
}  // namespace qor
