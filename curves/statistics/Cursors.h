#pragma once
// The two vertical measuring cursors x1 and x2 of the curve panel: their positions folded onto the plot,
// their values in every area (a date-time in time views, an X value in X-Y views, a frequency in spectrum
// views), the per-area cursor texts of the statistics grid, and the statistics of every curve between them,
// left in the curve slots' statistics fields.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/CurveModel.h"

namespace qor {

extern int32_t CursorX1PlotX;  // the cursor positions in plot coordinates (PanelXToPlotX)
extern int32_t CursorX2PlotX;
extern int32_t CursorX1Previous;  // one less than CursorX1Pos / CursorX2Pos at the last toggle of the cursors
extern int32_t CursorX2Previous;
extern double CursorX1Time;  // cursor values of the area processed last
extern double CursorX2Time;
extern std::array<std::string, kAreaCount + 1> CursorX1Texts;  // per area: "X1", "X2" and "X2-X1"
extern std::array<std::string, kAreaCount + 1> CursorX2Texts;
extern std::array<std::string, kAreaCount + 1> CursorSpanTexts;
extern uint8_t DynamicStatEnabled;  // statistics also while monitoring runs and the view is not paused
extern double StatTimeLimit;        // ms; longest cursor range computed (600000 at start)

inline constexpr int32_t kStatSampleLimit = 600000;  // samples of a range beyond StatTimeLimit still computed

// Every global of this file back to its start value.
void ResetCursorState();

// A panel x folded onto the plot of the first area column: whole column widths are taken off while x lies
// right of the first column, then the frame border and the strips left of the plot.
int32_t PanelXToPlotX(int32_t x);

// The statistics are computed (rather than kept) in this pass: cursors shown, and monitoring off, the view
// paused or dynamic statistics enabled.
bool StatisticsGateOpen();

// The time array of a time-stamped slot: the common frame times when its connection records on them,
// else the buffer's own time stamps.
const std::vector<double>& SlotTimeArray(const TCurveSlot& slot);
// The series a time view reads for the slot: the samples in the plain, aligned, map and width views, the
// derived series in the filter, derivative, acceleration, integral and energy views. Null when the buffer
// has none.
const std::vector<float>* TimeViewSeries(int area, const TCurveSlot& slot);

// The single entry: cursor values, texts and statistics of every area in use.
void CursorStatistics();
// The per-area workers, by graph mode.
void TimeStatistics(int area);
void XYStatistics(int area);
void SpectrumStatistics(int area);
void FilterStatistics(int area);

// The three texts of a spectrum view for the cursor frequencies f1 and f2 (Hz), or periods in ms.
void SpectrumCursorTexts(double f1, double f2, bool reciprocal, std::string& x1, std::string& x2,
                         std::string& span);

// How far left of a cursor's plot x its values are read.
inline constexpr int32_t kCursorReadOffset = 2;

// The element of a fixed-period series that the value at plot x c is read from (the first drawn sample
// right of c), or -1 beyond the drawn range's end; the cursors' statistics start and end at the samples
// read at their cursors.
int64_t FixedPeriodIndexAt(const TCurveBufferInfo& info, double periodMs, int32_t c, int64_t seriesLength);

// The contiguous fixed-period sample range between the cursors: the element indices (0-based) of the
// first and last included sample, Last < First when none. They are the samples whose values the readouts
// show at the cursors (read kCursorReadOffset pixels left of each), and every sample between
// them. x1 <= x2 are plot x positions; periodMs is the buffer's sample period, seriesLength the series'
// length.
struct TIndexRange {
    int64_t First = 0;
    int64_t Last = -1;
};
TIndexRange FixedPeriodRange(int32_t x1, int32_t x2, const TCurveBufferInfo& info, double periodMs,
                             int64_t seriesLength);

}  // namespace qor
