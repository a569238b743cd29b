#include "model/ClientSettings.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "model/CurveModel.h"
#include "model/FileTypes.h"
#include "model/FileRoadTexts.h"
#include "model/FileWriteText.h"
#include "model/LanguageIni.h"
#include "model/ProgramFolders.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "platform/IniFile.h"
#include "platform/PlatformPaths.h"

namespace qor {

TClientSettings ClientSettings;

namespace {

TAppGlobalsHooks& appGlobalsHooks() {
    static TAppGlobalsHooks hooks;
    return hooks;
}

// Walks every key of QORClient.ini in the order the file is written, with the default of a missing key.
// The same list serves reading and writing, so the two cannot drift apart.
template <typename Io>
void visitClientSettings(Io& io, TClientSettings& s, int16_t& language) {
    io.integer("SignalTree", "Width", s.TreePanelWidth, 330);
    io.integer("Stat", "GridHeight", s.StatGridHeight, 230);
    for (int column = 1; column <= StatGridColumnCount; ++column) {
        io.integer("Stat", "GridColWidth" + std::to_string(column), s.StatGridColWidths[column],
                   DefaultStatGridColWidths[column]);
    }
    io.boolean("OnlineDataRefresh", "Pausing", s.OnlineRefreshPausing, true);
    io.boolean("Indicator", "Indicator", s.BarGraphOn, false);
    io.boolean("VarWidthFixed", "VarWidthFixed", s.VariableWidthFixed, false);
    io.real("YAutoScale", "Time", s.YAutoScaleTimeMs, 600000.0);
    io.integer("TreeView", "fontSize", s.TreeFontSize, 8);
    io.integer("System", "Charset", s.UiCharset, 1);
    io.folder("DefaultDir", "dat", s.DataDialogFolder);
    io.folder("DefaultDir", "datSearch", s.SearchDialogFolder);
    io.folder("DefaultDir", "qor", s.AnalysisDialogFolder);
    io.folder("DefaultDir", "dmc", s.MimicDialogFolder);
    io.folder("DefaultDir", "SignalTree", s.LastConfigFolder);
    io.folder("DefaultDir", "datExport", s.ExportDialogFolder);
    io.text("OnlineData", "Folder", s.OnlineDataFolder, "c:\\qorOnlineData");
    io.text("DefaultDir", "RecorderShare", s.RecorderShare, "\\\\qorrecorder\\QOR");
    io.integer("Crown", "Left", s.CrownBarPos.Left, DefaultCrownBarPos.Left);
    io.integer("Crown", "Top", s.CrownBarPos.Top, DefaultCrownBarPos.Top);
    io.integer("Flatness", "Left", s.FlatnessBarPos.Left, DefaultFlatnessBarPos.Left);
    io.integer("Flatness", "Top", s.FlatnessBarPos.Top, DefaultFlatnessBarPos.Top);
    io.integer("SPC", "Left", s.SpcWindowPos.Left, DefaultSpcWindowPos.Left);
    io.integer("SPC", "Top", s.SpcWindowPos.Top, DefaultSpcWindowPos.Top);
    io.real("System", "StartPercent", s.DataRangeStartPercent, 0.0);
    io.real("System", "EndPercent", s.DataRangeEndPercent, 100.0);
    io.integer("System", "Currentlang", language, language);
}

// Reads each value into its member; a number keeps only the bits of the member's width.
class SettingsReader {
public:
    explicit SettingsReader(const IniFile& ini) : ini_(ini), programFolder_(ProgramFolder()) {}

    template <typename T>
    void integer(const std::string& section, const std::string& key, T& value, int defaultValue) {
        value = static_cast<T>(ini_.readInteger(section, key, defaultValue));
    }
    void boolean(const std::string& section, const std::string& key, bool& value, bool defaultValue) {
        value = ini_.readBool(section, key, defaultValue);
    }
    template <typename T>
    void real(const std::string& section, const std::string& key, T& value, double defaultValue) {
        value = static_cast<T>(ini_.readFloat(section, key, defaultValue));
    }
    void folder(const std::string& section, const std::string& key, std::string& value) {
        value = ini_.readString(section, key, programFolder_);
    }
    void text(const std::string& section, const std::string& key, std::string& value,
              const std::string& defaultValue) {
        value = ini_.readString(section, key, defaultValue);
    }

private:
    const IniFile& ini_;
    std::string programFolder_;
};

// The value of every key as the program holds it, in the member's own width, for telling which settings
// changed between two states.
using TSettingValue = std::variant<int64_t, double, std::string>;
using TSettingValues = std::map<std::string, TSettingValue>;

std::string settingId(const std::string& section, const std::string& key) {
    return section + '\n' + key;
}

class SettingsCollector {
public:
    template <typename T>
    void integer(const std::string& section, const std::string& key, T& value, int) {
        values_[settingId(section, key)] = static_cast<int64_t>(value);
    }
    void boolean(const std::string& section, const std::string& key, bool& value, bool) {
        values_[settingId(section, key)] = static_cast<int64_t>(value);
    }
    template <typename T>
    void real(const std::string& section, const std::string& key, T& value, double) {
        values_[settingId(section, key)] = static_cast<double>(value);
    }
    void folder(const std::string& section, const std::string& key, std::string& value) {
        values_[settingId(section, key)] = value;
    }
    void text(const std::string& section, const std::string& key, std::string& value, const std::string&) {
        values_[settingId(section, key)] = value;
    }

    TSettingValues take() { return std::move(values_); }

private:
    TSettingValues values_;
};

// The settings as this program last read them from a file or wrote them into it. A save writes over what
// the file holds then only the values that changed since, so that what another window of the program saved
// meanwhile stays.
struct TStoredClientSettings {
    std::string fileName;
    TSettingValues values;
};

std::optional<TStoredClientSettings>& storedClientSettings() {
    static std::optional<TStoredClientSettings> stored;
    return stored;
}

TSettingValues settingValues(TClientSettings settings, int16_t language) {
    SettingsCollector collector;
    visitClientSettings(collector, settings, language);
    return collector.take();
}

void rememberStoredSettings(const std::string& fileName, const TClientSettings& settings, int16_t language) {
    storedClientSettings() = TStoredClientSettings{fileName, settingValues(settings, language)};
}

// Writes each value that is due; the first refused value is remembered, the others are still written.
// A value is due when the program holds no earlier state of this file, when the file lacks the key, or
// when the value changed since that state.
class SettingsWriter {
public:
    SettingsWriter(IniFile& ini, const TSettingValues& now, const TSettingValues* before)
        : ini_(ini), now_(now), before_(before) {}

    template <typename T>
    void integer(const std::string& section, const std::string& key, T& value, int) {
        if (due(section, key)) note(ini_.writeInteger(section, key, static_cast<int>(value)));
    }
    void boolean(const std::string& section, const std::string& key, bool& value, bool) {
        if (due(section, key)) note(ini_.writeBool(section, key, value));
    }
    template <typename T>
    void real(const std::string& section, const std::string& key, T& value, double) {
        if (due(section, key)) note(ini_.writeFloat(section, key, static_cast<double>(value)));
    }
    void folder(const std::string& section, const std::string& key, std::string& value) {
        if (due(section, key)) note(ini_.writeString(section, key, value));
    }
    void text(const std::string& section, const std::string& key, std::string& value, const std::string&) {
        if (due(section, key)) note(ini_.writeString(section, key, value));
    }

    const std::string& firstError() const { return firstError_; }

private:
    bool due(const std::string& section, const std::string& key) const {
        if (!before_ || !ini_.valueExists(section, key)) return true;
        const std::string id = settingId(section, key);
        const auto earlier = before_->find(id);
        return earlier == before_->end() || earlier->second != now_.at(id);
    }
    void note(bool written) {
        if (!written && firstError_.empty()) firstError_ = IniFileMessage(ini_);
    }

    IniFile& ini_;
    const TSettingValues& now_;
    const TSettingValues* before_;
    std::string firstError_;
};

// The folders kept as Windows texts (their defaults, and what older versions stored) become this system's
// folders once, where they are read: the program shows, uses and stores them so.
void mapStoredFolders(TClientSettings& s) {
    s.OnlineDataFolder = mapWindowsPath(s.OnlineDataFolder);
    s.RecorderShare = mapWindowsPath(s.RecorderShare);
}

std::string runningProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

}  // namespace

std::string ProgramFolder() {
    return ExeDir.empty() ? runningProgramFolder() : ExeDir;
}

std::string ClientIniPath() {
    return (std::filesystem::path(mapWindowsPath(ProgramFolder())) / ClientIniFileName).string();
}

bool LoadClientIni() {
    return LoadClientIni(ClientIniPath());
}

bool LoadClientIni(const std::string& fileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) return false;
    const IniFile ini(fileName);
    if (!ini.loaded()) return false;

    TClientSettings settings = ClientSettings;
    int16_t language = CurrentLang;
    SettingsReader reader(ini);
    visitClientSettings(reader, settings, language);
    for (int column = 1; column <= StatGridColumnCount; ++column) {
        if (settings.StatGridColWidths[column] == 0)
            settings.StatGridColWidths[column] = ZeroStatGridColWidth;
    }
    mapStoredFolders(settings);
    rememberStoredSettings(fileName, settings, language);
    ClientSettings = std::move(settings);
    CurrentLang = language;
    return true;
}

bool SaveClientIni(std::string* errorText) {
    return SaveClientIni(ClientIniPath(), errorText);
}

bool SaveClientIni(const std::string& fileName, std::string* errorText) {
    // The file is read again right before the write: the settings go over what it holds now.
    IniFile ini(fileName);
    TClientSettings settings = ClientSettings;
    int16_t language = CurrentLang;
    const TSettingValues now = settingValues(settings, language);
    const std::optional<TStoredClientSettings>& stored = storedClientSettings();
    const bool sameFile = stored && stored->fileName == fileName;
    SettingsWriter writer(ini, now, sameFile ? &stored->values : nullptr);
    visitClientSettings(writer, settings, language);
    const bool fileWritten = ini.updateFile();
    // A write that failed is named with its reason in the shown language; the file keeps its settings.
    std::string error = fileWritten ? writer.firstError() : IniFileMessage(ini);
    if (errorText) *errorText = error;
    if (!error.empty()) return false;
    storedClientSettings() = TStoredClientSettings{fileName, now};
    return true;
}

void ApplyClientLayoutLimits() {
    ClientSettings.TreePanelWidth =
        std::clamp(ClientSettings.TreePanelWidth, MinTreePanelWidth, MaxTreePanelWidth);
    ClientSettings.StatGridHeight = std::min(ClientSettings.StatGridHeight, MaxStatGridHeight);
}

bool ApplyClientSettingsAtStart() {
    CurrentLang = 0;
    const bool loaded = LoadClientIni();
    if (loaded) {
        ApplyClientLayoutLimits();
        ChooseStartupLanguage(CurrentLang);
    } else {
        ClientSettings.StatGridHeight = DesignedStatGridHeight;
        ClientSettings.TreePanelWidth = DesignedTreePanelWidth;
        ClientSettings.StatGridColWidths = DefaultStatGridColWidths;
        mapStoredFolders(ClientSettings);
        ChooseStartupLanguage(std::nullopt);
        // No file yet: the start values are this program's first state, so that a file another window
        // creates meanwhile keeps what this one leaves as it is.
        rememberStoredSettings(ClientIniPath(), ClientSettings, CurrentLang);
    }
    return loaded;
}

void SetAppGlobalsHooks(TAppGlobalsHooks hooks) {
    appGlobalsHooks() = std::move(hooks);
}

bool AppGlobalsHooksInstalled() {
    return appGlobalsHooks().InitPanelDefaults && appGlobalsHooks().InitWriterDefaults;
}

void InitAppGlobals(const std::string& exeName) {
    // Process privileges of the Windows access token have no counterpart here: nothing to enable.
    ResetTimeSentinels();
    const TAppGlobalsHooks& hooks = appGlobalsHooks();
    if (hooks.InitPanelDefaults) hooks.InitPanelDefaults();
    if (hooks.InitWriterDefaults) hooks.InitWriterDefaults();
    DataBeginTime = FarFutureTime;
    DataEndTime = NullTime;
    if (!exeName.empty()) RegisterProgramFileTypes(exeName);
}

}  // namespace qor
