// The 3D view's frame preparation and the logic of its window, on curves put straight into the model:
// which primitives a frame holds, where its steps and bands stand, and the settings the controls change.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

#include "CurveModelFixture.h"
#include "analysis/View3DFrame.h"
#include "analysis/View3DState.h"
#include "curves/PanelState.h"
#include "curves/templates/TemplateViewSettings.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/DateTime.h"
#include "model/UnitLang.h"

namespace qortest {
namespace {

using namespace qor;
using namespace qor::view3d;

constexpr double kPeriodMs = 1.0;

class View3DFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitLanguageTexts(); }
    void SetUp() override {
        ResetCurveModel();
        ResetPanelState();
        ResetAreaTransforms();
        RealtimeDataMode = false;
        MonitoringOn = false;
        OnlineReadBusy = false;
        View3DBusy = false;
        View3DReady = 0;
    }
    void TearDown() override {
        SetUp();
        ApplyStandView();
        View3DMode = 8;
        View3DAxisMode = 0;
    }

    // A curve of fixed-period samples shown whole, the view window as wide as the samples.
    static void curve(int area, int slot, const std::vector<float>& values, double low, double high) {
        putCurve(area, slot, values, 0, static_cast<int>(values.size()) - 1);
        TCurveSlot& s = CurveSlots[area][slot];
        s.SamplePeriodMs = kPeriodMs;
        TCurveBufferInfo& info = CurveBufferInfos[s.BufferIndex];
        info.DisplayMax = high;
        info.DisplayMin = low;
        info.StartTime = 45000;
        info.Color = 0x0000FF;
        ViewBeginTime = 45000;
        ViewEndTime = 45000 + values.size() * kPeriodMs / kMsPerDay;
    }

    static std::vector<float> wave(int count, double phase = 0) {
        std::vector<float> values(count);
        for (int i = 0; i < count; ++i) values[i] = static_cast<float>(std::sin(i * 0.01 + phase) * 50 + 50);
        return values;
    }

    static TFrame3D frame(int area, int style, bool timeStamped = false) {
        TFrameRequest request;
        request.Area = area;
        request.Style = style;
        request.TimeStamped = timeStamped;
        request.Colors = MaxMinCalc3D(area);
        return PrepareFrame3D(request);
    }

    // The end points (x, y) of the steps of a per-curve frame in style 0: corner C of each quadrilateral.
    static std::vector<std::pair<double, double>> stepEnds(const TFrame3D& f) {
        std::vector<std::pair<double, double>> ends;
        for (size_t p = f.GridPrimitives; p < f.Primitives.size(); ++p) {
            const TVertex3D& c = f.Vertices[f.Primitives[p].First + 2];
            ends.emplace_back(c.X, c.Y);
        }
        return ends;
    }
};

TEST_F(View3DFrame, StandViewTrackBarsAndSlantedAxis) {
    View3DRotX = 1;
    View3DPanX = 3;
    View3DPanZ = 7;
    ApplyStandView();
    EXPECT_EQ((std::vector<int>{View3DRotX, View3DRotY, View3DRotZ, View3DRotXYZ}),
              (std::vector<int>{30, -30, 0, 45}));
    EXPECT_EQ((std::vector<double>{View3DPanX, View3DPanY, View3DPanZ}),
              (std::vector<double>{-0.5, -0.2, 0}));

    // Track bars set while the window is not ready change nothing and draw nothing.
    EXPECT_FALSE(ApplyRotation(1, 90));
    EXPECT_EQ(View3DRotX, 30);
    View3DReady = 1;
    EXPECT_TRUE(ApplyRotation(4, 100));
    EXPECT_EQ(View3DRotXYZ, 100);
    EXPECT_TRUE(CurrentCamera().XYZMode);
    EXPECT_TRUE(ApplyRotation(2, -45));
    EXPECT_EQ(View3DRotY, -45);
    EXPECT_FALSE(CurrentCamera().XYZMode);
    EXPECT_EQ(RotationCaption(1, 30, 0), "x Rotate 30");
    EXPECT_EQ(RotationCaption(4, -5, 0), "xyz Rotate -5");
}

TEST_F(View3DFrame, AreasOutOfUseDrawNothingAndAnEmptyAreaOnlyTheGrid) {
    curve(1, 1, wave(100), 0, 100);
    AreaCount = 2;
    for (int area : {0, 3, 33, -1}) {
        const TFrame3D f = frame(area, 8);
        EXPECT_FALSE(f.Drawn) << area;
        EXPECT_TRUE(f.Primitives.empty()) << area;
    }
    const TFrame3D empty = frame(2, 0);
    EXPECT_TRUE(empty.Drawn);
    ASSERT_EQ(empty.Primitives.size(), 1u);
    EXPECT_EQ(empty.GridPrimitives, 1u);
    EXPECT_EQ(empty.Primitives[0].Count, 2u * 56);  // 56 grid lines
}

// The walk draws at most one column per 0.004 of the window; each steps to the minimum, the maximum and
// the last value of the samples since the previous column, exactly as a sample-by-sample walk finds them
// (columns of many samples take their extremes from the curve's min/max summary).
TEST_F(View3DFrame, SamplesGiveAtMost250ColumnsOfThreeSteps) {
    for (const int count : {10'000, 200'000}) {
        SetUp();
        std::vector<float> values = wave(count);
        for (int i = 0; i < count; i += 37) values[i] += 20 * ((i / 37) % 3 - 1);  // spikes inside columns
        curve(1, 1, values, 0, 100);
        const TFrame3D f = frame(1, 0);
        EXPECT_LE(f.Columns, 251);
        EXPECT_GE(f.Columns, 240);
        EXPECT_EQ(f.Primitives.size() - f.GridPrimitives, 3u * f.Columns);

        std::vector<std::pair<double, double>> expected;
        const double xRange = XRange(1);
        double lastX = -100, low = 0, high = 0;
        bool has = false;
        for (int i = 0; i < count; ++i) {
            const double v = values[i];
            low = has ? std::min(low, v) : v;
            high = has ? std::max(high, v) : v;
            has = true;
            const double x = i * kPeriodMs / xRange;
            if (x - lastX < kColumnWidth) continue;
            for (double step : {low, high, v}) expected.emplace_back(x, step / 100);
            lastX = x;
            has = false;
        }
        const auto ends = stepEnds(f);
        ASSERT_EQ(ends.size(), expected.size()) << count;
        for (size_t k = 0; k < ends.size(); ++k) {
            EXPECT_NEAR(ends[k].first, expected[k].first, 1e-6) << count << " " << k;
            EXPECT_NEAR(ends[k].second, expected[k].second, 1e-6) << count << " " << k;
        }
    }
}

TEST_F(View3DFrame, SurfaceStylesNeedTwoPlainOrThreeXYCurves) {
    struct Case {
        int curves;
        bool xy;
        bool surface;
        double slotStep;
    };
    const Case cases[] = {{1, false, false, 0.5}, {2, false, true, 0.5}, {3, false, true, 0.25},
                          {2, true, false, 0.5},  {3, true, true, 0.5},  {4, true, true, 0.25}};
    for (const Case& c : cases)
        for (int style = 5; style <= 8; ++style) {
            SetUp();
            for (int slot = 1; slot <= c.curves; ++slot) curve(1, slot, wave(500, slot), 0, 100);
            AreaSettings[1].XYView = c.xy ? 1 : 0;
            const TFrame3D f = frame(1, style);
            const std::string label =
                std::to_string(c.curves) + (c.xy ? " xy" : "") + " style " + std::to_string(style);
            EXPECT_EQ(f.Surface, c.surface) << label;
            EXPECT_DOUBLE_EQ(f.SlotStep, c.slotStep) << label;
            ASSERT_GT(f.Primitives.size(), f.GridPrimitives) << label;
            const bool filled = style == 6 || style == 8;
            const TPrimitiveKind kind = !filled     ? TPrimitiveKind::LineLoop
                                        : c.surface ? TPrimitiveKind::Polygon
                                                    : TPrimitiveKind::Quads;
            EXPECT_EQ(f.Primitives.back().Kind, kind) << label;
        }
}

// Every column of a surface draws three bands: through each curve's column minimum, its maximum and its
// value at the column, from the previous column's points to this one's (taken in reverse).
TEST_F(View3DFrame, SurfaceBandsCarryTheColumnExtremesOfEveryCurve) {
    const int curves = 3;
    for (const int count : {3000, 200'000}) {
        SetUp();
        std::vector<std::vector<float>> values;
        for (int slot = 1; slot <= curves; ++slot) {
            values.push_back(wave(count, slot));
            for (int i = slot; i < count; i += 29) values.back()[i] = static_cast<float>(slot * 7 % 100);
            curve(1, slot, values.back(), 0, 100);
        }
        const TFrame3D f = frame(1, 8);
        ASSERT_TRUE(f.Surface);
        const double xRange = XRange(1);
        std::vector<int> columns{0};
        for (int r = 1; r < count; ++r)
            if (r * kPeriodMs / xRange - columns.back() * kPeriodMs / xRange >= kColumnWidth)
                columns.push_back(r);
        ASSERT_EQ(static_cast<size_t>(f.Columns), columns.size()) << count;
        ASSERT_EQ(f.Primitives.size() - f.GridPrimitives, 3 * columns.size()) << count;
        for (size_t k = 0; k < columns.size(); ++k) {
            const int from = k == 0 ? 0 : columns[k - 1] + 1, to = columns[k];
            for (int t = 1; t <= curves; ++t) {
                const std::vector<float>& v = values[t - 1];
                const float low = *std::min_element(v.begin() + from, v.begin() + to + 1);
                const float high = *std::max_element(v.begin() + from, v.begin() + to + 1);
                const float expected[3] = {low, high, v[to]};
                for (int band = 0; band < 3; ++band) {
                    const TPrimitive3D& p = f.Primitives[f.GridPrimitives + 3 * k + band];
                    ASSERT_EQ(p.Count, 2u * curves);
                    const TVertex3D& point = f.Vertices[p.First + curves + (curves - t)];
                    EXPECT_NEAR(point.Y, expected[band] / 100.0, 1e-6)
                        << count << " column " << k << " curve " << t;
                    EXPECT_NEAR(point.X, to * kPeriodMs / xRange, 1e-6);
                    EXPECT_NEAR(point.Z, (t - 1) * 0.25, 1e-6);
                }
            }
        }
    }
}

// Columns of many samples take their extremes from the curves' min/max summaries: the frames are those
// the samples give one by one, for columns that do and do not end at the summary's blocks, with NaN runs.
TEST_F(View3DFrame, SummariesGiveTheFramesOfTheSamples) {
    struct Case {
        int Style;
        int Samples;  // 250 columns: 800 samples (not whole blocks) or 1024 (whole blocks) each
        bool NaNRuns;
    };
    const Case cases[] = {{0, 200'000, false}, {0, 256'000, true}, {8, 200'000, true}, {8, 256'000, false}};
    for (const Case& c : cases) {
        SetUp();
        for (int slot = 1; slot <= 3; ++slot) {
            std::vector<float> values = wave(c.Samples, slot);
            for (int i = slot; i < c.Samples; i += 97) values[i] += static_cast<float>((i % 5) * 9 - 18);
            if (c.NaNRuns)
                for (int i = 1000 * slot; i < c.Samples; i += 7919)
                    std::fill_n(values.begin() + i, std::min(300 * slot, c.Samples - i), std::nanf(""));
            curve(1, slot, values, -20, 120);
            MarkCurveSamplesRewritten(CurveValues[CurveSlots[1][slot].BufferIndex]);
        }
        const TFrame3D summarised = frame(1, c.Style);
        SetCurveSummariesUsed(false);
        const TFrame3D sampled = frame(1, c.Style);
        SetCurveSummariesUsed(true);
        const std::string label = "style " + std::to_string(c.Style) + ", " + std::to_string(c.Samples);
        EXPECT_GE(summarised.Columns, 240) << label;
        EXPECT_EQ(summarised.Columns, sampled.Columns) << label;
        ASSERT_EQ(summarised.Primitives.size(), sampled.Primitives.size()) << label;
        for (size_t p = 0; p < sampled.Primitives.size(); ++p) {
            EXPECT_EQ(summarised.Primitives[p].First, sampled.Primitives[p].First) << label;
            EXPECT_EQ(summarised.Primitives[p].Count, sampled.Primitives[p].Count) << label;
        }
        ASSERT_EQ(summarised.Vertices.size(), sampled.Vertices.size()) << label;
        for (size_t v = 0; v < sampled.Vertices.size(); ++v) {
            const TVertex3D& a = summarised.Vertices[v];
            const TVertex3D& b = sampled.Vertices[v];
            ASSERT_TRUE(a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.R == b.R && a.G == b.G && a.B == b.B)
                << label << ", vertex " << v;
        }
    }
}

// The accessors read each area mode as the panel shows it; reads outside the data give 0.
TEST_F(View3DFrame, SamplesAndPositionsFollowTheAreaMode) {
    curve(1, 1, {10, 20, 30, 40, 50, 60}, 10, 60);  // the X curve of an X-Y area
    curve(1, 2, {1, 2, 3, 4, 5, 6}, 0, 10);
    CurveSlots[1][2].SamplePeriodMs = 0.5;  // twice the X curve's rate
    const int buffer = CurveSlots[1][2].BufferIndex;
    DerivedCurveValues[buffer] = {-1, -2, -3, -4, -5, -6};
    SpectrumBins[buffer] = {{3, 4}, {-3, 4}, {0, 0}};
    CurveBufferInfos[buffer].SpectrumLength = 3;
    FilterTimes[buffer] = {45000, 45000 + 2 / kMsPerDay};
    CurveBufferInfos[buffer].FirstDrawnIndex = 1;

    struct Case {
        const char* mode;
        uint8_t TAreaSettings::*flag;
        int index;
        double value, position;
    };
    const Case cases[] = {
        {"plain", nullptr, 3, 4, (3 - 1) * 0.5},
        {"derived", &TAreaSettings::SmoothingView, 3, -4, (3 - 1) * 0.5},
        // X-Y: the X curve at round(0.5 * 3 / 1) = 2 (halves to even), from its bottom.
        {"x-y", &TAreaSettings::XYView, 3, 4, 30 - 10},
        {"x-y", &TAreaSettings::XYView, 5, 6, 30 - 10},  // round(2.5) = 2
        {"fft filter", &TAreaSettings::FftLowPass, 1, -5, 2},
        {"outside", nullptr, 6, 0, 0},
        {"negative", nullptr, -1, 0, 0},
    };
    for (const Case& c : cases) {
        AreaSettings[1] = {};
        if (c.flag != nullptr) AreaSettings[1].*c.flag = 1;
        EXPECT_DOUBLE_EQ(SampleValue(1, 2, c.index), c.value) << c.mode << " " << c.index;
        // Date-times near 45000 days resolve about 1 microsecond.
        EXPECT_NEAR(SamplePos(1, 2, c.index), c.position, 1e-3) << c.mode << " " << c.index;
    }
    AreaSettings[1] = {};
    AreaSettings[1].XYView = 1;
    EXPECT_DOUBLE_EQ(XRange(1), 50);
    EXPECT_EQ(FirstDrawnSlot(1), 2);
    CurveSlots[1][2].ValueKind = 7;  // a text curve reads as 0
    EXPECT_EQ(SampleValue(1, 2, 3), 0);
}

// 100.0 is a value like any other: a column whose smallest sample is 100 steps to it.
TEST_F(View3DFrame, HundredIsAValue) {
    std::vector<float> values(1000);
    for (int i = 0; i < 1000; ++i) values[i] = i % 2 ? 150.0f : 100.0f;
    curve(1, 1, values, 0, 200);
    const auto ends = stepEnds(frame(1, 0));
    ASSERT_GE(ends.size(), 6u);
    for (size_t k = 3; k + 2 < ends.size(); k += 3) {
        EXPECT_DOUBLE_EQ(ends[k].second, 0.5) << k;
        EXPECT_DOUBLE_EQ(ends[k + 1].second, 0.75) << k;
    }
}

// Zero spans, equal limits, an empty window and missing samples never give a vertex that is not finite.
TEST_F(View3DFrame, DegenerateRangesGiveFiniteVertices) {
    struct Case {
        const char* name;
        float value;
        double low, high;
        bool emptyWindow;
        int first = 0;  // first shown sample
    };
    const Case cases[] = {{"flat curve", 5, 5, 5, false},
                          {"inverted range", 5, 9, 1, false},
                          {"empty window", 5, 0, 10, true},
                          {"missing samples", NAN, 0, 10, false},
                          {"shown range starting before the data", 5, 0, 10, false, -50}};
    for (const Case& c : cases) {
        SetUp();
        std::vector<float> values(400, c.value);
        values[7] = 3;
        for (int slot = 1; slot <= 2; ++slot) {
            curve(1, slot, values, c.low, c.high);
            CurveBufferInfos[CurveSlots[1][slot].BufferIndex].FirstDrawnIndex = c.first;
        }
        if (c.emptyWindow) ViewEndTime = ViewBeginTime;
        for (int style = 0; style < kStyleCount; ++style) {
            const TFrame3D f = frame(1, style);
            EXPECT_GT(f.Primitives.size(), f.GridPrimitives) << c.name << " style " << style;
            for (const TVertex3D& v : f.Vertices)
                ASSERT_TRUE(std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z) &&
                            std::isfinite(v.R) && std::isfinite(v.G) && std::isfinite(v.B))
                    << c.name << " style " << style;
            EXPECT_TRUE(std::isfinite(f.Colors.Max) && std::isfinite(f.Colors.Min)) << c.name;
        }
    }
    // A flat curve lies on the floor: its span counts as 1.
    SetUp();
    curve(1, 1, std::vector<float>(400, 5), 5, 5);
    for (const auto& end : stepEnds(frame(1, 0))) EXPECT_EQ(end.second, 0);
}

TEST_F(View3DFrame, TimeStampedStepsOutsideTheBoxKeepThePreviousFrame) {
    std::vector<float> values = wave(1000);
    curve(1, 1, values, 0, 100);
    std::vector<double>& times = CurveTimes[CurveSlots[1][1].BufferIndex];
    for (int i = 0; i < 1000; ++i) times.push_back(45000 + i * kPeriodMs / kMsPerDay);
    EXPECT_TRUE(frame(1, 0, true).Presented);
    CurveValues[CurveSlots[1][1].BufferIndex][500] = 110;  // above the range by 10 %
    const TFrame3D f = frame(1, 0, true);
    EXPECT_TRUE(f.Drawn);
    EXPECT_FALSE(f.Presented);
}

TEST_F(View3DFrame, ColoursRunFromBlueOverGreenToRed) {
    struct Case {
        double c, r, b;
    };
    for (const Case& k : {Case{-2, 0, 1}, Case{-1, 0, 1}, Case{-0.5, 0, 0.5}, Case{0, 0, 0},
                          Case{0.5, 0.5, 0}, Case{1, 1, 0}, Case{3, 1, 0}}) {
        EXPECT_DOUBLE_EQ(GetR(k.c), k.r) << k.c;
        EXPECT_DOUBLE_EQ(GetB(k.c), k.b) << k.c;
    }
    EXPECT_FLOAT_EQ(RampColor(0).G, 1);
    EXPECT_FLOAT_EQ(MonoColor(0).B, 1);
    EXPECT_FLOAT_EQ(MonoColor(1).B, 0);
    // The colour range is that of the area's buffers; equal limits take 4/5 and 1/5 of the curve's range.
    curve(1, 1, wave(100), 10, 90);
    curve(1, 2, wave(100), 0, 50);
    const TColorRange range = MaxMinCalc3D(1);
    EXPECT_EQ(range.Max, 90);
    EXPECT_EQ(range.Min, 0);
}

TEST_F(View3DFrame, LegendDragAndAreaChoice) {
    for (int slot = 1; slot <= 30; ++slot) curve(1, slot, wave(10), 0, 100);
    CurveSlots[1][30].Name.assign(" Speed ");
    CurveSlots[1][30].Unit.assign("m/s ");
    const TLegendLabel label = LegendLabelOf(1, 30);
    EXPECT_EQ(label.Top, 470);
    EXPECT_EQ(label.Left, 10);
    EXPECT_EQ(label.Text, "- Speed[m/s]");
    EXPECT_EQ(label.Width, 6 * 12);

    View3DPanX = -0.5;
    View3DPanY = -0.2;
    const TDrag drag = StartDrag(100, 100);
    DragTo(drag, 200, 50, 1000, 500);
    EXPECT_DOUBLE_EQ(View3DPanX, -0.3);
    EXPECT_DOUBLE_EQ(View3DPanY, 0.0);

    curve(2, 1, wave(10), 0, 100);
    EXPECT_EQ(AreaOfEntry(1), 2);
    EXPECT_EQ(AreaOfEntry(2), 0);
    EXPECT_EQ(AreaOfEntry(-1), 0);
    for (auto [selected, shown] : {std::pair{0, 1}, {2, 2}, {5, 2}, {-3, 1}}) {
        SelectedArea = selected;
        EXPECT_EQ(AreaToShow(), shown) << selected;
    }
}

TEST_F(View3DFrame, TimerRedrawsWhenTheViewOrTheDataMoved) {
    curve(1, 1, wave(100), 0, 100);
    int64_t mark = 0;
    EXPECT_TRUE(ViewMoved(1, mark));
    EXPECT_FALSE(ViewMoved(1, mark));
    ViewEndTime += 1e-6;
    EXPECT_TRUE(ViewMoved(1, mark));
    EXPECT_FALSE(ViewMoved(1, mark));
    CurveBufferInfos[CurveSlots[1][1].BufferIndex].SampleCount -= 1;
    EXPECT_TRUE(ViewMoved(1, mark));
    ViewBeginTime -= 1e-6;
    CurveDrawBusy = true;
    EXPECT_FALSE(ViewMoved(1, mark));
    CurveDrawBusy = false;
    EXPECT_TRUE(ViewMoved(1, mark));
}

// The drawing reads the curves under the curve data lock: while the online reader holds it, the drawing
// waits; a time-stamped drawing marks itself busy and skips while an online read runs.
TEST_F(View3DFrame, DrawingWaitsForTheCurveDataLock) {
    curve(1, 1, wave(1000), 0, 100);
    std::future<TFrame3D> drawing;
    {
        const TCurveDataLock held = LockCurveData();
        drawing = std::async(std::launch::async, [] { return Draw3D(1); });
        EXPECT_TRUE(qortest::HoldsFor(
            [&] { return drawing.wait_for(std::chrono::seconds(0)) == std::future_status::timeout; }, 100));
    }
    EXPECT_TRUE(drawing.get().Drawn);
    EXPECT_EQ(View3DColorMax, 100);

    RealtimeDataMode = true;
    MonitoringOn = true;
    OnlineReadBusy = true;
    const TFrame3D skipped = Draw3D(1);
    EXPECT_FALSE(skipped.Presented);
    EXPECT_FALSE(View3DBusy);
}

}  // namespace
}  // namespace qortest
