#include "app/MainWindowGlobals.h"

namespace qor {

TOwnerWindow MainWindowHandle = 0;
double ExportTimeBase = 10.0;
int32_t ScreenCentreTop = 0;
int32_t ScreenCentreLeft = 0;

}  // namespace qor
