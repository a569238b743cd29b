#pragma once
// Writing System.ini anew from the system settings (model/SystemSettings.h), in the fixed order of
// sections and keys that the server's parser and the System.ini reader expect, with an explanatory comment
// behind many values. Nothing of the old file survives but what the settings hold, so a dated copy of the
// old file is kept beside it.
#include <string>

namespace qor {

// The complete text: 8-bit, CR LF line ends, an empty line first and last and before every section.
// Cleans the settings themselves on the way: the all-zero address of IpA, IpB and IpC becomes empty and
// DBPath loses its double quotes.
std::string BuildSystemIniText();

// The name of the copy that a save keeps of the old file: "System.ini." and the local time
// "yyyymmddhhmmss" of the given date-time.
std::string SystemIniBackupName(double dateTime);

// Saves System.ini in the folder (a program-folder text; ExeDir for the editor's save command):
//  1. the old file, when there is one, is copied to SystemIniBackupName(now) in the same folder, unless a
//     copy of that name exists already;
//  2. the new text goes to a temporary file in the same folder, which replaces System.ini only when it is
//     written whole.
// Returns false with the reason in errorText when a step fails; System.ini is then left as it was.
bool SaveSystemIni(const std::string& folder, std::string& errorText);
// True from a failed save until a save succeeds: the settings in memory hold values that System.ini does
// not, and the editor says so when it shows them.
bool SystemIniUnsaved();

}  // namespace qor
