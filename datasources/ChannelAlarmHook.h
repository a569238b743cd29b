#pragma once
// ChannelAlarmHook: the limit-alarm check of the numeric and bit samples that the time-stamped curve
// drawing draws. The alarm subsystem sits above the curve panel, so it installs its check here at start-up
// (app/); until then the check does nothing and the drawing runs without alarms.
//
// The drawing hands the samples of one curve to a TCurveAlarmSamples in the order it draws them, each with
// the buffer's own time stamp (also for curves drawn on the shared time axis); text curves never reach it.
// The collector passes them on in runs of up to kAlarmSampleRun samples, so the installed check takes its
// lock and resolves the slot's channel and limits once per run, not once per sample. The calls of this
// road always mean the "msAlarm" log folder and the real-time alarm grid (no list grid): the installed
// check supplies those itself.
//
// Threads: the drawing runs on the online poll thread, on the shared-memory copy thread, on the GUI thread
// (a full refresh of a paused view) and draws areas side by side; an installed check must be safe to call
// from any of them and must not touch a widget directly. Each drawing keeps its own collector. Install the
// hook before monitoring can start and keep the object alive until the program ends
// (SetChannelAlarmHook(nullptr) goes back to the do-nothing check).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qor {

// One drawn sample: its time stamp (days since 1899-12-30) and its value (after offset and gain; a bit is
// 0 or 1).
struct TAlarmSample {
    double Time;
    float Value;
};

class ChannelAlarmHook {
public:
    virtual ~ChannelAlarmHook() = default;
    // True while alarm detection runs (the alarm window switches it); the drawing skips the checks of a
    // whole curve when this is false.
    virtual bool alarmsEnabled() const { return false; }
    // Consecutive drawn samples of the curve in area 1..32, slot 1..116, oldest first.
    virtual void checkChannelAlarms(int32_t /*area*/, int32_t /*slot*/,
                                    std::span<const TAlarmSample> /*samples*/) {}
};

// The hook in use; nullptr (the start value) selects the do-nothing check.
void SetChannelAlarmHook(ChannelAlarmHook* hook);
ChannelAlarmHook& ChannelAlarmHookInUse();

// The most samples handed to the check in one call: long enough that the check's lock and lookups cost
// nothing per sample, short enough that the collector lives on the stack and another drawing thread waits
// only a few microseconds for the lock.
inline constexpr size_t kAlarmSampleRun = 1024;

// The alarm check of one drawn curve: add() each drawn sample, check() once the curve is drawn. The full
// runs are checked as they fill up.
class TCurveAlarmSamples {
public:
    // `enabled` false (alarms off) makes every call do nothing.
    TCurveAlarmSamples(int32_t area, int32_t slot, bool enabled)
        : area_(area), slot_(slot), enabled_(enabled) {}

    void add(double sampleTime, float value) {
        if (!enabled_) return;
        samples_[count_++] = {sampleTime, value};
        if (count_ == samples_.size()) check();
    }
    // Checks the samples added since the last check.
    void check();

private:
    int32_t area_;
    int32_t slot_;
    bool enabled_;
    size_t count_ = 0;
    std::array<TAlarmSample, kAlarmSampleRun> samples_;  // left unset: only the first count_ are used
};

}  // namespace qor
