#include "curves/drawing/ProfileMapDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/DrawingAreaGuard.h"
#include "curves/drawing/MoldWidthDrawing.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/ProfileColors.h"
#include "curves/drawing/RealtimeColumns.h"
#include "curves/drawing/SlotSeries.h"
#include "datasources/CoordinationFlags.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/Systems.h"
#include "model/TimeStampRevisions.h"

namespace qor {

namespace {

constexpr double kMapMinSpanMs = 1e-5;
constexpr double kMapMinRange = 1e-10;
constexpr float kNoColumnMax = -3.4e38f;
constexpr double kBandNoMax = -3.4e38;
constexpr double kBandNoMin = 3.4e38;
constexpr double kCrownCountedAbove = 10;
constexpr double kRescaleBasePeriods = 600000;
constexpr float kMinFlatnessMax = 0.01f;

bool profileColumnRuns = true;

using TMapSeries = TSlotSeries;

bool mapSeries(int area, int slot, bool stamped, TMapSeries& out) {
    return SlotSeriesOf(area, slot, stamped, out);
}

double sampleAt(const TMapSeries& s, int64_t i) {
    return s.Values[i];
}

struct TMapContext {
    int Area = 0;
    TProfileMapLayout Layout;
    bool Stamped = false;
    double Begin = 0;
    double End = 0;
    double SpanMs = 1;
    int Height = 0;
    int Left = 0;  // plot left in the area picture
    int Width = 0;
    double DrawnMsPerPixel = 1;
    TMapSeries Start;
    TMapSeries Interval;
    TMapSeries Target;
    TMapSeries Length;
    bool Complete = false;  // start, interval (and target, length) are there
    std::vector<TMapSeries> Zones;
    std::vector<bool> ZoneUsed;
    std::vector<TSeriesWindow> Windows;
    double LengthMin = 0;
    double LengthRange = 1;
    double FlatnessMin = 0;
    double FlatnessMax = kDefaultFlatnessMax;
};

// The samples of a zone in the window, bounded by every curve the zone's bands read at the same index.
TSeriesWindow zoneWindow(const TMapContext& c, int z) {
    const TMapSeries& zone = c.Zones[static_cast<size_t>(z)];
    const int slot = c.Layout.FirstZoneSlot + z;
    TSeriesWindow w;
    if (c.Stamped) {
        w = StampedWindow(zone, c.Begin, c.End);
    } else {
        w.First = TimeToSampleIndex(c.Area, slot, c.Begin);
        w.Last = TimeToSampleIndex(c.Area, slot, c.End);
    }
    int64_t count = std::min({zone.Count, c.Start.Count, c.Interval.Count});
    if (c.Layout.TargetSlot > 0) count = std::min(count, c.Target.Count);
    if (c.Layout.OverLength) count = std::min(count, c.Length.Count);
    w.Last = std::min(w.Last, count - 1);
    return w;
}

// Whether sample i of a time-stamped series is shown: its time lies in the window and moves on from the
// last one shown.
bool stampedSampleShown(const TMapContext& c, const TMapSeries& s, int64_t i, double& lastShown) {
    const double t = s.Times[i];
    if (!(t >= c.Begin && t <= c.End && t > lastShown)) return false;
    lastShown = t;
    return true;
}

template <typename Visit>
void forWindowSamples(const TMapContext& c, const TMapSeries& s, TSeriesWindow w, Visit visit) {
    double lastShown = -1e300;
    for (int64_t i = std::max<int64_t>(w.First, 0); i <= w.Last; ++i) {
        if (c.Stamped && !stampedSampleShown(c, s, i, lastShown)) continue;
        visit(i);
    }
}

void widenRange(double& max, double min) {
    if (!(max - min >= kMapMinRange)) max = min + kMapMinRange;
}

bool rescaleWanted(const TMapContext& c, const TCurveSlot& slot) {
    const TAreaSettings& s = AreaSettings[c.Area];
    if (s.RescaleOnce || slot.RescaleRequest) return true;
    if (!AreaRescaleRequests[c.Area]) return false;
    // The fixed-period map over time scales on the standing switch only for views short enough. The base
    // period is the published table's: the map is drawn live on the online threads too.
    if (c.Stamped || c.Layout.OverLength) return true;
    const TConfigurationRound configuration;
    return c.SpanMs < std::max(AutoScaleTimeLimit, kRescaleBasePeriods * configuration->BasePeriodMs);
}

// The length curve's range over its own window: the horizontal axis of the X-Y maps.
void scaleLengthCurve(TMapContext& c) {
    TSeriesWindow w;
    if (c.Stamped) {
        w = StampedWindow(c.Length, c.Begin, c.End);
    } else {
        w.First = TimeToSampleIndex(c.Area, 1, c.Begin);
        w.Last = TimeToSampleIndex(c.Area, 1, c.End);
    }
    w.Last = std::min(w.Last, c.Length.Count - 1);
    double max = kBandNoMax;
    double min = kBandNoMin;
    forWindowSamples(c, c.Length, w, [&](int64_t i) {
        const double v = sampleAt(c.Length, i);
        if (!std::isfinite(v)) return;
        max = std::max(max, v);
        min = std::min(min, v);
    });
    if (max >= min) {
        widenRange(max, min);
        c.Length.Buffer->DisplayMax = max;
        c.Length.Buffer->DisplayMin = min;
        c.Length.Slot->RescaleRequest = 0;
    }
    c.LengthMin = c.Length.Buffer->DisplayMin;
    c.LengthRange = c.Length.Buffer->DisplayMax - c.LengthMin;
    if (!(c.LengthRange > kMapMinRange)) c.LengthRange = 1;
}

// Auto scale of the strip-position axis: the band edges of every counted sample of the zones asked to
// rescale give one range that all zones share.
void rescaleBands(TMapContext& c) {
    double bandMax = kBandNoMax;
    double bandMin = kBandNoMin;
    bool tookPart = false;
    const bool crown = c.Layout.Kind == 2;
    for (int z = 0; z < c.Layout.ZoneCount; ++z) {
        if (!c.ZoneUsed[static_cast<size_t>(z)]) continue;
        const TMapSeries& zone = c.Zones[static_cast<size_t>(z)];
        const bool emptyRange = IsEmptyDisplayRange(zone.Buffer->DisplayMax, zone.Buffer->DisplayMin);
        if (!emptyRange && !rescaleWanted(c, *zone.Slot)) continue;
        tookPart = true;
        zone.Slot->RescaleRequest = 0;
        const double counted = crown && !c.Stamped ? kCrownCountedAbove : 0;
        forWindowSamples(c, zone, c.Windows[static_cast<size_t>(z)], [&](int64_t i) {
            if (!(sampleAt(zone, i) >= counted)) return;
            const double start = sampleAt(c.Start, i);
            const double interval = sampleAt(c.Interval, i);
            for (const double p : {start + z * interval, start + (z + 1) * interval}) {
                if (!std::isfinite(p)) continue;
                bandMax = std::max(bandMax, p);
                bandMin = std::min(bandMin, p);
            }
        });
    }
    AreaSettings[c.Area].RescaleOnce = 0;
    if (!tookPart || !(bandMax >= bandMin)) return;
    widenRange(bandMax, bandMin);
    for (int z = 0; z < c.Layout.ZoneCount; ++z) {
        if (!c.ZoneUsed[static_cast<size_t>(z)]) continue;
        c.Zones[static_cast<size_t>(z)].Buffer->DisplayMax = bandMax;
        c.Zones[static_cast<size_t>(z)].Buffer->DisplayMin = bandMin;
    }
}

// The bands of one zone: a column closed at sample i is filled between the zone's edges at i.
class TZoneBands {
public:
    TZoneBands(const TMapContext& c, int z, QImage& image)
        : c_(c),
          z_(z),
          zone_(c.Zones[static_cast<size_t>(z)]),
          image_(image),
          map_(c.Height, AreaYFactors[c.Area], zone_.Buffer->DisplayMax, zone_.Buffer->DisplayMin,
               zone_.Slot->VerticalOffset),
          clip_(QRect(c.Left, 0, c.Width, c.Height).intersected(image.rect())),
          lastY1_(LastCurveY[c.Area][c.Layout.FirstZoneSlot + z]) {}

    void close(int32_t xs, int32_t x, int64_t i, float columnMax) {
        const double start = sampleAt(c_.Start, i);
        const double interval = sampleAt(c_.Interval, i);
        int32_t y0 = 0;
        int32_t y1 = 0;
        if (!map_.y(start + z_ * interval, y0) || !map_.y(start + (z_ + 1) * interval, y1)) return;
        lastY1_ = y1;
        QRgb color = 0;
        if (c_.Layout.Kind == 1) {
            color = FlatnessColor(c_.FlatnessMin, c_.FlatnessMax, columnMax);
        } else {
            const double target = sampleAt(c_.Target, i);
            const TCrownLimits limits = CrownLimits(i, c_.Area, c_.Layout.TargetSlot, target);
            color = CrownColor(limits.Lower, target, limits.Upper, sampleAt(zone_, i));
        }
        FillPictureRect(image_, std::max(xs, c_.Left), std::min(x, c_.Left + c_.Width), y0, y1, color, clip_);
    }
    int32_t lastY1() const { return lastY1_; }

private:
    const TMapContext& c_;
    int z_;
    const TMapSeries& zone_;
    QImage& image_;
    TVerticalMap map_;
    QRect clip_;
    int32_t lastY1_;
};

// Walks the shown samples one by one, with the x each gets (false: the sample is not placed).
template <typename XOf>
void fillZoneBySamples(const TMapContext& c, int z, TZoneBands& bands, XOf xOf) {
    const TMapSeries& zone = c.Zones[static_cast<size_t>(z)];
    bool started = false;
    int32_t xs = 0;
    float columnMax = kNoColumnMax;
    forWindowSamples(c, zone, c.Windows[static_cast<size_t>(z)], [&](int64_t i) {
        int32_t x = 0;
        if (!xOf(i, x)) return;
        const float v = zone.Values[i];
        if (v > columnMax) columnMax = v;
        if (!started) {
            xs = x;
            started = true;
        } else if (x != xs) {
            bands.close(xs, x, i, columnMax);
            xs = x;
            columnMax = kNoColumnMax;
        }
        LastDrawnValue[c.Area][c.Layout.FirstZoneSlot + z] = v;
    });
}

// Where x rises with the sample index (a fixed period, or time stamps that rise), the samples of one pixel
// column are one run: its end is found by a galloping search, its maximum in one pass, and the column is
// closed by the first sample of the next. The same bands as the sample walk, at the cost of one pass.
// `times`, when x comes from time stamps: the stamp where the column after the next one probably begins is
// fetched ahead, as the search reads only a few stamps of every column and would wait for each.
template <typename XOf>
void fillZoneByRuns(const TMapContext& c, int z, TZoneBands& bands, int64_t first, int64_t last, XOf xOf,
                    const double* times = nullptr) {
    const TMapSeries& zone = c.Zones[static_cast<size_t>(z)];
    if (first > last) return;
    int64_t i = first;
    int32_t column = xOf(first);
    float columnMax = kNoColumnMax;
    int64_t runGuess = 1;  // distance from i to the next column in the run before
    while (i <= last) {
        // The first sample of a later column: i itself when sparse samples leave columns out; else tried
        // where the run before ended, then galloping out from i and halving back.
        int64_t next = i;
        if (xOf(i) == column) {
            int64_t inside = i;  // x(inside) is still the column's
            int64_t beyond = last + 1;
            const int64_t guess = i + runGuess - 1;
            if (guess > i && guess <= last) (xOf(guess) == column ? inside : beyond) = guess;
            if (beyond > last && inside < last && xOf(inside + 1) != column) beyond = inside + 1;
            for (int64_t step = 1; beyond > last && inside + step <= last; step *= 2) {
                if (xOf(inside + step) != column) {
                    beyond = inside + step;
                    break;
                }
                inside += step;
            }
            while (beyond - inside > 1) {
                const int64_t middle = inside + (beyond - inside) / 2;
                (xOf(middle) == column ? inside : beyond) = middle;
            }
            next = beyond;
        }
        runGuess = std::max<int64_t>(next - i, 1);
        if (times != nullptr && next + 2 * runGuess <= last) __builtin_prefetch(times + next + 2 * runGuess);
        if (next > last) {
            columnMax = std::max(columnMax, ColumnMaximum(zone.Values + i, last + 1 - i));
            break;
        }
        columnMax = std::max(columnMax, ColumnMaximum(zone.Values + i, next + 1 - i));
        const int32_t x = xOf(next);
        bands.close(column, x, next, columnMax);
        column = x;
        columnMax = kNoColumnMax;
        i = next + 1;
    }
    LastDrawnValue[c.Area][c.Layout.FirstZoneSlot + z] = zone.Values[last];
}

// The fixed-period map over time: x = L + Trunc((i - first) x period / ms per pixel).
void fillZoneByPeriod(const TMapContext& c, int z, TZoneBands& bands) {
    const TMapSeries& zone = c.Zones[static_cast<size_t>(z)];
    const TSeriesWindow w = c.Windows[static_cast<size_t>(z)];
    const int64_t first = std::max<int64_t>(w.First, 0);
    const double pixelsPerSample = zone.Slot->SamplePeriodMs / c.DrawnMsPerPixel;
    if (!(pixelsPerSample > 0) || !std::isfinite(pixelsPerSample)) return;
    auto periodX = [&](int64_t i) {
        return c.Left + TruncPixel(static_cast<double>(i - w.First) * pixelsPerSample);
    };
    if (profileColumnRuns) {
        fillZoneByRuns(c, z, bands, first, w.Last, periodX);
        return;
    }
    fillZoneBySamples(c, z, bands, [&](int64_t i, int32_t& x) {
        x = periodX(i);
        return true;
    });
}

// Whether the time stamps of the window rise strictly, as online data have them (then every one is shown
// and x rises with the index). What earlier rounds learnt of each time array is kept per thread.
bool windowTimesRise(const TMapSeries& s, TSeriesWindow w) {
    if (w.First < 0 || w.First > w.Last) return false;
    thread_local std::unordered_map<int, TKnownRise> knownRises;
    const int id = s.TimeArray != nullptr ? TimeStampsId(*s.TimeArray) : -1;
    const int64_t size = s.TimeArray != nullptr ? static_cast<int64_t>(s.TimeArray->size()) : s.Count;
    if (id >= 0)
        return TimesRiseKnown(s.Times, size, w.First, w.Last, TimeStampsRevision(id), knownRises[id]);
    return TimesRise(s.Times, w.First, w.Last);
}

void fillZones(TMapContext& c, QPainter& dc, QImage& image) {
    const int topMargin = RoundPixel(AreaTopMargin(c.Height, AreaYFactors[c.Area]));
    for (int z = 0; z < c.Layout.ZoneCount; ++z) {
        if (!c.ZoneUsed[static_cast<size_t>(z)]) continue;
        const int slot = c.Layout.FirstZoneSlot + z;
        TZoneBands bands(c, z, image);
        if (c.Layout.OverLength) {
            fillZoneBySamples(c, z, bands, [&](int64_t i, int32_t& x) {
                const double length = sampleAt(c.Length, i);
                if (!std::isfinite(length)) return false;
                x = c.Left + RoundPixel((length - c.LengthMin) * c.Width / c.LengthRange);
                return true;
            });
        } else if (c.Stamped) {
            const TMapSeries& zone = c.Zones[static_cast<size_t>(z)];
            const double* times = zone.Times;
            const double pixelsPerDay = kMsPerDay * c.Width / c.SpanMs;
            auto timeX = [&](int64_t i) { return c.Left + RoundPixel((times[i] - c.Begin) * pixelsPerDay); };
            const TSeriesWindow w = c.Windows[static_cast<size_t>(z)];
            if (profileColumnRuns && windowTimesRise(zone, w)) {
                fillZoneByRuns(c, z, bands, w.First, w.Last, timeX, times);
            } else {
                fillZoneBySamples(c, z, bands, [&](int64_t i, int32_t& x) {
                    x = timeX(i);
                    return true;
                });
            }
        } else {
            fillZoneByPeriod(c, z, bands);
        }
        DrawCurveBar(bands.lastY1(), c.Area, c.Height, PlotWidth, LeftStripWidth, dc, topMargin, slot);
    }
}

// Gathers the curves of the map and the windows of its zones.
void collectMap(TMapContext& c) {
    const TProfileMapLayout& l = c.Layout;
    c.Complete = mapSeries(c.Area, l.StartSlot, c.Stamped, c.Start) &&
                 mapSeries(c.Area, l.IntervalSlot, c.Stamped, c.Interval) &&
                 (l.TargetSlot == 0 || mapSeries(c.Area, l.TargetSlot, c.Stamped, c.Target)) &&
                 (!l.OverLength || mapSeries(c.Area, 1, c.Stamped, c.Length));
    const size_t zones = static_cast<size_t>(std::max(l.ZoneCount, 0));
    c.Zones.assign(zones, TMapSeries{});
    c.ZoneUsed.assign(zones, false);
    c.Windows.assign(zones, TSeriesWindow{});
    if (!c.Complete) return;
    for (size_t z = 0; z < zones; ++z) {
        TMapSeries& zone = c.Zones[z];
        if (!mapSeries(c.Area, l.FirstZoneSlot + static_cast<int>(z), c.Stamped, zone)) continue;
        c.ZoneUsed[z] = true;
        c.Windows[z] = zoneWindow(c, static_cast<int>(z));
        TCurveBufferInfo& buffer = *zone.Buffer;
        buffer.FirstDrawnIndex = static_cast<int32_t>(std::clamp<int64_t>(c.Windows[z].First, 0, INT32_MAX));
        buffer.LastDrawnIndex = static_cast<int32_t>(std::clamp<int64_t>(c.Windows[z].Last, 0, INT32_MAX));
        if (!c.Stamped) {
            const int32_t last = TimeToSampleIndex(c.Area, l.FirstZoneSlot + static_cast<int>(z), c.End);
            buffer.LastDrawnIndex = last;
            buffer.DrawnMsPerPixel = buffer.FirstDrawnIndex == last ? c.SpanMs : c.DrawnMsPerPixel;
        }
    }
}

void drawMap(int area, bool overLength, bool stamped) {
    if (!IsValidArea(area)) return;
    PrepareAreaSurfaces(area);
    QImage& image = AreaImages[area];
    if (image.isNull()) return;
    const TDrawingArea drawing;
    const TAreaSettings& settings = AreaSettings[area];
    TMapContext c;
    c.Area = area;
    c.Layout = ProfileMapLayout(area, overLength);
    c.Stamped = stamped;
    c.Begin = settings.AreaViewBegin;
    c.End = settings.AreaViewEnd;
    c.SpanMs = (c.End - c.Begin) * kMsPerDay;
    if (!(c.SpanMs >= kMapMinSpanMs)) c.SpanMs = 1;
    c.Height = settings.AreaHeight;
    c.Left = LeftStripWidth + YScaleWidth;
    c.Width = PlotWidth;
    c.DrawnMsPerPixel = c.Width > 1 ? c.SpanMs / (c.Width - 1) : c.SpanMs;
    c.FlatnessMin = settings.FlatnessMin;
    c.FlatnessMax = FlatnessScaleMax(area);
    if (!overLength && c.Width > 0) {
        GridStepMs = c.SpanMs * 100 / c.Width;
        ViewMsPerPixel = !stamped && RealtimeDataMode ? TimeBase : c.SpanMs / c.Width;
    }
    collectMap(c);

    QPainter dc(&image);
    dc.fillRect(EdgeRect(0, 0, c.Left, c.Height), BackgroundColor());
    dc.fillRect(EdgeRect(c.Left, 0, AreaColumnWidth, c.Height), SchemeBackgroundColor(ColorScheme));
    if (c.Complete && overLength) scaleLengthCurve(c);
    if (c.Complete) rescaleBands(c);
    DrawCurveLevelLabels(area, dc, LeftStripWidth, c.Height, PlotWidth);
    if (overLength)
        DrawPlainGridLines(area, dc);
    else
        DrawTimeGridLines(area, dc, c.Height, PlotWidth, LeftStripWidth, c.Begin, c.End, c.SpanMs);
    if (c.Complete) fillZones(c, dc, image);
    GraphModeTitle(area, dc);
    if (overLength)
        DrawValueAxisLabels(area, dc, c.LengthMin, c.LengthMin + c.LengthRange);
    else
        DrawTimeLabels(area, dc, BackgroundColor(), c.Height, PlotWidth, LeftStripWidth, AreaColumnWidth,
                       c.Begin, c.End);
}

}  // namespace

TProfileMapLayout ProfileMapLayout(int area, bool overLength) {
    TProfileMapLayout l;
    if (!IsValidArea(area)) return l;
    const TAreaSettings& s = AreaSettings[area];
    l.OverLength = overLength;
    l.Kind = l.OverLength ? s.XYMapView : s.MapView;
    if (l.Kind != 1 && l.Kind != 2) {
        l.Kind = 0;
        return l;
    }
    const int count = CountedSlots(area);
    l.FirstZoneSlot = l.OverLength ? 2 : 1;
    l.StartSlot = count - 1;
    l.IntervalSlot = count;
    if (l.Kind == 2) l.TargetSlot = count - 2;
    l.ZoneCount = count - 2 - (l.Kind == 2 ? 1 : 0) - (l.OverLength ? 1 : 0);
    return l;
}

double FlatnessScaleMax(int area) {
    if (!IsValidArea(area)) return kDefaultFlatnessMax;
    const float max = AreaSettings[area].FlatnessMax;
    return max >= kMinFlatnessMax ? max : kDefaultFlatnessMax;
}

void DrawMapTimeBase(int area) {
    drawMap(area, false, false);
}
void DrawXYMapTimeBase(int area) {
    drawMap(area, true, false);
}
void DrawMapRealtime(int area) {
    drawMap(area, false, true);
}
void DrawXYMapRealtime(int area) {
    drawMap(area, true, true);
}

void SetProfileColumnRuns(bool on) {
    profileColumnRuns = on;
}

void InstallProfileDrawers() {
    TPanelExtensions& x = PanelExtensions;
    x.DrawMapTimeBase = DrawMapTimeBase;
    x.DrawXYMapTimeBase = DrawXYMapTimeBase;
    x.DrawMoldWidthTimeBase = DrawMoldWidthTimeBase;
    x.DrawMapRealtime = DrawMapRealtime;
    x.DrawXYMapRealtime = DrawXYMapRealtime;
    x.DrawMoldWidthRealtime = DrawMoldWidthRealtime;
}

void FillPictureRect(QImage& image, int32_t x0, int32_t x1, int32_t y0, int32_t y1, QRgb color,
                     const QRect& clip) {
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) return;
    const QRect area = clip.intersected(image.rect());
    const int32_t left = std::max(std::min(x0, x1), area.left());
    const int32_t right = std::min(std::max(x0, x1), area.right() + 1);
    const int32_t top = std::max(std::min(y0, y1), area.top());
    const int32_t bottom = std::min(std::max(y0, y1), area.bottom() + 1);
    if (left >= right || top >= bottom) return;
    uchar* bits = image.bits();  // one detach for the whole rectangle
    const qsizetype bytesPerLine = image.bytesPerLine();
    for (int32_t y = top; y < bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
        std::fill(row + left, row + right, color);
    }
}

float ColumnMaximum(const float* values, int64_t n) {
    // Eight running maxima side by side, so that the compiler keeps them in one vector register; a NaN
    // never wins a comparison and so is left out.
    constexpr int kLanes = 8;
    float lanes[kLanes];
    std::fill(lanes, lanes + kLanes, kNoColumnMax);
    int64_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int k = 0; k < kLanes; ++k) {
            const float v = values[i + k];
            lanes[k] = v > lanes[k] ? v : lanes[k];
        }
    float max = kNoColumnMax;
    for (; i < n; ++i) max = values[i] > max ? values[i] : max;
    for (const float lane : lanes) max = lane > max ? lane : max;
    return max;
}

}  // namespace qor
