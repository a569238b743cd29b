#include "signals/config/ConfigCsvFile.h"

#include <vector>

#include "datasources/ChannelLookups.h"
#include "datasources/OpenedDataFiles.h"
#include "model/ConfigCsvWriter.h"
#include "model/Systems.h"

namespace qor {

namespace {

// The table of the row and its connection count; no table for a row that names no opened file.
struct TRowTable {
    std::vector<TConnection>* Table = nullptr;
    int Count = 0;
};

TRowTable RowTable(int row) {
    if (DataSourceMode != kDataSourceSideBySide) return {&Connections, ConnectionCount};
    if (row < 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size())
        return {};
    TOpenedDataFile& file = OpenedDataFiles[row];
    return {&file.FileConnections, file.FileConnectionCount};
}

}  // namespace

bool WriteConfigCsv(const std::string& fileName, int row, std::string& errorText) {
    const TRowTable table = RowTable(row);
    const std::string text = table.Table != nullptr ? BuildConfigCsvText(*table.Table, table.Count) : "";
    return ReplaceFileText(fileName, text, errorText);
}

bool WriteConfigCsvConnection(const std::string& fileName, int row, int32_t connectionNumber,
                              std::string& errorText) {
    std::string text;
    TConnection* connection = nullptr;
    if (GetConnectionByNumber(DataSourceMode == kDataSourceSideBySide ? row : 0, connectionNumber,
                              &connection) > 0 &&
        connection != nullptr)
        AppendConfigCsvBlock(*connection, text);
    return ReplaceFileText(fileName, text, errorText);
}

}  // namespace qor
