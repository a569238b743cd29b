#pragma once
// The mold width view ("Multi position width adjust"): in place of curve lines the area shows a casting
// mold as a schematic, a centre line and the two walls drawn from the newest values of the area's first
// eight curves (slots 1..4 the left wall at four heights from the top, 5..8 the right wall), with the
// widths and tapers written beside them. A wall position minus the offset is the wall's distance from the
// mold centre; the plot width shows the max width less twice the offset.
#include <QPainter>
#include <QPoint>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// x kept inside the plot and on its own (left or right) side of the plot centre.
int32_t ClampLeftHalf(int32_t x);
int32_t ClampRightHalf(int32_t x);

struct TMoldText {
    QPoint At;  // top left
    std::string Text;
};
struct TMoldSchematic {
    bool Drawn = false;  // false when the max width is not above twice the offset
    int32_t CenterX = 0;
    int32_t Unit = 0;  // a ninth of the area height
    std::array<QPoint, 4> LeftWall;
    std::array<QPoint, 4> RightWall;
    std::vector<TMoldText> Texts;
};
// The schematic of an area of that height for wall positions w[0..7] (w1..w8), in area-picture coordinates.
TMoldSchematic MoldSchematic(int height, double maxWidth, double offset, const std::array<double, 8>& w);
void DrawMoldWidthSchematic(int area, QPainter& dc, double maxWidth, double offset,
                            const std::array<double, 8>& w);

// The two drawers; they draw the area for its window AreaViewBegin..AreaViewEnd.
void DrawMoldWidthTimeBase(int area);
void DrawMoldWidthRealtime(int area);

}  // namespace qor
