#pragma once
// The one road that moves the view range (ViewBeginTime..ViewEndTime, the panel's visible time window),
// and the one that reads it off the drawing. While monitoring runs the live refresh moves it on the online
// cycle's thread with the curve data held, and the drawing reads it there; a command of the window that
// moves it (find data, zoom, scroll, playback, a file loaded, the kept view) takes the curve data here, so
// that no round reads a half-moved window, and a command or a window that reads it (the mouse's time, a
// zoom, the Navigator, the kept view) takes both ends here, so that it reads no window the refresh is
// moving meanwhile.
namespace qor {

struct TViewWindow {
    double Begin = 0;
    double End = 0;
};

// Sets the view range to begin..end with the curve data lock held (taken here; recursive, so a caller that
// holds it already may call it).
void SetViewRange(double begin, double end);
// The view range as it stands, both ends read with the curve data lock held (taken here, as above).
TViewWindow ViewRangeNow();

}  // namespace qor
