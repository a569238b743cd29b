#include "signals/config/ConfigSaveSequence.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "datasources/ConfigurationSource.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SignalGroupHooks.h"
#include "model/ConfigCsvMerge.h"
#include "model/ConfigCsvWriter.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "platform/PlatformPaths.h"
#include "platform/SystemReason.h"
#include "signals/TreeCommandHooks.h"
#include "signals/config/ConfigCommands.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/ConfigTextKeys.h"

namespace qor {

namespace {

constexpr const char* kLogTag = "ConfigSave";

std::string labelText(int key, std::initializer_list<std::string> args) {
    return FillTextArgs(MessageBoxText(LangSection::Label, key), args);
}

bool isCsvFile(const std::string& fileName) {
    return LowerAscii(std::filesystem::path(fileName).extension().string()) == ".csv";
}

// Step 1: what the save replaces, named before anything is written. Returns the outcome that ends the
// sequence here, or none to go on.
std::optional<TConfigSaveOutcome> confirmReplacement(const std::string& fileName, const TConfiguration& table,
                                                     const TConfigSaveCalls& calls) {
    const TConfigCsvSaveState state = ConfigCsvSaveState(fileName, table);
    const auto nothingSaved = [&] {
        if (calls.Report) calls.Report(labelText(kTextNothingSaved, {ShownFileName(fileName)}), TMessageIcon::Information);
        return TConfigSaveOutcome::Cancelled;
    };
    if (state.TargetExists && (!state.FromTarget || &table != &WorkingConfiguration)) {
        // A part of the configuration (one connection exported) written over the file the configuration
        // shown was read from is asked about as such.
        const bool shownFromTarget =
            &table == &WorkingConfiguration ? state.FromTarget
                                            : ConfigCsvSaveState(fileName, WorkingConfiguration).FromTarget;
        const std::string question =
            labelText(shownFromTarget ? kTextReplaceSourceQuestion : kTextReplaceQuestion,
                      {ShownFileName(fileName), std::to_string(state.TargetConnections),
                       std::to_string(std::max(table.ConnectionCount, 0))});
        if (!calls.AskReplace || !calls.AskReplace(question)) return nothingSaved();
        return std::nullopt;
    }
    if (!state.ChangedOnDisk) return std::nullopt;
    const std::string question =
        labelText(kTextChangedOnDiskQuestion, {ShownFileName(fileName), MessageBoxText(LangSection::Label, kTextReadAgain),
                                               MessageBoxText(LangSection::Label, kTextOverwrite)});
    const TChangedFileChoice choice =
        calls.AskChangedOnDisk ? calls.AskChangedOnDisk(question) : TChangedFileChoice::Cancel;
    if (choice == TChangedFileChoice::Overwrite) return std::nullopt;
    if (choice == TChangedFileChoice::ReadAgain && calls.ReadAgain) {
        calls.ReadAgain(fileName);
        return TConfigSaveOutcome::ReadAgain;
    }
    return nothingSaved();
}

// The trees show opened data files, not a Config.csv.
bool showsOpenedDataFiles() {
    return OpenedDataFileCount > 0 && DataSourceMode != kDataSourceConfigCsv;
}

// Step 2: the dated copy and the write; a failure says that nothing was saved.
bool writeWithBackup(const std::string& fileName, TConfiguration& table, double now,
                     const TConfigSaveCalls& calls, std::string& backupNote) {
    const TConfigCsvWrite write = SaveConfigCsvWithBackup(fileName, table, now);
    if (!write.Written) {
        const std::string text =
            write.BackupFailed ? labelText(kTextBackupFailed, {ShownFileName(fileName), ShownFileName(write.BackupName), write.Reason})
                               : labelText(write.HadFile ? kTextWriteFailed : kTextNewFileNotWritten,
                                           {ShownFileName(fileName), write.Reason});
        WriteLogLine(true, kLogTag, 1, text);
        if (calls.Report) calls.Report(text, TMessageIcon::Warning);
        return false;
    }
    // A table other than the working configuration was written: the configuration shown no longer
    // stands for the file.
    if (&table != &WorkingConfiguration) ForgetConfigurationAsLoaded();
    backupNote = write.HadFile ? " " + labelText(kTextBackupKept, {ShownFileName(write.BackupName)}) : "";
    return true;
}

}  // namespace

std::string ConfigCsvSaveTarget() {
    if (DataSourceMode == kDataSourceConfigCsv && !OnlineConfigFileName.empty()) {
        const std::string readFrom = mapWindowsPath(OnlineConfigFileName);
        if (isCsvFile(readFrom)) return readFrom;
    }
    if (!ServerDir.empty()) return mapWindowsPath(ServerDir + "Config.csv");
    return ProgramConfigCsvPath();
}

bool IsRecordingServerConfigCsv(const std::string& fileName) {
    return SameConfigFile(
        fileName, ServerDir.empty() ? ProgramConfigCsvPath() : mapWindowsPath(ServerDir + "Config.csv"));
}

bool IsServedConfigCsv(const std::string& fileName) {
    if (SameConfigFile(fileName, ConfigCsvSaveTarget()) || SameConfigFile(fileName, ProgramConfigCsvPath()))
        return true;
    return !ServerDir.empty() && SameConfigFile(fileName, mapWindowsPath(ServerDir + "Config.csv"));
}

TConfigSaveOutcome SaveConfigurationSequence(const std::string& fileName, double now,
                                             const TConfigSaveCalls& calls, TConfiguration* other) {
    TConfiguration& table = other != nullptr ? *other : WorkingConfiguration;
    if (const std::optional<TConfigSaveOutcome> stop = confirmReplacement(fileName, table, calls))
        return *stop;
    std::string backup;
    if (!writeWithBackup(fileName, table, now, calls, backup)) return TConfigSaveOutcome::WriteFailed;
    const auto report = [&calls](const std::string& text, TMessageIcon icon) {
        if (calls.Report) calls.Report(text, icon);
    };
    const bool serverRunning =
        TreeCommandHooks.RecordingServerRunning && TreeCommandHooks.RecordingServerRunning();
    if (serverRunning && !IsRecordingServerConfigCsv(fileName)) {
        // The switch to the file would end a server that does not read it: the server is left recording,
        // and the configuration shown is the one just written.
        RefreshSignalTrees();
        report(labelText(kTextSavedServerElsewhere, {ShownFileName(fileName)}) + backup, TMessageIcon::Information);
        return TConfigSaveOutcome::Written;
    }
    if (serverRunning && calls.AskEndServer &&
        !calls.AskEndServer(labelText(kTextEndServerQuestion, {ShownFileName(fileName)}))) {
        // The edit stays in memory as it is; the trees show it.
        RefreshSignalTrees();
        report(labelText(kTextSavedServerKept, {ShownFileName(fileName)}) + backup, TMessageIcon::Information);
        return TConfigSaveOutcome::ServerKept;
    }
    if (!serverRunning && showsOpenedDataFiles()) {
        // No server to switch: reading the file again would only close the data files the user has open
        // (their information and curves). The trees keep them, and the message says where the save went.
        RefreshSignalTrees();
        report(labelText(kTextSavedDataFilesKept, {ShownFileName(fileName)}) + backup,
               TMessageIcon::Information);
        return TConfigSaveOutcome::Written;
    }
    const bool loaded = TreeCommandHooks.SwitchConfigFile && TreeCommandHooks.SwitchConfigFile(fileName);
    if (!loaded) {
        report(labelText(kTextSavedReloadFailed, {ShownFileName(fileName)}) + backup, TMessageIcon::Warning);
        return TConfigSaveOutcome::ReloadFailed;
    }
    report(labelText(serverRunning ? kTextSavedServerEnded : kTextSavedAndReloaded, {ShownFileName(fileName)}) + backup,
           TMessageIcon::Information);
    return TConfigSaveOutcome::Reloaded;
}

TConfigSaveOutcome SaveConfigurationFile(const std::string& fileName, TConfiguration& table, double now,
                                         const TConfigSaveCalls& calls) {
    if (IsServedConfigCsv(fileName)) return SaveConfigurationSequence(fileName, now, calls, &table);
    std::string reason;
    bool newFile = false;
    const int count = std::min<int>(table.ConnectionCount, static_cast<int>(table.Connections.size()) - 1);
    if (ReplaceFileText(fileName, BuildConfigCsvText(table.Connections, count), reason, &newFile))
        return TConfigSaveOutcome::Written;
    const std::string text =
        labelText(newFile ? kTextNewFileNotWritten : kTextWriteFailed, {ShownFileName(fileName), reason});
    WriteLogLine(true, kLogTag, 1, text);
    if (calls.Report) calls.Report(text, TMessageIcon::Warning);
    return TConfigSaveOutcome::WriteFailed;
}

}  // namespace qor
