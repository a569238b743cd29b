#pragma once
// The area pop-up's time shifts: "Cut this area data before x1" moves the curves of an area so that the
// sample at x2 lands at x1, and "Curve span..." moves them by a span to the left or right. The values
// move, the time axis stays; what is vacated is cleared (0, or a blank text). Reloading restores them.
#include <cstddef>
#include <cstdint>

#include "model/CurveModel.h"

namespace qor {

enum class TShiftDirection : uint8_t { Earlier, Later };

// Moves the curve's samples by k places; the k vacated samples are cleared. k at or beyond the count
// clears every sample.
void ShiftCurveSamples(const TCurveSlot& slot, size_t k, TShiftDirection direction);

// The sample index of a time on a curve: fixed-period data from the buffer's start and period (-1 outside
// 0..n-1); time-stamped data the clamped linear map of the time onto the index range of its time array
// (-1 when the array holds fewer than two times).
int64_t AreaSampleIndexAt(const TCurveSlot& slot, double time, bool realtimeData);

// The time at a cursor's plot column over a view window.
double CursorColumnTime(double viewBegin, double viewEnd, int32_t column, int32_t plotWidth);

// "Cut this area data before x1": nothing unless the area shows its plain time view and the cursors are
// shown. Sets CursorX1Time and CursorX2Time over the area's own view window, shifts every curve whose two
// cursor indexes it holds, and rescales the area. True when it ran.
bool CutAreaBeforeX1(int area, bool realtimeData);

// "Curve span...": every curve of the area moved by the span (ms), earlier for "Span left", later for
// "Span right"; a fixed-period curve not longer than the span is cleared. Then the area is rescaled. True
// when it ran (the area shows its plain time view).
bool SpanAreaCurves(int area, double spanMs, TShiftDirection direction, bool realtimeData);

// The area drawn anew at its auto scale: picture invalid, auto-scale on, vertical offsets 0, Y factor
// 0.96, dirty. The caller refreshes the panel.
void RescaleShiftedArea(int area);

}  // namespace qor
