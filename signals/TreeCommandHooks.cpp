/*
 * Holds the one shared set of command hooks and tells whether all four are installed.
 */
#include "signals/TreeCommandHooks.h"

namespace qor {

TTreeCommandHooks TreeCommandHooks;

bool TreeCommandHooksInstalled() {
    return TreeCommandHooks.LoadLogicals && TreeCommandHooks.CreateNodeLogical &&
           TreeCommandHooks.SwitchConfigFile && TreeCommandHooks.RecordingServerRunning;
}

}  // namespace qor
