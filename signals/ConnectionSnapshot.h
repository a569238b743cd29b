#pragma once
// The change test of the signal trees: a copy of the connection table taken after each rebuild of the main
// tree, and the comparison that tells whether anything a tree shows has changed since.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Systems.h"

namespace qor {

// What the change test compares of a connection and its channels. The four texts of every channel (name,
// Adr/note, type, Group) are kept one after the other in one buffer, each as a 4-byte length and its bytes,
// so that the comparison reads the snapshot as one compact stream.
struct TSnapshotConnection {
    int32_t Number = 0;
    int16_t ChannelCount = 0;
    double PeriodMs = 0;
    uint16_t Kind = 0;
    std::string PlcAddress, Note, ServerAddress;
    int32_t SnapshotChannels = 0;  // channels kept in ChannelTexts
    std::string ChannelTexts;
};

// Entry 0 empty; in side-by-side mode the table of opened file 0, otherwise Connections.
extern std::vector<TSnapshotConnection> ConnectionSnapshot;

void SnapshotConnections();
// True when Connections still shows what the snapshot holds: per connection the number, channel count,
// period, kind, data-source address, note and server address; per channel the name, Adr/note, type and
// Group text. Unit, gain and the other fields are not looked at.
bool ConnectionsUnchanged();

}  // namespace qor
