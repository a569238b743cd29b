#pragma once
// A connection table read from a data file's header, held apart from the current configuration until it
// is complete and checked. The opening reads every file's table this way, so that a damaged file leaves
// the configuration in use as it was; only a table read whole is installed.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Systems.h"

namespace qor {

// Model limits that a header must keep.
inline constexpr int32_t kMaxChannelsPerConnection = 30000;
inline constexpr int32_t kMaxFileConnections = INT16_MAX;  // the connection count is a 16-bit field

struct TFileConfiguration {
    std::vector<TConnection> Connections;  // 1-based, entry 0 empty; ConnectionCount + 1 entries
    int32_t ConnectionCount = 0;
    double BasePeriodMs = 0;
    // What the setup derives beside the records, for this table.
    int32_t SamplesPerMap = 0;
    bool HighRatePacketMode = false;
    int32_t AllFramesSize = 0;
};

// Derives base period, type codes, sizes and offsets of the table, as FinishConnectionSetup does for the
// current configuration; the current configuration is left as it was.
void FinishFileConfiguration(TFileConfiguration& configuration);

// Makes the table the current configuration: Connections, ConnectionCount, BasePeriodMs and the values
// the setup derives.
void InstallFileConfiguration(TFileConfiguration configuration);

// A new connection or channel record as the header readers start it: empty, with one unused channel 0.
TConnection NewFileConnection();

}  // namespace qor
