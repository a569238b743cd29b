#pragma once
// Marks one area's drawing as running (CurveDrawBusy, and the busy cursor while the view is paused) for
// the lifetime of the guard, so that every way out of a drawer clears it again.
#include "curves/PanelExtensions.h"
#include "datasources/CoordinationFlags.h"

namespace qor {

class TDrawingArea {
public:
    TDrawingArea() : busyCursor_(ViewPaused && PanelExtensions.SetBusyCursor) {
        CurveDrawBusy = true;
        if (busyCursor_) PanelExtensions.SetBusyCursor(true);
    }
    ~TDrawingArea() {
        CurveDrawBusy = false;
        if (busyCursor_ && PanelExtensions.SetBusyCursor) PanelExtensions.SetBusyCursor(false);
    }
    TDrawingArea(const TDrawingArea&) = delete;
    TDrawingArea& operator=(const TDrawingArea&) = delete;

private:
    bool busyCursor_;
};

}  // namespace qor
