#pragma once
// The DOV import once a file was chosen: Logicals.ini is read again, the file read into DovGroups, the judge
// logicals, the logical-signal pseudo-connection and the pass logicals built, and the configuration
// checked. The work is done on copies of the acquisition configuration and the logical signals, which then
// replace both as a whole: the configuration is published as a new snapshot, so that the online threads
// never see a table being changed. The outcome is read in the daily log file.
#include <string>

#include "model/LogWriter.h"

namespace qor {

// The folder of the last chosen DOV configuration file; the import dialog opens there.
extern std::string DovImportFolder;

// False, changing nothing, for a file that does not read as text or holds no section with a key: `error`
// then gets the one message that says so.
bool ImportDovConfig(const std::string& fileName, LogMemo* memo = nullptr, std::string* error = nullptr);

}  // namespace qor
