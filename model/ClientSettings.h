#pragma once
// The client's own settings, kept in "QORClient.ini" in the program folder: the main window's layout (tree
// width, statistics-grid height and its 30 column widths), a few view options, the font size and character
// set of the windows, the initial folders of the file dialogs, the positions of three tool windows, the data
// range of the statistics settings and (in CurrentLang, model/UnitLang.h) the interface language.
//
// The settings are read once while the main window is created and written once when it closes; the write
// keeps what another window of the program saved meanwhile into the settings this one left as they were.
// Each value is stored with the width of its member, so a 16-bit or 8-bit setting keeps only the low bits of
// the number in the file. A missing key gives its default; a missing file leaves every setting at its start
// value.
//
// Some settings are also held by the layers that use them while the program runs (the panel's bar graph, its
// character set and auto-scale limit, the online refresh flag): the application copies them there at start-up
// and back before SaveClientIni.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qor {

inline constexpr int StatGridColumnCount = 30;
// Widths of the statistics grid's columns 1..30 (element 0 unused).
using TStatGridColWidths = std::array<uint16_t, StatGridColumnCount + 1>;
inline constexpr TStatGridColWidths DefaultStatGridColWidths = {
    0,  90, 90, 90, 90, 55, 55, 55, 55, 55, 66, 55, 55, 55, 55, 55,
    55, 66, 55, 55, 55, 46, 46, 46, 46, 46, 46, 46, 46, 46, 35,
};
// A column width of 0 in the file becomes this.
inline constexpr uint16_t ZeroStatGridColWidth = 50;

// The panels' designed sizes: the layout when there are no settings at all.
inline constexpr uint16_t DesignedTreePanelWidth = 169;
inline constexpr uint16_t DesignedStatGridHeight = 135;
// Limits applied to the layout read from the file.
inline constexpr uint16_t MinTreePanelWidth = 80;
inline constexpr uint16_t MaxTreePanelWidth = 800;
inline constexpr uint16_t MaxStatGridHeight = 600;

struct TWindowPos {
    int32_t Left = 0;
    int32_t Top = 0;
    bool operator==(const TWindowPos&) const = default;
};

// Where the crown and flatness bar windows and the SPC window open when no position is stored.
inline constexpr TWindowPos DefaultCrownBarPos{600, 50};
inline constexpr TWindowPos DefaultFlatnessBarPos{50, 600};
inline constexpr TWindowPos DefaultSpcWindowPos{300, 300};

// The members keep the names the rest of the program knows the settings by. Start values are those that hold
// when QORClient.ini does not exist.
struct TClientSettings {
    uint16_t TreePanelWidth = DesignedTreePanelWidth;  // signal-tree panel of the main window, pixels
    uint16_t StatGridHeight = DesignedStatGridHeight;  // statistics-grid panel at the bottom, pixels
    TStatGridColWidths StatGridColWidths = DefaultStatGridColWidths;
    bool OnlineRefreshPausing = true;  // online data keep being refreshed while the view is paused
    bool BarGraphOn = false;           // the curve panel's bar graph is shown
    bool VariableWidthFixed = false;   // "Variable selected width fixed" of the width view setup
    double YAutoScaleTimeMs = 600000;  // longest time over which the Y axis scales itself
    uint8_t TreeFontSize = 8;          // font size of the signal trees and the windows that follow it
    uint8_t UiCharset = 1;             // font character set of all windows (values of CharsetNames)
    // Initial folders of the file dialogs.
    std::string DataDialogFolder;
    std::string SearchDialogFolder;
    std::string AnalysisDialogFolder;
    std::string MimicDialogFolder;
    std::string LastConfigFolder;  // configuration-file dialogs
    std::string ExportDialogFolder;
    // Folder of the per-channel online files for other programs. The defaults and older files give these
    // two as Windows texts; they are mapped to this system's folders where they are read (LoadClientIni,
    // ApplyClientSettingsAtStart).
    std::string OnlineDataFolder = "c:\\qorOnlineData";
    // The recorder's network share of day folders that the search picker's date picker opens.
    std::string RecorderShare = "\\\\qorrecorder\\QOR";
    // Screen positions of three tool windows.
    TWindowPos CrownBarPos = DefaultCrownBarPos;
    TWindowPos FlatnessBarPos = DefaultFlatnessBarPos;
    TWindowPos SpcWindowPos = DefaultSpcWindowPos;
    // Data range of the statistics settings, percent.
    float DataRangeStartPercent = 0;
    float DataRangeEndPercent = 100;

    bool operator==(const TClientSettings&) const = default;
};

extern TClientSettings ClientSettings;

inline constexpr const char* ClientIniFileName = "QORClient.ini";

// The program folder (ExeDir; the running program's folder while ExeDir is still empty).
std::string ProgramFolder();
// QORClient.ini in the program folder.
std::string ClientIniPath();

// Reads the file into ClientSettings and CurrentLang. False, with nothing changed, when the file does not
// exist (or cannot be read); otherwise every key is read, a missing key or a value that is not a number
// taking its default, and the result is true. The dialog folders default to the program folder; "Currentlang"
// keeps the value CurrentLang has before the call.
bool LoadClientIni();
bool LoadClientIni(const std::string& fileName);

// Writes the settings and CurrentLang into the file, creating it when needed and keeping whatever else it
// holds. The file is read again right before the write, and only what this program changed since it last
// read or wrote that file goes over it (with every key the file lacks), so a setting that another window of
// the program saved meanwhile stays; a setting changed by both takes this program's value. A file the program
// has not read or written before gets every setting. False, with the reason in errorText, when the file
// cannot be written.
bool SaveClientIni(std::string* errorText = nullptr);
bool SaveClientIni(const std::string& fileName, std::string* errorText = nullptr);

// Keeps the layout read from a file within its limits: tree width 80..800, grid height at most 600.
void ApplyClientLayoutLimits();

// The settings and the language at the main window's creation, after the built-in texts are filled:
// CurrentLang := 0, LoadClientIni(); with a file the layout limits apply and the saved language is chosen
// (ChooseStartupLanguage); without one the designed layout applies and the system's language decides. Returns
// what LoadClientIni returned.
bool ApplyClientSettingsAtStart();

// ---- Run-time defaults at the main window's first showing ----

// Start values that belong to the layers above the model: the curve panel's colours, colour schemes and
// drawing objects (ColorScheme 2, BarGraphStyle 3, the grey of the panel) and the data-file writer's and
// readers' no-time value, frame time and frame-header markers. The application installs them before the main
// window is shown; an empty function is skipped.
struct TAppGlobalsHooks {
    std::function<void()> InitPanelDefaults;
    std::function<void()> InitWriterDefaults;
};
void SetAppGlobalsHooks(TAppGlobalsHooks hooks);
bool AppGlobalsHooksInstalled();

// Sets the run-time defaults: the time sentinels, the hooks above, an empty data range (begin at
// FarFutureTime, end at NullTime; the start-up sets the view over it with SetViewRange), and registers the
// program's file types for the program file exeName (skipped when exeName is empty). Registration problems do
// not stop the start-up.
void InitAppGlobals(const std::string& exeName);

}  // namespace qor
