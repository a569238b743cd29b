// The online refresh's rounds pass over an area out of sight only while nothing but its picture reads what
// its drawing leaves behind: the cursors' statistics read every area's drawn window and scale, the alarm
// check takes the drawn samples, the scale commands read the selected area's range, and a graph mode keeps
// state from round to round.
#include <gtest/gtest.h>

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
        // A number and a bit curve an area, stamped over the view and beyond it, with NaN runs.
        std::vector<double> stamps(400);
        for (size_t i = 0; i < stamps.size(); ++i)
            stamps[i] = ViewBeginTime + (ViewEndTime - ViewBeginTime) * (static_cast<double>(i) / 300 - 0.1);
        std::vector<float> values(stamps.size());
        std::vector<float> bits(stamps.size());
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = i % 50 < 5 ? NAN : static_cast<float>(i % 17) / 17;
            bits[i] = i % 70 < 3 ? NAN : static_cast<float>(i / 9 % 2);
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
    TPanelA panel;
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

// The alarm check takes the samples the drawing visits: a round that passes over an area hands the check
// what a round that draws it hands it, sample for sample.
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
    const std::vector<SeenAlarmSamples::TCall> drawn = roundOf(QRect(0, 0, PanelWidth, PanelHeight));
    EXPECT_FALSE(AreaLacksRounds(kPanelAreas));
    const std::vector<SeenAlarmSamples::TCall> passedOver = roundOf(QRect(0, 0, PanelWidth, 300));
    EXPECT_TRUE(AreaLacksRounds(kPanelAreas));
    EXPECT_GT(drawn.size(), static_cast<size_t>(kPanelAreas) * 400);
    EXPECT_TRUE(passedOver == drawn);
}

}  // namespace
}  // namespace qor
