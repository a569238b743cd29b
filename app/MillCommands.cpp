#include "app/MillCommands.h"

#include <QWidget>

#include "curves/PanelState.h"
#include "curves/panel/PanelA.h"
#include "mill/WordReport.h"
#include "mill/oilfilm/OilFilmWindow.h"
#include "mill/oilfilm/SurfaceWindow.h"
#include "mill/stiffness/StiffnessTraceWindow.h"
#include "mill/stiffness/StretchFitWindow.h"
#include "model/CurveModel.h"

namespace qor {

namespace {

constexpr float kSurfaceYFactor = 0.96f;

}  // namespace

void ShowOilFilmFitWindow(QWidget* owner) {
    ReportOwnerWindow = reinterpret_cast<TOwnerWindow>(owner);
    OilFilmWindow(owner)->exec();
}

void ShowStretchFitWindow(QWidget* owner) {
    ReportOwnerWindow = reinterpret_cast<TOwnerWindow>(owner);
    StretchFitWindow(owner)->exec();
}

void CreateFilmTableCommand() {
    CreateFilmTable();
}

void ShowStiffnessTraceWindow(QWidget* owner) {
    StiffnessTraceWindow(owner)->exec();
}

void ShowSurfaceView(QWidget* owner, TPanelA* panel) {
    ReportOwnerWindow = reinterpret_cast<TOwnerWindow>(owner);
    const int area = SelectedArea;
    TfrmSurface* surface = SurfaceWindow(owner);
    if (!IsValidArea(area) || SurfaceAreaRefusal(area) != 0) {
        surface->FillFromArea(area);  // shows the refusal
        return;
    }
    AreaSettings[area].RescaleOnce = 1;
    for (int slot = 1; slot <= kSlotsPerArea; ++slot) CurveSlots[area][slot].VerticalOffset = 0;
    AreaYFactors[area] = kSurfaceYFactor;
    AreaDirty[area] = 1;
    if (panel != nullptr) panel->AllRefresh();
    if (!surface->FillFromArea(area)) return;
    if (SelectedArea > AreaCount) SelectedArea = AreaCount;
    surface->ViewReady = false;
    surface->exec();
}

}  // namespace qor
