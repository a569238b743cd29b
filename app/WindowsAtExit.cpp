#include "app/WindowsAtExit.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace qor {

namespace {

// The top-level widgets without a parent, each held while it exists.
std::vector<QPointer<QWidget>> ownerlessWindows() {
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->parentWidget() == nullptr) windows.emplace_back(window);
    return windows;
}

}  // namespace

void CloseWindowsBeside(const QWidget* mainWindow) {
    for (const QPointer<QWidget>& window : ownerlessWindows())
        if (window != nullptr && window != mainWindow && window->isVisible()) window->close();
}

void FreeWindowsLeftAtExit() {
    // Freeing one window may free others it owns: each is taken only while it still exists.
    for (const QPointer<QWidget>& window : ownerlessWindows()) delete window.data();
}

}  // namespace qor
