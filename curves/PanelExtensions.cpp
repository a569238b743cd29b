/*
 * Holds the panel's hook table and refreshes the cursor statistics before the grid, skipping unset
 * hooks; it may set StatGridDirty but leaves clearing it to other code.
 */
#include "curves/PanelExtensions.h"

#include "curves/PanelState.h"

namespace qor {

TPanelExtensions PanelExtensions;

void RefreshCursorStatistics() {
    const TPanelExtensions& x = PanelExtensions;
    if (!StatGridDirty && x.StatGridShowsView && !x.StatGridShowsView()) StatGridDirty = 1;
    if (ShowX1X2) {
        if (x.CursorStatistics) x.CursorStatistics();
        if (x.FillStatGrid) x.FillStatGrid();
    } else if (StatGridDirty && x.FillStatGrid) {
        x.FillStatGrid();
    }
}

}  // namespace qor
