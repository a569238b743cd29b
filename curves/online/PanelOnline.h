#pragma once
// The curve panel's online mode: the start when monitoring is switched on (buffers' ranges forgotten,
// server clock read, playback stopped, the view live), and the refresh that slides the window to the
// newest data, keeps the time grid in step and redraws the time-stamped areas.
//
// Threads: StartOnline runs on the GUI thread. RefreshOnline runs on the thread of the online cycle (the
// poll thread or the shared-memory copy thread) and holds the curve data lock while it moves the window
// and draws into the area pictures; what touches widgets (statistics grid, captions, composition, the
// window's repaint) is handed to the GUI thread by the panel's data hooks.
#include <optional>
#include <string>

namespace qor {

// ViewBeginTime after the previous online refresh; moves the grid phase.
extern double OnlineLastViewBegin;

// The server's clock from its clock file: the first 8 bytes as a date-time; nothing for a missing file or
// a short read.
std::optional<double> ReadServerClockFile(const std::string& path);
// ServerClockOffset := server clock - local clock, from ServerDir + "mqoa.nls" (unchanged without it).
void ReadServerClock();

// The online view end for the local time (date-time): on the shared-memory road the local time - 100 ms,
// or the data end when that lies more than 150 ms away; otherwise local time + server offset - 2 s.
double OnlineViewEnd(double localNow, double serverOffset, bool ramOnline, double dataEnd);
// The window's span in days: PlotWidth x TimeBase milliseconds, rounded to whole milliseconds.
double OnlineWindowDays(int plotWidth, double timeBase);
// The grid phase after the view begin moved by movedMs: shifted by it, reset to 0 beyond +-20 s, then brought
// into (-step, step].
double AdvanceGridPhaseBy(double phaseMs, double movedMs, double gridStepMs);

void StartOnline();
// True when the areas were drawn.
bool RefreshOnline();

}  // namespace qor
