#pragma once
// A save of Config.csv changes only what the user changed: the lines of the file as it was loaded are kept
// byte for byte wherever the connection or channel they hold is the same as when the file was loaded, and
// only the lines of what changed are written anew (in the columns of their block). The load remembers the
// file's text and the table it gave; a save of another file, or of a file changed on disk since, writes
// the whole table as the writer lays it out.
#include <string>
#include <vector>

#include "model/Systems.h"

namespace qor {

// What the last Config.csv load read and the table it gave (after the setup).
void RememberConfigCsvAsLoaded(const std::string& fileName, const std::string& text,
                               const std::vector<TConnection>& table, int count);
void ForgetConfigCsvAsLoaded();

// The text a save of connections 1..count writes to `fileName`.
std::string ConfigCsvTextToSave(const std::string& fileName, std::vector<TConnection>& table, int count);

}  // namespace qor
