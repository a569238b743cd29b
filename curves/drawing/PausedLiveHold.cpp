/*
 * Remembers what a live view last drew over, so that a paused view can go on showing it while the
 * curve data moves on. Drawing records value scales, the navigator's range and each picture's
 * oldest stamps in the one shared pausedHold, and later drawings ask it before they scale or
 * redraw. A record counts only while its Window is current, so an outdated one is passed over
 * rather than cleared. KeepPausedLiveHold, PutBackPausedLiveHold and PausedWindowBeforeHistory
 * take the curve data lock themselves; the other functions take none.
 */
#include "curves/drawing/PausedLiveHold.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "curves/PanelState.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"

namespace qor {

namespace {

TPausedLiveHold pausedHold;

bool validPlace(int area, int slot) {
    return IsValidArea(area) && slot >= 1 && slot <= kSlotsPerArea;
}

// The curve's oldest stamp, +inf when it holds none.
double oldestStamp(int area, int slot) {
    const TCurveSlot& curve = CurveSlots[static_cast<size_t>(area)][static_cast<size_t>(slot)];
    if (!IsCurveSlotUsed(curve) || !IsValidBufferIndex(curve.BufferIndex)) return HUGE_VAL;
    const std::vector<double>& times = CurveTimes[static_cast<size_t>(curve.BufferIndex)];
    // Taking the front as the oldest relies on ascending stamps. The infinity of an empty curve
    // lies past any finite view end, yet counts as later than a drawn stamp, so a curve that lost
    // all its samples is noticed.
    return times.empty() ? HUGE_VAL : times.front();
}

}  // namespace

std::shared_ptr<const TPausedLiveHold> KeepPausedLiveHold() {
    const TCurveDataLock lock = LockCurveData();
    return std::make_shared<const TPausedLiveHold>(pausedHold);
}

void PutBackPausedLiveHold(const TPausedLiveHold& kept) {
    const TCurveDataLock lock = LockCurveData();
    pausedHold = kept;
}

bool PausedLiveView() {
    return MonitoringOn && ViewPaused;
}

std::pair<double, double> NavigatorRange() {
    if (!MonitoringOn) return {DataBeginTime, DataEndTime};
    // A following view takes the range at every drawing: the one it last drew over is held once paused.
    if (!ViewPaused || !pausedHold.NavigatorWindow.current()) {
        pausedHold.NavigatorWindow.take();
        pausedHold.NavigatorRange = {DataBeginTime, DataEndTime};
    }
    return pausedHold.NavigatorRange;
}

bool HeldDisplayRange(int area, int slot, TCurveBufferInfo& buffer) {
    if (!PausedLiveView() || !validPlace(area, slot)) return false;
    const THeldScale& held = pausedHold.Scales[static_cast<size_t>(area)][static_cast<size_t>(slot)];
    // The slot may hold another curve by now, whose values the held scale would not fit. On false
    // the buffer is left untouched.
    if (!held.Window.current() || held.BufferIndex != CurveSlots[area][slot].BufferIndex) return false;
    buffer.DisplayMax = held.Max;
    buffer.DisplayMin = held.Min;
    return true;
}

void HoldDisplayRange(int area, int slot, const TCurveBufferInfo& buffer) {
    // Recorded while the view still follows too, so that a scale is there once it pauses.
    if (!MonitoringOn || !validPlace(area, slot)) return;
    THeldScale& held = pausedHold.Scales[static_cast<size_t>(area)][static_cast<size_t>(slot)];
    held.Window.take();
    held.BufferIndex = CurveSlots[area][slot].BufferIndex;
    held.Max = buffer.DisplayMax;
    held.Min = buffer.DisplayMin;
}

bool KeepsPausedPicture(int area, bool layoutUnchanged) {
    if (!PausedLiveView() || !IsValidArea(area) || !layoutUnchanged) return false;
    const TDrawnPicture& drawn = pausedHold.Pictures[static_cast<size_t>(area)];
    if (!drawn.Window.current()) return false;
    // Samples the picture drew are gone: those from its oldest up to the oldest held now, where they reach
    // into the window.
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        const double then = drawn.Oldest[static_cast<size_t>(slot)];
        const double now = oldestStamp(area, slot);
        // With a window of 100 to 200 and a picture drawn from 90, an oldest stamp of 120 now
        // keeps the picture, since a redraw would lose 100 to 120; at 95 nothing visible is lost.
        if (then <= ViewEndTime && now > then && now > ViewBeginTime) return true;
    }
    return false;
}

void ForgetPausedPicture(int area) {
    if (IsValidArea(area)) pausedHold.Pictures[static_cast<size_t>(area)] = {};
}

void NotePausedPictureDrawn(int area) {
    if (!IsValidArea(area)) return;
    TDrawnPicture& drawn = pausedHold.Pictures[static_cast<size_t>(area)];
    // Cleared even without monitoring, so no earlier record can vouch for the new picture.
    drawn = {};
    if (!MonitoringOn) return;
    drawn.Window.take();
    for (int slot = 1; slot <= CountedSlots(area); ++slot)
        drawn.Oldest[static_cast<size_t>(slot)] = oldestStamp(area, slot);
}

bool PausedWindowBeforeHistory() {
    const TCurveDataLock lock = LockCurveData();
    if (!PausedLiveView()) return false;
    bool sampled = false;
    for (int area = 1; area <= std::min<int>(AreaCount, kAreaCount); ++area) {
        const TDrawnPicture& drawn = pausedHold.Pictures[static_cast<size_t>(area)];
        for (int slot = 1; slot <= CountedSlots(area); ++slot) {
            const double oldest = oldestStamp(area, slot);
            if (oldest == HUGE_VAL) continue;  // a curve without samples tells nothing of the history
            if (oldest <= ViewEndTime) return false;
            // The samples now start after the window, but the picture still drew some up to its
            // end: they were dropped since, so the window is not before the history.
            if (drawn.Window.current() && drawn.Oldest[static_cast<size_t>(slot)] <= ViewEndTime) return false;
            sampled = true;
        }
    }
    return sampled;
}

}  // namespace qor
