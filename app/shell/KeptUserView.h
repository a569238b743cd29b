#pragma once
// The user's view, kept while a report job draws its pictures and given back after it: the data files
// open, the view's template (its areas, curves and settings, kept in memory), the open template's name and
// the caption, the shown time window and its grid phase, the cursors and the readouts, playback, the docks;
// a view without a template its options (bar graph, colours, ...); a view without files also its data's
// time range and, over the server's configuration, its connections.
// The job draws in a view of its own: its template over its file, with no scroll phase, cursor or readout of
// the user's. GUI thread throughout.
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "curves/drawing/PausedLiveHold.h"
#include "curves/templates/AnalysisTemplate.h"

class QDockWidget;
class QMainWindow;

namespace qor {

class TAnalysisMenus;

struct TKeptUserView {
    bool Kept = false;
    std::string Files;  // the opened data files, a comma list; empty when none
    int16_t Source = 0;
    std::vector<uint8_t> Template;  // the view's template image; empty when no area was used
    TTemplateOptions Options;       // the view's options (bar graph, colours, ...) when no area was used
    std::string AnalysisFile;
    std::string CaptionPrefix;
    std::string CaptionDate;
    QString Title;
    double DataBegin = 0, DataEnd = 0;  // the data's time range: a view without files gets it back as it was
    bool Realtime = false;              // and its drawing by time stamps (the job's file sets its own)
    double ViewBegin = 0, ViewEnd = 0, TimeBase = 0, ViewMsPerPixel = 0, GridPhase = 0;
    uint8_t Cursors = 0, HeightCursors = 0, ValueDisplay = 0, YMark = 0;
    int32_t X1 = 0, X2 = 0;
    double PlayStep = 0, PlayStepBase = 0;
    uint8_t PlayBackward = 0;
    bool Paused = true;
    // What a paused live view holds over its window (the Navigator's range, the auto-scales).
    std::shared_ptr<const TPausedLiveHold> LiveHold;
    // The statistics grid's selected cells as ranges (top, left, bottom, right) and its current cell (row,
    // column; -1 when none): the job's view refills the grid, which drops them.
    std::vector<std::array<int, 4>> GridSelection;
    std::array<int, 2> GridCurrent{-1, -1};
    std::vector<std::pair<QPointer<QDockWidget>, bool>> Docks;  // the docks and whether each was shown
    int32_t SavedTree = 1, SavedGrid = 1;
};

TKeptUserView KeepUserView(const QMainWindow& window);

// The view state a job starts from whatever the user did: no grid phase, no cursor, no readout, playback
// at its start values.
void StartJobView();

// The kept view's time window, time base, scale and grid phase put back (the switch-on of monitoring sets
// a live window of its own), with what a paused live view held over it.
void RestoreKeptWindow(const TKeptUserView& kept);

// Gives the kept view back: its files opened again, its template applied, and the rest as it was. False
// when the view could not be given back whole (the log says why).
bool RestoreUserView(QMainWindow& window, TAnalysisMenus& menus, const TKeptUserView& kept);

}  // namespace qor
