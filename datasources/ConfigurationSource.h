#pragma once
// Where the configuration in Connections came from: the full path of the loaded configuration file
// (online.cfg or Config.csv). The signal trees show it as their root caption; the commands that load a
// configuration set it.
#include <string>

namespace qor {

extern std::string OnlineConfigFileName;

}  // namespace qor
