#pragma once
// A paused live view stands still while the read rounds go on: what its last drawing over its window
// showed (the following view's last round, or the first drawing after a move) is held while the window
// stays where it is - the Navigator's range, each number curve's auto-scaled display range, and the areas'
// pictures once the history no longer reaches back to the window. A move of the window (by the user, or a
// view that follows again) lets go of it. Everything here runs under the curve data lock.
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "model/CurveModel.h"

namespace qor {

// The window a hold was taken over: it holds only while the view's window is exactly that one.
struct THeldWindow {
    bool Taken = false;
    double Begin = 0;
    double End = 0;
    bool current() const { return Taken && Begin == ViewBeginTime && End == ViewEndTime; }
    void take() { *this = {true, ViewBeginTime, ViewEndTime}; }
};

struct THeldScale {
    THeldWindow Window;
    int16_t BufferIndex = 0;
    double Max = 0;
    double Min = 0;
};

// What an area's live picture was drawn from: the oldest stamp of each curve.
struct TDrawnPicture {
    THeldWindow Window;
    std::array<double, kSlotsPerArea + 1> Oldest{};
};

struct TPausedLiveHold {
    THeldWindow NavigatorWindow;
    std::pair<double, double> NavigatorRange;
    std::array<std::array<THeldScale, kSlotsPerArea + 1>, kAreaCount + 1> Scales{};
    std::array<TDrawnPicture, kAreaCount + 1> Pictures{};
};

// The hold as it stands, and put back: a report job keeps the user's paused view over its own drawings and
// the switch-on's first rounds.
std::shared_ptr<const TPausedLiveHold> KeepPausedLiveHold();
void PutBackPausedLiveHold(const TPausedLiveHold& kept);

// Monitoring runs and the view is paused.
bool PausedLiveView();

// The range the Navigator draws over and places its frame in: the loaded data range, or in a paused live
// view the range its last drawing over the window used.
std::pair<double, double> NavigatorRange();

// The auto-scale of a paused live view's number curve over the window held: true when the curve's display
// range was put back from the hold (the curve is not scaled anew).
bool HeldDisplayRange(int area, int slot, TCurveBufferInfo& buffer);
// The display range just scaled over the live window, held once the view is paused there.
void HoldDisplayRange(int area, int slot, const TCurveBufferInfo& buffer);

// The area's picture of a paused live view stays as drawn: the read rounds have since dropped samples it
// drew (the window left the live history kept) and nothing else it depends on changed (`layoutUnchanged`,
// AreaLayoutUnchanged).
bool KeepsPausedPicture(int area, bool layoutUnchanged);
// Notes what the area's live picture was drawn from (the oldest stamp each curve held), once drawn; any
// picture begun in the area forgets it.
void NotePausedPictureDrawn(int area);
void ForgetPausedPicture(int area);

// A paused live view whose window lies wholly before the live history kept: every curve of the view that
// holds samples begins after the window's end, and no area still shows a picture drawn while they reached
// into the window. Its areas then show no curve, though nothing is wrong. Takes the curve data lock.
bool PausedWindowBeforeHistory();

}  // namespace qor
