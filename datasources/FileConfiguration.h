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

// A data file's table with what the setup derives for it.
using TFileConfiguration = TConfiguration;

// Derives base period, type codes, sizes and offsets of the table, as FinishConnectionSetup does; the
// current configuration is not touched.
void FinishFileConfiguration(TFileConfiguration& configuration);

// Makes the table the working configuration (a new load: no alarm of the table before stays active) and
// publishes it.
void InstallFileConfiguration(TFileConfiguration configuration);

// A new connection or channel record as the header readers start it: empty, with one unused channel 0.
TConnection NewFileConnection();

}  // namespace qor
