#pragma once
// A save of Config.csv changes only what the user changed: every line of the file is kept byte for byte
// where the connection or channel it holds is the same as when the configuration was loaded (from that
// Config.csv, or from the server's online.cfg beside it), and only the lines of what changed are written
// anew, in the columns of their block. Each load remembers the table it gave; a file whose blocks do not
// stand for that table is written whole, as the writer lays it out.
#include <string>
#include <vector>

#include "model/Systems.h"

namespace qor {

// The table the last configuration load gave (after the setup), or the last save wrote.
void RememberConfigurationAsLoaded(const std::vector<TConnection>& table, int count);
void ForgetConfigurationAsLoaded();

// The text a save of connections 1..count writes to `fileName`.
std::string ConfigCsvTextToSave(const std::string& fileName, std::vector<TConnection>& table, int count);

}  // namespace qor
