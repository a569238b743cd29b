#pragma once
// A live curve against the pauses in its samples, as the composed panel shows it: where two neighbouring
// samples in view lie further apart than a pause, no column between them holds the curve's colour (nothing
// joins them), and the columns right before the pause do (the curve is drawn up to it).
#include <QImage>

#include <string>
#include <vector>

#include "PanelPixels.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"

namespace qortest::app {

// The stamps of the neighbours further apart than `pauseMs`: each pause's last sample before it.
inline std::vector<size_t> PausesIn(const std::vector<double>& times, double pauseMs) {
    std::vector<size_t> before;
    for (size_t i = 1; i < times.size(); ++i)
        if ((times[i] - times[i - 1]) * qor::kMsPerDay > pauseMs) before.push_back(i - 1);
    return before;
}

// What the panel draws wrong across the pauses of the curve in slot 1 of `area`, one line each; `checked`
// counts the pauses that lay in view, wide enough to look at. Under the curve data lock, after a refresh.
inline std::string LiveGapFaults(const QImage& panel, int area, double pauseMs, int& checked) {
    const int buffer = qor::CurveSlots[area][1].BufferIndex;
    const std::vector<double>& times = qor::CurveTimes[buffer];
    const QRgb colour = qor::CurveColor(qor::CurveBufferInfos[buffer]).rgb();
    const qor::TPixelRect& plot = qor::AreaPlotRects[area];
    const double spanMs = (qor::ViewEndTime - qor::ViewBeginTime) * qor::kMsPerDay;
    const int left = qor::LeftStripWidth + qor::YScaleWidth;
    std::string faults;
    for (const size_t i : PausesIn(times, pauseMs)) {
        if (times[i] < qor::ViewBeginTime || times[i + 1] > qor::ViewEndTime) continue;
        const int from = qor::RealtimeSampleX(times[i], qor::ViewBeginTime, spanMs) + left + 2;
        const int to = qor::RealtimeSampleX(times[i + 1], qor::ViewBeginTime, spanMs) + left - 2;
        if (to - from <= 10 || from - 12 < plot.Left) continue;
        ++checked;
        int drawnInGap = 0;
        int drawnBefore = 0;
        for (int y = plot.Top; y < plot.Bottom; ++y) {
            for (int x = from; x < to; ++x) drawnInGap += SameColour(panel.pixel(x, y), colour) ? 1 : 0;
            for (int x = from - 12; x < from - 2; ++x)
                drawnBefore += SameColour(panel.pixel(x, y), colour) ? 1 : 0;
        }
        const std::string where = "area " + std::to_string(area) + ", the pause of " +
                                  std::to_string((times[i + 1] - times[i]) * qor::kMsPerDay) +
                                  " ms in columns " + std::to_string(from) + ".." + std::to_string(to);
        if (drawnBefore == 0) faults += where + ": the curve before it is not drawn\n";
        if (drawnInGap != 0) faults += where + ": " + std::to_string(drawnInGap) + " pixels of the curve in it\n";
    }
    return faults;
}

}  // namespace qortest::app
