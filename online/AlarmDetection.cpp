#include "online/AlarmDetection.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>
#include <thread>

#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/FormatNumber.h"
#include "model/UnitLang.h"
#include "online/AlarmLog.h"

namespace qor {

std::atomic<bool> AlarmsEnabled{false};
std::atomic<bool> AlarmSoundOn{false};
std::atomic<bool> AlarmAutoScroll{false};
std::array<std::atomic<bool>, kAlarmKindCount> AlarmSoundPending{};
std::vector<std::vector<TLastValue>> LastValues;

namespace {

// Serialises detection: the drawing may run on the poll thread, the copy thread or the GUI thread, and
// areas are drawn side by side. A spin lock, since it is held only while one run of samples is tested (a
// few microseconds; a raised alarm holds it longer, and a waiting thread then yields).
class TDetectionLock {
public:
    void lock() {
        while (busy_.exchange(true, std::memory_order_acquire))
            while (busy_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
    void unlock() { busy_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> busy_{false};
};
TDetectionLock DetectionLock;

constexpr float kAlarmNumberLimit = 1e12f;
constexpr int kAlarmLabelKey = 14;
constexpr int kWarningLabelKey = 469;

// The connection a slot's number resolved to, checked against the table before every use so that the
// per-sample lookup stays O(1) while the table may change under it.
struct TSlotTarget {
    int32_t Number = INT32_MIN;
    int32_t Index = 0;
};
std::array<std::array<TSlotTarget, kSlotsPerArea + 1>, kAreaCount + 1> SlotTargets;

int32_t ResolveConnectionIndex(const TConfiguration& configuration, int area, int slot, int32_t number) {
    TSlotTarget& target = SlotTargets[static_cast<size_t>(area)][static_cast<size_t>(slot)];
    const TConnection* resolved = ConfiguredConnection(configuration, target.Index);
    if (target.Number == number && resolved != nullptr && resolved->Number == number) return target.Index;
    target.Number = number;
    target.Index = FindConnectionIndex(configuration, number);
    return target.Index;
}

// The load whose table the start times in LastValues belong to (TConfiguration::LoadNumber).
uint32_t startTimesLoad = 0;

// Under the detection lock, before LastValues is used with the configuration: a table of another load has
// no active alarm, whatever was raised for the channels at the same places before.
void ForgetStartTimesOfOtherLoads(const TConfiguration& configuration) {
    if (configuration.LoadNumber == startTimesLoad) return;
    startTimesLoad = configuration.LoadNumber;
    for (std::vector<TLastValue>& channels : LastValues)
        for (TLastValue& last : channels) {
            last.StartTimes = {};
            last.StartShifts = {};
        }
}

TLastValue& LastValueOf(const TConfiguration& configuration, int32_t connectionIndex, int channel) {
    if (LastValues.size() <= static_cast<size_t>(connectionIndex))
        LastValues.resize(static_cast<size_t>(connectionIndex) + 1);
    std::vector<TLastValue>& channels = LastValues[static_cast<size_t>(connectionIndex)];
    if (channels.size() <= static_cast<size_t>(channel)) {
        const size_t tableSize =
            configuration.Connections[static_cast<size_t>(connectionIndex)].Channels.size();
        channels.resize(std::max(tableSize, static_cast<size_t>(channel) + 1));
    }
    return channels[static_cast<size_t>(channel)];
}

// In a high band the limit itself counts as inside, likewise in a low band; NaN is in no band.
bool InHigh(float value, float limit) {
    return value >= limit;
}
bool InLow(float value, float limit) {
    return value <= limit;
}

bool IsWatched(const TChannelRecord& record) {
    return record.IsString == 0 && (record.ALM & 1) != 0;
}

// The bands a value lies in, one bit each: two values give an edge test something to do exactly when their
// bands differ.
class TBandMask {
public:
    explicit TBandMask(const TChannelRecord& record)
        : hh_(record.HH), hi_(record.HI), lo_(record.LO), ll_(record.LL) {}
    unsigned operator()(float x) const {
        return unsigned{InHigh(x, hh_)} | unsigned{InHigh(x, hi_)} << 1 | unsigned{InLow(x, lo_)} << 2 |
               unsigned{InLow(x, ll_)} << 3;
    }

private:
    float hh_, hi_, lo_, ll_;
};

// The edge tests between the previous value and x at time t; the start times of the channel's running
// alarms are kept in `started`.
void Detect(int32_t connectionIndex, int channel, const TChannelRecord& record,
            TLastValue& last, float prev, std::string_view folder, TAlarmGrid* list, double t, float x) {
    std::array<double, kAlarmKindCount>& started = last.StartTimes;
    if (!IsWatched(record)) return;
    struct TBand {
        TAlarmKind Kind;
        bool WasIn;
        bool IsIn;
        TAlarmKind Outer;  // the band inside which this one begins no alarm (itself for HH and LL)
    };
    const TBand bands[kAlarmKindCount] = {
        {TAlarmKind::HH, InHigh(prev, record.HH), InHigh(x, record.HH), TAlarmKind::HH},
        {TAlarmKind::HI, InHigh(prev, record.HI), InHigh(x, record.HI), TAlarmKind::HH},
        {TAlarmKind::LL, InLow(prev, record.LL), InLow(x, record.LL), TAlarmKind::LL},
        {TAlarmKind::LO, InLow(prev, record.LO), InLow(x, record.LO), TAlarmKind::LL},
    };
    const auto startOf = [&](TAlarmKind kind) -> double& { return started[static_cast<size_t>(kind)]; };
    for (const TBand& band : bands) {
        if (band.WasIn == band.IsIn) continue;
        if (band.IsIn) {
            if (band.Outer != band.Kind && startOf(band.Outer) != 0) continue;
            startOf(band.Kind) = t;
            last.StartShifts[static_cast<size_t>(band.Kind)] = 0;
            RaiseAlarm(connectionIndex, channel, AlarmKindText(band.Kind), list, folder, t, x, band.Kind);
        } else {
            ClearAlarm(connectionIndex, channel, band.Kind, list, folder, startOf(band.Kind),
                       t - last.StartShifts[static_cast<size_t>(band.Kind)]);
            startOf(band.Kind) = 0;
        }
    }
}

std::string IdText(const TConnection& connection, int channel) {
    char id[32];
    std::snprintf(id, sizeof id, "%d.%d", static_cast<int>(connection.Number), channel);
    return id;
}

std::string ValueText(const TChannelRecord& record, float value) {
    if (record.IsBit != 0) return value > 0 ? "True" : "False";
    return FormatByMagnitude(value, kAlarmNumberLimit, record.Dec);
}

}  // namespace

void GrowLastValues() {
    const TConfigurationRound configuration;
    std::lock_guard lock(DetectionLock);
    const int32_t count = std::max(configuration->ConnectionCount, 0);
    if (LastValues.size() < static_cast<size_t>(count) + 1) LastValues.resize(static_cast<size_t>(count) + 1);
    for (int32_t c = 1; c <= count; ++c) {
        const TConnection* connection = ConfiguredConnection(*configuration, c);
        if (connection == nullptr) break;
        const size_t channels = static_cast<size_t>(std::max<int16_t>(connection->ChannelCount, 0)) + 1;
        if (LastValues[c].size() < channels) LastValues[c].resize(channels);
    }
}

double ActiveAlarmStartTime(int connectionIndex, int channel, TAlarmKind kind) {
    const TConfigurationRound configuration;
    std::lock_guard lock(DetectionLock);
    ForgetStartTimesOfOtherLoads(*configuration);
    if (ConfiguredChannel(*configuration, connectionIndex, channel) == nullptr) return 0;
    return LastValueOf(*configuration, connectionIndex, channel).StartTimes[static_cast<size_t>(kind)];
}

const char* AlarmKindName(TAlarmKind kind) {
    static constexpr const char* kNames[kAlarmKindCount] = {"HH", "HI", "LO", "LL"};
    return kNames[static_cast<size_t>(kind)];
}

std::string AlarmKindText(TAlarmKind kind) {
    const bool alarm = kind == TAlarmKind::HH || kind == TAlarmKind::LL;
    return LangText(LangSection::Label, alarm ? kAlarmLabelKey : kWarningLabelKey);
}

void CheckChannelAlarms(int area, int slot, std::string_view folder, TAlarmGrid* list,
                        std::span<const TAlarmSample> samples) {
    if (samples.empty() || !AlarmsEnabled.load(std::memory_order_relaxed)) return;
    if (!IsValidArea(area) || !IsValidSlot(slot)) return;
    const TConfigurationRound configuration;
    std::lock_guard lock(DetectionLock);
    ForgetStartTimesOfOtherLoads(*configuration);
    const TCurveSlot& curve = CurveSlots[static_cast<size_t>(area)][static_cast<size_t>(slot)];
    const int channel = curve.ChannelNumber;
    const int32_t connectionIndex =
        ResolveConnectionIndex(*configuration, area, slot, curve.ConnectionNumber);
    const TChannelRecord* found = ConfiguredChannel(*configuration, connectionIndex, channel);
    if (found == nullptr) return;
    const TChannelRecord& record = *found;
    TLastValue& last = LastValueOf(*configuration, connectionIndex, channel);
    // Most samples lie in the same bands as the one before: only a change of bands goes to the edge tests.
    const bool watched = IsWatched(record);
    const TBandMask bandsOf(record);
    double newest = last.SampleTime;
    float prev = last.Value;
    unsigned prevBands = bandsOf(prev);
    for (const TAlarmSample& sample : samples) {
        const unsigned bands = bandsOf(sample.Value);
        if (!(sample.Time <= newest)) {
            if (watched && bands != prevBands)
                Detect(connectionIndex, channel, record, last, prev, folder, list, sample.Time, sample.Value);
            newest = sample.Time;
        }
        prev = sample.Value;
        prevBands = bands;
    }
    last.SampleTime = newest;
    last.Value = prev;
}

void DetectAlarmCrossing(int connectionIndex, int channel, std::string_view folder, TAlarmGrid* list,
                         double time, float value) {
    const TConfigurationRound configuration;
    std::lock_guard lock(DetectionLock);
    ForgetStartTimesOfOtherLoads(*configuration);
    const TChannelRecord* record = ConfiguredChannel(*configuration, connectionIndex, channel);
    if (record == nullptr) return;
    TLastValue& last = LastValueOf(*configuration, connectionIndex, channel);
    Detect(connectionIndex, channel, *record, last, last.Value, folder, list, time, value);
}

void ShiftAlarmTimeLine(int connectionIndex, int channel, double stepDays) {
    const TConfigurationRound configuration;
    std::lock_guard lock(DetectionLock);
    ForgetStartTimesOfOtherLoads(*configuration);
    if (ConfiguredChannel(*configuration, connectionIndex, channel) == nullptr) return;
    TLastValue& last = LastValueOf(*configuration, connectionIndex, channel);
    if (last.SampleTime != 0) last.SampleTime += stepDays;
    for (size_t kind = 0; kind < kAlarmKindCount; ++kind)
        if (last.StartTimes[kind] != 0) last.StartShifts[kind] += stepDays;
}

TAlarmRow BuildAlarmRow(const TConnection& connection, int channel, const std::string& alarmText, double time,
                        float value, TAlarmKind kind) {
    const TChannelRecord& record = connection.Channels[static_cast<size_t>(channel)];
    TAlarmRow row;
    row[kAlarmColId] = IdText(connection, channel);
    row[kAlarmColDate] = AlarmDateText(time);
    row[kAlarmColTime] = AlarmClockText(time);
    row[kAlarmColName] = record.Name;
    row[kAlarmColComment] = record.AdrNote;
    row[kAlarmColAlarmType] = alarmText;
    row[kAlarmColEvent] = AlarmKindName(kind);
    row[kAlarmColSource] = connection.Note;
    row[kAlarmColFunction] = record.Field;
    row[kAlarmColActive] = ValueText(record, value);
    const float limits[kAlarmKindCount] = {record.HH, record.HI, record.LO, record.LL};
    for (int k = 0; k < kAlarmKindCount; ++k)
        row[kAlarmColHH + k] = FormatByMagnitude(limits[k], kAlarmNumberLimit, record.Dec);
    return row;
}

void RaiseAlarm(int connectionIndex, int channel, const std::string& alarmText, TAlarmGrid* list,
                std::string_view folder, double time, float value, TAlarmKind kind) {
    AlarmSoundPending[static_cast<size_t>(kind)] = true;
    const TConfigurationRound configuration;
    if (list == nullptr || ConfiguredChannel(*configuration, connectionIndex, channel) == nullptr) return;
    TAlarmRow row = BuildAlarmRow(configuration->Connections[static_cast<size_t>(connectionIndex)], channel,
                                  alarmText, time, value, kind);
    if (!AlarmsEnabled) return;
    list->AppendAlarm(std::move(row), [folder](std::span<const TAlarmRow> rows) {
        BufferAlarmRows(rows, std::string(folder));
    });
}

void ClearAlarm(int connectionIndex, int channel, TAlarmKind kind, TAlarmGrid* list, std::string_view folder,
                double startTime, double endTime) {
    AlarmSoundPending[static_cast<size_t>(kind)] = false;
    // An end without a start (the value left a band it never entered) changes no row and logs nothing.
    const TConfigurationRound configuration;
    if (list == nullptr || startTime == 0 ||
        ConfiguredChannel(*configuration, connectionIndex, channel) == nullptr)
        return;
    const std::string id = IdText(configuration->Connections[static_cast<size_t>(connectionIndex)], channel);
    const std::string date = AlarmDateText(startTime);
    const std::string clock = AlarmClockText(startTime);
    const std::string duration = AlarmDurationText(endTime - startTime);
    if (list->EndAlarm(id, date, clock, AlarmKindName(kind), duration)) return;
    RecordAlarmDuration(std::string(folder), id + "," + date + "," + clock + "," + AlarmKindName(kind),
                        duration, startTime);
}

void ResetAlarmSlotCache() {
    SlotTargets = {};
}

}  // namespace qor
