#pragma once
// Connection and channel lookups that hide where channel records live: in Connections for a loaded
// configuration or data files opened in a row, in each opened file's own table when files are shown side
// by side (DataSourceMode 3), and among the logical signals for connection number -1. They only read, never
// fail, and give 0 (false) for anything absent or out of range.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "model/Systems.h"

namespace qor {

// The main window's option "Use realtime clock to open data files" (off at start).
extern std::atomic<bool> UseRealtimeClock;

// Index of the connection with that number: in mode 3 in the table of opened file `row`, otherwise in
// Connections. When the result is above 0 and `connection` is given, it receives the live record (the
// file's own copy in mode 3). 0 when absent.
int16_t GetConnectionByNumber(int row, int32_t number, TConnection** connection = nullptr);

// True only when the index lies within the connection table (of the published configuration: the live
// drawing asks on its thread), at least one data file is open, UseRealtimeClock is on and
// ConnectionTypeEnabled holds for the connection's kind: the connection's recorded samples are then drawn on
// the common time stamps.
bool IsConnectionTypeEnabled(int connectionIndex);

// Channel number found by name, both names compared after NormalizeSignalName; 0 for an empty name, a
// number below -1 or no match.
//  - number -1: the logical signals 1..LogicalSignalCount; the result is the logical signal's number.
//  - outside mode 3: the channels of every connection of Connections with that number, in table order;
//    only an equal name matches.
//  - mode 3: the connections of opened file `row` with that number. An equal name wins; without one, the
//    first channel whose name begins with the name followed by "_" (so "speed" finds "Speed_1").
int16_t FindChannelByName(int row, int32_t number, std::string_view name);

}  // namespace qor
