#include "app/MainWindowGlobals.h"

namespace qor {

TOwnerWindow MainWindowHandle = 0;
double ExportTimeBase = 10.0;
double PlayStep = 150.0;
double PlayStepBase = 25.0;
int32_t ScreenCentreTop = 0;
int32_t ScreenCentreLeft = 0;

}  // namespace qor
