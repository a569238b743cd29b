#pragma once
// Config.csv files of the connection table the user sees: the configuration, or, with data files opened
// side by side, the table of one opened file. Both commands write through the save sequence of
// signals/config/ConfigSaveSequence.h, so that a chosen file that is the served Config.csv is replaced only
// as a save replaces it, and a failure says that nothing was saved.
#include <string>

#include "signals/config/ConfigSaveSequence.h"

namespace qor {

// "Save config as...": outside side-by-side mode the working configuration (row not used), in side-by-side
// mode the table of opened file `row` (a row that names no opened file writes an empty table).
TConfigSaveOutcome SaveConfigCsvAs(const std::string& fileName, int row, double now,
                                   const TConfigSaveCalls& calls);

// "Export Connection...": the block of the one connection at `connectionIndex` of the row's table (an index
// that names no connection writes an empty file).
TConfigSaveOutcome ExportConfigCsvConnection(const std::string& fileName, int row, int connectionIndex,
                                             double now, const TConfigSaveCalls& calls);

}  // namespace qor
