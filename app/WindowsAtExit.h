#pragma once
// The windows that no other window owns are freed when the program ends. The tool windows that stand on
// their own beside the main window are made on first use and kept, with what they show, until the program
// ends; so is a dialog made without an owner. The program block frees every window that is left once the
// main window has gone, whatever made it, so that no window outlives the program unfreed. Closing the main
// window closes those standing on their own beside it, so that the program ends with it.

class QWidget;

namespace qor {

// Closes every shown top-level widget without a parent other than the main window (a window it owns closes
// with it anyway).
void CloseWindowsBeside(const QWidget* mainWindow);

// Deletes every top-level widget that has no parent (and with it its children and the windows it owns).
// Call it after the main window is gone, while the application object still exists.
void FreeWindowsLeftAtExit();

}  // namespace qor
