#pragma once
// Values the main window sets at its creation and first showing, read by its commands.
#include <cstdint>

#include "datasources/MessageBoxHook.h"

namespace qor {

extern TOwnerWindow MainWindowHandle;  // owner of the message boxes of the other windows; 0 before creation
extern double ExportTimeBase;          // ms; 10.0 from the creation on (area-data exports)
extern double PlayStep;                // ms of playback per tick; 150.0
extern double PlayStepBase;            // ms step of the accelerate and decelerate commands; 25.0
extern int32_t ScreenCentreTop;        // (screen height - 410) div 2, kept in analysis templates
extern int32_t ScreenCentreLeft;       // (screen width - 993) div 2

}  // namespace qor
