#pragma once
// The one sequence by which every command writes the server's Config.csv ("Save all to Config.csv", the
// editors' save buttons, "Delete this connection and save", and "Save config as..." or "Export
// Connection..." when the chosen file is that Config.csv):
//   1. what the save replaces is named before anything is written: a file the configuration did not come
//      from (a data file's configuration, an import, another folder's file) is replaced only when the user
//      agrees (No is the default), and a file changed on disk since it was read is read again, overwritten
//      or left alone as the user chooses;
//   2. a dated copy of the old file, then the configuration written over it, keeping every field that did
//      not change; a failure says that nothing was saved;
//   3. when the user agrees to end the running recording server, the switch to the file just written (the
//      server ended, monitoring off, the file read again); a file the running server does not read (another
//      folder's) is not worth ending it: the server is left recording. With no server running, the trees
//      that show opened data files keep them (the file is not read again: that would close them).
// What happened is told to the user afterwards. Tests drive it with their own questions and report.
#include <functional>
#include <string>

#include "datasources/MessageBoxHook.h"
#include "model/Systems.h"

namespace qor {

// The file a save writes: the Config.csv the configuration was read from; when it was not read from a
// Config.csv, the one in the server folder (which is the program folder unless another was selected).
std::string ConfigCsvSaveTarget();
// True for the Config.csv the recording server of the server folder reads (the program folder's when no
// server folder is set): only a save of that file asks to end a running server.
bool IsRecordingServerConfigCsv(const std::string& fileName);
// True for the Config.csv files the program and the recording server read (the save target, the server
// folder's and the program folder's): a command that writes one of them goes through the sequence.
bool IsServedConfigCsv(const std::string& fileName);

// The answers to a file changed on disk since it was read.
enum class TChangedFileChoice { ReadAgain, Overwrite, Cancel };

struct TConfigSaveCalls {
    // Asked before a file that the configuration did not come from is replaced: true replaces it; a
    // missing call counts as No.
    std::function<bool(const std::string& question)> AskReplace;
    // Asked when the file was changed on disk since the configuration was read from it; a missing call
    // counts as Cancel.
    std::function<TChangedFileChoice(const std::string& question)> AskChangedOnDisk;
    // Reads the file into the configuration again (the changes in memory are dropped); true when read.
    std::function<bool(const std::string& fileName)> ReadAgain;
    // Asked once, and only while a recording server runs, with the question text: true (Yes, the
    // default) ends the server and reads the file again; false leaves the server recording.
    std::function<bool(const std::string& question)> AskEndServer;
    // Tells the user what happened (a refusal or a failure too).
    std::function<void(const std::string& text, TMessageIcon icon)> Report;
};

enum class TConfigSaveOutcome {
    Cancelled,     // the user kept the file: nothing was written
    ReadAgain,     // the file changed on disk was read again instead: nothing was written
    WriteFailed,   // nothing written, nothing switched; the old file is as it was
    Written,       // a file other than the served Config.csv, or one the running server does not read
    ServerKept,    // the file is written; the running server keeps its configuration
    Reloaded,      // the file is written and read again (a running server was ended)
    ReloadFailed,  // the file is written, the server ended, but reading the file again failed
};

// The sequence on `fileName` for the working configuration, or for `other` (a data file's table, or one
// connection of it): a table that is not the working configuration always counts as not read from the
// file. `now` is the local date-time of the save (it names the copy).
TConfigSaveOutcome SaveConfigurationSequence(const std::string& fileName, double now,
                                             const TConfigSaveCalls& calls, TConfiguration* other = nullptr);

// A command that writes a table to a file the user chose: the served Config.csv goes through the
// sequence; any other file is written as it is, and a failure says that nothing was saved.
TConfigSaveOutcome SaveConfigurationFile(const std::string& fileName, TConfiguration& table, double now,
                                         const TConfigSaveCalls& calls);

}  // namespace qor
