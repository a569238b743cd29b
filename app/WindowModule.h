#pragma once
// The windows that need Qt Charts (the stretch fit, the FIR design), OpenGL (the 3D view, the oil-film
// windows) or Qt PrintSupport (print, print setup) live in a module beside the program that is opened when
// one of them is first used: loading those libraries at every start would cost the first window several
// milliseconds, while most sessions never show these windows. Programs that link the module's code (the
// tests) have it registered before `main`.
#include <string>

class QImage;
class QWidget;

namespace qor {

class TPanelA;

struct TWindowModule {
    void (*ShowView3D)(QWidget* owner) = nullptr;
    void (*ShowFirDesign)(QWidget* owner) =
        nullptr;  // the window keeps its design from one showing to the next
    void (*ShowOilFilmFit)(QWidget* owner) = nullptr;
    void (*ShowStretchFit)(QWidget* owner) = nullptr;
    void (*CreateFilmTable)() = nullptr;  // written by the oil-film window's code
    void (*ShowSurfaceView)(QWidget* owner, TPanelA* panel) = nullptr;
    // The print dialog for the picture, then the picture printed; the printer keeps its setup for the
    // life of the window.
    void (*PrintWindowPicture)(QWidget* window, const QImage& picture) = nullptr;
    void (*ShowPrintSetup)(QWidget* window) = nullptr;
};

// Called by the module's code as it is loaded.
void RegisterWindowModule(const TWindowModule* module);

// The registered module, else the one opened from `path`; nullptr when it cannot be opened or registers
// nothing (the reason in `error`). A failed opening is tried again at the next call.
const TWindowModule* OpenWindowModule(const std::string& path, std::string& error);

// The module beside the program; where it cannot be opened, a message box owned by `owner` says why and
// the result is nullptr.
const TWindowModule* WindowModule(QWidget* owner);

}  // namespace qor
