#pragma once
// The one road that moves the view range (ViewBeginTime..ViewEndTime, the panel's visible time window).
// While monitoring runs the live refresh moves it on the online cycle's thread with the curve data held, and
// the drawing reads it there; a command of the window that moves it (find data, zoom, scroll, playback, a
// file loaded, the kept view) takes the curve data here, so that no round reads a half-moved window.
namespace qor {

// Sets the view range to begin..end with the curve data lock held (taken here; recursive, so a caller that
// holds it already may call it).
void SetViewRange(double begin, double end);

}  // namespace qor
