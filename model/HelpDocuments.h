#pragma once
// The help documents of the Help menu: the help and the manual, as PDF, compiled HTML help or old help
// files, looked for beside the program and in the drive folders "c:\", "d:\" and "w:\" (mapped as every
// Windows path of the program is, see platform/PlatformPaths.h), and handed to the desktop to show.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The base names the Help menu asks for: the Simplified Chinese documents while CurrentLang is 1, the
// English ones otherwise ("qor_help" / "qor_help_English", "qor_manual" / "qor_manual_English").
std::string HelpDocumentName();
std::string ManualDocumentName();

// The files tried for a base name (surrounding blanks removed), in order: ".pdf", ".chm" and ".hlp", each in
// the program folder, then in the drive folders of c:, d: and w:. Empty for an empty base name.
std::vector<std::string> HelpDocumentCandidates(std::string_view baseName);

// Shows one document; true when the desktop accepted it. The default hands the file to
// QDesktopServices::openUrl; tests give their own, an empty function restores the default.
using THelpDocumentOpener = std::function<bool(const std::string& fileName)>;
void SetHelpDocumentOpener(THelpDocumentOpener opener);

// Opens the first candidate that exists and that the desktop accepts. Returns the file opened, or an empty
// text when none could be shown (nothing else is reported).
std::string OpenHelpDocument(std::string_view baseName);

}  // namespace qor
