#pragma once
// The items that open the area and view dialogs, the data find and the UTC converter: "System time base
// setup ...", "Set BOOL height and interval..." and "UTC..." in the Setup menu, "Set line width..." and
// "Find data..." in the curve pop-up, the two align dialogs, "Set high lower limit..." and "Area comment"
// in the area pop-up, and "Set width" in the mark pop-up. Each item carries its component name, so that
// the language switch finds it.
class QMainWindow;

namespace qor {

class TMainCommandMenus;
class TPickerCommands;

void AddViewDialogItems(QMainWindow& window, TMainCommandMenus& menus, TPickerCommands& pickers);

}  // namespace qor
