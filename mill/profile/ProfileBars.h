#pragma once
// The strip profile at the cursor as the flatness and crown bar windows show it: one bar per measuring
// zone standing on the bottom edge, across a window that spans -h .. +h of the strip (h the half width,
// rounded up to a standard width), and the five scale texts. Computed from the first area in the flatness
// (or crown) view and the curve values the statistics grid took at the cursor being dragged.
#include <QRect>
#include <QRgb>

#include <array>
#include <string>
#include <vector>

namespace qor {

struct TProfileBar {
    QRect Rect;  // in the window's client area
    QRgb Color = 0;
};
struct TProfileBarPicture {
    std::vector<TProfileBar> Bars;
    std::array<std::string, 5> Labels;  // Label1 .. Label5
};

// Half width of the shown strip for the width start s and interval d of `zones` zones: the larger of |s|
// and (zones - 1) d - |s|, raised to the first of 500, 800, 1000, 1200 (and, for flatness, 1600) above it.
double ProfileHalfWidth(double start, double interval, int zones, bool flatness);

// The bars and texts of the flatness (or crown) window of that client size; false when no area shows the
// view (the window then stays as it is).
bool FlatnessBarPicture(int clientWidth, int clientHeight, TProfileBarPicture& out);
bool CrownBarPicture(int clientWidth, int clientHeight, TProfileBarPicture& out);

// Positions of the frame lines: Shape1 (middle), Shape3 (three quarters), Shape4 (one quarter) from the
// top; Shape2 (middle), Shape5 (one quarter), Shape6 (three quarters) from the left; and Label1's top
// for a label of that height.
struct TProfileBarFrame {
    int Shape1Top = 0;
    int Shape3Top = 0;
    int Shape4Top = 0;
    int Shape2Left = 0;
    int Shape5Left = 0;
    int Shape6Left = 0;
    int Label1Top = 0;
    int LabelLeft = 0;  // Label1, Label4 and Label5
};
TProfileBarFrame ProfileBarFrame(int clientWidth, int clientHeight, int label1Height);

}  // namespace qor
