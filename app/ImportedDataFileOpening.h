#pragma once
// The post-import open sequence: a data file that an import (or an export or comparison of area data)
// has just written is opened on the ordinary open road, as one file in a row, and the legend handle and the
// cursor are reset however the opening ends.
#include <string>

#include "datasources/MessageBoxHook.h"

namespace qor {

// True when the file was opened. The realtime clock option is off afterwards either way.
bool OpenImportedDataFile(TOwnerWindow owner, const std::string& fileName);

}  // namespace qor
