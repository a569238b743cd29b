// The online refresh's rounds pass over an area out of sight only while nothing but its picture reads what
// its drawing leaves behind: the cursors' statistics read every area's drawn window and scale, the scale
// commands read the selected area's range, and a graph mode keeps state from round to round. The alarm
// check gets the samples its drawing would walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "curves/PanelTestModel.h"
#include "curves/drawing/LiveAreasInSight.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/panel/PanelA.h"
#include "datasources/ChannelAlarmHook.h"
#include "datasources/OnlineState.h"
#include "model/CurveModel.h"
#include "model/TimeStampRevisions.h"

namespace qor {
namespace {

class SeenAlarmSamples : public ChannelAlarmHook {
public:
    bool alarmsEnabled() const override { return true; }
    void checkChannelAlarms(int32_t area, int32_t slot, std::span<const TAlarmSample> samples) override {
        for (const TAlarmSample& sample : samples) calls.push_back({area, slot, sample.Time, sample.Value});
    }
    struct TCall {
        int32_t Area, Slot;
        double Time;
        float Value;
        bool operator==(const TCall& other) const {
            return Area == other.Area && Slot == other.Slot && Time == other.Time &&
                   (Value == other.Value || (std::isnan(Value) && std::isnan(other.Value)));
        }
    };
    std::vector<TCall> calls;
};

constexpr int kPanelAreas = 12;

class LiveRoundsPassOver : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        RealtimeDataMode = true;
        panel.SetFrameSize({800, 400, 400});
        panel.InitDrawing();
        // A number and a bit curve an area, stamped over the view and beyond it, a few samples a pixel column
        // (the bits switching within a column too), with NaN runs.
        stamps.resize(3000);
        for (size_t i = 0; i < stamps.size(); ++i)
            stamps[i] = ViewBeginTime + (ViewEndTime - ViewBeginTime) * (static_cast<double>(i) / 2250 - 0.1);
        std::vector<float> values(stamps.size());
        std::vector<float> bits(stamps.size());
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = i % 50 < 5 ? NAN : static_cast<float>(i % 17) / 17;
            bits[i] = i % 70 < 3 ? NAN : static_cast<float>((i / 2 + i / 7) % 2);
        }
        for (int area = 1; area <= kPanelAreas; ++area)
            for (const qortest::TTestCurve& curve : {qortest::numberCurve(values), qortest::bitCurve(bits)})
                CurveTimes[CurveSlots[area][qortest::addTestCurve(area, curve)].BufferIndex] = stamps;
        panel.AllRefresh();
        MonitoringOn = true;
        ViewPaused = false;
        // The live window moved on since the refresh, as every round finds it.
        const double step = (ViewEndTime - ViewBeginTime) / 100;
        ViewBeginTime += step;
        ViewEndTime += step;
    }
    void TearDown() override {
        SetChannelAlarmHook(nullptr);
        panel.FreeDrawing();
        RealtimeDataMode = false;
        MonitoringOn = false;
    }
    // Sets something of every curve of the panel.
    static void everyCurve(const std::function<void(TCurveSlot&, TCurveBufferInfo&)>& set) {
        for (int area = 1; area <= kPanelAreas; ++area)
            for (int slot = 1; slot <= AreaCurveCounts[area]; ++slot)
                set(CurveSlots[area][slot], qortest::bufferOf(area, slot));
    }
    TPanelA panel;
    std::vector<double> stamps;  // every curve's
};

TEST_F(LiveRoundsPassOver, AnAreaOutOfSightOnlyWhileNothingElseReadsItsDrawing) {
    const struct {
        const char* Case;
        std::function<void()> Set;
        bool PassedOver;
    } cases[] = {
        {"out of sight", [] {}, true},
        {"shown", [] { NoteLiveRowsShown(QRect(0, 0, PanelWidth, PanelHeight)); }, false},
        {"x cursors shown", [] { ShowX1X2 = 1; }, false},
        {"selected", [] { SelectedArea = kPanelAreas; }, false},
        {"a graph mode", [] { AreaSettings[kPanelAreas].LengthAlign = 1; }, false},
    };
    ASSERT_GT(AreaTops[kPanelAreas], 300);
    for (const auto& c : cases) {
        NoteLiveRowsShown(QRect(0, 0, PanelWidth, 300));
        ShowX1X2 = 0;
        SelectedArea = 1;
        AreaSettings[kPanelAreas].LengthAlign = 0;
        NoteAllAreasDrawn();
        c.Set();
        EXPECT_TRUE(DrawAreasRealtimeInTurns([](int) { return true; })) << c.Case;
        EXPECT_EQ(AreaLacksRounds(kPanelAreas), c.PassedOver) << c.Case;
        EXPECT_FALSE(AreaLacksRounds(1)) << c.Case;
        EXPECT_EQ(RowsLackingRounds(PanelWidth).contains(AreaRows(kPanelAreas, PanelWidth)), c.PassedOver)
            << c.Case;
    }
}

// Data opened after the live view draw through their own refresh: a composition meanwhile draws no area
// the rounds passed over with the live drawing, and forgets them.
TEST_F(LiveRoundsPassOver, AnAreaPassedOverIsNotDrawnLiveOnceDataAreOpened) {
    NoteLiveRowsShown(QRect(0, 0, PanelWidth, 300));
    EXPECT_TRUE(DrawAreasRealtimeInTurns([](int) { return true; }));
    ASSERT_TRUE(AreaLacksRounds(kPanelAreas));
    RealtimeDataMode = false;
    const int64_t curves = RealtimeDrawCounts.Curves;
    DrawAreasLackingRounds(QRegion(0, 0, PanelWidth, PanelHeight));
    EXPECT_EQ(RealtimeDrawCounts.Curves, curves);
    EXPECT_TRUE(RowsLackingRounds(PanelWidth).isEmpty());
}

// The alarm check takes the samples the drawing walks: a round that passes over an area hands the check
// what a round that draws it hands it, sample for sample, whichever road draws its number and bit curves.
TEST_F(LiveRoundsPassOver, AnAreaPassedOverHandsTheAlarmCheckWhatItsDrawingWould) {
    SeenAlarmSamples alarms;
    SetChannelAlarmHook(&alarms);
    const auto roundOf = [&](const QRect& shown) {
        NoteLiveRowsShown(shown);
        NoteAllAreasDrawn();
        alarms.calls.clear();
        EXPECT_TRUE(DrawAreasRealtimeInTurns([](int) { return true; }));
        return alarms.calls;
    };
    const auto samplesOf = [](const std::vector<SeenAlarmSamples::TCall>& calls, int area) {
        return std::count_if(calls.begin(), calls.end(),
                             [area](const SeenAlarmSamples::TCall& call) { return call.Area == area; });
    };
    const struct {
        const char* Case;
        std::function<void()> Set;
    } cases[] = {
        // A bit curve's changes reduced per pixel column, the strokes written into the picture.
        {"one-pixel pens", [] {}},
        // Every stroke through the painter, a bit curve's changes one by one.
        {"wide pens",
         [] { everyCurve([](TCurveSlot&, TCurveBufferInfo& buffer) { buffer.LineWidth = 3; }); }},
        {"markers (a period long enough for them)",
         [] { everyCurve([](TCurveSlot& slot, TCurveBufferInfo&) { slot.SamplePeriodMs = 1000; }); }},
        {"stamps that stand still and go back",
         [] {
             everyCurve([](TCurveSlot& slot, TCurveBufferInfo&) {
                 std::vector<double>& times = CurveTimes[static_cast<size_t>(slot.BufferIndex)];
                 for (size_t i = 40; i < times.size(); i += 23) times[i] = times[i - 1];
                 for (size_t i = 47; i < times.size(); i += 31) times[i] = times[i - 3];
                 MarkTimeStampsRewritten(times);
             });
         }},
    };
    ASSERT_GT(AreaTops[kPanelAreas], 300);
    for (const auto& c : cases) {
        {
            const TCurveDataLock lock = LockCurveData();
            everyCurve([&](TCurveSlot& slot, TCurveBufferInfo& buffer) {
                buffer.LineWidth = 1;
                slot.SamplePeriodMs = 100;
                CurveTimes[static_cast<size_t>(slot.BufferIndex)] = stamps;
                MarkTimeStampsRewritten(CurveTimes[static_cast<size_t>(slot.BufferIndex)]);
            });
            c.Set();
        }
        const std::vector<SeenAlarmSamples::TCall> drawn = roundOf(QRect(0, 0, PanelWidth, PanelHeight));
        EXPECT_FALSE(AreaLacksRounds(kPanelAreas)) << c.Case;
        const std::vector<SeenAlarmSamples::TCall> passedOver = roundOf(QRect(0, 0, PanelWidth, 300));
        EXPECT_TRUE(AreaLacksRounds(kPanelAreas)) << c.Case;
        EXPECT_GT(samplesOf(drawn, kPanelAreas), 3000) << c.Case;
        EXPECT_TRUE(passedOver == drawn) << c.Case;
    }
}

}  // namespace
}  // namespace qor
