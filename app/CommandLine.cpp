/*
 * Sorts command-line arguments by file extension and leaves the outcome in four globals for code
 * that runs later. ApplyCommandLineArgument has to run first, because ApplyCommandLineTemplate
 * takes a template only when CmdLineKind already names a data file. Both store a template's path
 * and its folder together.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cctype>

#include "model/SystemInformationKey.h"
#include "model/UnitLang.h"

namespace qor {

uint8_t CmdLineKind = kCmdLineNone;
std::string CmdLineDataFile;
std::string CmdLineAnalysisFile;
std::string CmdLineAnalysisFolder;

namespace {

constexpr int kNotAQorFileKey = 21;       // Message 21 " is not a QOR file!"

// The size check comes first: stepping back by more than the length of the text would point before
// its start.
bool EndsWithNoCase(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) {
                          // std::tolower is undefined for negative values, which bytes above 127
                          // have where char is signed.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

}  // namespace

TCmdLineKind ClassifyCommandLineFile(const std::string& argument) {
    if (EndsWithNoCase(argument, ".dat") || EndsWithNoCase(argument, ".datx")) return kCmdLineDataFile;
    if (EndsWithNoCase(argument, ".qor")) return kCmdLineAnalysisFile;
    if (EndsWithNoCase(argument, ".dmc")) return kCmdLineMimicScreen;
    return kCmdLineUnsupported;
}

std::string CommandLineFileFolder(const std::string& argument) {
    const size_t end = argument.find_last_of("\\/:");
    if (end == std::string::npos) return {};
    // The separator found is kept, so "C:t.qor" gives "C:" and "D:/x/t.qor" gives "D:/x/".
    std::string folder = argument.substr(0, end + 1);
    for (size_t at = folder.find("\\\\"); at != std::string::npos; at = folder.find("\\\\", at + 1))
        folder.erase(at, 1);
    return folder;
}

std::string UnsupportedFileMessage(const std::string& argument) {
    return "\"" + argument + "\"" + MessageBoxText(LangSection::Message, kNotAQorFileKey) +
           " is not supported by " + MessageBoxText(LangSection::SoftName, 0) + ".exe. ";
}

TCmdLineKind ApplyCommandLineArgument(TOwnerWindow owner, const std::string& argument) {
    if (argument.empty()) return kCmdLineNone;
    const TCmdLineKind kind = ClassifyCommandLineFile(argument);
    switch (kind) {
        case kCmdLineDataFile:
            CmdLineDataFile = argument;
            break;
        case kCmdLineAnalysisFile:
            CmdLineAnalysisFile = argument;
            CmdLineAnalysisFolder = CommandLineFileFolder(argument);
            break;
        case kCmdLineMimicScreen:
            break;
        default:
            ShowMessageBox(owner, MessageBoxText(LangSection::Message, kSystemInformationKey),
                           UnsupportedFileMessage(argument), TMessageIcon::Warning);
            // Leaves before CmdLineKind is stored, so a refused file changes none of the globals.
            return kind;
    }
    CmdLineKind = kind;
    return kind;
}

bool ApplyCommandLineTemplate(const std::string& argument) {
    if (CmdLineKind != kCmdLineDataFile || ClassifyCommandLineFile(argument) != kCmdLineAnalysisFile)
        return false;
    // CmdLineKind stays kCmdLineDataFile, so the data file is still the one to open and the
    // template only accompanies it.
    CmdLineAnalysisFile = argument;
    CmdLineAnalysisFolder = CommandLineFileFolder(argument);
    return true;
}

}  // namespace qor
