/*
 * Keeps a fixed order: the realtime clock goes off before the opening, the legend hit and the busy
 * flag are cleared after it.
 */
#include "app/ImportedDataFileOpening.h"

#include "app/DataFileOpening.h"
#include "curves/commands/PanelMouseGestures.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"

namespace qor {

bool OpenImportedDataFile(TOwnerWindow owner, const std::string& fileName) {
    UseRealtimeClock = false;
    const bool opened = OpenDataFileList(owner, fileName, kOpenModeInRow);
    LegendHitArea = 0;
    LegendHitSlot = 0;
    CurveLoadBusy = false;
    return opened;
}

}  // namespace qor
