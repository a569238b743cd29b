#pragma once
// The signal tree as the lower layers reach it: the group builds and the tree refresh that the data-file
// opening and the configuration loads call, and the panel's view of the tree (marked signals, the drag-tip
// window, clearing the selection). The application installs both at start-up.
#include <memory>

namespace qor {

class TForm5;
class TfrmDragTipAI;
class TPanelA;

// Installs the hooks for the window and its drag-tip window and wires the panel to them; Uninstall takes
// them back (before the windows go).
void InstallSignalTree(TForm5& window, TfrmDragTipAI& dragTip, TPanelA& panel);
void UninstallSignalTree();

}  // namespace qor
