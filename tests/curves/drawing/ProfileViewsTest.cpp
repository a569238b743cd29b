// The colour scales and crown limits of the strip-profile views, the roles of a map's curves, the band
// writer and the mold width schematic, without painting an area.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "curves/PanelTestModel.h"
#include "curves/drawing/MoldWidthDrawing.h"
#include "curves/drawing/ProfileColors.h"
#include "curves/drawing/ProfileMapDrawing.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::numberCurve;

class ProfileViewsTest : public ::testing::Test {
protected:
    void SetUp() override { qortest::resetPanelModel(); }
};

TEST_F(ProfileViewsTest, FlatnessScaleRunsGreenBlueYellowRed) {
    const QRgb background = SchemeBackgroundColor(ColorScheme).rgb();
    const struct {
        double Value;
        QRgb Color;
    } cases[] = {{0, qRgb(0, 255, 0)},  {10, qRgb(0, 0, 255)},     {20, qRgb(255, 255, 0)},
                 {30, qRgb(255, 0, 0)}, {31, qRgb(255, 0, 0)},     {5, qRgb(0, 128, 127)},
                 {-1, background},      {std::nan(""), background}};
    for (const auto& c : cases) EXPECT_EQ(FlatnessColor(0, 30, c.Value), c.Color) << c.Value;
    // Below the scale's minimum the band is not seen; a scale without width has no bands to divide.
    EXPECT_EQ(FlatnessColor(5, 30, 4), background);
    EXPECT_EQ(FlatnessColor(5, 5, 5), qRgb(255, 0, 0));
}

TEST_F(ProfileViewsTest, CrownScaleRunsBlueGreenRed) {
    const QRgb background = SchemeBackgroundColor(ColorScheme).rgb();
    const struct {
        double Value;
        QRgb Color;
    } cases[] = {{80, qRgb(0, 0, 255)},    {90, qRgb(0, 0, 255)},     {100, qRgb(0, 255, 0)},
                 {105, qRgb(127, 128, 0)}, {110, qRgb(255, 0, 0)},    {200, qRgb(255, 0, 0)},
                 {8, background},          {std::nan(""), background}};
    for (const auto& c : cases) EXPECT_EQ(CrownColor(90, 100, 110, c.Value), c.Color) << c.Value;
    // Limits that meet the target leave no scale between them: red from the target up, blue below.
    EXPECT_EQ(CrownColor(100, 100, 100, 100), qRgb(255, 0, 0));
    EXPECT_EQ(CrownColor(100, 100, 100, 99), qRgb(0, 0, 255));
}

TEST_F(ProfileViewsTest, CrownLimitsByPercentByValueAndFromThePdiCurves) {
    for (int i = 0; i < 5; ++i) addTestCurve(1, numberCurve({200, 200, 200}));
    addTestCurve(1, numberCurve({1, 1, 1}));
    addTestCurve(1, numberCurve({1, 1, 1}));
    TAreaSettings& s = AreaSettings[1];
    s.CrownUpperLimit = 5;
    s.CrownLowerLimit = -5;
    TCrownLimits limits = CrownLimits(0, 1, 5, 200);
    EXPECT_DOUBLE_EQ(limits.Upper, 210);
    EXPECT_DOUBLE_EQ(limits.Lower, 190);

    s.CrownLimitByValue = 1;
    limits = CrownLimits(0, 1, 5, 200);
    EXPECT_DOUBLE_EQ(limits.Upper, 5);
    EXPECT_DOUBLE_EQ(limits.Lower, -5);

    // "By PDI": the buffers numbered three and four after the target's (slot 5 holds buffer 15 here),
    // whichever slots they belong to; a sample they do not hold falls back to the percentages.
    s.CrownByPdi = 1;
    EnsureCurveBufferIndex(19);
    CurveValues[18] = {120, 121};
    CurveValues[19] = {80, 81};
    CurveBufferInfos[18].SampleCount = 2;
    CurveBufferInfos[19].SampleCount = 2;
    limits = CrownLimits(1, 1, 5, 200);
    EXPECT_DOUBLE_EQ(limits.Upper, 121);
    EXPECT_DOUBLE_EQ(limits.Lower, 81);
    limits = CrownLimits(2, 1, 5, 200);
    EXPECT_DOUBLE_EQ(limits.Upper, 210);
    EXPECT_DOUBLE_EQ(limits.Lower, 190);
}

TEST_F(ProfileViewsTest, MapLayoutsTakeTheirCurvesByPosition) {
    for (int i = 0; i < 10; ++i) addTestCurve(1, numberCurve({1}));
    AreaSettings[1].MapView = 1;
    TProfileMapLayout l = ProfileMapLayout(1, false);
    EXPECT_EQ(l.ZoneCount, 8);
    EXPECT_EQ(l.FirstZoneSlot, 1);
    EXPECT_EQ(l.StartSlot, 9);
    EXPECT_EQ(l.IntervalSlot, 10);
    EXPECT_EQ(l.TargetSlot, 0);
    AreaSettings[1].XYMapView = 2;
    l = ProfileMapLayout(1, true);
    EXPECT_EQ(l.Kind, 2);
    EXPECT_EQ(l.ZoneCount, 6);
    EXPECT_EQ(l.FirstZoneSlot, 2);
    EXPECT_EQ(l.TargetSlot, 8);
    // Too few curves for the mode: no zones.
    ResetCurveModel();
    addTestCurve(1, numberCurve({1}));
    addTestCurve(1, numberCurve({1}));
    AreaSettings[1].MapView = 1;
    EXPECT_LE(ProfileMapLayout(1, false).ZoneCount, 0);
}

TEST_F(ProfileViewsTest, FlatnessScaleTopStandsInForAMissingMaximum) {
    AreaSettings[1].FlatnessMax = 0;
    EXPECT_EQ(FlatnessScaleMax(1), 150);
    AreaSettings[1].FlatnessMax = 40;
    EXPECT_EQ(FlatnessScaleMax(1), 40);
}

TEST_F(ProfileViewsTest, ColumnMaximumLeavesOutNotANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> values(37, -2.0f);
    values[3] = nan;
    values[20] = 7.5f;
    values[36] = 3;
    EXPECT_EQ(ColumnMaximum(values.data(), 37), 7.5f);
    EXPECT_EQ(ColumnMaximum(values.data(), 3), -2.0f);
    EXPECT_EQ(ColumnMaximum(&values[3], 1), -3.4e38f);
}

TEST_F(ProfileViewsTest, BandRectanglesAreClippedAndNeedWidthAndHeight) {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect clip(5, 0, 10, 8);
    FillPictureRect(image, 0, 30, 9, 2, qRgb(255, 0, 0), clip);  // rows given bottom first
    EXPECT_EQ(image.pixel(4, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(5, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(14, 7), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(10, 8), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(10, 1), qRgb(255, 255, 255));
    FillPictureRect(image, 6, 6, 0, 5, qRgb(0, 0, 255), clip);  // no width
    FillPictureRect(image, 6, 9, 3, 3, qRgb(0, 0, 255), clip);  // no height (a zero interval)
    EXPECT_EQ(image.pixel(6, 1), qRgb(255, 255, 255));
}

class MoldSchematicTest : public ProfileViewsTest {
protected:
    void SetUp() override {
        ProfileViewsTest::SetUp();
        LeftStripWidth = 16;
        YScaleWidth = 60;
        PlotWidth = 1000;
    }
    int32_t centre() const { return 16 + 60 + 500; }
};

TEST_F(MoldSchematicTest, DefaultsShowOneMillimetrePerPixel) {
    const std::array<double, 8> w = {900, 900, 900, 900, 700, 700, 700, 700};
    const TMoldSchematic m = MoldSchematic(450, 2000, 500, w);
    ASSERT_TRUE(m.Drawn);
    EXPECT_EQ(m.CenterX, centre());
    EXPECT_EQ(m.Unit, 50);
    EXPECT_EQ(m.LeftWall[0], QPoint(centre() - 400, 150));
    EXPECT_EQ(m.RightWall[0], QPoint(centre() + 200, 150));
    EXPECT_EQ(m.LeftWall[3].y(), 350);
    ASSERT_FALSE(m.Texts.empty());
    // The width at the top, right-aligned in nine characters and centred on the centre line.
    EXPECT_EQ(m.Texts[0].Text, " 1600.000");
    EXPECT_EQ(m.Texts[0].At, QPoint(centre() - 27, 50));
}

TEST_F(MoldSchematicTest, WallsStayOnTheirSideAndInsideThePlot) {
    // A left wall nearer than the offset would cross the centre; one far out would leave the plot.
    const std::array<double, 8> w = {400, 2000, 900, 900, 300, 5000, 700, std::nan("")};
    const TMoldSchematic m = MoldSchematic(450, 2000, 500, w);
    EXPECT_EQ(m.LeftWall[0].x(), centre());
    EXPECT_EQ(m.LeftWall[1].x(), 16 + 60);
    EXPECT_EQ(m.RightWall[0].x(), centre());
    EXPECT_EQ(m.RightWall[1].x(), 16 + 60 + 1000);
    EXPECT_EQ(m.RightWall[3].x(), centre());  // no value: on the centre line
    EXPECT_EQ(ClampLeftHalf(centre() + 1), centre());
    EXPECT_EQ(ClampRightHalf(centre() - 1), centre());
}

TEST_F(MoldSchematicTest, NoSchematicWithoutWidthBeyondTheOffsets) {
    const std::array<double, 8> w{};
    EXPECT_FALSE(MoldSchematic(450, 1000, 500, w).Drawn);
    EXPECT_FALSE(MoldSchematic(450, std::nan(""), 500, w).Drawn);
}

}  // namespace
}  // namespace qor
