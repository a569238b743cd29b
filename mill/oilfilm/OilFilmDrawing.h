#pragma once
// The fixed-view wire drawing of the oil-film window, prepared without a renderer: thickness over force
// and roll speed (the theory grid or the fitted surface) in blue, the actual points in red, over a grey
// grid box 1 wide, 1 high and 0.8 deep; plus the places and texts of the axis labels.
#include <string>
#include <vector>

#include "analysis/View3DFrame.h"

namespace qor {

struct TOilFilmLabel {
    std::string Text;
    int Left = 0, Top = 0;
    bool Blue = false;
};

struct TOilFilmPicture {
    view3d::TFrame3D Frame;
    bool SurfaceDrawn = false;  // false: no table of the theory grid's size to show
    double OMin = 1000000, OMax = -1000000;
    std::vector<TOilFilmLabel> ForceLabels, SpeedLabels;
    std::string MaxText, MinText;  // Label1, Label2
};

// The picture of OilFilmTable: the fitted surface (FitO) when fitted is set and FitO has the theory
// grid's dimensions, the theory thickness otherwise; a fitted picture without a matching FitO shows the
// grid and the actual points only.
TOilFilmPicture PrepareOilFilmPicture(bool fitted);

}  // namespace qor
