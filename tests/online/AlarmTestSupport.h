#pragma once
// What the alarm tests share: a connection table with one watched channel shown in area 1, slot 1, the
// program folder in a scratch folder (the logs go below it), the alarm switches and lists reset.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "main/TestSupport.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/ProgramFolders.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "online/AlarmDetection.h"
#include "online/AlarmGrid.h"
#include "online/AlarmLog.h"

namespace qortest {

inline constexpr int kWatchedConnection = 3;  // connection number
inline constexpr int kWatchedChannel = 12;

// One drawn sample of the curve in that area slot through the check, with the real-time grid and the
// "msAlarm" folder, as the drawing hands its samples over.
// The detection reads the published configuration: what a test changed in the working one is published
// first, as a load or an editor would.
inline void CheckOneSample(int area, int slot, double time, float value) {
    qor::PublishWorkingConfiguration();
    const qor::TAlarmSample sample{time, value};
    qor::CheckChannelAlarms(area, slot, qor::kAlarmFolder, &qor::AlarmGrid(), std::span(&sample, 1));
}

// A value every `step` milliseconds from 2024-03-05 14:23:11.123 on.
inline double SampleTime(int index, double stepMs = 1000) {
    return qor::EncodeDateTime(2024, 3, 5, 14, 23, 11, 123) + index * stepMs / qor::kMsPerDay;
}

class AlarmTest : public ::testing::Test {
protected:
    void SetUp() override {
        qor::InitLanguageTexts();
        qor::CurrentLang = 0;
        savedExeDir_ = qor::ExeDir;
        qor::ExeDir = scratch.path().string();
        qor::Connections.assign(2, qor::TConnection{});
        qor::ConnectionCount = 1;
        qor::TConnection& connection = qor::Connections[1];
        connection.Number = kWatchedConnection;
        connection.ChannelCount = kWatchedChannel;
        connection.Note = "CPU 1";
        connection.Channels.assign(kWatchedChannel + 1, qor::TChannelRecord{});
        qor::TChannelRecord& channel = Watched();
        channel.Name = "Speed";
        channel.AdrNote = "DB1.DBD0";
        channel.Field = "speed";
        channel.ALM = 1;
        SetLimits(200, 100, -100, -200);
        qor::CurveSlots[1][1] = qor::TCurveSlot{};
        qor::CurveSlots[1][1].ConnectionNumber = kWatchedConnection;
        qor::CurveSlots[1][1].ChannelNumber = kWatchedChannel;
        qor::ResetAlarmSlotCache();
        qor::LastValues.clear();
        qor::PublishWorkingConfiguration();
        qor::GrowLastValues();
        qor::AlarmsEnabled = true;
        qor::AlarmSoundOn = false;
        for (auto& pending : qor::AlarmSoundPending) pending = false;
        qor::AlarmGrid().ReplaceRows({});
        qor::FlushAlarmBuffers();  // nothing of an earlier test stays queued
    }
    void TearDown() override {
        qor::FlushAlarmBuffers();
        qor::AlarmsEnabled = false;
        qor::AlarmGrid().ReplaceRows({});
        qor::CurveSlots[1][1] = qor::TCurveSlot{};
        qor::Connections.assign(1, qor::TConnection{});
        qor::ConnectionCount = 0;
        qor::PublishWorkingConfiguration();
        qor::LastValues.clear();
        qor::ExeDir = savedExeDir_;
    }

    static qor::TChannelRecord& Watched() { return qor::Connections[1].Channels[kWatchedChannel]; }
    static void SetLimits(float hh, float hi, float lo, float ll) {
        qor::TChannelRecord& channel = Watched();
        channel.HH = hh;
        channel.HI = hi;
        channel.LO = lo;
        channel.LL = ll;
    }
    // Draws the values one second apart (from `first` on) through the check of area 1, slot 1, as one run
    // of samples the way the drawing hands them over.
    static void Draw(const std::vector<float>& values, int first = 0) {
        std::vector<qor::TAlarmSample> samples;
        for (size_t i = 0; i < values.size(); ++i) samples.push_back({SampleTime(first + int(i)), values[i]});
        qor::PublishWorkingConfiguration();
        qor::CheckChannelAlarms(1, 1, qor::kAlarmFolder, &qor::AlarmGrid(), samples);
    }
    // The alarm rows of the live list (without the header and the empty last row).
    static std::vector<qor::TAlarmRow> AlarmRows() {
        std::vector<qor::TAlarmRow> rows;
        const int count = qor::AlarmGrid().RowCount();
        for (int r = 1; r < count - 1; ++r) rows.push_back(qor::AlarmGrid().Row(r));
        return rows;
    }
    std::string LogFile() const { return scratch.file("msAlarm/2024-03-05/2024-03-05_14_msAlarm.ini"); }

    ScratchDir scratch;

private:
    std::string savedExeDir_;
};

}  // namespace qortest
