#pragma once
// Limit alarms: every sample that the online drawing shows is tested against the four limits of its
// channel (HH, HI, LO, LL). A crossing into a band raises an alarm (a sound, a row in the live list,
// eventually an entry in an hourly log), the crossing back ends it with its duration.
//
// Detection runs on the thread that draws (the poll thread, the copy thread or the GUI thread, areas side
// by side), only while AlarmsEnabled is set, and holds one lock per run of drawn samples. The lists and the
// log queue are shared with the GUI and the alarm threads through their own locks, which only a raised or
// ended alarm takes.
#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datasources/ChannelAlarmHook.h"
#include "model/AlarmStartTimes.h"
#include "online/AlarmGrid.h"

namespace qor {

extern std::atomic<bool> AlarmsEnabled;    // detection on; false until the alarm window is created
extern std::atomic<bool> AlarmSoundOn;     // the sound thread plays the pending sounds
extern std::atomic<bool> AlarmAutoScroll;  // the live list follows its newest row
// One flag per kind (HH, HI, LO, LL): a sound waits to be played.
extern std::array<std::atomic<bool>, kAlarmKindCount> AlarmSoundPending;

// What detection keeps of one channel: the last sample tested and its running alarms.
struct TLastValue {
    float Value = 0;        // the value of the last sample given for the channel
    double SampleTime = 0;  // the time of the newest sample tested so far
    // Start time (date-time) of each kind's running alarm, 0 when none; in the order of TAlarmKind.
    std::array<double, kAlarmKindCount> StartTimes{};
    // Days by which the channel's time line stepped since each running alarm began: its duration is the
    // time that passed, not the difference of the stamps.
    std::array<double, kAlarmKindCount> StartShifts{};
};
// [connection index][channel number]; grows on demand with the connection table, never shrinks. The start
// times are forgotten when a configuration of another load (TConfiguration::LoadNumber) is published.
extern std::vector<std::vector<TLastValue>> LastValues;
// Grows LastValues to connections 1..ConnectionCount of the published configuration with their channel
// counts.
void GrowLastValues();
// The start time of the channel's running alarm of that kind in the published configuration; 0 when none.
double ActiveAlarmStartTime(int connectionIndex, int channel, TAlarmKind kind);

inline constexpr const char* kAlarmFolder = "msAlarm";

// "HH", "HI", "LO", "LL".
const char* AlarmKindName(TAlarmKind kind);
// "Alarm" for HH and LL, "Warning" for HI and LO, in the current language.
std::string AlarmKindText(TAlarmKind kind);

// The test of consecutive drawn samples of the curve in that area slot, oldest first, each against the
// one before (the first against the channel's last value). Samples not later than the newest one already
// tested for the channel (a redraw) raise nothing but still become the channel's last value. The slot's
// channel and its limits are looked up once for the run.
void CheckChannelAlarms(int area, int slot, std::string_view folder, TAlarmGrid* list,
                        std::span<const TAlarmSample> samples);
// The eight edge tests of a channel between its last value and the new one. NaN lies in no band: it ends
// an active alarm and raises none.
void DetectAlarmCrossing(int connectionIndex, int channel, std::string_view folder, TAlarmGrid* list,
                         double time, float value);
void RaiseAlarm(int connectionIndex, int channel, const std::string& alarmText, TAlarmGrid* list,
                std::string_view folder, double time, float value, TAlarmKind kind);
void ClearAlarm(int connectionIndex, int channel, TAlarmKind kind, TAlarmGrid* list, std::string_view folder,
                double startTime, double endTime);

// The list row of an alarm of that channel (column 0 and 15..17 empty).
TAlarmRow BuildAlarmRow(const TConnection& connection, int channel, const std::string& alarmText, double time,
                        float value, TAlarmKind kind);

// The channel's samples go on on a new time line, `stepDays` from the old one (the server's clock stepped):
// the newest sample tested moves with it, so that the new samples are tested, and a running alarm goes on
// (neither raised again nor lost) and ends with the duration that passed.
void ShiftAlarmTimeLine(int connectionIndex, int channel, double stepDays);

// Forgets the slots' resolved connections (tests that rebuild the table under the same numbers).
void ResetAlarmSlotCache();

}  // namespace qor
