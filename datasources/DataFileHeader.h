#pragma once
// The acquisition configuration that a data file records in its header: the modules (connections) and
// their channels, as keyword lines of the text formats 18..20 or as binary records of the other formats,
// read into the same records (TConnection, TChannelRecord) that the server's own configuration uses.
#include <cstdint>
#include <string>

#include "datasources/DataFileInfo.h"
#include "datasources/FileConfiguration.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OpenedDataFiles.h"

namespace qor {

// Reads the connection section of a file whose header facts are known (Format, FileConnectionCount,
// ListIndex, Handle), without touching the current configuration, and finishes the table (base period,
// type codes, sizes). False (with the reason) when the section is damaged.
bool ReadFileConfiguration(const TOpenedDataFile& file, TFileConfiguration& out, std::string& problem);

// Reports a damaged connection section: a box "\"<file>\" is error!" with an owner, and the log line
// "! \"<file>\" is error" with the ".bad" marker (once per file).
void ReportDamagedConnectionSection(TOwnerWindow owner, const std::string& fileName);

// Every curve slot whose connection index names a connection of the table with a period above 0 takes
// that period as its sample period (binary formats, after their section was read).
void ApplyConnectionPeriodsToCurveSlots(const std::vector<TConnection>& table);

// Reads the connection section of row `row` of OpenedDataFiles (through handle) into the current
// configuration: Connections, ConnectionCount and BasePeriodMs, finished by FinishConnectionSetup; for the
// binary formats the curve slots then take their connections' periods. False when the section is damaged:
// it is reported, and the current configuration stays as it was.
bool GetConInfoFromDataFile(TOwnerWindow owner, int16_t row, int32_t handle, const std::string& fileName);

}  // namespace qor
