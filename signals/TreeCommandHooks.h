#pragma once
// Upward calls of the signal tree window's commands, installed by the application at start-up: the
// logical-signal routines of the formula library (which sits above this one) and the configuration switch
// of the online layer (which ends the recording server and loads the file just saved).
#include <cstdint>
#include <functional>
#include <string>

#include "datasources/MessageBoxHook.h"

namespace qor {

// What a tree command knows of a channel node for the logical-signal creators.
struct TNodeLogicalRequest {
    int Level = 0;
    int StateIndex = 0;
    std::string Text;        // channel number ":" name ...
    std::string ParentText;  // connection number ":" note
    int16_t RootImageIndex = 0;
    bool FromGroup = false;
    int32_t GroupSourceConnection = 0;
    int32_t GroupSourceChannel = 0;
};

// 0 one bit (bit 0..31), 1 the negated value, 2 the running integral.
enum class TNodeLogicalForm : uint8_t { Bit, Negated, Integral };

struct TTreeCommandHooks {
    // Rebuilds LogicalSignals from Logicals.ini.
    std::function<void()> LoadLogicals;
    // Finds or creates the logical signal of the node's channel and adds it as a curve to the area; its
    // number, or 0 when the node was refused.
    std::function<int32_t(TOwnerWindow owner, TNodeLogicalForm form, const TNodeLogicalRequest& node, int bit,
                          int32_t area)>
        CreateNodeLogical;
    // Ends the server, switches monitoring off and loads the configuration file (the save sequence's last
    // step); true when the file was loaded.
    std::function<bool(const std::string& fileName)> SwitchConfigFile;
    // A recording server runs on this machine (the save asks before it ends one).
    std::function<bool()> RecordingServerRunning;
};

extern TTreeCommandHooks TreeCommandHooks;
bool TreeCommandHooksInstalled();

}  // namespace qor
