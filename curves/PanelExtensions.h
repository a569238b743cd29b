#pragma once
// Calls from the panel's refresh into the parts that are built on top of it: the drawers of the other graph
// modes, the time-stamped drawing, the navigator and statistics window, the cursor readouts and the main
// window's cursor. Each is wired once when its part is set up; an empty hook means the part is not there,
// and the panel then goes on without it (an area whose mode has no drawer is drawn as plain curves over
// time).
#include <QImage>
#include <QSize>

#include <functional>

namespace qor {

struct TPanelExtensions {
    // Drawers of the graph modes other than the plain time views, one area each.
    std::function<void()> DrawAreasRealtime;                                    // time-stamped data
    std::function<void(int area, double low, double high)> DrawSpectrumCurves;  // FFT amplitude/phase/dB
    std::function<void(int area, double begin, double end)> DrawFilterCurves;   // FFT filter views
    std::function<void(int area)> DrawXYMapTimeBase;
    std::function<void(int area)> DrawMapTimeBase;
    std::function<void(int area)> DrawMoldWidthTimeBase;
    std::function<void(int area)> DrawMapRealtime;  // the same three for time-stamped data
    std::function<void(int area)> DrawXYMapRealtime;
    std::function<void(int area)> DrawMoldWidthRealtime;

    // The navigator of the statistics window.
    std::function<QSize()> NavigatorPanelSize;  // an empty size while the navigator does not exist
    std::function<bool()> NavigatorPageShown;
    std::function<bool()> NavigatorDragging;
    std::function<void()> NavigatorRefresh;
    std::function<void(int area, int width, int height, double begin, double end)> DrawNavigatorTimeBase;
    std::function<void()> ComposeNavigator;  // band of the view over the navigator picture

    // Cursors and statistics.
    std::function<void()> CursorStatistics;
    std::function<void()> FillStatGrid;
    std::function<bool()> StatGridShowsView;
    std::function<void()> BroadcastCursorTime;
    // Value display, Y mark and y1/y2 readouts over the composed picture, in that order.
    std::function<void(QImage& backBuffer)> ComposeReadouts;

    // The busy cursor of the window while curves are drawn for a paused view.
    std::function<void(bool busy)> SetBusyCursor;
};

extern TPanelExtensions PanelExtensions;

// The statistics between the cursors and the statistics grid after the curves changed: both while the
// cursors x1 and x2 are shown, otherwise the grid alone when it was marked for a refill or its rows are no
// longer the panel's curves (whichever road put them there or took them away).
void RefreshCursorStatistics();

}  // namespace qor
