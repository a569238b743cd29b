/*
 * Finds a help document on disk and shows it. The base name, which depends on CurrentLang, is
 * expanded into a list of full paths, and the list is walked until a file exists and the opener
 * accepts it; a refused file does not end the search. The opener is one process-wide setting, read
 * at each call.
 */
#include "model/HelpDocuments.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <filesystem>
#include <system_error>
#include <utility>

#include "model/ClientSettings.h"
#include "model/UnitLang.h"
#include "platform/PlatformPaths.h"

namespace qor {

namespace {

THelpDocumentOpener& openerSetting() {
    static THelpDocumentOpener opener;
    return opener;
}

bool openWithDesktop(const std::string& fileName) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(fileName.c_str())));
}

// The casts to unsigned char keep bytes from 0x80 up, as in UTF-8 names, from comparing as
// negative and being cut off as blanks.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::string HelpDocumentName() {
    return CurrentLang == 1 ? "qor_help" : "qor_help_English";
}

std::string ManualDocumentName() {
    return CurrentLang == 1 ? "qor_manual" : "qor_manual_English";
}

std::vector<std::string> HelpDocumentCandidates(std::string_view baseName) {
    std::vector<std::string> candidates;
    const std::string_view name = trimmed(baseName);
    if (name.empty()) return candidates;
    const std::string folders[] = {mapWindowsPath(ProgramFolder()), mapWindowsPath("c:\\"),
                                   mapWindowsPath("d:\\"), mapWindowsPath("w:\\")};
    // The extension is the outer loop, so a PDF on w: comes before a .chm beside the program.
    for (const char* extension : {".pdf", ".chm", ".hlp"}) {
        for (const std::string& folder : folders) {
            candidates.push_back((std::filesystem::path(folder) / (std::string(name) + extension)).string());
        }
    }
    return candidates;
}

void SetHelpDocumentOpener(THelpDocumentOpener opener) {
    openerSetting() = std::move(opener);
}

std::string OpenHelpDocument(std::string_view baseName) {
    const THelpDocumentOpener& opener = openerSetting();
    for (const std::string& candidate : HelpDocumentCandidates(baseName)) {
        std::error_code error;
        // With the error code a path that cannot be examined counts as no file and nothing is
        // thrown.
        if (!std::filesystem::is_regular_file(candidate, error)) continue;
        if (opener ? opener(candidate) : openWithDesktop(candidate)) return candidate;
    }
    return {};
}

}  // namespace qor
