/*
 * Paints the statistics of an SPC calculation as two charts that share one horizontal scale.
 * DrawSpcCharts clears the background, checks that the results can be drawn, and then hands each
 * chart with a usable value range to its own routine. Both routines turn subgroup numbers and
 * values into pixels through SpcChartX, SpcXChartY and SpcRChartY, so lines, points and labels
 * agree on position. The geometry must come from SpcGeometry first, and nothing here changes the
 * results.
 */
#include "analysis/SpcChart.h"

#include <QFontMetrics>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/FormatNumber.h"

namespace qor {

namespace {

const QColor kChartSilver(192, 192, 192);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kDotted(68, 65, 128);
const QColor kHistogram(0, 128, 0);
constexpr float kChartLabelLimit = 1e10f;
constexpr uint8_t kChartLabelPrecision = 2;
constexpr int kLabelRise = 13;  // a label stands this far above the line it names
constexpr int kFontCellHeight = 14;
constexpr double kE = 2.71828;  // the curve's base as the chart has always used it

// Converting a NaN, an infinity or a huge double to int is undefined, so the first two become 0
// and the rest is clamped before the cast. Truncation is toward zero: 2.7 gives 2 and -2.7 gives
// -2.
int spcPixel(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::trunc(std::clamp(value, -1e6, 1e6)));
}

// The y functions divide by top - bottom, so equal ends must be ruled out before a chart is drawn.
// A top below the bottom passes.
bool usableScale(double top, double bottom) {
    return std::isfinite(top) && std::isfinite(bottom) && top != bottom;
}

QString label(const char* name, double value) {
    return QString::fromLatin1(name) +
           QString::fromStdString(
               FormatByMagnitude(static_cast<float>(value), kChartLabelLimit, kChartLabelPrecision));
}

// Text with its top-left corner at (x, y), as the window's text calls place it.
void textAt(QPainter& painter, int x, int y, const QString& text) {
    // drawText takes the y of the baseline, so the ascent is added to turn a top edge into a
    // baseline.
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

QFont chartFont() {
    QFont font("Arial");
    font.setWeight(QFont::Normal);
    // The largest spcPixel size whose cell height fits the chart's 14 pixels.
    int size = kFontCellHeight;
    // If no size from 14 down to 7 fits, the loop ends at 6, which is set below without being
    // measured.
    for (; size > 6; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= kFontCellHeight) break;
    }
    font.setPixelSize(size);
    return font;
}

void limitLine(QPainter& painter, const QColor& color, int x0, int x1, int y) {
    painter.setPen(QPen(color, 1));
    painter.drawLine(x0, y, x1, y);
}

void drawXChart(QPainter& painter, const TSpcResults& r, const TSpcGeometry& g) {
    const int k = r.SubgroupCount;
    // The last subgroup stands at (k - 1) / k of the width, so the lines stop short of the right
    // edge: with 25 subgroups on 500 pixels, x1 is ChartLeft + 480.
    const int x0 = SpcChartX(0, k, g), x1 = SpcChartX(k - 1, k, g);
    const auto y = [&](double v) { return SpcXChartY(v, r, g); };
    const double span = static_cast<double>(r.XChartTop) - r.XChartBottom;

    // Histogram bars growing leftwards, each at the height of its value band; here the scaled value is
    // truncated before it is taken from the bottom.
    const auto bandY = [&](double v) {
        // With the bottom at 470 and a scaled value of 10.6 this gives 460, where SpcXChartY
        // truncates 459.4 to 459. Bars can therefore sit one pixel off the lines.
        return g.XChartBottomY - spcPixel((v - r.XChartBottom) / span * g.XChartHeight);
    };
    // Must match the bins counted by SpcCalc, which start at the mean minus 3 sigma and together
    // span 6 sigma.
    const double low = r.GrandMean - 3 * r.Sigma;
    for (int j = 0; j < r.HistBinCount; ++j) {
        // The bins are percentages of the fullest one, used directly as pixels, so the longest bar
        // is about 100 pixels.
        const int length = spcPixel(r.HistBins[j]);
        if (length <= 0) continue;
        const int lower = bandY(low + j * r.HistBinWidth), upper = bandY(low + (j + 1) * r.HistBinWidth);
        // Both corners belong to a QRect, hence the two -1: bars end just left of the chart edge,
        // and neighbouring bars do not overlap.
        painter.fillRect(QRect(QPoint(g.ChartLeft - length, std::min(upper, lower)),
                               QPoint(g.ChartLeft - 1, std::max(upper, lower) - 1)),
                         kHistogram);
    }

    limitLine(painter, kRed, x0, x1, y(r.UCLx));
    limitLine(painter, kRed, x0, x1, y(r.LCLx));
    limitLine(painter, kGreen, x0, x1, y(r.CLx));
    for (float limit : {r.USL, r.LSL, r.SL}) limitLine(painter, Qt::black, x0, x1, y(limit));

    QPolygon means;
    for (int i = 0; i < k; ++i) means << QPoint(SpcChartX(i, k, g), y(r.SubgroupMeans[i]));
    painter.setPen(QPen(kBlue, 1));
    painter.drawPolyline(means);

    painter.setPen(kRed);
    textAt(painter, g.ChartLeft + 60, y(r.UCLx) - kLabelRise, label("UCLx: ", r.UCLx));
    // Without the rise this label hangs below its line, while the other limit labels stand above
    // theirs.
    textAt(painter, g.ChartLeft + 60, y(r.LCLx), label("LCLx: ", r.LCLx));
    painter.setPen(kGreen);
    textAt(painter, g.ChartLeft + 150, y(r.CLx) - kLabelRise, label(" CLx: ", r.CLx));
    painter.setPen(Qt::black);
    textAt(painter, g.ChartLeft + g.ChartWidth - 100, y(r.USL) - kLabelRise, label("USL: ", r.USL));
    textAt(painter, g.ChartLeft + g.ChartWidth - 100, y(r.LSL) - kLabelRise, label("LSL: ", r.LSL));
    textAt(painter, g.ChartLeft + g.ChartWidth - 100, y(r.SL) - kLabelRise, label(" SL: ", r.SL));

    // The normal curve over ±3 sigma, as wide at its peak as the fullest bar, with a dotted line and the
    // value at every whole sigma.
    const QPen bluePen(kBlue, 1), dottedPen(kDotted, 1, Qt::DotLine);
    // The same x as the last subgroup, so the dotted lines end where the limit lines do.
    const int dottedEnd = g.ChartLeft + spcPixel(static_cast<double>(k - 1) / k * g.ChartWidth);
    QPoint current;
    for (int step = 0; step <= 60; ++step) {
        const double z = -3.0 + step * 0.1;
        const double value = r.CLx + z * r.Sigma;
        // The peak reaches 100 pixels left of the chart edge, matching the bar scale; at one sigma
        // it is 60 pixels and at three sigma 1 pixel.
        const QPoint p(g.ChartLeft - spcPixel(100 * std::pow(kE, -z * z / 2)), y(value));
        if (step > 0) {
            painter.setPen(bluePen);
            painter.drawLine(current, p);
        }
        current = p;
        // Ten steps of 0.1 make one sigma, so seven values are labelled, from -3 to +3 sigma. The
        // pens are switched here, which is why the curve's pen is set again at each step.
        if (step % 10 == 0) {
            painter.setPen(kBlue);
            textAt(painter, g.ChartLeft + 2, y(value) - kLabelRise,
                   QString::fromStdString(
                       FormatByMagnitude(static_cast<float>(value), kChartLabelLimit, kChartLabelPrecision)));
            painter.setPen(dottedPen);
            painter.drawLine(p, QPoint(dottedEnd, y(value)));
        }
    }

    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(g.ChartLeft, y(r.XChartBottom), g.ChartLeft, y(r.XChartTop));
}

// SpcCalc stretches this scale over both control limits and the smallest and largest range, so the
// whole polyline fits in the chart's height.
void drawRChart(QPainter& painter, const TSpcResults& r, const TSpcGeometry& g) {
    const int k = r.SubgroupCount;
    const int x0 = SpcChartX(0, k, g), x1 = SpcChartX(k - 1, k, g);
    const auto y = [&](double v) { return SpcRChartY(v, r, g); };
    limitLine(painter, kRed, x0, x1, y(r.UCLr));
    limitLine(painter, kRed, x0, x1, y(r.LCLr));
    limitLine(painter, kGreen, x0, x1, y(r.CLr));
    QPolygon ranges;
    for (int i = 0; i < k; ++i) ranges << QPoint(SpcChartX(i, k, g), y(r.SubgroupRanges[i]));
    painter.setPen(QPen(kBlue, 1));
    painter.drawPolyline(ranges);
    painter.setPen(kRed);
    textAt(painter, g.ChartLeft + 60, y(r.UCLr) - kLabelRise, label("UCLr: ", r.UCLr));
    textAt(painter, g.ChartLeft + 60, y(r.LCLr) - kLabelRise, label("LCLr: ", r.LCLr));
    painter.setPen(kGreen);
    textAt(painter, g.ChartLeft + 150, y(r.CLr) - kLabelRise, label(" CLr: ", r.CLr));
}

}  // namespace

TSpcGeometry SpcGeometry(int clientWidth, int clientHeight, int outerWidth, int panelRight) {
    TSpcGeometry g;
    g.ClientWidth = clientWidth;
    g.ClientHeight = clientHeight;
    g.ChartLeft = panelRight;
    g.ChartWidth = outerWidth - panelRight;
    // For a client height of 600 the X-bar chart runs from y 20 to 470 and the R chart from 490 to
    // 590, leaving 20 pixels between them.
    g.XChartBottomY = clientHeight - 130;
    g.XChartHeight = clientHeight - 150;
    g.RChartBottomY = clientHeight - 10;
    g.RChartHeight = 100;
    return g;
}

int SpcChartX(int i, int subgroupCount, const TSpcGeometry& g) {
    // Guards the division when there are no subgroups.
    if (subgroupCount <= 0) return g.ChartLeft;
    return g.ChartLeft + spcPixel(static_cast<double>(i) / subgroupCount * g.ChartWidth);
}

int SpcXChartY(double value, const TSpcResults& r, const TSpcGeometry& g) {
    const double span = static_cast<double>(r.XChartTop) - r.XChartBottom;
    // Pixel y grows downwards, so the scaled value is subtracted from the bottom: on a scale of 10
    // to 20, with the bottom at 470 and a height of 450, the value 15 lands at 245. A scale
    // without height gives a non-finite quotient, which spcPixel turns into 0.
    return spcPixel(g.XChartBottomY - (value - r.XChartBottom) / span * g.XChartHeight);
}

int SpcRChartY(double value, const TSpcResults& r, const TSpcGeometry& g) {
    const double span = static_cast<double>(r.RChartTop) - r.RChartBottom;
    return spcPixel(g.RChartBottomY - (value - r.RChartBottom) / span * g.RChartHeight);
}

void DrawSpcCharts(QPainter& painter, const TSpcResults& r, const TSpcGeometry& g) {
    painter.fillRect(0, 0, g.ClientWidth, g.ClientHeight, kChartSilver);
    const int k = r.SubgroupCount;
    // Both chart routines index these vectors up to k - 1, so shorter ones leave only the silver
    // background.
    if (k <= 0 || r.SubgroupMeans.size() < static_cast<size_t>(k) ||
        r.SubgroupRanges.size() < static_cast<size_t>(k))
        return;
    // Saved so that the font and the pens set below do not stay on the caller's painter.
    painter.save();
    painter.setFont(chartFont());
    // The histogram and the normal curve need sigma, while the R chart does not, so a non-finite
    // sigma drops only the X-bar chart.
    if (usableScale(r.XChartTop, r.XChartBottom) && std::isfinite(r.Sigma)) drawXChart(painter, r, g);
    if (usableScale(r.RChartTop, r.RChartBottom)) drawRChart(painter, r, g);
    painter.restore();
}

}  // namespace qor
