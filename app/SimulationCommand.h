#pragma once
// "Create and open simulation data file": writes the simulation data file and opens it into the view.
#include "app/SimulationDataFile.h"
#include "datasources/MessageBoxHook.h"

namespace qor {

// Nothing while curve data are being loaded (false). Otherwise writes the file (a failure is reported in a
// message box owned by `owner`) and opens it on the open road with mode 2; true when it was opened. When it
// cannot be opened the view and the configuration stay as they were.
bool CreateAndOpenSimulationDataFile(TOwnerWindow owner, const TSimulationOptions& options = {});

}  // namespace qor
