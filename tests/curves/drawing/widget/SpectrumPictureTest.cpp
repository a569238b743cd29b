// The spectrum and FFT filter views drawn for real: the spectrum of a known sine peaks at the sine's
// frequency in the composed picture (kept as a test artifact), and the filter view draws the filtered
// signal over time.
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "curves/PanelExtensions.h"
#include "curves/PanelTestModel.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/TransformDrawing.h"
#include "curves/panel/PanelA.h"
#include "curves/transforms/AreaTransforms.h"
#include "main/TestSupport.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bufferOf;
using qortest::numberCurve;

constexpr int32_t kSpectrumRed = 0x0000FF;  // 0x00BBGGRR
constexpr double kPi = 3.14159265358979323846;

std::vector<float> sine(int count, double periodMs, double hz, double amplitude) {
    std::vector<float> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        v[static_cast<size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2 * kPi * hz * i * periodMs / 1000));
    return v;
}

class SpectrumPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        ResetAreaTransforms();
        InitPanelDrawing();
        panel.SetFrameSize({800, 600, 600});
        panel.InitDrawing();
        InstallTransformDrawers();
    }
    void TearDown() override {
        panel.FreeDrawing();
        PanelExtensions = TPanelExtensions{};
        ResetAreaTransforms();
    }

    static QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

    TPanelA panel;
};

TEST_F(SpectrumPictureTest, SpectrumOfASinePeaksAtItsFrequency) {
    // One minute at 1 ms: a sine of about 50 Hz (on bin 1640 of 32768) and amplitude 2 in area 1, shown as
    // an amplitude spectrum.
    const double hz = 1640 * 1000.0 / 32768;
    const int slot =
        addTestCurve(1, numberCurve(sine(60000, 1, hz, 2)).period(1).coloured(kSpectrumRed).named("Sine"));
    AreaSettings[1].StandardTimeView = 0;
    AreaSettings[1].FftAmplitude = 1;
    AreaSettings[1].RescaleOnce = 1;
    ComputeAreaTransforms(1);
    ASSERT_EQ(bufferOf(1, slot).SpectrumLength, 32768);
    panel.AllRefresh();
    const QImage& picture = PanelBackBuffer;
    ASSERT_TRUE(
        picture.save(QString::fromStdString((qortest::artifactDir() / "spectrum_of_sine.png").string())));

    // The column with the longest red run (the peak's line up from the floor) is the sine's frequency, and
    // the line reaches the top of the display range.
    const int top = AreaTops[1], bottom = AreaTops[1] + AreaSettings[1].AreaHeight;
    int peakX = -1, peakY = bottom, most = 0;
    for (int x = AreaPlotLefts[1]; x < AreaPlotLefts[1] + PlotWidth; ++x) {
        int count = 0, first = bottom;
        for (int y = top; y < bottom; ++y)
            if (pixel(picture, x, y) == qRgb(255, 0, 0)) {
                ++count;
                first = std::min(first, y);
            }
        if (count > most) {
            most = count;
            peakX = x;
            peakY = first;
        }
    }
    ASSERT_GE(peakX, 0) << "no curve drawn";
    const double hzPerPixel = (XRangeHigh - XRangeLow) / PlotWidth;
    const double peakHz = XRangeLow + (peakX - AreaPlotLefts[1]) * hzPerPixel;
    EXPECT_NEAR(peakHz, hz, 1.5 * hzPerPixel);
    EXPECT_LT(peakY - top, AreaSettings[1].AreaHeight / 5) << "the peak reaches the top of the range";
    EXPECT_NEAR(bufferOf(1, slot).SpectrumMax, 2.0, 1e-3);

    // The drawing walks the lower half of the bins; leaving the view gives the sample count back.
    EXPECT_EQ(bufferOf(1, slot).SampleCount, 16384);
    ClearAreaTransforms(1);
    EXPECT_EQ(bufferOf(1, slot).SampleCount, 60000);
}

TEST_F(SpectrumPictureTest, BinsAtTheRangeEndsAreDrawnAndNoOthers) {
    const int slot = addTestCurve(1, numberCurve(sine(60000, 1, 50, 2)).period(1));
    AreaSettings[1].FftAmplitude = 1;
    ComputeAreaTransforms(1);
    panel.AllRefresh();
    const std::vector<float>& f = SpectrumFrequencies[static_cast<size_t>(CurveSlots[1][slot].BufferIndex)];
    const double low = f[100], high = f[103];
    const TCurveBufferInfo& info = bufferOf(1, slot);
    const std::vector<QPoint> points = SpectrumCurvePoints(1, slot, low, high);
    EXPECT_EQ(info.FirstDrawnIndex, 100);
    EXPECT_EQ(info.LastDrawnIndex, 103);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front().x(), LeftStripWidth + YScaleWidth);
    EXPECT_EQ(points.back().x(), LeftStripWidth + YScaleWidth + PlotWidth);
}

TEST_F(SpectrumPictureTest, FilterViewDrawsTheFilteredSignalOverTime) {
    const int slot = addTestCurve(1, numberCurve(sine(60000, 1, 2, 3)).period(1).coloured(kSpectrumRed));
    AreaSettings[1].FftLowPass = 1;
    AreaSettings[1].AlignLevel = 10;  // keeps the 2 Hz sine
    AreaSettings[1].RescaleOnce = 1;
    ComputeAreaTransforms(1);
    panel.AllRefresh();
    ASSERT_TRUE(
        PanelBackBuffer.save(QString::fromStdString((qortest::artifactDir() / "fft_lowpass.png").string())));
    const TCurveBufferInfo& info = bufferOf(1, slot);
    EXPECT_EQ(info.SampleCount, info.SpectrumLength);
    EXPECT_NEAR(info.SpectrumMax, 3, 0.05);
    EXPECT_NEAR(info.SpectrumMin, -3, 0.05);
    int red = 0;
    for (int x = AreaPlotLefts[1]; x < AreaPlotLefts[1] + PlotWidth; ++x)
        for (int y = AreaTops[1]; y < AreaTops[1] + AreaSettings[1].AreaHeight; ++y)
            red += pixel(PanelBackBuffer, x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, PlotWidth / 2);
}

}  // namespace
}  // namespace qor
