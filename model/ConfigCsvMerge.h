#pragma once
// A save of Config.csv changes only what the user changed. Each load remembers what the configuration in
// memory stands for: the table it gave, the Config.csv it came from (that file, or the Config.csv beside
// the server's online.cfg) and that file's text as it was read. A save over that file writes the
// remembered text again with only the fields that differ from the remembered table rewritten, field by
// field, split by the reader's own tokenizer (model/ConfigCsv.h); every other byte stays. A configuration
// that did not come from the file it is saved to is written whole, as the writer lays it out.
#include <string>

#include "model/Systems.h"

namespace qor {

// The configuration as a load gave it (after the setup), or as the last save wrote it, with the Config.csv
// it stands for and that file's text (read from the disk when `fileText` is null; a missing file has none).
void RememberConfigurationAsLoaded(const TConfiguration& configuration, const std::string& configCsvFile,
                                   const std::string* fileText = nullptr);
void ForgetConfigurationAsLoaded();

// What a save of `configuration` to `fileName` would replace.
struct TConfigCsvSaveState {
    bool TargetExists = false;
    int TargetConnections = 0;   // connections the file holds now, counted as the reader counts them
    bool FromTarget = false;     // the configuration is the one read from this file (edits included)
    bool ChangedOnDisk = false;  // FromTarget, and the file is no longer the text that was read
};
TConfigCsvSaveState ConfigCsvSaveState(const std::string& fileName, const TConfiguration& configuration);

// True when the two names lead to the same file (also when it does not exist yet).
bool SameConfigFile(const std::string& a, const std::string& b);

// The text a save of the configuration's connections 1..ConnectionCount writes to `fileName`.
std::string ConfigCsvTextToSave(const std::string& fileName, TConfiguration& configuration);

}  // namespace qor
