/*
 * Connects the panel's extension table to the cursor statistics, the statistics grid, the
 * cursor-time broadcast and the readouts; those calls reach them only once this has run.
 */
#include "curves/StatisticsExtensions.h"

#include "curves/CursorBroadcast.h"
#include "curves/Cursors.h"
#include "curves/PanelExtensions.h"
#include "curves/StatGridRows.h"
#include "curves/ValueReadouts.h"

namespace qor {

void InstallStatisticsExtensions() {
    TPanelExtensions& x = PanelExtensions;
    x.CursorStatistics = [] { CursorStatistics(); };
    x.FillStatGrid = [] { FillStatGrid(); };
    x.BroadcastCursorTime = [] { BroadcastCursorTime(); };
    x.ComposeReadouts = [](QImage& backBuffer) { ComposeReadouts(backBuffer); };
}

}  // namespace qor
