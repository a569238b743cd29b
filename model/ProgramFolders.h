#pragma once
// The folders the program works from. Both are set by the main window when it first shows.
#include <string>

namespace qor {

// The program folder, without a trailing separator. System.ini and Config.csv lie here.
extern std::string ExeDir;
// The selected server folder, with a trailing backslash (the program folder and "\" by default).
extern std::string ServerDir;

}  // namespace qor
