#pragma once
// A report as the windows run it: the busy cursor while its pictures are drawn, and once the user has
// named the document a progress window that stays until the document is written, so that the program
// never looks frozen.
#include <functional>
#include <string>

#include "mill/WordReport.h"

namespace qor {

// Holds the busy cursor for as long as it lives.
class TReportBusyCursor {
public:
    TReportBusyCursor();
    ~TReportBusyCursor();
    TReportBusyCursor(const TReportBusyCursor&) = delete;
    TReportBusyCursor& operator=(const TReportBusyCursor&) = delete;
};

// RunWordReport with the progress window; the save question goes to the installed hook or the dialog.
TReportOutcome RunReportWithProgress(const TWordReport& report, std::string* savedPath = nullptr);

}  // namespace qor
