#pragma once
// Device.ini: the channel grouping of the configuration written into an ini file, one section per group
// text, each member channel a key (its name, or the smallest free number for an unnamed channel) with the
// value "[connection:channel]". The file's other contents are kept.
#include <string>

namespace qor {

// False, with the reason, when the file cannot be read or written.
bool ExportDeviceIni(const std::string& fileName, std::string& errorText);

}  // namespace qor
