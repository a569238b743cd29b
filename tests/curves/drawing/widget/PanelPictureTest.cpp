// The curve panel drawn for real: a panel of known curves is refreshed and its composed picture is checked
// pixel by pixel; the picture is kept as a test artifact.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "curves/ComposedByHand.h"
#include "curves/PanelExtensions.h"
#include "curves/PanelTestModel.h"
#include "curves/drawing/AreaDrawThreads.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "datasources/CoordinationFlags.h"
#include "main/TestSupport.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bitCurve;
using qortest::bufferOf;
using qortest::numberCurve;
using qortest::textCurve;

constexpr int32_t kRed = 0x0000FF;  // 0x00BBGGRR
constexpr int32_t kGreen = 0x00FF00;
constexpr int32_t kCyan = 0xFFFF00;
constexpr int kSamples = 600;  // one minute at 100 ms

std::vector<float> ramp() {
    std::vector<float> values(kSamples);
    for (int i = 0; i < kSamples; ++i) values[i] = static_cast<float>(i) / (kSamples - 1);
    return values;
}

std::vector<float> sine() {
    std::vector<float> values(kSamples);
    for (int i = 0; i < kSamples; ++i) values[i] = static_cast<float>(std::sin(i / 30.0) * 40 + 50);
    return values;
}

class PanelPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        InitPanelDrawing();
        panel.SetFrameSize({800, 600, 600});
        panel.InitDrawing();
    }
    void TearDown() override { panel.FreeDrawing(); }

    // Area 1: a ramp 0..1 (red); area 2: a bit that is 1 throughout (green) over a sine (cyan);
    // area 3: a text curve.
    void buildPanel() {
        addTestCurve(1, numberCurve(ramp()).coloured(kRed).named("Ramp"));
        addTestCurve(2, numberCurve(sine()).ranged(100, 0).coloured(kCyan).named("Sine"));
        addTestCurve(2, bitCurve(std::vector<float>(kSamples, 1.0f)).coloured(kGreen).named("Run"));
        std::vector<std::string> texts(kSamples, "COIL-A");
        for (int i = kSamples / 2; i < kSamples; ++i) texts[i] = "COIL-B";
        addTestCurve(3, textCurve(texts).coloured(kRed).named("Coil"));
    }

    // Panel position of sample i of a curve in the area, with its value's y.
    QPoint samplePoint(int area, int slot, int i, double value) const {
        const TCurveBufferInfo& buffer = qortest::bufferOf(area, slot);
        const int height = AreaSettings[area].AreaHeight;
        const int x = AreaPlotLefts[area] +
                      TruncPixel(i * CurveSlots[area][slot].SamplePeriodMs / buffer.DrawnMsPerPixel);
        int32_t y = 0;
        TVerticalMap(height, AreaYFactors[area], buffer.DisplayMax, buffer.DisplayMin, 0).y(value, y);
        return {x, AreaTops[area] + y};
    }

    static QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }
    static QRgb pixel(const QImage& image, QPoint p) { return image.pixel(p) | 0xFF000000u; }

    TPanelA panel;
};

TEST_F(PanelPictureTest, ComposedPictureShowsTheCurvesWhereTheyBelong) {
    buildPanel();
    panel.AllRefresh();
    const QImage& picture = PanelBackBuffer;
    ASSERT_EQ(picture.size(), QSize(PanelWidth, PanelHeight));
    EXPECT_EQ(panel.size(), QSize(PanelWidth, PanelHeight));
    ASSERT_TRUE(picture.save(QString::fromStdString((qortest::artifactDir() / "curve_panel.png").string())));

    // The ramp at its middle sample, in its own colour.
    const QPoint middle = samplePoint(1, 1, 300, 300.0 / (kSamples - 1));
    EXPECT_EQ(pixel(picture, middle), rgb(255, 0, 0));
    // Above and below it, off the grid, nothing is drawn: the black plot background of scheme 4.
    for (int dy : {-37, 33}) {
        QPoint blank = middle + QPoint(0, dy);
        if ((blank.y() - AreaTops[1]) % 10 == 0) blank += QPoint(0, 1);
        EXPECT_EQ(pixel(picture, blank), rgb(0, 0, 0)) << dy;
    }
    // The bit that is 1 throughout is one green block from its first to its last sample.
    const int height2 = AreaSettings[2].AreaHeight;
    const int blockRow = AreaTops[2] + BitCurveBaseY(2, 2, 0, height2) + 10 - 3;
    for (int x = AreaPlotLefts[2]; x < AreaPlotLefts[2] + PlotWidth - 2; x += 37)
        EXPECT_EQ(pixel(picture, QPoint(x, blockRow)), rgb(0, 255, 0)) << x;
    // The left strip and the gap between two areas are the panel grey.
    EXPECT_EQ(pixel(picture, QPoint(AreaColumnLefts[1] + 2, AreaTops[1] + 60)), rgb(205, 205, 205));
    EXPECT_EQ(pixel(picture, QPoint(AreaPlotLefts[1] + 300, AreaBottoms[1] + 6)), rgb(205, 205, 205));

    // The window shows the composed picture.
    const QImage shown = panel.grab().toImage();
    EXPECT_EQ(pixel(shown, middle), rgb(255, 0, 0));
}

// The composed picture is the area pictures (and the time strips the panel shows) copied over the panel
// grey, as the painter would copy them; whatever the back buffer held before is gone.
TEST_F(PanelPictureTest, TheComposedPictureIsTheAreasOverThePanelGrey) {
    buildPanel();
    for (const int columns : {1, 2}) {
        ColumnCount = static_cast<int16_t>(columns);
        panel.AllRefresh();
        PanelBackBuffer.fill(Qt::magenta);
        ASSERT_TRUE(ComposePanel(false));
        const QImage expected = ComposedByHand(PanelBackBuffer.size());
        EXPECT_TRUE(PanelBackBuffer == expected) << columns << " column(s)";
    }
}

// A live view composes the same layout every refresh, and the background between the area pictures may
// stay from the last composition; whatever was drawn over that one (readouts, another hand) is gone from the
// next.
TEST_F(PanelPictureTest, TheNextCompositionShowsNothingDrawnOverTheLastOne) {
    buildPanel();
    panel.AllRefresh();
    PanelBackBuffer = QImage();  // composed into a new buffer: nothing kept from before
    ASSERT_TRUE(ComposePanel(false));
    const QImage expected = PanelBackBuffer.copy();
    // The gap below area 1 and the left strip of area 2: no area picture covers the first.
    const QRect gap(AreaPlotLefts[1], AreaBottoms[1] + 2, 200, 8);
    const QRect strip(AreaColumnLefts[2] + 1, AreaTops[2] + 20, 6, 20);
    const auto drawOver = [&](QImage& back) {
        QPainter painter(&back);
        painter.fillRect(gap, Qt::magenta);
        painter.fillRect(strip, Qt::magenta);
    };
    const auto keptReadouts = PanelExtensions.ComposeReadouts;
    const struct {
        const char* Case;
        std::function<void()> BeforeLast;  // made before the last composition
        std::function<void()> AfterLast;   // made after it
    } cases[] = {
        {"nothing drawn over", [] {}, [] {}},
        {"readouts drawn over the last composition",
         [&] { PanelExtensions.ComposeReadouts = drawOver; },
         [&] { PanelExtensions.ComposeReadouts = keptReadouts; }},
        {"drawn over by another hand", [] {}, [&] { drawOver(PanelBackBuffer); }},
    };
    for (const auto& c : cases) {
        c.BeforeLast();
        ASSERT_TRUE(ComposePanel(false)) << c.Case;
        c.AfterLast();
        ASSERT_TRUE(ComposePanel(false)) << c.Case;
        EXPECT_TRUE(PanelBackBuffer == expected) << c.Case;
    }
    PanelExtensions.ComposeReadouts = keptReadouts;
}

// The window's paint: the composed picture where it stands inside the border, the panel grey on the border,
// nothing outside the exposed part.
TEST_F(PanelPictureTest, ThePaintShowsTheComposedPictureInsideTheBorderAndGreyOnIt) {
    buildPanel();
    panel.AllRefresh();
    ASSERT_EQ(FrameBorder, 1);
    const QRect inside(FrameBorder, FrameBorder, PanelDrawWidth, PanelDrawHeight);
    const QRegion exposed =
        QRegion(0, 0, PanelWidth, 40) + QRegion(PanelWidth / 2, PanelHeight / 2, PanelWidth, PanelHeight);
    QImage shown(PanelWidth, PanelHeight, QImage::Format_RGB32);
    shown.fill(Qt::magenta);
    {
        QPainter painter(&shown);
        PaintPanel(painter, exposed);
    }
    QImage expected(shown.size(), QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QPoint p(x, y);
            expected.setPixel(p, !exposed.contains(p)   ? QColor(Qt::magenta).rgb()
                                 : inside.contains(p) ? PanelBackBuffer.pixel(p)
                                                      : BackgroundColor().rgb());
        }
    EXPECT_TRUE(shown == expected);
}

// While monitoring, the area threads draw the online refresh beside the window: a composition on the window
// thread (whichever turn asks for it) copies alone; a recorded view keeps the threads for its copies.
TEST_F(PanelPictureTest, TheWindowComposesAloneWhileMonitoring) {
    buildPanel();
    panel.AllRefresh();
    const auto keptReadouts = PanelExtensions.ComposeReadouts;
    const bool keptMonitoring = MonitoringOn;
    std::vector<bool> alone;
    PanelExtensions.ComposeReadouts = [&alone](QImage&) { alone.push_back(AreaTasksRunAlone()); };
    for (const bool monitoring : {false, true}) {
        MonitoringOn = monitoring;
        ASSERT_TRUE(ComposePanel(false));
    }
    PanelExtensions.ComposeReadouts = keptReadouts;
    MonitoringOn = keptMonitoring;
    EXPECT_EQ(alone, (std::vector<bool>{false, true}));
    EXPECT_FALSE(AreaTasksRunAlone()) << "the scope ends with the composition";
}

TEST_F(PanelPictureTest, WidePanelIsDrawnWhole) {
    addTestCurve(1, numberCurve(ramp()).coloured(kRed));
    panel.SetFrameSize({3200, 400, 400});
    panel.AllRefresh();
    ASSERT_EQ(PanelBackBuffer.width(), 3200);
    ASSERT_GT(PlotWidth, 3000);
    const QPoint last = samplePoint(1, 1, kSamples - 1, 1.0);
    ASSERT_GT(last.x(), 2560);
    EXPECT_EQ(pixel(PanelBackBuffer, last), rgb(255, 0, 0));
    EXPECT_EQ(pixel(panel.grab().toImage(), last), rgb(255, 0, 0));
}

TEST_F(PanelPictureTest, ZoomBackToTheWholeRangeRestoresTheKeptPictures) {
    buildPanel();
    panel.AllRefresh();
    EXPECT_EQ(AreaDrawCounts.Drawn, 3);
    const QImage whole = PanelBackBuffer.copy();

    panel.AllRefresh();  // nothing changed: the kept pictures of the whole range serve
    EXPECT_EQ(AreaDrawCounts.Drawn, 3);
    EXPECT_EQ(AreaDrawCounts.Restored, 3);

    ViewBeginTime = DataBeginTime + 20000.0 / kMsPerDay;  // zoom in
    ZoomHistoryCount = 2;
    panel.AllRefresh();
    EXPECT_EQ(AreaDrawCounts.Drawn, 6);
    EXPECT_NE(PanelBackBuffer, whole);

    ViewBeginTime = DataBeginTime;  // zoom back
    ZoomHistoryCount = 1;
    panel.AllRefresh();
    EXPECT_EQ(AreaDrawCounts.Drawn, 6);
    EXPECT_EQ(AreaDrawCounts.Restored, 6);
    EXPECT_EQ(PanelBackBuffer, whole);

    ViewBeginTime = DataBeginTime + 20000.0 / kMsPerDay;  // a zoomed view that stays: reused as it is
    panel.AllRefresh();
    panel.AllRefresh();
    EXPECT_EQ(AreaDrawCounts.Drawn, 9);
    EXPECT_EQ(AreaDrawCounts.Reused, 3);
    EXPECT_EQ(bufferOf(1, 1).LastDrawnIndex, kSamples);  // index of the view end, restored with the picture
}

TEST_F(PanelPictureTest, AChangedCurveOrGridRedrawsOnlyItsArea) {
    buildPanel();
    panel.AllRefresh();
    bufferOf(1, 1).Color = kGreen;  // a new colour for the ramp
    panel.AllRefresh();
    EXPECT_EQ(AreaDrawCounts.Drawn, 4);
    EXPECT_EQ(AreaDrawCounts.Restored, 2);
    const QPoint middle = samplePoint(1, 1, 300, 300.0 / (kSamples - 1));
    EXPECT_EQ(pixel(PanelBackBuffer, middle), rgb(0, 255, 0));

    AreaSettings[2].GridHidden = 1;
    panel.AllRefresh();
    EXPECT_EQ(AreaDrawCounts.Drawn, 5);

    // New data: the kept whole-range picture of the area is not used again.
    ViewBeginTime = DataBeginTime + 20000.0 / kMsPerDay;
    panel.AllRefresh();
    ViewBeginTime = DataBeginTime;
    bufferOf(3, 1).DataMax = 2;
    const int64_t restoredBefore = AreaDrawCounts.Restored;
    panel.AllRefresh();
    EXPECT_EQ(AreaDrawCounts.Restored, restoredBefore + 2);
}

TEST_F(PanelPictureTest, ConstantCurveIsAFlatLineAtTheBottomOfItsRange) {
    const int slot = addTestCurve(1, numberCurve(std::vector<float>(kSamples, 0.0f)).coloured(kRed));
    AreaSettings[1].RescaleOnce = 1;
    panel.AllRefresh();
    const TCurveBufferInfo& buffer = bufferOf(1, slot);
    EXPECT_EQ(buffer.DisplayMin, 0.0);
    EXPECT_NEAR(buffer.DisplayMax - buffer.DisplayMin, 1e-10, 1e-15);
    EXPECT_EQ(AreaSettings[1].RescaleOnce, 0);
    const QPoint bottom = samplePoint(1, slot, 200, 0.0);
    const double margin = AreaTopMargin(AreaSettings[1].AreaHeight, AreaYFactors[1]);
    EXPECT_EQ(bottom.y(), AreaTops[1] + RoundPixel(AreaSettings[1].AreaHeight - margin));
    EXPECT_EQ(pixel(PanelBackBuffer, bottom), rgb(255, 0, 0));
}

// A curve whose display range is empty (a configuration without a range) is scaled to its data on its first
// drawing; a range of its own is kept.
TEST_F(PanelPictureTest, EmptyDisplayRangeIsScaledToTheDataOnTheFirstDrawing) {
    const std::vector<float> values = sine();
    addTestCurve(1, numberCurve(values).ranged(0, 0).coloured(kCyan));
    addTestCurve(2, numberCurve(values).ranged(7, 7).coloured(kCyan));
    addTestCurve(3, numberCurve(values).ranged(200, -100).coloured(kCyan));
    panel.AllRefresh();
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    for (const int area : {1, 2}) {
        EXPECT_FLOAT_EQ(bufferOf(area, 1).DisplayMax, *high) << area;
        EXPECT_FLOAT_EQ(bufferOf(area, 1).DisplayMin, *low) << area;
    }
    EXPECT_EQ(bufferOf(3, 1).DisplayMax, 200);
    EXPECT_EQ(bufferOf(3, 1).DisplayMin, -100);
    // The curve spans its area: its highest sample is drawn at the top of the range, not clipped.
    EXPECT_EQ(pixel(PanelBackBuffer, samplePoint(1, 1, static_cast<int>(high - values.begin()), *high)),
              rgb(0, 255, 255));
}

TEST_F(PanelPictureTest, NotANumberLeavesAGapButDrawsTheRest) {
    std::vector<float> values = ramp();
    for (int i = 100; i < 200; ++i) values[i] = std::numeric_limits<float>::quiet_NaN();
    addTestCurve(1, numberCurve(values).coloured(kRed));
    AreaRescaleRequests[1] = 1;
    panel.AllRefresh();
    EXPECT_EQ(bufferOf(1, 1).DisplayMax, 1.0);  // NaN takes no part in the range
    EXPECT_EQ(pixel(PanelBackBuffer, samplePoint(1, 1, 450, 450.0 / (kSamples - 1))), rgb(255, 0, 0));
    // No stray stroke along the top of the plot.
    for (int x = AreaPlotLefts[1] + 40; x < AreaPlotLefts[1] + PlotWidth; x += 5)
        EXPECT_NE(pixel(PanelBackBuffer, QPoint(x, AreaTops[1])), rgb(255, 0, 0)) << x;
}

TEST_F(PanelPictureTest, ProductDataLimitsNeedTheirCurves) {
    // Target in slot 2 (group "Target"); slots 4..6 would carry HI, LO and HH, slot 7 LL - but there is none.
    for (int k = 0; k < 6; ++k)
        addTestCurve(1, numberCurve(std::vector<float>(kSamples, 100.0f + k)).ranged(200, 0));
    CurveSlots[1][2].GroupFlags = 1u << 1;
    AreaSettings[1].LimitByPdi = 1;
    panel.AllRefresh();
    const TCurveSlot& target = CurveSlots[1][2];
    EXPECT_FLOAT_EQ(target.TargetValue, 101);
    EXPECT_FLOAT_EQ(target.LimitLine1, 101 * 1.02f);  // percentages of the target instead
    EXPECT_FLOAT_EQ(target.LimitLine4, 101 * 0.98f);
    EXPECT_EQ(AreaSettings[1].LimitLinesOn, 1);

    // With the target in slot 1 the curves 3..6 are all there and give the lines.
    qortest::resetPanelModel();
    for (int k = 0; k < 6; ++k)
        addTestCurve(1, numberCurve(std::vector<float>(kSamples, 100.0f + k)).ranged(200, 0));
    CurveSlots[1][1].GroupFlags = 1u << 1;
    AreaSettings[1].LimitByPdi = 1;
    panel.AllRefresh();
    const TCurveSlot& first = CurveSlots[1][1];
    EXPECT_FLOAT_EQ(first.LimitLine1, 104);  // slot 5
    EXPECT_FLOAT_EQ(first.LimitLine2, 102);  // slot 3
    EXPECT_FLOAT_EQ(first.LimitLine3, 103);  // slot 4
    EXPECT_FLOAT_EQ(first.LimitLine4, 105);  // slot 6
    EXPECT_FLOAT_EQ(CurveSlots[1][6].LimitLine1, 104);
    EXPECT_DOUBLE_EQ(bufferOf(1, 3).DisplayMax, 2 * 104 - 102);
}

TEST_F(PanelPictureTest, TimeAlignedAreaShowsTheLastTriggeredWindow) {
    std::vector<float> trigger(kSamples, 0.0f);
    for (int i = 250; i < 400; ++i) trigger[i] = 1.0f;
    addTestCurve(1, numberCurve(trigger));
    AreaSettings[1].TimeAlign = 1;
    AreaSettings[1].AlignCondition = 1;
    AreaSettings[1].AlignLevel = 0.5f;
    panel.AllRefresh();
    const double start = bufferOf(1, 1).StartTime;
    EXPECT_NEAR((AreaSettings[1].AreaViewBegin - start) * kMsPerDay, 250 * 100.0, 1e-3);
    EXPECT_NEAR((AreaSettings[1].AreaViewEnd - start) * kMsPerDay, 399 * 100.0, 1e-3);
    EXPECT_NEAR(bufferOf(1, 1).FirstDrawnIndex, 250, 1);
}

TEST_F(PanelPictureTest, EmptyPanelIsPlainGrey) {
    panel.AllRefresh();
    EXPECT_EQ(AreaCount, 0);
    ASSERT_FALSE(PanelBackBuffer.isNull());
    EXPECT_EQ(pixel(PanelBackBuffer, QPoint(PanelWidth / 2, PanelHeight / 2)), rgb(205, 205, 205));
    EXPECT_FALSE(ComposePanel(true));
}

// A picture of noise, so that every copied pixel shows where it came from.
QImage noisePicture(int width, int height, uint32_t seed, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, QImage::Format_RGB32);
    uint32_t state = seed;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | state >> 8;
        }
    }
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

// Copies and fills gathered and made side by side give the picture of the painter's writes one after the
// other: on a picture large enough for several threads, with writes that meet one another, are clipped at
// the picture's edges, or come from a picture of another format (the painter's road), and whole pictures
// copied into one of the same size (its memory reused) and of another size.
TEST(SurfaceWrites, WritesSideBySideGiveThePictureOfTheWritesInTurn) {
    enum TKind { kCopy, kOtherFormat, kFill };
    struct TWrite {
        QPoint At;
        QRect From;  // a fill: its size
        TKind Kind;
    };
    const std::vector<TWrite> writes = {
        {{0, 0}, {0, 0, 1200, 300}, kCopy},          {{1200, 0}, {0, 0, 1200, 300}, kFill},
        {{0, 300}, {0, 0, 1200, 300}, kCopy},        {{1200, 300}, {0, 0, 1200, 300}, kCopy},
        {{0, 600}, {0, 0, 1200, 300}, kCopy},        {{1200, 600}, {0, 0, 1200, 300}, kCopy},
        {{0, 850}, {0, 0, 2400, 300}, kOtherFormat},  // through the painter, clipped to its source
        {{1100, 1000}, {0, 0, 300, 100}, kCopy},      // over the painter's copy
        {{500, 200}, {100, 50, 400, 200}, kCopy},     // over four of those before
        {{700, 250}, {0, 0, 900, 100}, kFill},        // over that one
        {{2300, 1150}, {0, 0, 400, 400}, kCopy},      // clipped right and below
        {{-50, 1300}, {0, 0, 400, 400}, kFill},       // clipped left and below
    };
    const QColor fill(10, 200, 30);
    for (const int threads : {1, 0}) {
        SetAreaDrawThreads(threads);
        QImage fast = noisePicture(2400, 1400, 1);
        QImage expected = fast.copy();
        QPainter painter(&expected);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        std::vector<QImage> sources;
        for (size_t k = 0; k < writes.size(); ++k)
            sources.push_back(noisePicture(
                1300, 400, static_cast<uint32_t>(k) + 2,
                writes[k].Kind == kOtherFormat ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32));
        {
            TSurfaceWrites batch;
            for (size_t k = 0; k < writes.size(); ++k) {
                const TWrite& write = writes[k];
                if (write.Kind == kFill) {
                    batch.addFill(fast, QRect(write.At, write.From.size()), fill);
                    painter.fillRect(QRect(write.At, write.From.size()), fill);
                    continue;
                }
                const QRect placed = batch.addCopy(fast, write.At, sources[k], write.From);
                painter.drawImage(write.At, sources[k], write.From);
                const QRect inSource = write.From.intersected(sources[k].rect());
                const QPoint at = write.At + inSource.topLeft() - write.From.topLeft();
                EXPECT_EQ(placed, QRect(at, inSource.size()).intersected(fast.rect())) << k;
            }
        }
        painter.end();
        EXPECT_TRUE(fast == expected) << threads << " threads";

        const QImage whole = noisePicture(2400, 1400, 99);
        QImage reused = noisePicture(2400, 1400, 98);
        const uchar* memory = reused.constBits();
        QImage resized = noisePicture(10, 10, 97);
        QImage small = noisePicture(60, 60, 96);
        {
            TSurfaceWrites batch;  // a large picture in bands beside a small one
            batch.addWhole(reused, whole);
            batch.addCopy(small, QPoint(5, 5), whole, QRect(100, 100, 50, 50));
            batch.addWhole(resized, whole);
        }
        EXPECT_TRUE(reused == whole);
        EXPECT_EQ(reused.constBits(), memory);
        EXPECT_TRUE(resized == whole);
        EXPECT_TRUE(small.copy(5, 5, 50, 50) == whole.copy(100, 100, 50, 50));
        EXPECT_EQ(small.pixel(4, 4), noisePicture(60, 60, 96).pixel(4, 4));
    }
    SetAreaDrawThreads(0);
}

}  // namespace
}  // namespace qor
