#include "datasources/FileConfiguration.h"

#include <utility>

#include "model/AlarmStartTimes.h"

namespace qor {

namespace {

void swapWithCurrent(TFileConfiguration& configuration) {
    std::swap(Connections, configuration.Connections);
    std::swap(ConnectionCount, configuration.ConnectionCount);
    std::swap(BasePeriodMs, configuration.BasePeriodMs);
    std::swap(SamplesPerMap, configuration.SamplesPerMap);
    std::swap(HighRatePacketMode, configuration.HighRatePacketMode);
    std::swap(AllFramesSize, configuration.AllFramesSize);
}

// Puts a table in place of the current configuration for as long as it lives, then swaps back.
class CurrentConfigurationLoan {
public:
    explicit CurrentConfigurationLoan(TFileConfiguration& configuration) : configuration_(configuration) {
        swapWithCurrent(configuration_);
    }
    ~CurrentConfigurationLoan() { swapWithCurrent(configuration_); }
    CurrentConfigurationLoan(const CurrentConfigurationLoan&) = delete;
    CurrentConfigurationLoan& operator=(const CurrentConfigurationLoan&) = delete;

private:
    TFileConfiguration& configuration_;
};

}  // namespace

void FinishFileConfiguration(TFileConfiguration& configuration) {
    const CurrentConfigurationLoan loan(configuration);
    // A connection too large for a frame is left without one; data files are read without frames, so the
    // refusal needs no report here.
    FinishConnectionSetup();
}

void InstallFileConfiguration(TFileConfiguration configuration) {
    swapWithCurrent(configuration);
    // The file's records carry the alarm start times of the run that wrote it.
    ClearAlarmStartTimes();
}

TConnection NewFileConnection() {
    TConnection connection;
    connection.Channels.resize(1);
    return connection;
}

}  // namespace qor
