#include "signals/config/ConfigSaveSequence.h"

#include <filesystem>

#include "datasources/ConfigurationSource.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SignalGroupHooks.h"
#include "model/ConfigCsvWriter.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "platform/PlatformPaths.h"
#include "signals/TreeCommandHooks.h"
#include "signals/config/ConfigCommands.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/ConfigTextKeys.h"

namespace qor {

namespace {

std::string labelText(int key, std::initializer_list<std::string> args) {
    return FillTextArgs(MessageBoxText(LangSection::Label, key), args);
}

bool isCsvFile(const std::string& fileName) {
    return LowerAscii(std::filesystem::path(fileName).extension().string()) == ".csv";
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

TConfigSaveOutcome SaveConfigurationSequence(const std::string& fileName, double now,
                                             const TConfigSaveCalls& calls) {
    const auto report = [&calls](const std::string& text, TMessageIcon icon) {
        if (calls.Report) calls.Report(text, icon);
    };
    std::error_code error;
    const bool hadFile = std::filesystem::exists(fileName, error);
    std::string errorText;
    if (!SaveConfigCsvWithBackup(fileName, Connections, ConnectionCount, errorText, now)) {
        report(errorText, TMessageIcon::Warning);
        return TConfigSaveOutcome::WriteFailed;
    }
    const std::string backup =
        hadFile ? " " + labelText(kTextBackupKept, {ConfigBackupName(fileName, now)}) : "";
    const bool serverRunning =
        TreeCommandHooks.RecordingServerRunning && TreeCommandHooks.RecordingServerRunning();
    if (serverRunning && calls.AskEndServer &&
        !calls.AskEndServer(labelText(kTextEndServerQuestion, {fileName}))) {
        // The edit stays in memory as it is; the trees show it.
        RefreshSignalTrees();
        report(labelText(kTextSavedServerKept, {fileName}) + backup, TMessageIcon::Information);
        return TConfigSaveOutcome::ServerKept;
    }
    const bool loaded = TreeCommandHooks.SwitchConfigFile && TreeCommandHooks.SwitchConfigFile(fileName);
    if (!loaded) {
        report(labelText(kTextSavedReloadFailed, {fileName}) + backup, TMessageIcon::Warning);
        return TConfigSaveOutcome::ReloadFailed;
    }
    report(labelText(serverRunning ? kTextSavedServerEnded : kTextSavedAndReloaded, {fileName}) + backup,
           TMessageIcon::Information);
    return TConfigSaveOutcome::Reloaded;
}

}  // namespace qor
