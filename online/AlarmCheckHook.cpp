#include "online/AlarmCheckHook.h"

#include "datasources/ChannelAlarmHook.h"
#include "online/AlarmDetection.h"

namespace qor {

namespace {

class TAlarmCheckHook : public ChannelAlarmHook {
public:
    bool alarmsEnabled() const override { return AlarmsEnabled; }
    void checkChannelAlarm(int32_t area, int32_t slot, double sampleTime, double value) override {
        CheckChannelAlarm(area, slot, kAlarmFolder, &AlarmGrid(), sampleTime, static_cast<float>(value));
    }
};

}  // namespace

void InstallAlarmCheckHook() {
    static TAlarmCheckHook hook;
    SetChannelAlarmHook(&hook);
}

}  // namespace qor
