#pragma once
// Values the main window sets at its creation and first showing, read by its commands.
#include <cstdint>

#include "curves/templates/TemplateViewSettings.h"  // ScreenCentreTop, ScreenCentreLeft
#include "datasources/MessageBoxHook.h"

namespace qor {

extern TOwnerWindow MainWindowHandle;  // owner of the message boxes of the other windows; 0 before creation
extern double ExportTimeBase;          // ms; 10.0 from the creation on (area-data exports)
// PlayStep and PlayStepBase belong to the panel's playback (curves/commands/PanelPlayback.h).

}  // namespace qor
