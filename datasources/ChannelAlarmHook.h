#pragma once
// ChannelAlarmHook: the limit-alarm check that the time-stamped curve drawing calls for every numeric or
// bit sample it draws. The alarm subsystem sits above the curve panel, so it installs its check here at
// start-up (app/); until then the check does nothing and the drawing runs without alarms.
//
// The drawing calls CheckChannelAlarm(area, slot, sampleTime, value) once per drawn sample and per
// drawing, with the buffer's own time stamp (also for curves drawn on the shared time axis); text curves
// never reach it. The calls of this road always mean the "msAlarm" log folder and the real-time alarm grid
// (no list grid): the installed check supplies those itself.
//
// Threads: the drawing runs on the online poll thread, on the shared-memory copy thread, or on the GUI
// thread (a full refresh of a paused view); an installed check must be safe to call from any of them and
// must not touch a widget directly. Install the hook before monitoring can start and keep the object alive
// until the program ends (SetChannelAlarmHook(nullptr) goes back to the do-nothing check).
#include <cstdint>

namespace qor {

class ChannelAlarmHook {
public:
    virtual ~ChannelAlarmHook() = default;
    // True while alarm detection runs (the alarm window switches it); the drawing skips the checks of a
    // whole curve when this is false.
    virtual bool alarmsEnabled() const { return false; }
    // One drawn sample of area 1..32, slot 1..116: its time stamp (days since 1899-12-30) and its value
    // (after offset and gain; a bit is 0 or 1).
    virtual void checkChannelAlarm(int32_t /*area*/, int32_t /*slot*/, double /*sampleTime*/,
                                   double /*value*/) {}
};

// The hook in use; nullptr (the start value) selects the do-nothing check.
void SetChannelAlarmHook(ChannelAlarmHook* hook);
ChannelAlarmHook& ChannelAlarmHookInUse();

// The call of the drawing: the installed check of one drawn sample.
inline void CheckChannelAlarm(int32_t area, int32_t slot, double sampleTime, double value) {
    ChannelAlarmHookInUse().checkChannelAlarm(area, slot, sampleTime, value);
}

}  // namespace qor
