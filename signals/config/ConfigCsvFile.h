#pragma once
// Config.csv files of the connection table the user sees: the configuration, or, with data files opened
// side by side, the table of one opened file.
#include <cstdint>
#include <string>

namespace qor {

// Writes the table as a Config.csv file: outside side-by-side mode the connections 1..ConnectionCount of
// Connections (row not used), in side-by-side mode those of opened file `row` (a row that names no opened
// file writes an empty file). False with the reason in errorText when the file cannot be written; the old
// file is then left as it was.
bool WriteConfigCsv(const std::string& fileName, int row, std::string& errorText);

// Writes the block of the one connection with that number of the row's table (the export of a single
// connection); a number not found writes an empty file.
bool WriteConfigCsvConnection(const std::string& fileName, int row, int32_t connectionNumber,
                              std::string& errorText);

}  // namespace qor
