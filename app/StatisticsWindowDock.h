#pragma once
// The statistics grid window docked at the bottom of the main window, wired to the curve panel.
class QDockWidget;

namespace qor {

class TPanelA;

// Creates the window once (frmSingalGrid), puts it into the dock, gives it the saved column widths and
// keeps them up to date, and installs its navigator hooks on the panel.
void DockStatisticsWindow(QDockWidget* dock, TPanelA* panel);

}  // namespace qor
