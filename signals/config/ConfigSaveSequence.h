#pragma once
// The save sequence of the configuration commands: a dated copy of the Config.csv the configuration was
// read from, the configuration written over it, and, when the user agrees to end the running recording
// server, the switch to the file just written (the server ended, monitoring off, the file read again).
// What happened is told to the user afterwards. Tests drive it with their own question and report.
#include <functional>
#include <string>

#include "datasources/MessageBoxHook.h"

namespace qor {

// The file a save writes: the Config.csv the configuration was read from; when it was not read from a
// Config.csv, the one in the server folder (which is the program folder unless another was selected).
std::string ConfigCsvSaveTarget();

struct TConfigSaveCalls {
    // Asked once, and only while a recording server runs, with the question text: true (Yes, the
    // default) ends the server and reads the file again; false leaves the server recording.
    std::function<bool(const std::string& question)> AskEndServer;
    // Tells the user what happened (a write failure too).
    std::function<void(const std::string& text, TMessageIcon icon)> Report;
};

enum class TConfigSaveOutcome {
    WriteFailed,   // nothing switched; the old file is as it was
    ServerKept,    // the file is written; the running server keeps its configuration
    Reloaded,      // the file is written and read again (a running server was ended)
    ReloadFailed,  // the file is written, the server ended, but reading the file again failed
};

// The whole sequence on `fileName`; `now` is the local date-time of the save (it names the copy).
TConfigSaveOutcome SaveConfigurationSequence(const std::string& fileName, double now,
                                             const TConfigSaveCalls& calls);

}  // namespace qor
