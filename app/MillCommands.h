#pragma once
// The main window's commands of the rolling-mill tools: the oil-film fit window ("Stretch FitA..."), the
// stretch fit window ("Stretch FitB..."), "Create film table", the stiffness trace report and the oil-film
// surface view of the selected area ("3D Surface").
class QWidget;

namespace qor {

class TPanelA;

void ShowOilFilmFitWindow(QWidget* owner);
void ShowStretchFitWindow(QWidget* owner);
void CreateFilmTableCommand(QWidget* owner);
void ShowStiffnessTraceWindow(QWidget* owner);
// Refuses an area without three numeric curves of equal shown length (a message); otherwise rescales the
// area, fills the surface view and shows it.
void ShowSurfaceView(QWidget* owner, TPanelA* panel);

}  // namespace qor
