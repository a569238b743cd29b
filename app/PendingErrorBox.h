#pragma once
// The first paint's report of a configuration or file load that failed before the window could show it.
#include "datasources/MessageBoxHook.h"

namespace qor {

// Shows LastErrorText, when there is one, in an information box captioned "System information" owned by
// the window, and empties it in every case.
void ShowPendingErrorText(TOwnerWindow owner);

}  // namespace qor
