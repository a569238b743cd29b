#pragma once
// What the panel's commands and gestures ask of the window around them and of the parts built beside or
// above the panel. The commands themselves are plain functions (they run without a window in the tests);
// the panel window installs the calls it answers itself (refresh, composition, area controls, play timer),
// app/ installs the rest at start-up. An empty hook is skipped: the command then goes on without it.
#include <functional>
#include <string>

namespace qor {

struct TPanelCommandHooks {
    // The panel window.
    std::function<void()> AllRefresh;
    std::function<void(bool toNavigator)> ComposeView;
    std::function<void()> RecomposeIfIdle;
    std::function<void()> HighlightSelectedArea;
    std::function<void(int count)> PlaceAreaControls;
    std::function<void(bool on)> SetPlayTimer;  // the 100 ms playback timer
    std::function<int()> FrameClientHeight;     // visible height of the scrolling frame
    // Fills the panel window with the background (the panel after its last area was removed).
    std::function<void()> ClearPanelWindow;

    // Neighbouring parts.
    std::function<void(int area)> ComputeAreaTransforms;  // spectra and filters of one area 1..32
    std::function<void()> ShowStatGridFirstPage;
    std::function<void()> CloseAnalysisFile;  // forget the open analysis template
    std::function<void()> UpdateMonitorRequestFile;
    std::function<void()> ClearTreeSelection;  // the signal tree forgets its marked nodes
    // The four time-base hints: increase, decrease, set to minimum, increase to max.
    std::function<void(const std::string& a, const std::string& b, const std::string& c,
                       const std::string& d)>
        ShowTimeBaseHints;
    // The first part of the main window's caption (the analysis template's name and " - "); the window
    // shows the caption anew.
    std::function<void(const std::string& prefix)> SetAnalysisCaptionPrefix;
    // A message box with the caption "System information" owned by the panel's window.
    std::function<void(const std::string& text)> ShowMessage;
};

extern TPanelCommandHooks PanelCommands;

// The playback timer's state as the commands last set it.
extern bool PlayTimerEnabled;
void SetPlayTimerEnabled(bool on);

// Shorthands that skip an empty hook.
void RequestAllRefresh();
void RequestComposeView(bool toNavigator);
void RequestHighlightSelectedArea();
// ComputeAreaTransforms for areas 1..last.
void ComputeTransformsUpTo(int last);

}  // namespace qor
