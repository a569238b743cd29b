/*
 * Connects the drawing's alarm hook to CheckChannelAlarms, adding the folder and the alarm
 * window's grid to each call.
 */
#include "online/AlarmCheckHook.h"

#include "datasources/ChannelAlarmHook.h"
#include "online/AlarmDetection.h"

namespace qor {

namespace {

class TAlarmCheckHook : public ChannelAlarmHook {
public:
    bool alarmsEnabled() const override { return AlarmsEnabled; }
    void checkChannelAlarms(int32_t area, int32_t slot, std::span<const TAlarmSample> samples) override {
        CheckChannelAlarms(area, slot, kAlarmFolder, &AlarmGrid(), samples);
    }
};

}  // namespace

void InstallAlarmCheckHook() {
    // Static because its address is handed over and must stay valid after return.
    static TAlarmCheckHook hook;
    SetChannelAlarmHook(&hook);
}

}  // namespace qor
