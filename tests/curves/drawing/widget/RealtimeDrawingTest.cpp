// Time-stamped drawing: the index window found from a linear guess and a short walk, samples whose time
// does not move forward left out, every drawn sample handed to the alarm check once with its own time,
// nothing drawn while an online read appends; the picture is kept as a test artifact.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "curves/PanelTestModel.h"
#include "curves/drawing/ColumnSpans.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/LivePlotLayer.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/RealtimeColumns.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/online/PanelOnline.h"
#include "datasources/LiveBreaks.h"
#include "curves/panel/PanelA.h"
#include "datasources/ChannelAlarmHook.h"
#include "datasources/OnlineState.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/CurveSummaries.h"
#include "model/TimeStampRevisions.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bitCurve;
using qortest::numberCurve;
using qortest::textCurve;

constexpr int32_t kRealtimeRed = 0x0000FF;  // 0x00BBGGRR
constexpr int kRealtimeSamples = 600;

double ms(double milliseconds) {
    return milliseconds / kMsPerDay;
}

// Stamps every `stepMs` from the view begin.
std::vector<double> evenStamps(size_t n, double stepMs = 100.0) {
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = ViewBeginTime + ms(stepMs * static_cast<double>(i));
    return t;
}

// 20000 random values in 0..1, many to a pixel column at 3 ms a sample.
std::vector<float> noiseValues(unsigned seed) {
    std::vector<float> noise(20000);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0, 1);
    for (float& v : noise) v = value(random);
    return noise;
}

class RecordingAlarms : public ChannelAlarmHook {
public:
    bool alarmsEnabled() const override { return true; }
    void checkChannelAlarms(int32_t area, int32_t slot, std::span<const TAlarmSample> samples) override {
        for (const TAlarmSample& sample : samples) calls.push_back({area, slot, sample.Time, sample.Value});
    }
    struct TCall {
        int32_t Area, Slot;
        double Time, Value;
    };
    std::vector<TCall> calls;
};

class RealtimeDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        RealtimeDataMode = true;
        panel.SetFrameSize({800, 600, 600});
        panel.InitDrawing();
    }
    void TearDown() override {
        SetChannelAlarmHook(nullptr);
        SetColumnSpanWriting(true);
        panel.FreeDrawing();
        RealtimeDataMode = false;
        MonitoringOn = false;
        OnlineReadBusy = false;
    }

    // A curve of the test model with its own time stamps.
    int addStamped(int area, const qortest::TTestCurve& curve, std::vector<double> stamps) {
        const int slot = addTestCurve(area, curve);
        CurveTimes[CurveSlots[area][slot].BufferIndex] = std::move(stamps);
        return slot;
    }

    // Pixels of the colour in the plot's middle third (below the legend rows).
    int curvePixels(int area, QRgb color) const {
        const QImage& image = AreaImages[area];
        const int height = AreaSettings[area].AreaHeight;
        int count = 0;
        for (int y = height / 3; y < 2 * height / 3; ++y)
            for (int x = LeftStripWidth + YScaleWidth; x < LeftStripWidth + YScaleWidth + PlotWidth; ++x)
                if (image.valid(x, y) && (image.pixel(x, y) | 0xFF000000u) == color) ++count;
        return count;
    }

    TPanelA panel;
};

TEST(RealtimeIndexWindow, TheWalkFindsTheSamplesJustOutsideTheWindow) {
    std::vector<double> t(1000);
    for (size_t i = 0; i < t.size(); ++i) t[i] = 45000 + ms(10.0 * static_cast<double>(i));
    const auto window = FindRealtimeIndexWindow(t.data(), 1000, t[100] + ms(5), t[200] + ms(5));
    EXPECT_EQ(window.First, 100);
    EXPECT_EQ(window.Last, 201);
    // A window beyond the data: no sample after it, so the walk ends at the last one.
    const auto after = FindRealtimeIndexWindow(t.data(), 1000, t[999] + ms(5), t[999] + ms(50));
    EXPECT_EQ(after.First, 999);
    EXPECT_EQ(after.Last, 999);

    // Uneven stamps: the same result as a search of every sample.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> gap(0.1, 50);
    double now = 45000;
    for (double& stamp : t) stamp = now += ms(gap(random));
    for (int k = 0; k < 50; ++k) {
        const double begin = t[0] + (t[999] - t[0]) * (k / 60.0);
        const double end = begin + ms(400);
        int64_t first = 0, last = 999;
        for (int64_t i = 999; i >= 1; --i)
            if (t[i] < begin) {
                first = i;
                break;
            }
        for (int64_t i = 1; i < 1000; ++i)
            if (t[i] > end) {
                last = i;
                break;
            }
        const auto window = FindRealtimeIndexWindow(t.data(), 1000, begin, end);
        EXPECT_EQ(window.First, first) << k;
        EXPECT_EQ(window.Last, last) << k;
    }
}

TEST_F(RealtimeDrawingTest, DrawsFromTimeStampsAndKeepsThePicture) {
    std::vector<float> sine(kRealtimeSamples);
    for (int i = 0; i < kRealtimeSamples; ++i) sine[i] = static_cast<float>(std::sin(i / 30.0) * 0.4 + 0.5);
    addStamped(1, numberCurve(sine).coloured(kRealtimeRed), evenStamps(kRealtimeSamples));
    panel.AllRefresh();
    const TCurveBufferInfo& buffer = qortest::bufferOf(1, 1);
    EXPECT_EQ(buffer.FirstDrawnIndex, 0);
    EXPECT_EQ(buffer.LastDrawnIndex, kRealtimeSamples - 1);
    EXPECT_GT(curvePixels(1, qRgb(255, 0, 0)), PlotWidth / 4);
    AreaImages[1].save(QString::fromStdString((qortest::artifactDir() / "realtime-area.png").string()));
}

// A slow server (a frame a second or less often) brings a curve on its own time axis a few samples at a time:
// they are drawn, and scaled, as soon as they come, not once a hundred have come.
TEST_F(RealtimeDrawingTest, AFewSamplesOnACurvesOwnTimeAxisAreDrawnAtOnce) {
    const std::vector<float> values{20, 80, 30, 70, 40, 60, 50, 55, 45, 50};
    const int slot = addStamped(1, numberCurve(values).ranged(0, 0).coloured(kRealtimeRed),
                                evenStamps(values.size(), 6000.0));
    CurveSlots[1][slot].RescaleRequest = 1;
    panel.AllRefresh();
    const TCurveBufferInfo& buffer = qortest::bufferOf(1, slot);
    EXPECT_EQ(buffer.FirstDrawnIndex, 0);
    EXPECT_EQ(buffer.LastDrawnIndex, static_cast<int64_t>(values.size()) - 1);
    EXPECT_FLOAT_EQ(buffer.DisplayMax, 80);
    EXPECT_FLOAT_EQ(buffer.DisplayMin, 20);
    EXPECT_GT(curvePixels(1, qRgb(255, 0, 0)), PlotWidth / 4);
}

// A live curve whose configuration gives no display range: drawn before any sample arrived it keeps its
// empty range, and the first drawing with samples scales it to them.
TEST_F(RealtimeDrawingTest, EmptyDisplayRangeIsScaledOnceSamplesArrive) {
    const int slot = addStamped(1, numberCurve({}).ranged(0, 0).coloured(kRealtimeRed), {});
    TCurveSlot& curve = CurveSlots[1][slot];
    curve.RescaleRequest = 1;  // as a curve newly added
    panel.AllRefresh();
    const TCurveBufferInfo& buffer = qortest::bufferOf(1, slot);
    EXPECT_TRUE(IsEmptyDisplayRange(buffer.DisplayMax, buffer.DisplayMin));

    std::vector<float> values(kRealtimeSamples);
    for (int i = 0; i < kRealtimeSamples; ++i) values[i] = 20 + 10 * static_cast<float>(i % 7);
    CurveValues[curve.BufferIndex] = values;
    CurveTimes[curve.BufferIndex] = evenStamps(kRealtimeSamples);
    qortest::bufferOf(1, slot).SampleCount = kRealtimeSamples;
    AreaDirty[1] = 1;
    panel.AllRefresh();
    EXPECT_FLOAT_EQ(buffer.DisplayMax, 80);
    EXPECT_FLOAT_EQ(buffer.DisplayMin, 20);
    EXPECT_GT(curvePixels(1, qRgb(255, 0, 0)), PlotWidth / 4);
}

TEST_F(RealtimeDrawingTest, TheColumnReductionWrittenAsSpansDrawsWhatThePainterDrawsSampleBySample) {
    // Many samples a column, steep joins both ways, a single NaN and a NaN run over several columns: the
    // reduced drawing written as column spans (no alarms) and the sample-by-sample drawing through the
    // painter alone (alarms on, span writing off) give the same picture and the same drawn samples.
    std::vector<float> noise = noiseValues(7);
    noise[5000] = std::numeric_limits<float>::quiet_NaN();
    std::fill(noise.begin() + 9000, noise.begin() + 9400, std::numeric_limits<float>::quiet_NaN());
    const std::vector<double> stamps = evenStamps(noise.size(), 3.0);
    addStamped(1, numberCurve(noise).coloured(kRealtimeRed), stamps);
    int64_t samplesBefore = RealtimeDrawCounts.Samples;
    panel.AllRefresh();
    const int64_t reducedSamples = RealtimeDrawCounts.Samples - samplesBefore;
    const QImage reduced = AreaImages[1].copy();
    const TCurveBufferInfo reducedBuffer = qortest::bufferOf(1, 1);
    const float reducedLast = LastDrawnValue[1][1];

    RecordingAlarms alarms;
    SetChannelAlarmHook(&alarms);
    SetColumnSpanWriting(false);
    ClearAllAreaCaches();
    samplesBefore = RealtimeDrawCounts.Samples;
    panel.AllRefresh();
    EXPECT_EQ(alarms.calls.size(), noise.size() - 401);
    EXPECT_EQ(RealtimeDrawCounts.Samples - samplesBefore, reducedSamples);
    EXPECT_TRUE(AreaImages[1] == reduced);
    EXPECT_EQ(qortest::bufferOf(1, 1).FirstDrawnIndex, reducedBuffer.FirstDrawnIndex);
    EXPECT_EQ(qortest::bufferOf(1, 1).LastDrawnIndex, reducedBuffer.LastDrawnIndex);
    EXPECT_EQ(LastDrawnValue[1][1], reducedLast);
}

TEST_F(RealtimeDrawingTest, BitCurvesSwitchingWithinAColumnDrawWhatThePainterDrawsSwitchBySwitch) {
    // Bit curves at 3 ms a sample, about 28 samples to a column: switching every 1 to 128 samples (from many
    // times a column to once in several columns), at random, and with NaN samples and a NaN run. Drawn whole
    // and over rounds of a moving window, the reduced drawing gives the pictures the painter draws switch by
    // switch (span writing off), and the same drawn samples and last values.
    constexpr size_t kSamples = 20000;
    std::vector<std::vector<float>> patterns;
    for (int b = 0; b < 8; ++b) {
        std::vector<float> bits(kSamples);
        for (size_t i = 0; i < kSamples; ++i) bits[i] = static_cast<float>((i >> b) & 1u);
        patterns.push_back(std::move(bits));
    }
    std::vector<float> random = noiseValues(5);
    for (float& v : random) v = v < 0.5f ? 0.0f : 1.0f;
    patterns.push_back(random);
    std::vector<float> holes = patterns[1];
    for (size_t i = 7; i < kSamples; i += 13) holes[i] = std::numeric_limits<float>::quiet_NaN();
    std::fill(holes.begin() + 6000, holes.begin() + 6500, std::numeric_limits<float>::quiet_NaN());
    patterns.push_back(holes);
    for (size_t k = 0; k < patterns.size(); ++k)
        addStamped(k < 5 ? 1 : 2, bitCurve(patterns[k]).coloured(k % 2 == 0 ? kRealtimeRed : 0x00FF00),
                   evenStamps(kSamples, 3.0));
    const double begin = ViewBeginTime;
    const double end = ViewEndTime;

    struct TRound {
        QImage Area1, Area2;
        std::vector<int32_t> Drawn;
        std::vector<float> Last;
    };
    const auto rounds = [&](bool spans) {
        SetColumnSpanWriting(spans);
        ClearAllAreaCaches();
        ViewBeginTime = begin;
        ViewEndTime = end;
        std::vector<TRound> pictures;
        for (int round = 0; round < 6; ++round) {
            if (round == 0) {
                panel.AllRefresh();
            } else {
                ViewBeginTime += ms(37 * round);
                ViewEndTime += ms(37 * round);
                DrawAreasRealtime();
            }
            TRound picture{AreaImages[1].copy(), AreaImages[2].copy(), {}, {}};
            for (int area = 1; area <= 2; ++area)
                for (int slot = 1; slot <= AreaCurveCounts[area]; ++slot) {
                    picture.Drawn.push_back(qortest::bufferOf(area, slot).FirstDrawnIndex);
                    picture.Drawn.push_back(qortest::bufferOf(area, slot).LastDrawnIndex);
                    picture.Last.push_back(LastDrawnValue[area][slot]);
                }
            pictures.push_back(std::move(picture));
        }
        return pictures;
    };
    const std::vector<TRound> reduced = rounds(true);
    const std::vector<TRound> painted = rounds(false);
    for (size_t round = 0; round < reduced.size(); ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(reduced[round].Area1 == painted[round].Area1);
        EXPECT_TRUE(reduced[round].Area2 == painted[round].Area2);
        EXPECT_EQ(reduced[round].Drawn, painted[round].Drawn);
        EXPECT_EQ(reduced[round].Last, painted[round].Last);
    }
    // The curves are there: the blocks of the 1-runs in both colours.
    for (const QRgb color : {qRgb(255, 0, 0), qRgb(0, 255, 0)}) {
        int count = 0;
        for (int y = 0; y < reduced[0].Area1.height(); ++y)
            for (int x = 0; x < reduced[0].Area1.width(); ++x) count += reduced[0].Area1.pixel(x, y) == color;
        EXPECT_GT(count, 1000);
    }
}

TEST_F(RealtimeDrawingTest, APictureDrawnOverTheRoundsBeforeEqualsOneDrawnAfresh) {
    // Every round paints over the area's picture of the round before and keeps an overlay nothing touched:
    // after rounds with a moving window, and with the overlay written in between in every way a picture can
    // be written, picture and overlay are those of a first drawing. So is a picture written all over
    // before its round, the strip of the time labels below the plot too.
    std::vector<float> noise = noiseValues(11);
    const std::vector<double> stamps = evenStamps(noise.size(), 3.0);
    addStamped(1, numberCurve(noise).coloured(kRealtimeRed), stamps);
    std::vector<float> bits(600);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<float>(i / 25 % 2);
    addStamped(1, bitCurve(bits), evenStamps(bits.size()));
    panel.AllRefresh();

    const std::vector<std::function<void(QImage&)>> overlayWrites = {
        [](QImage& overlay) { QPainter(&overlay).fillRect(10, 10, 30, 5, Qt::red); },
        [](QImage& overlay) { overlay.bits()[40] = 0; },
        [](QImage& overlay) { overlay.setPixel(3, 4, 0); },
        [](QImage& overlay) { overlay.scanLine(5)[0] = 0; },
        [](QImage&) {},
    };
    for (const auto& write : overlayWrites) {
        ViewBeginTime += ms(37);
        ViewEndTime += ms(37);
        write(AreaOverlays[1]);
        DrawAreasRealtime();
    }
    AreaImages[1].fill(Qt::magenta);
    ViewBeginTime += ms(37);
    ViewEndTime += ms(37);
    DrawAreasRealtime();
    const QImage picture = AreaImages[1].copy();
    const QImage overlay = AreaOverlays[1].copy();
    AreaImages[1] = QImage();
    AreaOverlays[1] = QImage();
    DrawAreasRealtime();
    EXPECT_TRUE(AreaImages[1] == picture);
    EXPECT_TRUE(AreaOverlays[1] == overlay);
    EXPECT_EQ(overlay.pixel(3, 4), qRgb(255, 255, 255));
}

// A live view keeps its plot picture and draws only the columns a refresh adds. Over a seeded series of
// refreshes of number and bit curves - the window moving on by 0 to more than its width in whole columns, samples appended (late,
// too: before the end of the window drawn before), gaps in time, NaN runs, values beyond the top and the
// bottom, a live break, a scale change, a curve added, a step back, a history cut - each picture is that of
// a whole drawing of the same window, and the drawing leaves the same drawn samples, last values and last
// rows. In two stretches a number curve's scale moves every refresh (an area that scales itself to the live
// data): the area is drawn whole, its bit curves moved on in their own columns and laid over in their turn,
// between number curves drawn before and after them.
TEST_F(RealtimeDrawingTest, ALiveViewMovedByWholeColumnsShowsWhatAWholeDrawingShows) {
    panel.AllRefresh();  // the panel laid out
    const int width = PlotWidth;
    const double columnMs = 10;
    const double spanMs = columnMs * width;
    std::mt19937 random(23);
    std::uniform_real_distribution<double> unit(0, 1);
    struct TFeed {
        int Slot = 0;
        double PeriodMs = 0;
        double Value = 0.5;
        int NaNLeft = 0;
        double Switch = 0;  // a bit curve's chance to switch at a sample; 0 for a number curve
    };
    std::vector<TFeed> feeds;
    const auto addFeed = [&](int32_t color, double periodMs, double switchChance = 0) {
        TFeed feed;
        qortest::TTestCurve curve = (switchChance > 0 ? bitCurve({}) : numberCurve({})).coloured(color);
        curve.PeriodMs = periodMs;  // no markers: a column holds several samples
        feed.Slot = addStamped(1, curve, {});
        feed.PeriodMs = periodMs;
        feed.Switch = switchChance;
        if (switchChance > 0) feed.Value = 0;
        feeds.push_back(feed);
    };
    addFeed(kRealtimeRed, 2);
    addFeed(0x00FF00, 7);
    addFeed(0xFF0000, 31);
    addFeed(0x00FFFF, 2, 0.6);  // bits switching several times in most columns
    addFeed(0xFFFF00, 3, 0.02);
    // One bit curve on the number curves' scale number, as the simulator's template puts it: the area's
    // scales, shared, move its scale too, which its strokes do not follow.
    CurveSlots[1][feeds[3].Slot].CurveNumber = 1;
    double now = RealtimeWholeColumnBegin(45000.5, spanMs, width);
    for (const TFeed& feed : feeds) {
        CurveTimes[CurveSlots[1][feed.Slot].BufferIndex].push_back(now - ms(spanMs * 1.5));
        CurveValues[CurveSlots[1][feed.Slot].BufferIndex].push_back(static_cast<float>(feed.Value));
    }
    // Samples up to a little after `until`: a random walk that leaves the range both ways, NaN runs, and
    // now and then no sample for a while.
    const auto append = [&](TFeed& feed, double until) {
        TCurveSlot& slot = CurveSlots[1][feed.Slot];
        std::vector<double>& times = CurveTimes[slot.BufferIndex];
        std::vector<float>& values = CurveValues[slot.BufferIndex];
        while (times.back() < until + ms(15)) {
            double next = times.back() + ms(feed.PeriodMs);
            if (unit(random) < 0.003) next += ms(columnMs * (1 + 40 * unit(random)));
            if (feed.Switch > 0)
                feed.Value = unit(random) < feed.Switch ? 1 - feed.Value : feed.Value;
            else
                feed.Value = std::clamp(feed.Value + (unit(random) - 0.5) * 0.3, -0.6, 1.6);
            if (feed.NaNLeft == 0 && unit(random) < 0.004) feed.NaNLeft = static_cast<int>(1 + 30 * unit(random));
            float value = static_cast<float>(feed.Value);
            if (feed.NaNLeft > 0) {
                --feed.NaNLeft;
                value = std::numeric_limits<float>::quiet_NaN();
            }
            times.push_back(next);
            values.push_back(value);
        }
        qortest::bufferOf(1, feed.Slot).SampleCount = static_cast<int32_t>(values.size());
    };
    struct TDrawn {
        int32_t First, Last, Y;
        float Value;
        bool operator==(const TDrawn&) const = default;
    };
    const auto drawn = [&] {
        std::vector<TDrawn> all;
        for (const TFeed& feed : feeds) {
            const TCurveBufferInfo& buffer = qortest::bufferOf(1, feed.Slot);
            all.push_back({buffer.FirstDrawnIndex, buffer.LastDrawnIndex, LastCurveY[1][feed.Slot],
                           LastDrawnValue[1][feed.Slot]});
        }
        return all;
    };
    for (TFeed& feed : feeds) append(feed, now);
    panel.AllRefresh();
    ASSERT_FALSE(AreaImages[1].isNull());
    MonitoringOn = true;
    ViewPaused = false;
    const int64_t keptBefore = RealtimeDrawCounts.KeptPlots;
    const int64_t keptBitsBefore = RealtimeDrawCounts.KeptBitCurves;
    const int64_t moves[] = {0, 1, 1, 2, 3, 5, 8, 13, width - 1, width, width + 2};
    for (int step = 0; step < 90; ++step) {
        int64_t columns = moves[static_cast<size_t>(unit(random) * 8)];
        if (step % 23 == 22) columns = moves[8 + step % 3];
        if (step == 40) columns = -7;  // a step back
        now += ms(columnMs * static_cast<double>(columns));
        // One feed lags a little now and then. Once it has shown no number for longer than the window, then
        // stalls, and then brings numbers late: into columns the picture kept.
        if (step == 66) feeds[1].NaNLeft = 1 << 30;
        if (step == 73) {
            feeds[1].NaNLeft = 0;
            feeds[1].Value = 0.5;
        }
        for (TFeed& feed : feeds)
            if (&feed != &feeds[1] || step < 69 || step > 72)
                append(feed, step % 17 == 5 && &feed == &feeds[1] ? now - ms(150) : now);
        if (step == 20) qortest::bufferOf(1, feeds[1].Slot).DisplayMax = 1.25;  // a scale change
        if ((step >= 24 && step < 39) || (step >= 56 && step < 64))
            qortest::bufferOf(1, feeds[0].Slot).DisplayMax += 0.01;
        if (step == 30) {
            addFeed(0xFF00FF, 3);  // a curve added
            TFeed& feed = feeds.back();
            CurveTimes[CurveSlots[1][feed.Slot].BufferIndex].push_back(now - ms(spanMs / 3));
            CurveValues[CurveSlots[1][feed.Slot].BufferIndex].push_back(0.2f);
            append(feed, now);
        }
        if (step == 50) {  // the history cut at the front
            TCurveSlot& slot = CurveSlots[1][feeds[0].Slot];
            std::vector<double>& times = CurveTimes[slot.BufferIndex];
            std::vector<float>& values = CurveValues[slot.BufferIndex];
            times.erase(times.begin(), times.begin() + 500);
            values.erase(values.begin(), values.begin() + 500);
            MarkTimeStampsRewritten(times);
            qortest::bufferOf(1, feeds[0].Slot).SampleCount = static_cast<int32_t>(values.size());
        }
        if (step == 60)  // monitoring was off for a while: no line across that time, no level on
            for (TFeed* feed : {&feeds[2], &feeds[3]}) {
                const int32_t buffer = CurveSlots[1][feed->Slot].BufferIndex;
                const double held = CurveTimes[buffer].back();
                NoteLiveBreak(buffer, held, 300, feed->PeriodMs, CurveTimes[buffer].front());
                CurveTimes[buffer].push_back(held + ms(300));
                CurveValues[buffer].push_back(feed->Switch > 0 ? 1.0f : 0.9f);
                append(*feed, now);
            }
        if (step == 80) {
            // Samples the window held, up to its last one, computed anew in place (a curve reversed or
            // shifted, a formula's window computed again) and marked so: the stamps stay, and so does the
            // last value.
            std::vector<float>& values = CurveValues[CurveSlots[1][feeds[0].Slot].BufferIndex];
            const size_t last =
                static_cast<size_t>(LivePlotLayers[1].Curves[static_cast<size_t>(feeds[0].Slot)].Last);
            for (size_t i = last - 3000; i < last; ++i)
                if (!std::isnan(values[i])) values[i] = 1.1f - values[i];
            MarkCurveSamplesRewrittenFrom(values, static_cast<int64_t>(last - 3000));
        }
        ViewBeginTime = RealtimeWholeColumnBegin(now - ms(spanMs), spanMs, width);
        ViewEndTime = ViewBeginTime + ms(spanMs);
        GridPhaseMs = AdvanceGridPhaseBy(GridPhaseMs, std::abs(static_cast<double>(columns)) * columnMs, GridStepMs);
        DrawAreasRealtime();
        const QImage picture = AreaImages[1].copy();
        const std::vector<TDrawn> moved = drawn();

        const TLivePlotLayer kept = LivePlotLayers[1];
        ForgetLivePlotLayer(1);
        DrawAreasRealtime();
        ASSERT_TRUE(AreaImages[1] == picture) << step;
        EXPECT_TRUE(drawn() == moved) << step;
        LivePlotLayers[1] = kept;  // the next refresh goes on from the moved picture
    }
    EXPECT_GT(RealtimeDrawCounts.KeptPlots - keptBefore, 40);
    EXPECT_GT(RealtimeDrawCounts.KeptBitCurves - keptBitsBefore, 65);
}

TEST_F(RealtimeDrawingTest, AStampRewrittenAfterARoundIsSeenWhenItsArrayIsMarked) {
    // The drawing checks again only the stamps appended since the round before, unless the array was
    // rewritten: then a stamp that now stands still is left out again, as in a first drawing.
    std::vector<float> noise = noiseValues(5);
    const std::vector<double> stamps = evenStamps(noise.size(), 3.0);
    const int slot = addStamped(1, numberCurve(noise).coloured(kRealtimeRed), stamps);
    int64_t samplesBefore = RealtimeDrawCounts.Samples;
    panel.AllRefresh();
    const int64_t rising = RealtimeDrawCounts.Samples - samplesBefore;

    std::vector<double>& times = CurveTimes[CurveSlots[1][slot].BufferIndex];
    times[9000] = times[8999];
    MarkTimeStampsRewritten(times);
    ViewBeginTime += ms(1);
    ViewEndTime += ms(1);
    samplesBefore = RealtimeDrawCounts.Samples;
    DrawAreasRealtime();
    const int64_t redrawn = RealtimeDrawCounts.Samples - samplesBefore;
    const QImage picture = AreaImages[1].copy();

    ClearAllAreaCaches();
    AreaImages[1] = QImage();
    std::vector<double>().swap(times);  // a fresh array: nothing known of it
    times = stamps;
    times[9000] = times[8999];
    MarkTimeStampsRewritten(times);
    samplesBefore = RealtimeDrawCounts.Samples;
    DrawAreasRealtime();
    EXPECT_EQ(redrawn, RealtimeDrawCounts.Samples - samplesBefore);
    EXPECT_LT(redrawn, rising);
    EXPECT_TRUE(AreaImages[1] == picture);
}

TEST_F(RealtimeDrawingTest, StampsThatDoNotMoveForwardDrawNothing) {
    // Inside the window every stamp lies at or before its predecessor: no line is drawn back.
    std::vector<double> backwards(kRealtimeSamples);
    for (int i = 0; i < kRealtimeSamples; ++i) backwards[i] = ViewEndTime - ms(50.0 * i);
    addStamped(1, numberCurve(std::vector<float>(kRealtimeSamples, 0.5f)).coloured(kRealtimeRed), backwards);
    std::vector<double> standing(kRealtimeSamples, ViewBeginTime + ms(30000));
    addStamped(2, numberCurve(std::vector<float>(kRealtimeSamples, 0.5f)).coloured(kRealtimeRed), standing);
    panel.AllRefresh();
    EXPECT_EQ(curvePixels(1, qRgb(255, 0, 0)), 0);
    EXPECT_EQ(curvePixels(2, qRgb(255, 0, 0)), 0);
    EXPECT_EQ(qortest::bufferOf(2, 1).FirstDrawnIndex, qortest::bufferOf(2, 1).LastDrawnIndex);
}

TEST_F(RealtimeDrawingTest, EveryDrawnSampleReachesTheAlarmCheckOnceWithItsOwnTime) {
    RecordingAlarms alarms;
    SetChannelAlarmHook(&alarms);
    std::vector<float> values(200);
    for (int i = 0; i < 200; ++i) values[i] = static_cast<float>(i) / 200;
    const std::vector<double> stamps = evenStamps(200);
    addStamped(1, numberCurve(values), stamps);
    std::vector<float> bits(200);
    for (int i = 0; i < 200; ++i) bits[i] = static_cast<float>(i / 10 % 2);
    addStamped(1, bitCurve(bits), stamps);
    addStamped(2, textCurve(std::vector<std::string>(200, "COIL")), stamps);
    panel.AllRefresh();
    ASSERT_EQ(alarms.calls.size(), 400u);
    for (size_t k = 0; k < 200; ++k) {
        EXPECT_EQ(alarms.calls[k].Area, 1);
        EXPECT_EQ(alarms.calls[k].Slot, 1);
        EXPECT_EQ(alarms.calls[k].Time, stamps[k]);
        EXPECT_FLOAT_EQ(alarms.calls[k].Value, values[k]);
        EXPECT_EQ(alarms.calls[200 + k].Slot, 2);
        EXPECT_EQ(alarms.calls[200 + k].Value, bits[k]);
    }
}

TEST_F(RealtimeDrawingTest, TheAlarmCheckGetsEveryNumberOfTheWindowWhereverTheViewPlacesIt) {
    // An X-Y view places a sample of its second curve only where the first (the X axis) has a number at the
    // same offset: none in the X curve's NaN run, none at its last sample. Those samples are not drawn, and
    // still checked, as in a time view: an alarm is the channel's, not the picture's.
    RecordingAlarms alarms;
    SetChannelAlarmHook(&alarms);
    std::vector<float> xs(200);
    std::vector<float> ys(200);
    for (int i = 0; i < 200; ++i) {
        xs[i] = static_cast<float>(i) / 200;
        ys[i] = static_cast<float>(i % 40) / 40;
    }
    std::fill(xs.begin() + 50, xs.begin() + 80, std::numeric_limits<float>::quiet_NaN());
    const std::vector<double> stamps = evenStamps(200);
    addStamped(1, numberCurve(xs), stamps);
    addStamped(1, numberCurve(ys), stamps);
    AreaSettings[1].StandardTimeView = 0;
    AreaSettings[1].XYView = 1;
    panel.AllRefresh();
    ASSERT_EQ(alarms.calls.size(), ys.size());  // the X axis is not drawn, nor checked
    for (size_t k = 0; k < ys.size(); ++k) {
        EXPECT_EQ(alarms.calls[k].Slot, 2);
        EXPECT_EQ(alarms.calls[k].Time, stamps[k]);
        EXPECT_FLOAT_EQ(alarms.calls[k].Value, ys[k]);
    }
    EXPECT_GT(curvePixels(1, qRgb(255, 0, 0)), 0);
}

TEST_F(RealtimeDrawingTest, ARefreshDuringAnOnlineReadDrawsNothing) {
    addStamped(1, numberCurve(std::vector<float>(kRealtimeSamples, 0.5f)).coloured(kRealtimeRed),
               evenStamps(kRealtimeSamples));
    MonitoringOn = true;
    OnlineReadBusy = true;
    const TRealtimeDrawCounts before = RealtimeDrawCounts;
    DrawAreasRealtime();
    EXPECT_EQ(RealtimeDrawCounts.Curves, before.Curves);
    EXPECT_FALSE(RealtimeDrawBusy);
}

// The online refresh's drawing in turns, with a thread beside it.
class RealtimeDrawingTurns : public RealtimeDrawingTest {};

TEST_F(RealtimeDrawingTurns, AThreadWaitingForTheCurveDataTakesItBetweenTwoAreasAndTheRoundEndsWhenToldTo) {
    // Each area is drawn under the lock on its own: a thread that waits for the curve data (the window's
    // paint or mouse) takes it while the round goes on, not after the whole panel; and a round that is
    // told to end (the view paused meanwhile) leaves the areas after it undrawn.
    for (int area = 1; area <= 3; ++area)
        addStamped(area, numberCurve(noiseValues(area)).coloured(kRealtimeRed), evenStamps(20000, 3.0));
    panel.AllRefresh();
    std::atomic<int> prepared{0};
    std::atomic<int> takenAfter{0};
    std::thread window;
    const bool whole = DrawAreasRealtimeInTurns([&](int area) {
        prepared = area;
        if (area == 1) {
            window = std::thread([&] {
                const TCurveDataLock lock = LockCurveData();
                takenAfter = prepared.load();
            });
            EXPECT_TRUE(qortest::WaitFor([] { return CurveDataWaiters() > 0; }));
        }
        return true;
    });
    window.join();
    EXPECT_TRUE(whole);
    EXPECT_GE(takenAfter.load(), 1);
    EXPECT_LT(takenAfter.load(), kAreaCount);

    const QImage third = AreaImages[3].copy();
    ViewBeginTime += ms(500);
    ViewEndTime += ms(500);
    std::vector<int> asked;
    EXPECT_FALSE(DrawAreasRealtimeInTurns([&](int area) {
        asked.push_back(area);
        return area < 3;
    }));
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(AreaImages[3] == third);
}

}  // namespace
}  // namespace qor
