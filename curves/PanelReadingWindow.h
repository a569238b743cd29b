#pragma once
// Report, fit and evaluation windows read the curves of the panel while they are open: a data load under
// them would make their result one of other data. Such a window is marked once; while it is visible it
// counts in PanelReadingWindows (CoordinationFlags.h), and the report jobs wait until none is.
class QWidget;

namespace qor {

// Counts the window in PanelReadingWindows whenever it is shown, until it is hidden or destroyed.
void MarkPanelReadingWindow(QWidget* window);

}  // namespace qor
