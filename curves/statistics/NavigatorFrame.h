#pragma once
// The view frame on the navigator bar: the shown window of the loaded time range as a frame whose edges or
// whole body the user drags. Plain arithmetic; the statistics window routes the mouse to it.
#include <cstdint>

namespace qor {

inline constexpr int32_t kNavEdgeTolerance = 3;  // pixels either side of an edge that grab it
inline constexpr int32_t kNavBottomStrip = 19;   // the frame ends this far above the navigator's bottom
inline constexpr int32_t kNavMinFrameWidth = 6;

enum class TNavCursor { Default, ResizeHorizontal, Move };

struct TNavigatorFrame {
    int32_t NavLeft = 0;
    int32_t NavRight = 0;
    int32_t NavBottom = 0;
    bool LeftGrabbed = false;
    bool RightGrabbed = false;
    bool Moving = false;
    int32_t MoveOffsetLeft = 0;
    int32_t MoveOffsetRight = 0;

    bool Dragging() const { return LeftGrabbed || RightGrabbed || Moving; }

    // A press at (x, y) on a navigator of the given height grabs an edge or the frame.
    void Press(int32_t x, int32_t y, int32_t height);
    // A move while something is grabbed; true when the frame changed. The frame stays between yScaleWidth
    // and width - rightStripWidth, at least 6 pixels wide.
    bool Drag(int32_t x, int32_t width, int32_t yScaleWidth, int32_t rightStripWidth);
    // Releases the grab; true when something was grabbed.
    bool Release();
    // The mouse cursor for a hover at (x, y).
    TNavCursor CursorAt(int32_t x, int32_t y, int32_t height) const;
};

// The view window the frame shows: ViewBegin and ViewEnd from the frame edges over the data range.
void NavigatorViewTimes(const TNavigatorFrame& frame, int32_t width, int32_t yScaleWidth,
                        int32_t rightStripWidth, double dataBegin, double dataEnd, double& viewBegin,
                        double& viewEnd);

}  // namespace qor
