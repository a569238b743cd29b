#pragma once
// Saving the arrangement as an analysis template from a window: the open template is written again
// without asking; otherwise a save dialog asks for the name first (proposing "Untitled", .qor files, starting
// in the folder of the last template). A failed save is reported in a box and the old file is kept.
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace qor {

// Asks for the name of a new template: the chosen file, or empty when the user cancelled. Replaceable so
// that tests choose without a dialog; an empty function restores the save dialog.
using TAnalysisFileChooser = std::function<std::string(QWidget* parent, const std::string& title)>;
void SetAnalysisSaveFileChooser(TAnalysisFileChooser chooser);

// True when the template was written; false when the user cancelled or the save failed. The template
// flag is 1 from the 3D view and 0 from the main window. A newly named template becomes the open one, its
// folder the dialog's next start folder, and the window caption shows its name.
bool SaveAnalysisFile(QWidget* window, uint8_t templateFlag, const std::string& title);

}  // namespace qor
