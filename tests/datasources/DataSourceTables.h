#pragma once
// Small connection tables for the tests of the data-source lookups, and a fixture that starts every test
// from empty tables.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "datasources/ChannelLookups.h"
#include "datasources/LogicalSignalList.h"
#include "datasources/OpenedDataFiles.h"
#include "model/ConfigurationSnapshot.h"
#include "model/Systems.h"

namespace qor::testing_tables {

inline TConnection makeConnection(int32_t number, std::initializer_list<std::string> channelNames,
                                  uint16_t kind = 1) {
    TConnection connection;
    connection.Number = number;
    connection.Kind = kind;
    connection.ChannelCount = static_cast<int16_t>(channelNames.size());
    connection.Channels.resize(channelNames.size() + 1);
    size_t k = 1;
    for (const std::string& name : channelNames) connection.Channels[k++].Name = name;
    return connection;
}

// Sets Connections (1-based) to the given connections.
inline void setConnections(std::initializer_list<TConnection> connections) {
    Connections.assign(1, TConnection{});
    Connections.insert(Connections.end(), connections.begin(), connections.end());
    ConnectionCount = static_cast<int32_t>(connections.size());
    PublishWorkingConfiguration();  // as a load does: the live drawing asks the published table
}

// Appends an opened row with its own connection table.
inline TOpenedDataFile& addOpenedFile(std::initializer_list<TConnection> connections) {
    TOpenedDataFile& file = OpenedDataFiles.emplace_back();
    file.FileConnections.assign(1, TConnection{});
    file.FileConnections.insert(file.FileConnections.end(), connections.begin(), connections.end());
    file.FileConnectionCount = static_cast<int16_t>(connections.size());
    OpenedDataFileCount = static_cast<int32_t>(OpenedDataFiles.size());
    return file;
}

class DataSourceTablesTest : public ::testing::Test {
protected:
    void SetUp() override { clearAll(); }
    void TearDown() override { clearAll(); }

    static void clearAll() {
        CloseOpenedDataFiles();
        CandidateDataFileCount = static_cast<int32_t>(CandidateDataFiles.size());
        CloseCandidateDataFiles();
        OpenedDataFiles.clear();
        CandidateDataFiles.clear();
        Connections.clear();
        ConnectionCount = 0;
        DataSourceMode = kDataSourceNone;
        LogicalSignals.clear();
        LogicalSignalCount = 0;
        UseRealtimeClock = false;
    }
};

}  // namespace qor::testing_tables
