/*
 * Evaluates mill stiffness from force and position curves, for a picture and the texts of a report
 * template. In each area slots 1 and 2 are force and position of one side, slots 3 and 4 those of
 * the other; a bit curve in slot 5 may mark the range, and slots 6 to 9 may give roll diameters.
 * BuildStiffnessReport drives the work: StiffnessRegression picks the samples, FitStiffnessSide
 * fits each side, then the cell is drawn and the placeholders are filled. Areas without a usable
 * range get empty placeholders. The curve data must be held throughout, since samples are read
 * straight from the shared buffers.
 */
#include "mill/stiffness/StiffnessTrace.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "analysis/DataFit.h"
#include "curves/PanelState.h"
#include "mill/MillTexts.h"
#include "mill/WordReport.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

// The functions below take the force limit as an argument and do not read this variable.
float StiffnessForceMin = 2500;

namespace {

// The area texts begin with a blank because StiffnessAreaCheck puts the area number directly in
// front of them.
constexpr int kFewerThanFourText = 539;  // " area curve number is less than 4!"
constexpr int kNotAnalogText = 540;      // " area, Curve type is error, the other beside 5 should be analog!"
constexpr int kNoDataText = 541;         // " area, There are not data!"
constexpr int kNotTimeViewText = 549;    // " area, Please switch to time view mode!"
constexpr int kLinearityText = 484;      // "[linearity]", "[polynomial]"
// The steps exceed the cell size by 50 and 40 pixels. The 40 below each cell hold the formula
// lines of the two sides.
constexpr int kCellWidth = 300, kCellHeight = 200, kCellColumnStep = 350, kCellRowStep = 240;
constexpr int kPlotLeft = 30, kPlotBottomStrip = 20;
constexpr int kMinRangeSteps = 5;  // start < end - 5: at least seven samples

// The report reads the samples with the curve data held (TakenWithCurveData).
const std::vector<float>* samplesOf(int area, int slot) {
    // The pointer refers into CurveValues itself, so it may be used only while the data stays
    // held. A slot whose buffer index is out of range gives null.
    ExpectCurveDataHeld("a curve's samples read for a stiffness report");
    const TCurveSlot& s = CurveSlots[area][slot];
    if (!IsValidBufferIndex(s.BufferIndex) || s.BufferIndex >= static_cast<int>(CurveValues.size()))
        return nullptr;
    return &CurveValues[s.BufferIndex];
}

// A missing curve or an index outside it reads as 0.0, so callers can compare samples without
// checking each curve first.
double sampleAt(int area, int slot, int i) {
    const std::vector<float>* v = samplesOf(area, slot);
    return v != nullptr && i >= 0 && i < static_cast<int>(v->size()) ? (*v)[i] : 0.0;
}

std::string traceFixed(double value, int decimals) {
    return OilFilmNumber(value, decimals);
}

std::string slotName(int area, int slot) {
    return CurveSlots[area][slot].Name.str();
}

// Removes every "[PI]" and then keeps the first two characters: "[PI]F1_force" becomes "F1". A
// shorter name is returned whole.
std::string withoutPi(std::string name) {
    for (size_t at; (at = name.find("[PI]")) != std::string::npos;) name.erase(at, 4);
    return name.substr(0, 2);
}

// Pearson's coefficient over the length both arrays share, in two passes: the means first, then
// the products of the deviations from them. Empty input gives 0.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    if (n == 0) return 0;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= static_cast<double>(n);
    mb /= static_cast<double>(n);
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < n; ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt(saa * sbb);
}

// The colour is packed with red in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. A
// slot without buffer information is drawn black.
QColor stiffnessColor(int area, int slot) {
    const TCurveBufferInfo* info = CurveBufferOf(CurveSlots[area][slot]);
    const int32_t c = info != nullptr ? info->Color : 0;
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QPen curvePen(int area, int slot) {
    const TCurveBufferInfo* info = CurveBufferOf(CurveSlots[area][slot]);
    return QPen(stiffnessColor(area, slot), info != nullptr ? std::max<int>(info->LineWidth, 1) : 1);
}

}  // namespace

bool IsAnalogSlotType(uint8_t slotType) {
    return slotType <= 6 || slotType == 10 || slotType == 11 || slotType == 18 || slotType == 19;
}

// The lower bound of 0 matters to the range search: a missing sample reads as 0.0 and so can never
// be above an accepted limit.
TNumberRule StiffnessForceMinRule() {
    return SingleRule(0, FLT_MAX);
}

// An empty result means the area can be evaluated; otherwise it is the message for the user. The
// curve count is tested first, so that the later checks read only slots the area has. Samples are
// checked for slot 1 alone.
std::string StiffnessAreaCheck(int area) {
    const std::string n = std::to_string(area);
    if (CountedSlots(area) < 4) return n + MillTextBytes(kFewerThanFourText);
    if (AreaSettings[area].StandardTimeView == 0) return n + MillTextBytes(kNotTimeViewText);
    for (int slot = 1; slot <= 4; ++slot)
        if (!IsAnalogSlotType(CurveSlots[area][slot].ValueKind)) return n + MillTextBytes(kNotAnalogText);
    const std::vector<float>* first = samplesOf(area, 1);
    const TCurveBufferInfo* info = CurveBufferOf(CurveSlots[area][1]);
    if (first == nullptr || first->empty() || info == nullptr || info->SampleCount <= 0)
        return n + MillTextBytes(kNoDataText);
    return {};
}

// Finds the sample range and collects its values, extremes, diameters and times. An early return
// hands back the range as constructed, and callers must test Fitted before using the result.
TStiffnessRange StiffnessRegression(int area, TStiffnessExpression expression, float forceMin) {
    TStiffnessRange r;
    if (!StiffnessAreaCheck(area).empty()) return r;
    const int curves = CountedSlots(area);
    const bool status = curves >= 5 && CurveSlots[area][5].ValueKind == kValueKindBit;
    int c = 0, d = -1;
    bool firstSlot = true;
    // Intersects the drawn index ranges of the curves involved: the largest first and the smallest
    // last index win. Drawn ranges 100 to 900 and 120 to 850 leave 120 to 850. Slot 5 takes part
    // only when it is the bit curve.
    for (int slot = 1; slot <= (status ? 5 : 4); ++slot) {
        const TCurveBufferInfo* info = CurveBufferOf(CurveSlots[area][slot]);
        const std::vector<float>* v = samplesOf(area, slot);
        const int count = v != nullptr ? static_cast<int>(v->size()) : 0;
        const int first = info != nullptr ? info->FirstDrawnIndex : 0;
        // A curve without buffer information or samples yields -1 here, which makes the common
        // range empty and ends the evaluation below.
        const int last = std::min(info != nullptr ? info->LastDrawnIndex : -1, count - 1);
        c = firstSlot ? first : std::max(c, first);
        d = firstSlot ? last : std::min(d, last);
        firstSlot = false;
    }
    c = std::max(c, 0);
    if (d < c) return r;
    const auto both = [&](int i) {
        return sampleAt(area, 1, i) > forceMin && sampleAt(area, 3, i) > forceMin;
    };
    int start = d, end = d;
    if (status) {
        // Takes the first run of samples at which the bit is 1. The end is the sample that ended
        // the run, or the last common one if the bit stays set.
        int i = c;
        while (i <= d && sampleAt(area, 5, i) != 1) ++i;
        if (i > d) {
            // Without a match the range shrinks to sample 0 alone, which is too short to count as
            // fitted.
            start = end = 0;
        } else {
            start = i;
            while (i <= d && sampleAt(area, 5, i) == 1) ++i;
            end = i <= d ? i : d;
            // Trims the marked range from both ends to samples where both forces exceed the limit;
            // weaker samples in between stay. If no sample qualifies, s runs past end and e before
            // start, so neither is taken over and the marked range remains.
            int s = start, e = end;
            while (s <= end && !both(s)) ++s;
            while (e >= start && !both(e)) --e;
            if (s <= end) start = s;
            if (e >= start) end = e;
        }
    } else {
        // Without a bit curve the forces mark the range: the first unbroken run with both above
        // the limit. If samples 40 to 90 pass and 91 does not, the range is 40 to 91, the sample
        // that ended the run included.
        int i = c;
        while (i <= d && !both(i)) ++i;
        if (i > d) {
            start = end = 0;
        } else {
            start = i;
            while (i <= d && both(i)) ++i;
            end = i <= d ? i : d;
        }
    }
    r.Start = start;
    r.End = end;
    // Starting values outside the usual range, so that the first sample replaces both. Index k
    // stands for slot k + 1.
    for (int k = 0; k < 4; ++k) {
        r.Min[k] = 3.4e38;
        r.Max[k] = -3.4e38;
    }
    for (int slot = 6; slot <= 9; ++slot)
        if (curves >= slot && IsAnalogSlotType(CurveSlots[area][slot].ValueKind)) {
            // The diameters are read at the first sample of the range; an absent or too short
            // curve leaves its entry unset, which later gives an empty text.
            const std::vector<float>* v = samplesOf(area, slot);
            if (v != nullptr && start < static_cast<int>(v->size())) r.Diameters[slot - 6] = (*v)[start];
        }
    for (int i = start; i <= end; ++i)
        for (int k = 0; k < 4; ++k) {
            const double v = sampleAt(area, k + 1, i);
            r.Min[k] = std::min(r.Min[k], v);
            r.Max[k] = std::max(r.Max[k], v);
            const bool force = k == 0 || k == 2;
            // For the polynomial the force arrays hold square roots, while Min and Max above stay
            // in plain force units. The drawing relies on that, as it scales by force and takes
            // the root itself.
            r.Arrays[k].push_back(force && expression == TStiffnessExpression::Polynomial ? std::sqrt(v) : v);
        }
    if (expression == TStiffnessExpression::Linear) {
        r.ROs = correlation(r.Arrays[0], r.Arrays[1]);
        r.RDs = correlation(r.Arrays[2], r.Arrays[3]);
    }
    const TCurveSlot& first = CurveSlots[area][1];
    const TCurveBufferInfo* info = CurveBufferOf(first);
    const double t0 = info != nullptr ? info->StartTime : 0;
    // Index times sample period is milliseconds, turned into days and added to the buffer's start
    // time. At 10 ms, sample 500 lies 5 seconds after that start. Slot 1's period and start time
    // serve for all curves of the area.
    r.StartTime = start * first.SamplePeriodMs / kMsPerDay + t0;
    r.EndTime = end * first.SamplePeriodMs / kMsPerDay + t0;
    // A range of 10 to 16 is fitted (10 < 11), one of 10 to 15 is not (10 < 10 fails).
    r.Fitted = start < end - kMinRangeSteps;
    return r;
}

// Composes the symbol used in the formulas: "F1 force_OS" with prefix "f" becomes "F1fos". The
// side marks are searched in a lower-case copy, and the tests are independent, so a name that
// matches several gets several suffixes.
std::string NameCalc(const std::string& prefix, const std::string& name) {
    std::string lower = name;
    // The unsigned char parameter is needed: std::tolower is undefined for the negative values a
    // plain char can have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    std::string out = withoutPi(name) + prefix;
    const auto has = [&lower](const char* a, const char* b) {
        return lower.find(a) != std::string::npos || lower.find(b) != std::string::npos;
    };
    if (has("os", "_o")) out += "os";
    if (has("ds", "_d")) out += "ds";
    if (has("ws", "_w")) out += "ws";
    return out;
}

// The expression must be the one the range was built with, because it decides whether the force
// arrays hold forces or their roots. Linear fits force = c0 + c1 * position; polynomial fits
// position = c0 + c1 * sqrt(force) + c2 * force, with the root as x.
TSideFit FitStiffnessSide(const TStiffnessRange& range, TStiffnessExpression expression, int side) {
    const bool linear = expression == TStiffnessExpression::Linear;
    const std::vector<double>& force = range.Arrays[side == 0 ? 0 : 2];
    const std::vector<double>& position = range.Arrays[side == 0 ? 1 : 3];
    TDataFit fit;
    fit.SetTermCount(linear ? 2 : 3);
    fit.SetBasis(0);
    fit.SetX(linear ? position : force);
    fit.SetY(linear ? force : position);
    fit.Calculate();
    TArray1d c;
    fit.GetCoefficients(c);
    // Zeroed first, so a coefficient the fit does not deliver, such as the third of the linear
    // form, stays 0.
    TSideFit out{};
    for (size_t k = 0; k < c.size() && k < 3; ++k) out[k] = static_cast<float>(c[k]);
    return out;
}

// Here i is the number in the template's keys and area the one whose curves are read. Each key
// written here needs its counterpart in EmptiedAreaPlaceholders.
std::vector<std::pair<std::string, std::string>> FittedAreaPlaceholders(int i, int area,
                                                                        TStiffnessExpression expression,
                                                                        const TStiffnessRange& range,
                                                                        const TSideFit& os,
                                                                        const TSideFit& ds) {
    const std::string n = std::to_string(i);
    std::vector<std::pair<std::string, std::string>> out;
    const auto put = [&out](const std::string& key, const std::string& text) { out.emplace_back(key, text); };
    if (expression == TStiffnessExpression::Linear) {
        const double bOs = os[0], kOs = os[1], bDs = ds[0], kDs = ds[1];
        put("<k" + n + "1>", traceFixed(kOs, 0));
        put("<B" + n + "1>", traceFixed(bOs, 0));
        // The position at which the fitted line reaches force 0: b = -2000 and k = 500 give 4.
        put("<dx" + n + "1>", traceFixed(-bOs / kOs, 3));
        put("<k" + n + "2>", traceFixed(kDs, 0));
        put("<B" + n + "2>", traceFixed(bDs, 0));
        put("<dx" + n + "2>", traceFixed(-bDs / kDs, 3));
        put("<dk" + n + ">", traceFixed(kOs - kDs, 0));
        put("<sk" + n + ">", traceFixed(kOs + kDs, 0));
        put("<dB" + n + ">", traceFixed(bOs - bDs, 0));
        put("<dDx" + n + ">", traceFixed((-bOs / kOs) - (-bDs / kDs), 3));
        put("<r" + n + "1>", traceFixed(range.ROs * 100, 2));
        put("<r" + n + "2>", traceFixed(range.RDs * 100, 2));
        put("<dr" + n + ">", traceFixed((range.ROs - range.RDs) * 100, 2));
        // Placeholders of the template that no evaluation fills.
        for (const char* key : {"<s%1>", "<s%2>", "<d%1>", "<d%2>"}) {
            std::string k = key;
            k.replace(k.find('%'), 1, n);
            put(k, "");
        }
    } else {
        // Stiffness at forces of 1000 to 15000 in steps of 1000.
        for (int j = 1; j <= 15; ++j) {
            const double f = 1000.0 * j, root = std::sqrt(f);
            // The fit gives position over force, so stiffness is the reciprocal of its derivative,
            // c1 * 0.5 / sqrt(f) + c2. With c1 = 0.01, c2 = 0.00005 and f = 10000 the derivative
            // is 0.0001 and the stiffness 10000.
            const double kOs = 1 / (os[1] * 0.5 / root + os[2]), kDs = 1 / (ds[1] * 0.5 / root + ds[2]);
            const std::string m = std::to_string(j);
            put("<" + n + "OS" + m + ">", traceFixed(kOs, 0));
            put("<" + n + "DS" + m + ">", traceFixed(kDs, 0));
            put("<" + n + "K" + m + ">", traceFixed(kOs + kDs, 0));
            put("<" + n + "DK" + m + ">", traceFixed(kOs - kDs, 0));
        }
    }
    put("<z" + n + ">", withoutPi(slotName(area, 1)));
    // The order must match Diameters, that is slots 6, 7, 8 and 9.
    const char* rolls[] = {"TB>", "TW>", "BW>", "BB>"};
    for (int k = 0; k < 4; ++k)
        put("<" + n + rolls[k], range.Diameters[k] ? traceFixed(*range.Diameters[k], 2) : std::string());
    put("<t" + n + ">", ReportTimeText(range.StartTime, "yyyy-MM-dd"));
    put("<t" + n + "1>", ReportTimeText(range.StartTime, "hh:mm:ss"));
    // The times are in days; the factor and the division turn their difference into seconds.
    put("<dt" + n + ">", traceFixed((range.EndTime - range.StartTime) * kMsPerDay / 1000, 0));
    return out;
}

// Lists the same keys as FittedAreaPlaceholders for the given expression, each with an empty text.
// A key added there but not here would stay visible in the document for an area that was not
// fitted.
std::vector<std::pair<std::string, std::string>> EmptiedAreaPlaceholders(int i,
                                                                         TStiffnessExpression expression) {
    const std::string n = std::to_string(i);
    std::vector<std::string> keys = {"<z" + n + ">",  "<t" + n + ">",  "<t" + n + "1>", "<dt" + n + ">",
                                     "<" + n + "TB>", "<" + n + "TW>", "<" + n + "BW>", "<" + n + "BB>"};
    if (expression == TStiffnessExpression::Polynomial) {
        for (int j = 1; j <= 15; ++j)
            for (const char* kind : {"OS", "DS", "K", "DK"})
                keys.push_back("<" + n + kind + std::to_string(j) + ">");
    } else {
        // The percent sign stands for the area's number: "<k%1>" becomes "<k31>" for area 3.
        for (const char* key :
             {"<s%1>", "<s%2>", "<d%1>", "<d%2>", "<k%1>", "<k%2>", "<dk%>", "<sk%>", "<B%1>", "<B%2>",
              "<dB%>", "<dx%1>", "<dx%2>", "<dDx%>", "<r%1>", "<r%2>", "<dr%>"}) {
            std::string k = key;
            k.replace(k.find('%'), 1, n);
            keys.push_back(k);
        }
    }
    std::vector<std::pair<std::string, std::string>> out;
    for (std::string& k : keys) out.emplace_back(std::move(k), std::string());
    return out;
}

// Called twice for a cell, side 0 first: that call draws frame, grid and scale texts, and side 1
// adds only its own curve, fit and formula. The scales span both sides, so the two curves share
// one set of axes.
void DrawStiffnessCell(QPainter& dc, int i, int area, const TStiffnessRange& range,
                       TStiffnessExpression expression, int side, const TSideFit& fit) {
    // Two cells to a row: areas 1 and 2 start at (0, 0) and (350, 0), area 3 at (0, 240).
    const int x = (i % 2 == 1) ? 0 : kCellColumnStep;
    const int y = ((i + 1) / 2 - 1) * kCellRowStep;
    const int W = kCellWidth, H = kCellHeight, plotH = H - kPlotBottomStrip;
    const int forceSlot = side == 0 ? 1 : 3, positionSlot = side == 0 ? 2 : 4;
    const double xmin = std::min(range.Min[1], range.Min[3]), xmax = std::max(range.Max[1], range.Max[3]);
    const double ymin = std::min(range.Min[0], range.Min[2]), ymax = std::max(range.Max[0], range.Max[2]);
    // A cell without a scale draws its frame and texts only.
    const bool scaled =
        xmax > xmin && ymax > ymin && std::isfinite(xmax - xmin) && std::isfinite(ymax - ymin);
    QFont font("Arial");
    font.setPixelSize(14);
    dc.setFont(font);
    const int xStep = (W - kPlotLeft) / 10, yStep = plotH / 10;
    if (side == 0) {
        dc.setPen(Qt::black);
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(x + kPlotLeft, y, W - 1 - kPlotLeft, plotH);
        dc.setPen(SchemeGridColor(ColorScheme));
        for (int k = 1; k <= 10; ++k) {
            dc.drawLine(x + kPlotLeft, y + k * yStep, x + W, y + k * yStep);
            dc.drawLine(x + kPlotLeft + k * xStep, y, x + kPlotLeft + k * xStep, y + plotH);
        }
        dc.setPen(Qt::black);
        // drawText expects the baseline; adding the ascent lets callers give the top of the text.
        const auto text = [&dc](int tx, int ty, const std::string& s) {
            dc.drawText(tx, ty + QFontMetrics(dc.font()).ascent(), QString::fromLatin1(s.c_str()));
        };
        text(x, y, "(" + CurveSlots[area][forceSlot].Unit.str() + ")");
        // Even k labels the force axis and odd k the position axis, so each has a value at every
        // second grid line. With forces from 0 to 10000, k = 2 writes 9000 at the first line below
        // the top.
        for (int k = 1; k <= 10; ++k) {
            if (k % 2 == 0)
                text(x, y + (k - 1) * yStep - 7, traceFixed(ymax - (ymax - ymin) / 10 * (k - 1), 0));
            if (k % 2 == 1)
                text(x + kPlotLeft + (k - 1) * xStep - 10, y + plotH + 2,
                     traceFixed(xmin + (xmax - xmin) / 10 * (k - 1), 3));
        }
        text(x + W - 25, y + H - 16, "(" + CurveSlots[area][positionSlot].Unit.str() + ")");
    }
    // The mappings below divide by the spans of the scale, so nothing that uses them may run
    // without one.
    if (!scaled) return;
    const auto px = [&](double position) {
        return x + kPlotLeft + std::lround((position - xmin) * (W - kPlotLeft) / (xmax - xmin));
    };
    // Pixel rows grow downward, hence the subtraction. The clamp keeps points inside the plot: the
    // lowest force would land on row 180 and is put on 179.
    const auto py = [&](double force) {
        const long v = plotH - std::lround((force - ymin) * plotH / (ymax - ymin));
        return y + std::clamp<long>(v, 0, plotH - 1);
    };
    const TCurveSlot& pos = CurveSlots[area][positionSlot];
    if (pos.ConnectionNumber >= 1 && pos.ChannelNumber >= 1 && range.Start < range.End) {
        dc.setPen(curvePen(area, forceSlot));
        QPainterPath path;
        // Thins the curve to what the pixels can show. Within one pixel column a point is added
        // only if it extends the rows already covered: with rows 40 to 60 covered, a sample at 50
        // is skipped, while one at 65 is drawn and widens the span to 40 to 65.
        long column = 0, low = 0, high = 0;
        for (int s = range.Start; s <= range.End; ++s) {
            const std::vector<float>* v = samplesOf(area, positionSlot);
            if (v == nullptr || s >= static_cast<int>(v->size())) break;
            const long cx = px((*v)[s]), cy = py(sampleAt(area, forceSlot, s));
            if (s == range.Start) {
                path.moveTo(cx, cy);
                column = cx;
                low = high = cy;
            } else if (cx == column) {
                if (cy < low || cy > high) path.lineTo(cx, cy);
                low = std::min(low, cy);
                high = std::max(high, cy);
            } else {
                path.lineTo(cx, cy);
                column = cx;
                low = high = cy;
            }
        }
        dc.drawPath(path);
    }
    // Moves the second side's texts down by 12 pixels so that they do not cover the first side's.
    const int q = side == 0 ? 0 : 12;
    const std::string forceName = slotName(area, forceSlot);
    // The fit takes the position curve's pen, which tells it apart from the samples drawn with the
    // force curve's pen.
    dc.setPen(curvePen(area, positionSlot));
    if (expression == TStiffnessExpression::Linear) {
        const double b = fit[0], k = fit[1];
        // The positions at which the line's force lies within the scale, cut to the position scale.
        double lo = xmin, hi = xmax;
        // With b = -2000, k = 500 and forces 0 to 10000 the line crosses the scale at positions 4
        // and 24; a position scale of 2 to 20 cuts that to 4 to 20. Uncut ends would be clamped by
        // py, and the line would be drawn with a wrong slope.
        if (k != 0) {
            const double s1 = (ymin - b) / k, s2 = (ymax - b) / k;
            lo = std::max(xmin, std::min(s1, s2));
            hi = std::min(xmax, std::max(s1, s2));
        } else if (b < ymin || b > ymax) {
            // A level line outside the force scale gets an empty interval, so the test below draws
            // nothing.
            hi = lo - 1;
        }
        if (lo <= hi && std::isfinite(lo) && std::isfinite(hi))
            dc.drawLine(px(lo), py(b + k * lo), px(hi), py(b + k * hi));
        dc.setPen(stiffnessColor(area, forceSlot));
        const int ascent = QFontMetrics(dc.font()).ascent();
        const double r = side == 0 ? range.ROs : range.RDs;
        dc.drawText(x + 35, y + q + 5 + ascent,
                    QString::fromStdString("r = " + traceFixed(r * 100, 2) + "%"));
        const std::string name = NameCalc("f", forceName);
        const std::string formula = name + " = " + traceFixed(k, 1) + " x " + (b > 0 ? "+ " : "- ") +
                                    traceFixed(std::fabs(b), 1) + "   Dx = " + traceFixed(-b / k, 3);
        dc.drawText(x + kPlotLeft, y + H + q + ascent, QString::fromLatin1(formula.c_str()));
    } else {
        QPainterPath path;
        // Steps evenly through force, because the fit gives position as a function of force; 201
        // points make the bend look smooth.
        for (int j = 0; j <= 200; ++j) {
            const double f = ymin + (ymax - ymin) / 200 * j;
            const double s = fit[0] + fit[1] * std::sqrt(f) + fit[2] * f;
            if (j == 0)
                path.moveTo(px(s), py(f));
            else
                path.lineTo(px(s), py(f));
        }
        dc.drawPath(path);
        dc.setPen(stiffnessColor(area, forceSlot));
        // The linear term is printed before the root term, so fit[2] comes ahead of fit[1].
        const std::string formula = NameCalc("S", slotName(area, positionSlot)) + " = " +
                                    traceFixed(fit[0], 3) + " + " + traceFixed(fit[2], 8) + "*f + " +
                                    traceFixed(fit[1], 8) + "*sqrt(f)";
        dc.drawText(x, y + H + q + QFontMetrics(dc.font()).ascent(), QString::fromLatin1(formula.c_str()));
    }
}

// The polynomial's text must directly follow the linear one in the text table, as kind is added to
// the key.
std::string StiffnessReportName(const std::string& name, TStiffnessExpression expression, double now) {
    const int kind = expression == TStiffnessExpression::Linear ? 0 : 1;
    return name + MillTextBytes(kLinearityText + kind) + ReportTimeText(now, " yyyyMMdd_hhmmss");
}

// Areas that are not fitted keep their place in the picture as a blank cell. The caller must hold
// the curve data for the whole call.
TStiffnessReport BuildStiffnessReport(const std::string& title, TStiffnessExpression expression,
                                      float forceMin) {
    TStiffnessReport report;
    report.Picture = QImage(kStiffnessPictureWidth, kStiffnessPictureHeight, QImage::Format_RGB32);
    report.Picture.fill(Qt::white);
    QPainter dc(&report.Picture);
    dc.setRenderHint(QPainter::Antialiasing, false);
    // One element more than there are areas, so that area numbers from 1 can index it directly.
    std::array<bool, kStiffnessReportAreas + 1> fitted{};
    for (int i = 1; i <= std::min<int>(AreaCount, kStiffnessReportAreas); ++i) {
        const TStiffnessRange range = StiffnessRegression(i, expression, forceMin);
        if (!range.Fitted) continue;
        const TSideFit os = FitStiffnessSide(range, expression, 0);
        DrawStiffnessCell(dc, i, i, range, expression, 0, os);
        const TSideFit ds = FitStiffnessSide(range, expression, 1);
        DrawStiffnessCell(dc, i, i, range, expression, 1, ds);
        for (auto& p : FittedAreaPlaceholders(i, i, expression, range, os, ds))
            report.Replacements.push_back(std::move(p));
        fitted[i] = true;
        ++report.FittedAreas;
    }
    // Ends painting before the report is returned, so that no active painter is left on the
    // picture handed out.
    dc.end();
    report.Replacements.emplace_back("<Title>", title);
    report.Replacements.emplace_back("<ForceMin>", traceFixed(forceMin, 0));
    // Runs over every area the template has, including those beyond AreaCount, so that no unfilled
    // placeholder of an absent area remains.
    for (int i = 1; i <= kStiffnessReportAreas; ++i)
        if (!fitted[i])
            for (auto& p : EmptiedAreaPlaceholders(i, expression))
                report.Replacements.push_back(std::move(p));
    return report;
}

}  // namespace qor
