/*
 * Keeps the pixel edges of a draggable frame and converts them into a time window. Press picks an
 * edge or the body, Drag moves what was picked until Release lets go, and CursorAt chooses the
 * hover shape from the same edges. NavigatorViewTimes maps the edges onto the data range.
 */
#include "curves/statistics/NavigatorFrame.h"

#include <cstdlib>

namespace qor {

namespace {

bool near(int32_t x, int32_t edge) {
    return std::abs(x - edge) <= kNavEdgeTolerance;
}

}  // namespace

void TNavigatorFrame::Press(int32_t x, int32_t y, int32_t height) {
    const int32_t t = kNavEdgeTolerance;
    // At a height of 60 a press counts for 3 < y < 38.
    if (!(t < y && y < height - t - kNavBottomStrip)) return;
    if (near(x, NavLeft)) {
        LeftGrabbed = true;
    } else if (near(x, NavRight)) {
        RightGrabbed = true;
    } else if (NavLeft + t < x && x < NavRight - t) {
        Moving = true;
        // The two offsets preserve the width: a frame from 100 to 200 pressed at 150 stores 50 and
        // -50, so x = 170 gives 120 to 220.
        MoveOffsetLeft = x - NavLeft;
        MoveOffsetRight = x - NavRight;
    }
}

bool TNavigatorFrame::Drag(int32_t x, int32_t width, int32_t yScaleWidth, int32_t rightStripWidth) {
    const int32_t rightLimit = width - rightStripWidth;
    if (LeftGrabbed) {
        // A position past a limit is refused, not clamped, so the edge stays where it was last
        // accepted.
        if (x < NavRight - kNavMinFrameWidth && x > yScaleWidth && x != NavLeft) {
            NavLeft = x;
            return true;
        }
    } else if (RightGrabbed) {
        if (x > NavLeft + kNavMinFrameWidth && x < rightLimit && x != NavRight) {
            NavRight = x;
            return true;
        }
    } else if (Moving) {
        const int32_t left = x - MoveOffsetLeft, right = x - MoveOffsetRight;
        if (left > yScaleWidth && right < rightLimit && left != NavLeft) {
            NavLeft = left;
            NavRight = right;
            return true;
        }
    }
    return false;
}

bool TNavigatorFrame::Release() {
    const bool was = Dragging();
    LeftGrabbed = RightGrabbed = Moving = false;
    return was;
}

TNavCursor TNavigatorFrame::CursorAt(int32_t x, int32_t y, int32_t height) const {
    const int32_t t = kNavEdgeTolerance;
    if (!(5 * t < y && y < height - 5 * t - kNavBottomStrip)) return TNavCursor::Default;
    if (near(x, NavLeft) || near(x, NavRight)) return TNavCursor::ResizeHorizontal;
    if (NavLeft < x && x < NavRight) return TNavCursor::Move;
    return TNavCursor::Default;
}

void NavigatorViewTimes(const TNavigatorFrame& frame, int32_t width, int32_t yScaleWidth,
                        int32_t rightStripWidth, double dataBegin, double dataEnd, double& viewBegin,
                        double& viewEnd) {
    const double span = width - yScaleWidth - rightStripWidth;
    // Without room for the bar the view times stay unchanged.
    if (!(span > 0)) return;
    // With width 560, strips of 40 and 20 and NavLeft 165, the share is 125 / 500, a quarter of
    // the range.
    viewBegin = dataBegin + (dataEnd - dataBegin) * (frame.NavLeft - yScaleWidth) / span;
    viewEnd = dataBegin + (dataEnd - dataBegin) * (frame.NavRight - yScaleWidth) / span;
}

}  // namespace qor
