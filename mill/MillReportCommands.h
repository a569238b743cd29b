#pragma once
// The report commands of the area pop-up: the cylinder tests of its "Report" submenu and the strip quality
// report. Each entry names its menu item (component name and design caption) and what it runs on the
// selected area; the main window only places them.
#include <functional>
#include <vector>

class QWidget;

namespace qor {

struct TMillReportCommand {
    const char* Item;
    const char* Caption;
    std::function<void()> Run;
};

// The items of the cylinder test submenu ("Cylindertestreport1"), in menu order; mainWindow owns the
// messages of the simple tests.
std::vector<TMillReportCommand> CylinderReportCommands(QWidget* mainWindow);
// "Report1": the strip quality report of the selected area.
TMillReportCommand StripQualityReportCommand(QWidget* mainWindow);

}  // namespace qor
