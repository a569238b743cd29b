// Limit-alarm detection: the edge tests between consecutive drawn samples, the rows they put into the
// live list and the durations of ended alarms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <thread>

#include "AlarmTestSupport.h"
#include "datasources/ChannelAlarmHook.h"
#include "datasources/FileConfiguration.h"
#include "model/AlarmStartTimes.h"
#include "online/AlarmCheckHook.h"

namespace qor {
namespace {

using qortest::kWatchedChannel;
using qortest::SampleTime;

class AlarmDetection : public qortest::AlarmTest {};

struct TCrossingCase {
    const char* Name;
    std::vector<float> Values;
    std::vector<std::string> Kinds;      // the rows, oldest first
    std::vector<std::string> Durations;  // of each row
};

TEST_F(AlarmDetection, CrossingsRaiseAndEndAlarmsWithoutHysteresis) {
    const TCrossingCase cases[] = {
        {"HI begins at 105 and ends at 95", {0, 95, 105, 95}, {"HI"}, {"00:00:01.000"}},
        {"HH suppresses HI; HI's end without a start changes nothing",
         {50, 250, 150, 50},
         {"HH"},
         {"00:00:01.000"}},
        {"every upward crossing is a new alarm", {0, 101, 99, 101}, {"HI", "HI"}, {"00:00:01.000", ""}},
        {"the limit itself is inside the band", {0, 100, 200}, {"HI", "HH"}, {"", ""}},
        {"LL inside LO: each ends when its band is left",
         {0, -150, -250, -150, 0},
         {"LO", "LL"},
         {"00:00:03.000", "00:00:01.000"}},
        {"LL suppresses LO", {0, -250, 0}, {"LL"}, {"00:00:01.000"}},
        {"the first sample compares with 0", {150}, {"HI"}, {""}},
    };
    for (const TCrossingCase& c : cases) {
        SetUp();
        Draw(c.Values);
        const std::vector<TAlarmRow> rows = AlarmRows();
        ASSERT_EQ(rows.size(), c.Kinds.size()) << c.Name;
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r][kAlarmColEvent], c.Kinds[r]) << c.Name;
            EXPECT_EQ(rows[r][kAlarmColDuration], c.Durations[r]) << c.Name;
            EXPECT_EQ(rows[r][kAlarmColNo], std::to_string(r + 1));
        }
        EXPECT_EQ(AlarmGrid().Row(AlarmGrid().RowCount() - 1), TAlarmRow{})
            << "the list ends with an empty row";
        TearDown();
    }
}

TEST_F(AlarmDetection, RowHoldsTheChannelTheLimitsAndTheStartOfTheAlarm) {
    Watched().Dec = 2;
    Draw({0, 95, 105.5f, 95});
    const std::vector<TAlarmRow> rows = AlarmRows();
    ASSERT_EQ(rows.size(), 1u);
    const TAlarmRow expected = {"1",
                                "3.12",
                                "2024-03-05",
                                "14:23:13.123",
                                "Speed",
                                "DB1.DBD0",
                                "Warning",
                                "HI",
                                "CPU 1",
                                "speed",
                                "105.500",
                                "200",
                                "100",
                                "-100",
                                "-200",
                                "",
                                "00:00:01.000",
                                ""};
    EXPECT_EQ(rows[0], expected);
    // The duration is the time between the sample that began the alarm and the one that ended it.
    EXPECT_EQ(AlarmDurationText(SampleTime(3) - SampleTime(2)), rows[0][kAlarmColDuration]);

    SetUp();
    Watched().IsBit = 1;
    SetLimits(1, 2, -1, -2);
    Draw({0, 1});
    ASSERT_EQ(AlarmRows().size(), 1u);
    EXPECT_EQ(AlarmRows()[0][kAlarmColActive], "True");
    EXPECT_EQ(AlarmRows()[0][kAlarmColAlarmType], "Alarm");
}

TEST_F(AlarmDetection, SoundFlagsFollowBeginsAndEnds) {
    Draw({50, 250});
    EXPECT_TRUE(AlarmSoundPending[0]);
    Draw({150, 50}, 2);  // HH ends; HI's end test runs without an active HI and still clears its flag
    EXPECT_FALSE(AlarmSoundPending[0]);
    AlarmSoundPending[1] = true;
    Draw({40}, 4);
    EXPECT_TRUE(AlarmSoundPending[1]) << "no HI end test between 50 and 40";
    Draw({150, 40}, 5);
    EXPECT_FALSE(AlarmSoundPending[1]);
}

TEST_F(AlarmDetection, RedrawnSamplesRaiseNothingButBecomeTheLastValue) {
    Draw({0, 50});
    Draw({150}, 1);  // the time of an already tested sample
    EXPECT_TRUE(AlarmRows().empty());
    EXPECT_EQ(LastValues[1][kWatchedChannel].Value, 150);
    Draw({150}, 2);  // newer, but compared with the redrawn 150: no crossing
    EXPECT_TRUE(AlarmRows().empty());
    Draw({50, 150}, 3);
    EXPECT_EQ(AlarmRows().size(), 1u);
}

TEST_F(AlarmDetection, IgnoredChannelsAndSwitchedOffDetection) {
    struct {
        const char* Name;
        void (*Prepare)();
    } const cases[] = {
        {"string channel", [] { Watched().IsString = 1; }},
        {"ALM 2 (bit 0 clear)", [] { Watched().ALM = 2; }},
        {"detection off", [] { AlarmsEnabled = false; }},
        {"slot of an unknown connection", [] { CurveSlots[1][1].ConnectionNumber = 99; }},
        {"channel beyond the table", [] { CurveSlots[1][1].ChannelNumber = kWatchedChannel + 1; }},
    };
    for (const auto& c : cases) {
        SetUp();
        c.Prepare();
        Draw({0, 300, 0, -300});
        EXPECT_TRUE(AlarmRows().empty()) << c.Name;
        for (const auto& pending : AlarmSoundPending) EXPECT_FALSE(pending) << c.Name;
        TearDown();
    }
}

TEST_F(AlarmDetection, NanEndsActiveAlarmsAndRaisesNone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SetLimits(200, 100, 10, 5);
    Draw({50, nan, 50});
    EXPECT_TRUE(AlarmRows().empty()) << "NaN is below no low limit";
    Draw({150, nan, 150}, 3);
    const std::vector<TAlarmRow> rows = AlarmRows();
    ASSERT_EQ(rows.size(), 2u) << "NaN ended the HI alarm, the value after it raised a new one";
    EXPECT_EQ(rows[0][kAlarmColDuration], "00:00:01.000");
    EXPECT_EQ(rows[1][kAlarmColDuration], "");
}

// The server's clock stepped (its samples go on on a new time line): an alarm running across the step
// goes on, ends once with the time that passed, and crossings on the new time line are tested.
TEST_F(AlarmDetection, AStepOfTheServersClockNeitherLosesNorDoublesAlarms) {
    for (const double stepSeconds : {-3600.0, -30.0, 30.0}) {
        SetUp();
        Draw({0, 150, 150});  // HI from second 1, tested up to second 2
        ShiftAlarmTimeLine(1, kWatchedChannel, stepSeconds / 86400);
        // From second 3 on in real time, stamped on the new time line.
        const auto at = [&](int second) { return SampleTime(second) + stepSeconds / 86400; };
        qortest::CheckOneSample(1, 1, at(3), 150);
        qortest::CheckOneSample(1, 1, at(4), 50);
        qortest::CheckOneSample(1, 1, at(5), 150);
        const std::vector<TAlarmRow> rows = AlarmRows();
        ASSERT_EQ(rows.size(), 2u) << stepSeconds;
        EXPECT_EQ(rows[0][kAlarmColDuration], "00:00:03.000") << stepSeconds;
        EXPECT_EQ(rows[1][kAlarmColDuration], "") << stepSeconds;
        TearDown();
    }
}

TEST_F(AlarmDetection, DurationsOfADayAndMoreKeepTheirHours) {
    EXPECT_EQ(AlarmDurationText(25.0 / 24), "25:00:00.000");
    EXPECT_EQ(AlarmDurationText(1.5 / 86400), "00:00:01.500");
    EXPECT_EQ(AlarmDurationText(-1), "00:00:00.000");
    EXPECT_EQ(AlarmDurationText(std::nan("")), "00:00:00.000");

    Draw({0, 150});
    qortest::CheckOneSample(1, 1, SampleTime(1) + 25.0 / 24, 0);
    EXPECT_EQ(AlarmRows()[0][kAlarmColDuration], "25:00:00.000");
}

TEST_F(AlarmDetection, LastValuesGrowWithTheConnectionTable) {
    // A connection added after the table was sized: its channels are checked, nothing is overrun.
    TConnection added;
    added.Number = 7;
    added.ChannelCount = 40;
    added.Channels.assign(41, TChannelRecord{});
    added.Channels[40].ALM = 1;
    added.Channels[40].HH = 10;
    added.Channels[40].HI = 5;
    added.Channels[40].LO = -5;
    added.Channels[40].LL = -10;
    Connections.push_back(added);
    ConnectionCount = 2;
    CurveSlots[2][7] = TCurveSlot{};
    CurveSlots[2][7].ConnectionNumber = 7;
    CurveSlots[2][7].ChannelNumber = 40;
    for (int i = 0; i < 3; ++i) qortest::CheckOneSample(2, 7, SampleTime(i), i == 1 ? 20.0f : 0.0f);
    ASSERT_GE(LastValues.size(), 3u);
    ASSERT_GE(LastValues[2].size(), 41u);
    ASSERT_EQ(AlarmRows().size(), 1u);
    EXPECT_EQ(AlarmRows()[0][kAlarmColId], "7.40");
    CurveSlots[2][7] = TCurveSlot{};
}

TEST_F(AlarmDetection, CurvesDrawnOnSeveralThreadsAtOnceGiveEveryAlarm) {
    // Four curves of four channels, each drawn on its own thread through the drawing's collector: every
    // second the value steps into HI or out of it (150 alarms), also across the collector's runs.
    constexpr int kCurves = 4, kSamples = 3010;
    for (int k = 1; k <= kCurves; ++k) {
        Connections[1].Channels[kWatchedChannel - k + 1] = Watched();
        CurveSlots[1][k] = CurveSlots[1][1];
        CurveSlots[1][k].ChannelNumber = kWatchedChannel - k + 1;
    }
    PublishWorkingConfiguration();
    LastValues.clear();  // the first runs of the threads grow it side by side
    InstallAlarmCheckHook();
    std::vector<std::thread> drawings;
    for (int k = 1; k <= kCurves; ++k)
        drawings.emplace_back([k] {
            TCurveAlarmSamples alarms(1, k, ChannelAlarmHookInUse().alarmsEnabled());
            for (int i = 0; i < kSamples; ++i) alarms.add(SampleTime(i, 100), i / 10 % 2 != 0 ? 150 : 0);
            alarms.check();
        });
    for (std::thread& drawing : drawings) drawing.join();
    SetChannelAlarmHook(nullptr);
    std::map<std::string, int> alarmsOfChannel;
    for (const TAlarmRow& row : AlarmRows()) {
        EXPECT_EQ(row[kAlarmColEvent], "HI");
        EXPECT_EQ(row[kAlarmColDuration], "00:00:01.000");
        ++alarmsOfChannel[row[kAlarmColId]];
    }
    const std::map<std::string, int> expected = {{"3.9", 150}, {"3.10", 150}, {"3.11", 150}, {"3.12", 150}};
    EXPECT_EQ(alarmsOfChannel, expected);
    for (int k = 2; k <= kCurves; ++k) CurveSlots[1][k] = TCurveSlot{};
}

TEST_F(AlarmDetection, ANewConfigurationForgetsActiveAlarms) {
    Draw({0, 150});
    EXPECT_EQ(ActiveAlarmStartTime(1, kWatchedChannel, TAlarmKind::HI), SampleTime(1));
    // A setup of the same table (a window that finishes it again) keeps the running alarm.
    FinishConnectionSetup();
    EXPECT_EQ(ActiveAlarmStartTime(1, kWatchedChannel, TAlarmKind::HI), SampleTime(1));
    // The stored form keeps the channel's time base in the bytes after the LL start time.
    Watched().AlarmState500[9] = 0x5A;
    SetAlarmStartTime(Watched(), TAlarmKind::LO, 45000.0);  // as a file written during an alarm carries it
    TFileConfiguration file;
    file.Connections = Connections;
    file.ConnectionCount = ConnectionCount;
    InstallFileConfiguration(file);
    for (int k = 0; k < kAlarmKindCount; ++k) {
        EXPECT_EQ(ActiveAlarmStartTime(1, kWatchedChannel, static_cast<TAlarmKind>(k)), 0);
        EXPECT_EQ(AlarmStartTime(Watched(), static_cast<TAlarmKind>(k)), 0);
    }
    EXPECT_EQ(Watched().AlarmState500[9], 0x5A);
    // Leaving the band of an alarm that the new load never raised ends nothing.
    Draw({0}, 2);
    EXPECT_EQ(AlarmRows().size(), 1u);
    EXPECT_TRUE(AlarmRows()[0][kAlarmColDuration].empty());
}

}  // namespace
}  // namespace qor
