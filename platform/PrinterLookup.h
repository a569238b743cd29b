#pragma once
// The printers of the desktop, asked of the print system (CUPS) the way the office suite that prints the
// reports asks it. The library is opened on the first question; without it there is no printer to print on.
#include <string>

namespace qor {

// The printer a print goes to: the default destination, else the only one there is. Empty when the print
// system knows none (or is not installed or not running).
std::string DefaultPrinterName();

}  // namespace qor
