/*
 * Forwards the rolling-mill commands to the window module found for the owner; without a module
 * they open nothing. The stiffness trace alone is run directly.
 */
#include "app/MillCommands.h"

#include <QWidget>

#include "app/WindowModule.h"
#include "mill/WordReport.h"
#include "mill/stiffness/StiffnessTraceWindow.h"

namespace qor {

void ShowOilFilmFitWindow(QWidget* owner) {
    // Set before the window opens, and also when no module is found.
    ReportOwnerWindow = reinterpret_cast<TOwnerWindow>(owner);
    if (const TWindowModule* module = WindowModule(owner)) module->ShowOilFilmFit(owner);
}

void ShowStretchFitWindow(QWidget* owner) {
    ReportOwnerWindow = reinterpret_cast<TOwnerWindow>(owner);
    if (const TWindowModule* module = WindowModule(owner)) module->ShowStretchFit(owner);
}

void CreateFilmTableCommand(QWidget* owner) {
    if (const TWindowModule* module = WindowModule(owner)) module->CreateFilmTable();
}

void ShowStiffnessTraceWindow(QWidget* owner) {
    // exec() is modal: the call returns once the window is closed.
    StiffnessTraceWindow(owner)->exec();
}

void ShowSurfaceView(QWidget* owner, TPanelA* panel) {
    ReportOwnerWindow = reinterpret_cast<TOwnerWindow>(owner);
    if (const TWindowModule* module = WindowModule(owner)) module->ShowSurfaceView(owner, panel);
}

}  // namespace qor
