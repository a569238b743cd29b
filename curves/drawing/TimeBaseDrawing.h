#pragma once
// Drawing of the areas when the shown data have a fixed sample period (recorded data files): the window of
// every area (the view, or the one found by the trigger search of the aligned views), the choice of the
// drawer for the area's mode, and the drawer of the time views themselves with auto-scaling, the target
// view and its limit lines.
#include <cstdint>
#include <vector>

namespace qor {

// Draws every area in use (AllRefresh calls it while the view is paused and the data are not time-stamped),
// then updates the navigator marks.
void DrawAreasTimeBase();
// Draws the time views of one area for the window begin..end (date-times).
void DrawTimeCurves(int area, double begin, double end);
// Limit lines of the target slot from the area's limit values: absolute values, or percentages of the
// target value (2, 1, -1, -2 when all four are 0).
void ComputeLimitLines(int area, int targetSlot);

// Whether a sample meets an alignment condition: 1 above, 2 below, 3 equal to the level.
bool MeetsAlignCondition(float value, int condition, float level);

// Trigger search of the aligned views over samples 0..count-1: the window last..first is narrowed to end
// at the last sample that meets the condition (1 ">", 2 "<", 3 "=" against level) and to begin at the last
// edge into that condition before it (searched back to the buffer's start).
struct TSampleWindow {
    int32_t First = 0;
    int32_t Last = 0;
};
TSampleWindow FindAlignWindow(const float* values, int64_t count, int32_t first, int32_t last, int condition,
                              float level);

// Display range of samples first..last (clipped to the array), the way auto-scaling takes it: the largest
// and smallest finite sample, with max raised to min + 1e-10 when the range is narrower than that. False
// (range untouched) when the window holds no finite sample.
bool SampleWindowRange(const float* values, int64_t count, int64_t first, int64_t last, double& max,
                       double& min);
// The same over a whole array, from its summary where it has one (model/CurveSummaries.h).
bool SampleWindowRange(const std::vector<float>& values, int64_t first, int64_t last, double& max,
                       double& min);

// How the areas of the refreshes so far were produced: drawn from the samples, restored from a kept
// whole-range picture, or reused unchanged; and of those drawn, the ones whose curves were written side by
// side on several threads.
struct TAreaDrawCounts {
    int64_t Drawn = 0;
    int64_t Restored = 0;
    int64_t Reused = 0;
    int64_t WrittenSideBySide = 0;
};
extern TAreaDrawCounts AreaDrawCounts;

}  // namespace qor
