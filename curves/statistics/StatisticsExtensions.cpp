/*
 * Fills the panel's hook table with thin calls to the statistics functions, so the panel can reach
 * them without including their headers. The lambdas capture nothing, so installing again just sets
 * equal hooks.
 */
#include "curves/statistics/StatisticsExtensions.h"

#include "curves/PanelExtensions.h"
#include "curves/statistics/CursorBroadcast.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/StatGridRows.h"
#include "curves/statistics/ValueReadouts.h"

namespace qor {

void InstallStatisticsExtensions() {
    TPanelExtensions& x = PanelExtensions;
    x.CursorStatistics = [] { CursorStatistics(); };
    x.FillStatGrid = [] { FillStatGrid(); };
    x.StatGridShowsView = [] { return StatGridShowsView(); };
    x.BroadcastCursorTime = [] { BroadcastCursorTime(); };
    x.ComposeReadouts = [](QImage& backBuffer) { ComposeReadouts(backBuffer); };
}

}  // namespace qor
