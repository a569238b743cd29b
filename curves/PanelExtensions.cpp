#include "curves/PanelExtensions.h"

#include "curves/PanelState.h"

namespace qor {

TPanelExtensions PanelExtensions;

void RefreshCursorStatistics() {
    const TPanelExtensions& x = PanelExtensions;
    if (ShowX1X2) {
        if (x.CursorStatistics) x.CursorStatistics();
        if (x.FillStatGrid) x.FillStatGrid();
    } else if (StatGridDirty && x.FillStatGrid) {
        x.FillStatGrid();
    }
}

}  // namespace qor
