#pragma once
// Resetting, emptying, removing and shifting the 32 areas of the panel and the 116 curve slots of an area:
// the defaults of an area's settings, a new empty analysis, the removal of an area with the shift of the
// later ones, the removal of one curve (and of its area when that was the last curve), recolouring a curve,
// and the bookkeeping that keeps the kept pictures and the view-state snapshot in step when areas move.
#include <atomic>
#include <cstdint>

namespace qor {

// The curve and area addressed by the curve popup menu (0 when none).
extern int32_t PopupCurveArea;
extern int32_t PopupCurveSlot;
extern int32_t PopupArea;
extern std::atomic<bool> AreaRemoving;  // an area removal runs; the online refresh waits for it

inline constexpr const char* kUntitledAnalysisPrefix = "Untitled.qor - ";

void ResetAreaSettings(int area);
// Frees the area's 116 slots (their buffers keep their samples), forgets its snapshot height and Y factor,
// its fixed height, and gives it the Y factor 0.96.
void ClearAreaSlots(int area);
// Forgets what the area has drawn for its counted curves.
void ResetAreaDrawState(int area);
// Area `to` takes over the slots, settings, Y factor and drawing state of area `from`.
void MoveAreaRecord(int from, int to);
// Moves the area records from+1..last one position up (k+1 to k for k = from..last-1).
void ShiftAreasUp(int from, int last);

// The highest area number that holds a used slot; 0 when none does.
int HighestUsedArea();

void RemoveArea(int area);
void RemoveCurveSlot(int areaToClose, int area, int slot);
void RemoveSelectedCurve();
void SetCurveColor(int32_t colorRef);
void NewAnalysis();
// After a curve was moved: its key record into the kept picture's keys and the snapshot, with the area's
// Y factor and height, so that the move alone does not force a redraw.
void StoreSlotDrawCache(int area, int slot);

void ResetAreaSlotState();

}  // namespace qor
