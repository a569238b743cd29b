#pragma once
// The picture of the SPC window: the X-bar chart with the histogram and the normal curve on its left edge,
// and the R chart below it, painted from the results of the statistics onto any painter.
#include <QPainter>

#include "analysis/SpcStatistics.h"

namespace qor {

struct TSpcGeometry {
    int ClientWidth = 0;
    int ClientHeight = 0;
    int ChartLeft = 0;      // left edge of both charts
    int ChartWidth = 0;     // also the largest wanted number of subgroups
    int XChartBottomY = 0;  // client height - 130
    int XChartHeight = 0;   // client height - 150
    int RChartBottomY = 0;  // client height - 10
    int RChartHeight = 100;
};

// The charts right of the settings panel: ChartLeft = panelRight; the chart width reaches the outer edge
// of the window (outerWidth, borders included).
TSpcGeometry SpcGeometry(int clientWidth, int clientHeight, int outerWidth, int panelRight);

// x of subgroup i: ChartLeft + i / k × W, truncated.
int SpcChartX(int i, int subgroupCount, const TSpcGeometry& g);
// y of a value on the X-bar chart and on the R chart (truncated toward zero; kept within ±1e6).
int SpcXChartY(double value, const TSpcResults& r, const TSpcGeometry& g);
int SpcRChartY(double value, const TSpcResults& r, const TSpcGeometry& g);

// Fills the client area with silver and paints the charts. Before the first calculation, after a refused
// one and for a chart whose value range has no height, that chart is left out.
void DrawSpcCharts(QPainter& painter, const TSpcResults& r, const TSpcGeometry& g);

}  // namespace qor
