/*
 * Picks the connection table a save or export works on and hands it to SaveConfigurationFile. Side
 * by side, the wanted connections are first copied into a table of their own, so the opened file's
 * table is left as it is. Otherwise a full save passes the working configuration itself, while an
 * export still passes a copy.
 */
#include "signals/config/ConfigCsvFile.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "datasources/OpenedDataFiles.h"
#include "model/Systems.h"

namespace qor {

namespace {

// The table a command of the row works on and its connection count (none for a row that names no file).
const std::vector<TConnection>* tableOfRow(int row, int& count) {
    // The count is held to size - 1 because slot 0 holds no connection; it can be -1 for a table
    // without slots, which the copy loop takes as nothing to do.
    count = 0;
    if (DataSourceMode != kDataSourceSideBySide) {
        count = std::min<int>(ConnectionCount, static_cast<int>(Connections.size()) - 1);
        return &Connections;
    }
    if (row < 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size())
        return nullptr;
    const TOpenedDataFile& file = OpenedDataFiles[static_cast<size_t>(row)];
    count = std::min<int>(file.FileConnectionCount, static_cast<int>(file.FileConnections.size()) - 1);
    return &file.FileConnections;
}

// A table of its own holding connections first..last of the row's table, for the write.
TConfiguration tableCopy(int row, int first, int last) {
    // Copies are numbered anew from slot 1: exporting connection 3 puts it in slot 1 with a count
    // of 1. `last` may lie beyond the table, as the loop stops at its count.
    TConfiguration table;
    table.Connections.resize(1);
    int count = 0;
    const std::vector<TConnection>* source = tableOfRow(row, count);
    if (source == nullptr) return table;
    for (int k = std::max(first, 1); k <= std::min(last, count); ++k)
        table.Connections.push_back((*source)[static_cast<size_t>(k)]);
    table.ConnectionCount = static_cast<int32_t>(table.Connections.size()) - 1;
    return table;
}

}  // namespace

TConfigSaveOutcome SaveConfigCsvAs(const std::string& fileName, int row, double now,
                                   const TConfigSaveCalls& calls) {
    // The object itself has to be passed, not a copy: the save sequence compares addresses and
    // treats any other table as not read from the file.
    if (DataSourceMode != kDataSourceSideBySide)
        return SaveConfigurationFile(fileName, WorkingConfiguration, now, calls);
    TConfiguration table = tableCopy(row, 1, INT32_MAX);
    return SaveConfigurationFile(fileName, table, now, calls);
}

TConfigSaveOutcome ExportConfigCsvConnection(const std::string& fileName, int row, int connectionIndex,
                                             double now, const TConfigSaveCalls& calls) {
    TConfiguration one =
        connectionIndex >= 1 ? tableCopy(row, connectionIndex, connectionIndex) : tableCopy(row, 1, 0);
    return SaveConfigurationFile(fileName, one, now, calls);
}

}  // namespace qor
