#pragma once
// The one road by which a reason the system gives (an errno, a std::error_code, a Qt device's errorString())
// reaches a text the user is shown. The system speaks its own locale's language in its own encoding (UTF-8);
// the program's texts are in the chosen language's code page (Windows-1252, GBK). A reason goes through
// SystemReason() before it joins such a text: the common reasons come from the program's text table in the
// chosen language, any other is converted into the chosen language's code page.
#include <QString>

#include <string>
#include <system_error>

namespace qor {

// What the program above installs (at start-up): the text table's words for an errno in the chosen
// language ("" when the table has none), and the conversion of a system text into the chosen code page.
struct TSystemReasonHooks {
    std::string (*TableText)(int error) = nullptr;
    std::string (*ToShownText)(const QString& text) = nullptr;
};
void SetSystemReasonHooks(const TSystemReasonHooks& hooks);
const TSystemReasonHooks& SystemReasonHooks();

// The reason of an errno value.
std::string SystemReason(int error);
// The reason of a std::error_code (the generic and system categories by their errno value).
std::string SystemReason(const std::error_code& error);
// A reason Qt gives as text (QFileDevice::errorString() and the like).
std::string SystemReason(const QString& reason);
// The one conversion of a file name as the system spells it (its 8-bit encoding, UTF-8) for a shown text:
// in the chosen language's code page where that holds the name, else the name itself between the name
// marks of platform/CodePage.h, which the widgets decode as the system does. Every file name that joins a
// shown text (a box, a title, the log, a job's result) goes through here.
std::string ShownFileName(const std::string& fileName);

}  // namespace qor
