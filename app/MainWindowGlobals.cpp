/*
 * Gives the main window's shared values their storage and starting contents.
 */
#include "app/MainWindowGlobals.h"

namespace qor {

TOwnerWindow MainWindowHandle = 0;
double ExportTimeBase = 10.0;

}  // namespace qor
