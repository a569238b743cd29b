#pragma once
// The one road by which data files reach the view: every open command (one file, several files, side by
// side, the command line, the simulation data file) joins its file names into one comma list, hands it to
// the data layer with the open mode and, when the files are open, brings the curve slots, the signal trees,
// the caption date and the view in line with them; ResetViewAfterOpen then reloads every shown curve and
// redraws. The window only shows the dialogs and the caption; everything else is here, callable without one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datasources/MessageBoxHook.h"

namespace qor {

// Open modes, the values DataSourceMode takes on success.
inline constexpr int16_t kOpenModeInRow = 2;       // the files appended into one view on one time axis
inline constexpr int16_t kOpenModeSideBySide = 3;  // the files side by side, each with its own connections

extern std::string CaptionDate;            // "[YYYY-MM-DD]" of the first opened file
extern std::string AnalysisCaptionPrefix;  // the current analysis template's name and " - ", or empty

// The files chosen in a dialog, then the lines of a list, joined with "," (no trailing comma).
std::string JoinFileList(const std::vector<std::string>& chosenFiles,
                         const std::vector<std::string>& listLines = {});

// "[" year "-" month "-" day "]" with four, two and two digits.
std::string FormatCaptionDate(double startTime);

// AnalysisCaptionPrefix + the current language's "QORClient" + CaptionDate.
std::string MainWindowCaption();

// The data layer's opening, replaceable so that tests can see what the road hands it. An empty function
// restores OpenDataFiles.
using TDataFileOpener = std::function<bool(TOwnerWindow owner, const std::string& fileList, bool compare)>;
void SetDataFileOpener(TDataFileOpener opener);

// Opens the comma list with the mode (2 or 3). Playback stops first. On success: the realtime clock option
// off, CaptionDate from the first file, every shown curve slot given its connection's sample period, the
// signal trees refreshed (the user picks the signals to show there), monitoring off and the view paused;
// then ResetViewAfterOpen. When the opening fails nothing of this happens and the data source stays as it
// was (the data layer reports the reason). False for an empty list or a failed open.
bool OpenDataFileList(TOwnerWindow owner, const std::string& fileList, int16_t mode);

// Reloads every shown curve and redraws: the data range is set to sentinels that the loaders narrow, all
// curve data are loaded again, the transforms of areas 1..32 recomputed, the kept area pictures
// invalidated and the panel refreshed. Holds ViewResetBusy while it runs; clears CurveLoadBusy at its end.
void ResetViewAfterOpen(TOwnerWindow owner);

// Empties the whole view before a template is applied or a new analysis begins: every curve buffer's samples
// and time stamps, every slot of the 32 areas, their settings (back to plain curves over time) and kept
// pictures, the logical sources; one column; then the panel is refreshed. It waits at most 1 s for a drawing
// in progress and, when the drawing has still not ended, leaves the view as it is and returns false: the
// buffers are never emptied under a drawing.
bool ShowCurveClean();

}  // namespace qor
