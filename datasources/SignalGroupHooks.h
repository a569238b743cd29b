#pragma once
// What the data layer asks of the signal tree: the global signal groups built from the connection table,
// and the refresh of the signal trees. The signal tree installs the real implementation at start-up; until
// then the calls do nothing, so that the data layer works and tests without it.
#include <cstdint>

namespace qor {

class SignalGroupHooks {
public:
    virtual ~SignalGroupHooks() = default;
    // Empties the group lists of all 16 group kinds (not the groups of opened data files).
    virtual void resetSignalGroups() = 0;
    // Rebuilds the global group list of one kind 0..15 from Connections.
    virtual void buildSignalGroups(int kind) = 0;
    // Rebuilds every signal tree whose connection table changed (always while data files are open).
    virtual void refreshSignalTrees() = 0;
};

// The hooks in use; nullptr (the start value) makes the calls below do nothing.
void SetSignalGroupHooks(SignalGroupHooks* hooks);
// True once the signal tree has installed its hooks (the start-up check asks).
bool SignalGroupHooksInstalled();

void ResetSignalGroups();
void BuildSignalGroups(int kind);
void RefreshSignalTrees();

// The group kinds that an opening builds, in their order.
inline constexpr int kOpeningGroupKinds[] = {0, 1, 2, 3, 4, 5, 6, 15, 13};

}  // namespace qor
