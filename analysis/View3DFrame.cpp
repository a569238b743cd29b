#include "analysis/View3DFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "datasources/ChannelLookups.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/DateTime.h"

namespace qor::view3d {

namespace {

constexpr float kGridShade = 0.9f;
constexpr double kTimeStampedSpanFloor = 0.00001;
constexpr double kBoxSlack = 0.05;  // time-stamped steps may stand this far outside the box

// The first sample from `next` on at which `reaches` says that a column is full (last + 1 when none is),
// searched from where `perIndex`, the x step of a sample, puts it.
template <typename TReaches>
int columnEnd(int next, int last, double perIndex, const TReaches& reaches) {
    if (reaches(next)) return next;
    const double guess = std::ceil(kColumnWidth / perIndex);
    const int64_t g = static_cast<int64_t>(next) + static_cast<int64_t>(std::min(guess, 2e9)) - 1;
    int i = static_cast<int>(std::clamp<int64_t>(g, next, last));
    while (i > next && reaches(i - 1)) --i;
    while (i <= last && !reaches(i)) ++i;
    return i;
}

// A point of a curve in the box: x across, y up, and the colour index of its value.
struct TPoint {
    double X = 0, Y = 0, C = 0;
};

// A column's smallest or largest value so far; empty while the column has none.
struct TExtreme {
    bool Has = false;
    double Value = 0;
};

void takeLow(TExtreme& e, double v) {
    if (!e.Has || v < e.Value) e = {true, v};
}
void takeHigh(TExtreme& e, double v) {
    if (!e.Has || v > e.Value) e = {true, v};
}

struct TSpan {
    double Low = 0, Span = 1;
    double Y(double v) const { return (v - Low) / Span; }
};

double orOne(double span, double floor) {
    return std::isfinite(span) && span > floor ? span : 1.0;
}

// The colour range rule: an empty range is taken from the curve's value range, and its span counts as 1
// when it is not positive.
TSpan colourSpan(TColorRange& colors, double hi, double lo, double floor) {
    if (!(colors.Max > colors.Min)) {
        colors.Max = lo + (hi - lo) * 4 / 5;
        colors.Min = lo + (hi - lo) / 5;
    }
    const double span = orOne(colors.Max - colors.Min, floor);
    // c = (v - mid) / (span / 2), written as (v - low) / (span / 2) with low = mid.
    return {(colors.Min + colors.Max) / 2, span / 2};
}

TVertex3D colourOf(uint32_t bgr) {
    TVertex3D v;
    v.R = static_cast<float>(bgr & 0xFF) / 255.0f;
    v.G = static_cast<float>((bgr >> 8) & 0xFF) / 255.0f;
    v.B = static_cast<float>((bgr >> 16) & 0xFF) / 255.0f;
    return v;
}

bool finite3(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

class TBuilder {
public:
    TBuilder(TFrame3D& frame, int style) : frame_(frame), style_(style) {}

    void Begin(TPrimitiveKind kind) {
        open_ = {kind, static_cast<uint32_t>(frame_.Vertices.size()), 0};
        bad_ = false;
    }
    void Vertex(double x, double y, double z, const TVertex3D& colour) {
        if (!finite3(x, y, z)) bad_ = true;
        TVertex3D v = colour;
        v.X = static_cast<float>(x);
        v.Y = static_cast<float>(y);
        v.Z = static_cast<float>(z);
        frame_.Vertices.push_back(v);
    }
    // Ends the primitive; one with a vertex that is not finite is dropped whole.
    void End() {
        open_.Count = static_cast<uint32_t>(frame_.Vertices.size()) - open_.First;
        if (bad_ || open_.Count == 0) {
            frame_.Vertices.resize(open_.First);
            return;
        }
        frame_.Primitives.push_back(open_);
    }

    // The colour of a vertex by the style: the curve's own, blue shades or the ramp.
    TVertex3D Shade(double c, const TVertex3D& curveColour) const {
        if (style_ == 5 || style_ == 6) return MonoColor(c);
        if (style_ == 7 || style_ == 8) return RampColor(c);
        return curveColour;
    }

    // One step of a curve from p to q, standing from depth z0 to z0 + step.
    void Step(const TPoint& p, const TPoint& q, double z0, double step, const TVertex3D& curve) {
        const double z1 = z0 + step;
        const TVertex3D cp = Shade(p.C, curve), cq = Shade(q.C, curve);
        struct TCorner {
            double X, Y, Z;
            const TVertex3D* Colour;
        };
        const TCorner a{p.X, p.Y, z0, &cp}, b{p.X, p.Y, z1, &cp}, c{q.X, q.Y, z1, &cq}, d{q.X, q.Y, z0, &cq};
        const auto floor = [](const TCorner& k) { return TCorner{k.X, 0, k.Z, k.Colour}; };
        const auto face = [this](TPrimitiveKind kind, std::initializer_list<TCorner> corners) {
            Begin(kind);
            for (const TCorner& k : corners) Vertex(k.X, k.Y, k.Z, *k.Colour);
            End();
        };
        switch (style_) {
            case 1:
            case 2: {
                const TPrimitiveKind kind = style_ == 1 ? TPrimitiveKind::LineLoop : TPrimitiveKind::Polygon;
                const TCorner a0 = floor(a), b0 = floor(b), c0 = floor(c), d0 = floor(d);
                face(kind, {a, b, c, d});
                face(kind, {a0, b0, c0, d0});
                face(kind, {a, b, b0, a0});
                face(kind, {d, c, c0, d0});
                face(kind, {b, b0, c0, c});
                face(kind, {a, a0, d0, d});
                break;
            }
            case 3: {
                const double mid = z1 - step / 2;
                face(TPrimitiveKind::Lines, {{p.X, p.Y, mid, &cp}, {q.X, q.Y, mid, &cq}});
                break;
            }
            case 4:
            case 5:
            case 7:
                face(TPrimitiveKind::LineLoop, {a, b, c, d});
                break;
            default:  // 0, 6, 8: the filled ribbon
                face(TPrimitiveKind::Quads, {a, b, c, d});
                break;
        }
    }

private:
    TFrame3D& frame_;
    int style_;
    TPrimitive3D open_;
    bool bad_ = false;
};

void addGrid(TBuilder& b, TFrame3D& frame) {
    const TVertex3D grey{0, 0, 0, kGridShade, kGridShade, kGridShade};
    b.Begin(TPrimitiveKind::Lines);
    const auto line = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
        b.Vertex(x0, y0, z0, grey);
        b.Vertex(x1, y1, z1, grey);
    };
    for (int k = 0; k <= 10; ++k) line(0, k / 10.0, 0, 1, k / 10.0, 0);    // back plane
    for (int k = 0; k <= 10; ++k) line(k / 10.0, 0, 0, k / 10.0, 1, 0);    //
    for (int k = 0; k <= 10; ++k) line(0, k / 10.0, 0, 0, k / 10.0, 0.5);  // left plane
    for (int k = 0; k <= 5; ++k) line(0, 0, k / 10.0, 0, 1, k / 10.0);     //
    for (int k = 0; k <= 5; ++k) line(0, 0, k / 10.0, 1, 0, k / 10.0);     // floor
    for (int k = 0; k <= 10; ++k) line(k / 10.0, 0, 0, k / 10.0, 0, 0.5);  //
    b.End();
    frame.GridPrimitives = static_cast<uint32_t>(frame.Primitives.size());
}

// ---- One curve after the other ----

class TCurveWalk {
public:
    TCurveWalk(TBuilder& b, TFrame3D& frame, const TFrameRequest& r, int slot, double xRange)
        : b_(b),
          frame_(frame),
          request_(r),
          reader_(r.Area, slot, r.TimeStamped),
          xRange_(xRange),
          slot_(slot) {}

    void Run(double z0) {
        z0_ = z0;
        const double hi = CurveMax(request_.Area, slot_), lo = CurveMin(request_.Area, slot_);
        const double floor = request_.TimeStamped ? kTimeStampedSpanFloor : 0.0;
        span_ = {lo, orOne(hi - lo, floor)};
        colour_ = colourSpan(frame_.Colors, hi, lo, floor);
        curveColour_ = colourOf(static_cast<uint32_t>(CurveBufferInfos[reader_.Buffer()].Color));
        const TCurveBufferInfo& info = CurveBufferInfos[reader_.Buffer()];
        first_ = info.FirstDrawnIndex;
        last_ = std::min(info.LastDrawnIndex, info.SampleCount - 1);
        if (first_ > last_) return;
        if (!fastWalk()) slowWalk(first_);
    }

private:
    double x(int index) const { return reader_.Position(index) / xRange_; }

    void takeValue(double v) {
        if (std::isnan(v)) return;
        takeLow(low_, v);
        takeHigh(high_, v);
    }

    // The column at x: steps to the column's minimum, its maximum and the sample's own value.
    void column(double xAt, double v) {
        const TExtreme low = low_, high = high_;
        low_ = high_ = {};
        lastX_ = xAt;
        ++frame_.Columns;
        if (low.Has && !stepTo(xAt, low.Value)) return;
        if (high.Has && !stepTo(xAt, high.Value)) return;
        if (!std::isnan(v)) stepTo(xAt, v);
    }

    // False when a time-stamped step leaves the box: it is not drawn, nor the rest of its column, and the
    // frame is not presented.
    bool stepTo(double xAt, double v) {
        const TPoint q{xAt, span_.Y(v), (v - colour_.Low) / colour_.Span};
        if (request_.TimeStamped &&
            (q.Y > 1 + kBoxSlack || q.Y < -kBoxSlack || q.X < -kBoxSlack || q.X > 1 + kBoxSlack)) {
            frame_.Presented = false;
            return false;
        }
        if (!started_) {
            previous_ = q;
            started_ = true;
        }
        b_.Step(previous_, q, z0_, frame_.SlotStep, curveColour_);
        previous_ = q;
        return true;
    }

    void slowWalk(int from) {
        for (int i = from; i <= last_; ++i) {
            const double v = reader_.Value(i);
            takeValue(v);
            const double xi = x(i);
            if (xi - lastX_ >= kColumnWidth) column(xi, v);
        }
    }

    // Fixed-period samples kept as one array: the columns are found by arithmetic and each is reduced in
    // one pass, with the same positions and tests as the sample-by-sample walk.
    bool fastWalk() {
        if (!reader_.LinearPositions() || reader_.Plain() == nullptr || first_ < 0 ||
            last_ >= reader_.PlainCount())
            return false;
        const double perIndex = reader_.LinearStep() / xRange_;
        if (!(perIndex > 0) || !std::isfinite(perIndex)) return false;
        const float* values = reader_.Plain();
        // The columns' smallest and largest samples (NaN left out) come from the array's min/max summary,
        // taken once for the whole walk.
        const TCurveSummaryLease summary = CurveSummaryOf(*reader_.PlainSeries());
        const auto reaches = [&](int i) { return x(i) - lastX_ >= kColumnWidth; };
        int from = first_;  // first sample not yet in a column
        while (from <= last_) {
            const int i = columnEnd(from, last_, perIndex, reaches);
            if (i > last_) break;
            const TSampleExtent extent = summary.extent(from, static_cast<int64_t>(i) + 1);
            if (!extent.empty()) {
                takeLow(low_, extent.Low);
                takeHigh(high_, extent.High);
            }
            column(x(i), values[i]);
            from = i + 1;
        }
        return true;
    }

    TBuilder& b_;
    TFrame3D& frame_;
    const TFrameRequest& request_;
    TSlotReader reader_;
    double xRange_;
    int slot_ = 0;
    double z0_ = 0;
    int first_ = 0, last_ = -1;
    TSpan span_, colour_;
    TVertex3D curveColour_;
    TExtreme low_, high_;
    double lastX_ = -100;
    bool started_ = false;
    TPoint previous_;
};

void drawCurves(TBuilder& b, TFrame3D& frame, const TFrameRequest& r, int n, double xRange) {
    const int first = FirstDrawnSlot(r.Area);
    for (int t = first; t <= n; ++t) {
        const TCurveSlot& s = CurveSlots[r.Area][t];
        if (!IsNumericCurveSlot(r.Area, t) || CurveBufferOf(s) == nullptr || s.ConnectionNumber < 0 ||
            s.ChannelNumber <= 0)
            continue;
        const TCurveBufferInfo& info = CurveBufferInfos[s.BufferIndex];
        if (!r.TimeStamped && info.LastDrawnIndex <= info.FirstDrawnIndex) continue;
        TCurveWalk walk(b, frame, r, t, xRange);
        walk.Run((t - first) * frame.SlotStep);
    }
}

// ---- All curves as one surface ----

struct TSurfaceSlot {
    bool Numeric = false;
    int Start = 0, Last = -1;
    TPoint Now, Previous;
    bool Found = false;  // the curve has a point at or after the reference time
    TExtreme Low, High;  // of y
    double Z = 0;
};

class TSurfaceWalk {
public:
    TSurfaceWalk(TBuilder& b, TFrame3D& frame, const TFrameRequest& r, int n, double xRange)
        : b_(b), frame_(frame), r_(r), n_(n), xRange_(xRange), first_(FirstDrawnSlot(r.Area)) {}

    void Run() {
        const double hi = AreaMax(r_.Area, first_), lo = AreaMin(r_.Area, first_);
        span_ = {lo, orOne(hi - lo, 0.0)};
        colour_ = colourSpan(frame_.Colors, hi, lo, 0.0);
        slots_.assign(n_ + 1, {});
        readers_.clear();
        for (int t = 0; t <= n_; ++t) readers_.emplace_back(r_.Area, t, r_.TimeStamped);
        for (int t = 1; t <= n_; ++t) {
            TSurfaceSlot& s = slots_[t];
            s.Numeric = readers_[t].Numeric();
            if (!s.Numeric) continue;
            const TCurveBufferInfo& info = CurveBufferInfos[readers_[t].Buffer()];
            s.Start = info.FirstDrawnIndex;
            s.Last = std::min(info.LastDrawnIndex, info.SampleCount - 1);
            s.Z = (t - first_) * frame_.SlotStep;
        }
        if (!slots_[1].Numeric) return;
        const TCurveBufferInfo& ref = CurveBufferInfos[readers_[1].Buffer()];
        const int last = std::min(ref.LastDrawnIndex, ref.SampleCount - 1);
        if (!fastWalk(ref.FirstDrawnIndex, last)) slowWalk(ref.FirstDrawnIndex, last);
    }

private:
    double timeOf(int t, int j) const {
        if (r_.TimeStamped) {
            const TCurveSlot& s = CurveSlots[r_.Area][t];
            const std::vector<double>& times =
                IsConnectionTypeEnabled(s.ConnectionIndex) ? CommonTimeStamps[0] : CurveTimes[s.BufferIndex];
            return j >= 0 && static_cast<size_t>(j) < times.size() ? times[j] : 0.0;
        }
        const double period = CurveSlots[r_.Area][t].SamplePeriodMs;
        return j * period / kMsPerDay + CurveBufferInfos[readers_[t].Buffer()].StartTime;
    }

    void place(int t, double xAt, double v) {
        TSurfaceSlot& s = slots_[t];
        s.Now = {xAt, span_.Y(v), (v - colour_.Low) / colour_.Span};
        s.Found = true;
        if (!std::isnan(v)) {
            takeLow(s.Low, s.Now.Y);
            takeHigh(s.High, s.Now.Y);
        }
    }

    void slowWalk(int from, int last) {
        bool firstColumn = true;
        for (int r = from; r <= last; ++r) {
            const double refTime = timeOf(1, r);
            for (int t = 1; t <= n_; ++t) {
                TSurfaceSlot& s = slots_[t];
                if (!s.Numeric) continue;
                int j = s.Start;
                while (j <= s.Last && timeOf(t, j) < refTime) ++j;
                if (j > s.Last) continue;
                s.Start = j;
                const double xAt =
                    r_.TimeStamped ? readers_[1].Position(r) / xRange_ : readers_[t].Position(j) / xRange_;
                const bool firstPoint = !s.Found;
                place(t, xAt, readers_[t].Value(j));
                // A curve that starts later than the reference starts its strip at its own first point.
                if (firstColumn || firstPoint) s.Previous = s.Now;
            }
            if (firstColumn || slots_[1].Now.X - slots_[1].Previous.X >= kColumnWidth) columnBands();
            firstColumn = false;
        }
    }

    // Curves of one period, start and shown range (one connection): sample r of every curve stands at
    // the reference time of sample r, so each column is reduced in one pass per curve.
    bool fastWalk(int from, int last) {
        if (r_.TimeStamped || IsXYArea(r_.Area) || !readers_[1].LinearPositions() || from < 0) return false;
        const TCurveSlot& refSlot = CurveSlots[r_.Area][1];
        const TCurveBufferInfo& ref = CurveBufferInfos[refSlot.BufferIndex];
        for (int t = 1; t <= n_; ++t) {
            if (!slots_[t].Numeric) continue;
            const TSlotReader& reader = readers_[t];
            const TCurveSlot& s = CurveSlots[r_.Area][t];
            const TCurveBufferInfo& info = CurveBufferInfos[reader.Buffer()];
            if (reader.Plain() == nullptr || !reader.LinearPositions() || reader.PlainCount() <= last ||
                s.SamplePeriodMs != refSlot.SamplePeriodMs || info.StartTime != ref.StartTime ||
                info.FirstDrawnIndex != from || slots_[t].Last < last)
                return false;
        }
        // Neighbouring sample times must stay apart in the day count, or the search would stop early.
        const double stepDays = refSlot.SamplePeriodMs / kMsPerDay;
        const double end = timeOf(1, last);
        if (!(stepDays > 4 * (std::nextafter(std::abs(end), INFINITY) - std::abs(end)))) return false;
        const double perIndex = readers_[1].LinearStep() / xRange_;
        if (!(perIndex > 0) || !std::isfinite(perIndex)) return false;

        const auto x = [&](int i) { return readers_[1].Position(i) / xRange_; };
        // The columns' last samples follow from the reference curve's positions alone: the first column
        // is the first sample, and each next one ends at the first sample a column width on.
        std::vector<int> ends{from};
        for (int next = from + 1; next <= last;) {
            const double previousX = x(ends.back());
            const auto reaches = [&](int i) { return x(i) - previousX >= kColumnWidth; };
            const int i = columnEnd(next, last, perIndex, reaches);
            if (i > last) break;
            ends.push_back(i);
            next = i + 1;
        }
        // The smallest and largest of each curve's samples after one column's end up to the next one's
        // (NaN left out), a curve at a time, each through one lease of its min/max summary.
        std::vector<std::vector<TSampleExtent>> extents(static_cast<size_t>(n_) + 1);
        for (int t = 1; t <= n_; ++t) {
            if (!slots_[t].Numeric) continue;
            std::vector<TSampleExtent>& curve = extents[static_cast<size_t>(t)];
            curve.assign(ends.size(), EmptySampleExtent());
            const TCurveSummaryLease summary = CurveSummaryOf(*readers_[t].PlainSeries());
            for (size_t k = 1; k < ends.size(); ++k)
                if (ends[k] > ends[k - 1] + 1) curve[k] = summary.extent(ends[k - 1] + 1, ends[k]);
        }
        const auto reduceAndPlace = [&](size_t k) {
            const int hi = ends[k];
            for (int t = 1; t <= n_; ++t) {
                TSurfaceSlot& s = slots_[t];
                if (!s.Numeric) continue;
                const TSampleExtent& extent = extents[static_cast<size_t>(t)][k];
                if (!extent.empty()) {
                    takeLow(s.Low, span_.Y(extent.Low));
                    takeHigh(s.High, span_.Y(extent.High));
                }
                place(t, x(hi), readers_[t].Plain()[hi]);
                s.Start = hi;
            }
        };
        // The first column.
        reduceAndPlace(0);
        for (int t = 1; t <= n_; ++t) slots_[t].Previous = slots_[t].Now;
        columnBands();
        for (size_t k = 1; k < ends.size(); ++k) {
            reduceAndPlace(k);
            columnBands();
        }
        return true;
    }

    // Three bands from the previous column to this one: through the column minima, the maxima and the
    // current values.
    void columnBands() {
        ++frame_.Columns;
        band([](TSurfaceSlot& s) { return &s.Low; });
        band([](TSurfaceSlot& s) { return &s.High; });
        band([](TSurfaceSlot&) { return static_cast<TExtreme*>(nullptr); });
    }

    template <typename Pick>
    void band(Pick pick) {
        const TPrimitiveKind kind =
            r_.Style == 6 || r_.Style == 8 ? TPrimitiveKind::Polygon : TPrimitiveKind::LineLoop;
        std::vector<TPoint>& points = bandPoints_;
        points.assign(n_ + 1, {});
        for (int t = first_; t <= n_; ++t) {
            TSurfaceSlot& s = slots_[t];
            if (!s.Numeric || !s.Found) continue;
            TPoint p = s.Now;
            if (TExtreme* e = pick(s); e != nullptr) {
                if (e->Has) {
                    p.Y = e->Value;
                    p.C = (p.Y * span_.Span + span_.Low - colour_.Low) / colour_.Span;
                }
                *e = {};
            }
            points[t] = p;
        }
        const TVertex3D none;
        b_.Begin(kind);
        for (int t = first_; t <= n_; ++t)
            if (slots_[t].Numeric && slots_[t].Found)
                b_.Vertex(slots_[t].Previous.X, slots_[t].Previous.Y, slots_[t].Z,
                          b_.Shade(slots_[t].Previous.C, none));
        for (int t = n_; t >= first_; --t)
            if (slots_[t].Numeric && slots_[t].Found)
                b_.Vertex(points[t].X, points[t].Y, slots_[t].Z, b_.Shade(points[t].C, none));
        b_.End();
        for (int t = first_; t <= n_; ++t)
            if (slots_[t].Numeric && slots_[t].Found) slots_[t].Previous = points[t];
    }

    TBuilder& b_;
    TFrame3D& frame_;
    const TFrameRequest& r_;
    int n_;
    double xRange_;
    int first_;
    TSpan span_, colour_;
    std::vector<TSlotReader> readers_;
    std::vector<TSurfaceSlot> slots_;
    std::vector<TPoint> bandPoints_;
};

}  // namespace

TVertex3D MonoColor(double c) {
    TVertex3D v;
    v.B = static_cast<float>(1 - std::abs(c));
    return v;
}

TVertex3D RampColor(double c) {
    TVertex3D v;
    v.R = static_cast<float>(GetR(c));
    v.G = static_cast<float>(1 - std::abs(c));
    v.B = static_cast<float>(GetB(c));
    return v;
}

TFrame3D PrepareFrame3D(const TFrameRequest& request) {
    ExpectCurveDataHeld("the 3D view's frame prepared from the samples");
    TFrame3D frame;
    frame.Colors = request.Colors;
    const int area = request.Area;
    if (area < 1 || area > AreaCount || !IsValidArea(area)) return frame;
    frame.Drawn = true;
    const int style = std::clamp(request.Style, 0, kStyleCount - 1);
    TBuilder builder(frame, style);
    addGrid(builder, frame);
    if (!request.TimeStamped) {
        const TCurveBufferInfo* reference = CurveBufferOf(CurveSlots[area][1]);
        if (reference == nullptr || reference->SampleCount <= 0) return frame;
    }
    const int n = CountedSlots(area);
    const bool xy = IsXYArea(area);
    const double xRange = XRange(area);
    frame.Surface = style >= 5 && (xy ? n >= 3 : n >= 2);
    if (frame.Surface) {
        frame.SlotStep = request.Depth / (xy ? n - 2 : n - 1);
        TSurfaceWalk(builder, frame, request, n, xRange).Run();
        return frame;
    }
    if (xy)
        frame.SlotStep = n >= 2 ? request.Depth / (n - 1) : 0.0;
    else
        frame.SlotStep = n >= 2 ? request.Depth / n : request.Depth;
    drawCurves(builder, frame, request, n, xRange);
    return frame;
}

}  // namespace qor::view3d
