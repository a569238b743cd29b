#pragma once
// The two graph-mode drawers that show the area transforms (curves/transforms/AreaTransforms.h) in place of
// the time curves: the spectrum views over a frequency range and the FFT filter views over time. Both always
// redraw (no picture cache) and draw from the transform stores of each buffer, not from its samples. While an
// area is shown this way the buffer's sample count holds the number of transformed points the drawing
// walked; ClearAreaTransforms gives the counts back when the area leaves the view.
#include <QPoint>

#include <vector>

namespace qor {

// low/high in Hz.
void DrawSpectrumCurves(int area, double low, double high);
// begin/end date-times.
void DrawFilterCurves(int area, double begin, double end);
// Curves that share a curve number share one range of their transforms, as in the time views.
void UniteSpectrumRanges(int area);

// The polyline points of one spectrum curve as DrawSpectrumCurves places them (plot coordinates of the
// area picture), for a check without painting; empty when the curve is not drawn.
std::vector<QPoint> SpectrumCurvePoints(int area, int slot, double low, double high);

// Installs the two drawers into the panel's graph-mode hooks, and the transform stores into the hook the
// cursor statistics and value readouts read them through.
void InstallTransformDrawers();

}  // namespace qor
