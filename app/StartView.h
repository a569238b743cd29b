#pragma once
// The view a data file opens into when no curve is shown yet and there is no signal tree to pick signals
// from: its first signals, one area each, so that opening a file (from the command line, the File menu or the
// simulation command) shows curves at once. Once a signal tree installs itself, the view stays as it is.
// Signals are added as a double-click in the signal tree adds them: each into a new area after the last one.
#include <cstdint>

#include "datasources/MessageBoxHook.h"

namespace qor {

inline constexpr int kFirstSignalCount = 4;

// Puts up to `count` named channels of the first connection of the first opened file into new areas
// (number, bit or text curves by the channel's type) and loads them. Returns how many were added; 0 when
// no file is open or areas are already in use.
int ShowFirstSignals(TOwnerWindow owner, int count = kFirstSignalCount);

// Puts one named channel of the first connection of the first opened file into the area (1..32) as its
// next curve and loads it; a number curve takes the given curve number (its Y scale), or a new one for 0.
// False when no file is open, the channel has no name or the area cannot take it.
bool AddFirstFileChannel(TOwnerWindow owner, int16_t channelNumber, int area, int16_t curveNumber = 0);

}  // namespace qor
