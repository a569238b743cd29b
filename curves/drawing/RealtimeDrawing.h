#pragma once
// Drawing of the areas when every sample carries its own time stamp (online monitoring, or data files
// opened with the realtime clock): a sample's x comes from its time, samples whose time does not move
// forward are skipped, and each curve visits only the index window of the view, found from a linear guess
// on its time axis and a short walk. Every drawn numeric or bit sample reaches the limit-alarm check
// (datasources/ChannelAlarmHook.h) with the buffer's own time stamp.
//
// Threads: runs on the GUI thread for a full refresh of a paused view and on the online refresh's thread
// while monitoring; the caller holds the curve data lock (datasources/OnlineState.h). Nothing here touches
// a widget.
#include <QRegion>

#include <atomic>
#include <cstdint>
#include <functional>

#include "curves/drawing/CurveScaling.h"
#include "model/DateTime.h"

namespace qor {

// First and last sample index of a curve's drawing (both 0 when the curve is not usable).
struct TRealtimeIndexWindow {
    int64_t First = 0;
    int64_t Last = 0;
};

// Index window of [begin, end] over time stamps times[0..count-1]: first = the last sample before begin
// (a sample whose time lies before begin and after its predecessor's), last = the first sample after end;
// both found from a linear estimate and a walk. 0 and count - 1 when the walk meets no such sample.
TRealtimeIndexWindow FindRealtimeIndexWindow(const double* times, int64_t count, double begin, double end);

// Trigger search of the aligned views over time-stamped samples: last = the last sample inside
// [viewBegin, viewEnd] that meets the condition (1 ">", 2 "<", 3 "=" against level); first = the start of
// that run. Both 0 when no sample meets it or the run has no start before it.
TRealtimeIndexWindow FindRealtimeAlignWindow(const float* values, const double* times, int64_t count,
                                             double viewBegin, double viewEnd, int condition, float level);

// x of a sample at time t in a window begin..end (days) that spans spanMs over the plot
// (curves/drawing/RealtimeColumns.h has it for a given plot width).
int32_t RealtimeSampleX(double t, double begin, double spanMs);

// Draws every area in use from time-stamped samples. Returns at once while an online read appends during
// monitoring.
void DrawAreasRealtime();
// The online refresh's drawing, one area at a time: for each area (1..32) it takes the curve data lock,
// asks prepare(area) (false: the round ends there, undrawn), and draws the area when it is in use, so
// that the window's thread waits for one area at most, never for the whole panel; an area the round may
// pass over (LiveRoundPassesOver) is marked as lacking it instead, and only the samples its drawing would
// hand the alarm check are checked. Returns whether the round went through every area.
bool DrawAreasRealtimeInTurns(const std::function<bool(int)>& prepare);
// The online refresh passes over the areas out of sight (curves/drawing/LiveAreasInSight.h): draws those of
// them whose rows meet `rows`, with their captions, as the round and its window parts would have drawn them
// over the view's window of now. Every composition asks for the rows it copies.
void DrawAreasLackingRounds(const QRegion& rows);
// Draws the curves of one area for the window begin..end (date-times).
void DrawRealtimeCurves(int area, double begin, double end);

// The next time-stamped drawing redraws the time-aligned areas even without a new trigger window (set by
// the graph-mode commands, read by the online refresh's thread).
extern std::atomic<int32_t> ForceAlignRedraw;

// Counts of the realtime drawing, for tests and benchmarks: curves drawn, samples drawn (those of the
// columns drawn anew where an area's plot picture was kept), areas drawn from their kept plot picture.
struct TRealtimeDrawCounts {
    int64_t Curves = 0;
    int64_t Samples = 0;
    int64_t KeptPlots = 0;
    int64_t KeptBitCurves = 0;  // bit curves of areas drawn whole moved on in their own kept columns
};
extern TRealtimeDrawCounts RealtimeDrawCounts;

}  // namespace qor
