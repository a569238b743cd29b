#pragma once
// The program's one optional command-line file: a data file (".dat", ".datx") is opened when the main
// window first paints, an analysis template (".qor") is applied then, a mimic screen (".dmc") is accepted
// and not opened, and any other file is refused with a warning box. The first argument counts; the
// extension is compared without regard to letter case. An analysis template may follow a data file.
#include <cstdint>
#include <string>

#include "datasources/MessageBoxHook.h"

namespace qor {

enum TCmdLineKind : uint8_t {
    kCmdLineNone = 0,  // no argument, or already handled
    kCmdLineDataFile = 1,
    kCmdLineAnalysisFile = 2,
    kCmdLineMimicScreen = 3,
    kCmdLineUnsupported = 255,  // refused; never stored in CmdLineKind
};

extern uint8_t CmdLineKind;  // what the first paint still has to do
extern std::string CmdLineDataFile;
extern std::string CmdLineAnalysisFile;
extern std::string CmdLineAnalysisFolder;  // the template's folder with its trailing separator

// The kind of a file by its name: the last 4 characters ".dat", ".qor" or ".dmc", or the last 5 ".datx".
TCmdLineKind ClassifyCommandLineFile(const std::string& argument);

// The folder of a file name with its trailing separator ("\" or "/"), doubled backslashes made single;
// empty when the name holds no folder.
std::string CommandLineFileFolder(const std::string& argument);

// The warning text for a file that is not supported: "\"f.txt\" is not a QOR file! is not supported by
// QORClient.exe. ", in the language of the message boxes.
std::string UnsupportedFileMessage(const std::string& argument);

// Classifies the first argument and stores what the first paint needs; an unsupported file gets the
// warning box owned by `owner`. An empty argument does nothing. Returns the kind.
TCmdLineKind ApplyCommandLineArgument(TOwnerWindow owner, const std::string& argument);

// A second argument: an analysis template after a data file is applied once the data file is open, so
// that the data show in the template's arrangement. Anything else is ignored. True when taken.
bool ApplyCommandLineTemplate(const std::string& argument);

}  // namespace qor
