#pragma once
// The highlight of a picked curve: while the left button holds a curve's legend handle, the curve is drawn
// once more over its area, thick, dotted and in its own colour. The area's picture is saved before and put
// back at the release.
#include <QImage>

#include <cstdint>

namespace qor {

extern int16_t HighlightArea;    // area whose picture was saved (0 none)
extern QImage HighlightedSaved;  // that picture before the highlight

// Saves the area's picture and draws the highlight when the area shows curves over time or over the first
// curve; composes the view.
void PickCurve(int area, int slot);
// The two drawers, for data with a fixed sample period and for time-stamped data; they draw into the
// area's picture.
void HighlightCurveTimeBase(int area, int slot, double viewEnd, double viewBegin);
void HighlightCurveStamped(int area, int slot, double viewEnd, double viewBegin);
// Puts the saved picture back and forgets it (nothing when no highlight is shown).
void RestorePickedHighlight();

}  // namespace qor
