// The entries of the windows module, registered as the module (or a program linking its code) is loaded.
#include <QDialog>
#include <QObject>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

#include "analysis/FirDesignWindow.h"
#include "analysis/OpenGLSurface.h"
#include "analysis/View3DWindow.h"
#include "app/WindowModule.h"
#include "app/windows/PrintedPictures.h"
#include "curves/PanelState.h"
#include "curves/panel/PanelA.h"
#include "mill/oilfilm/OilFilmWindow.h"
#include "mill/oilfilm/SurfaceWindow.h"
#include "mill/stiffness/StretchFitWindow.h"
#include "model/CurveModel.h"
#include "platform/QtDialogTexts.h"

namespace qor {

namespace {

constexpr float kSurfaceYFactor = 0.96f;

// The windows drawn with OpenGL say so and stay closed where it cannot draw.
void ShowModuleView3D(QWidget* owner) {
    if (!CheckOpenGLSurface(owner)) return;
    View3DWindow(owner)->ShowFromMainWindow();
}

void ShowModuleFirDesign(QWidget* owner) {
    static QPointer<TFormFilter> firDesign;
    if (firDesign == nullptr) firDesign = new TFormFilter(owner);
    firDesign->exec();
}

void ShowModuleOilFilmFit(QWidget* owner) {
    if (!CheckOpenGLSurface(owner)) return;
    OilFilmWindow(owner)->exec();
}

void ShowModuleStretchFit(QWidget* owner) {
    StretchFitWindow(owner)->exec();
}

// Refuses an area without three numeric curves of equal shown length (a message), and says so where OpenGL
// cannot draw; otherwise rescales the area, fills the surface view and shows it.
void ShowModuleSurfaceView(QWidget* owner, TPanelA* panel) {
    const int area = SelectedArea;
    TfrmSurface* surface = SurfaceWindow(owner);
    if (!IsValidArea(area) || SurfaceAreaRefusal(area) != 0) {
        surface->FillFromArea(area);  // shows the refusal
        return;
    }
    if (!CheckOpenGLSurface(owner)) return;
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

// Made on first use; keeps its setup from one print to the next and goes with the window that printed.
QPrinter& WindowPrinter(QWidget* window) {
    static std::unique_ptr<QPrinter> printer;
    if (printer == nullptr) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QObject::connect(window, &QObject::destroyed, [] { printer.reset(); });
    }
    return *printer;
}

void PrintModuleWindowPicture(QWidget* window, const QImage& picture) {
    QPrinter& target = WindowPrinter(window);
    PrepareLandscapeA4(target);
    if (!target.isValid()) return;  // no usable printer: nothing to say
    const auto dialog = QtDialogOfTheMoment<QPrintDialog>(window, &target);
    if (dialog->exec() != QDialog::Accepted) return;
    PrintPicture(target, picture);
}

void ShowModulePrintSetup(QWidget* window) {
    QtDialogOfTheMoment<QPageSetupDialog>(window, &WindowPrinter(window))->exec();
}

const TWindowModule kModuleWindows{ShowModuleView3D,         ShowModuleFirDesign, ShowModuleOilFilmFit,
                                   ShowModuleStretchFit,     CreateFilmTable,     ShowModuleSurfaceView,
                                   PrintModuleWindowPicture, ShowModulePrintSetup};

[[maybe_unused]] const bool kModuleWindowsRegistered = (RegisterWindowModule(&kModuleWindows), true);

}  // namespace

}  // namespace qor
