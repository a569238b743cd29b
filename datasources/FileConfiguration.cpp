#include "datasources/FileConfiguration.h"

#include <utility>

#include "model/AlarmStartTimes.h"
#include "model/ConfigurationSnapshot.h"

namespace qor {

void FinishFileConfiguration(TFileConfiguration& configuration) {
    // A connection too large for a frame is left without one; data files are read without frames, so the
    // refusal needs no report here.
    FinishConnectionSetup(configuration);
}

void InstallFileConfiguration(TFileConfiguration configuration) {
    // The file's records carry the alarm start times of the run that wrote it.
    ClearAlarmStartTimes(configuration);
    WorkingConfiguration = std::move(configuration);
    PublishWorkingConfiguration();
}

TConnection NewFileConnection() {
    TConnection connection;
    connection.Channels.resize(1);
    return connection;
}

}  // namespace qor
