#pragma once
// One frame of the 3D view, prepared without a renderer: the grid box and the curves of an area as a list
// of primitives (line segments, closed outlines, quadrilaterals, polygons) with a colour per vertex, in
// the box 1 wide, 1 high and `Depth` deep. The renderer only walks the list; tests count and inspect it.
//
// Each curve is walked over the samples the panel shows, but drawn in at most about 250 columns across
// (one per 0.004 of the x window); a column steps to the minimum, the maximum and the last value of the
// samples it covers. Styles 0..4 draw each curve on its own (ribbon, wire prism, prism, line, outline);
// styles 5..8 join the curves into one surface (outlines or filled, blue shades or a colour ramp) when
// the area holds enough curves, and draw them one by one otherwise.
#include <cstdint>
#include <vector>

#include "analysis/View3DSamples.h"

namespace qor::view3d {

inline constexpr int kStyleCount = 9;
inline constexpr double kColumnWidth = 0.004;  // of the x window: at most about 250 columns across

struct TVertex3D {
    float X = 0, Y = 0, Z = 0;
    float R = 0, G = 0, B = 0;
};

enum class TPrimitiveKind : uint8_t { Lines, LineLoop, Quads, Polygon };

struct TPrimitive3D {
    TPrimitiveKind Kind = TPrimitiveKind::Lines;
    uint32_t First = 0;  // first vertex
    uint32_t Count = 0;
};

struct TFrameRequest {
    int Area = 1;
    int Style = 8;
    double Depth = 0.5;
    bool TimeStamped = false;  // the buffers carry a time stamp per sample
    TColorRange Colors;        // as MaxMinCalc3D found it
};

struct TFrame3D {
    bool Drawn = false;           // false: the area is not in use; nothing is cleared, drawn or presented
    bool Presented = true;        // false: a time-stamped step left the box, the previous frame stays shown
    bool Surface = false;         // the curves were joined into one surface
    double SlotStep = 0;          // depth of each curve
    int Columns = 0;              // columns drawn, over all curves (a surface counts each column once)
    TColorRange Colors;           // the colour range the drawing used
    uint32_t GridPrimitives = 0;  // the first primitives are the grid box
    std::vector<TVertex3D> Vertices;
    std::vector<TPrimitive3D> Primitives;
};

// Prepares the frame of the request's area from the curve model. The caller holds the curve data lock.
TFrame3D PrepareFrame3D(const TFrameRequest& request);

// Colour of a value's colour index c (-1 at the bottom of the colour range, 1 at the top) in the mono
// (styles 5, 6) and ramp (7, 8) styles.
TVertex3D MonoColor(double c);
TVertex3D RampColor(double c);

}  // namespace qor::view3d
