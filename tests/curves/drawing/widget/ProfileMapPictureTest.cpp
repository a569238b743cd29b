// The flatness, crown and mold width views drawn for real, from samples with a fixed period and from
// time-stamped samples: the zone bands stack over the strip positions in their colours, and the mold
// schematic shows its walls. The pictures are kept as test artifacts.
#include <QImage>

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "curves/PanelExtensions.h"
#include "curves/PanelTestModel.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/ProfileMapDrawing.h"
#include "curves/panel/PanelA.h"
#include "main/TestSupport.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bufferOf;
using qortest::numberCurve;

// Draws area 1 of a panel from synthetic curves and judges the result by the colour of chosen
// pixels. The fixture resets the model and prepares the panel; a test then adds curves, picks a
// view through AreaSettings[1], calls AllRefresh and reads AreaImages[1]. Slots fill in the order
// the curves are added, and the checks rely on that order. Settings, curve times and
// RealtimeDataMode are globals, so whatever a test changes outlives its fixture object unless it
// is put back.
constexpr int kMapSamples = 600;  // one minute at 100 ms

// A value that never changes over time gives a band one colour along its whole width, so a single
// probe in the middle of the plot is enough.
std::vector<float> constant(float value) {
    return std::vector<float>(kMapSamples, value);
}

class ProfileMapPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        panel.SetFrameSize({800, 600, 600});
        panel.InitDrawing();
        InstallProfileDrawers();
    }
    // Runs even after a failed ASSERT, so a test that switched to time stamps cannot leave the
    // next one reading its fixed-period curves that way.
    void TearDown() override {
        panel.FreeDrawing();
        RealtimeDataMode = false;
    }

    // Three flatness zones of 0, 10 and 20 I-units at the strip positions 0..10, 10..20 and 20..30,
    // and, as asked, a crown target and a length curve.
    void addZones(bool crown, bool overLength) {
        // The length curve has to come first: it takes slot 1 and moves the zones to slots 2 to 4,
        // which colorAt allows for. Its values run from 0 to 599.
        if (overLength) {
            std::vector<float> length(kMapSamples);
            for (int i = 0; i < kMapSamples; ++i) length[static_cast<size_t>(i)] = static_cast<float>(i);
            addTestCurve(1, numberCurve(length));
        }
        // Crown zones become 90, 100 and 110, which are exactly the lower limit, the target and
        // the upper limit set below.
        const float base = crown ? 90 : 0;
        for (int z = 0; z < 3; ++z) addTestCurve(1, numberCurve(constant(base + 10.0f * z)));
        if (crown) addTestCurve(1, numberCurve(constant(100)));
        // The last two curves are the start position and the zone width. With 0 and 10 the third
        // zone ends at 0 + 3 * 10 = 30, the top of the scale the tests expect.
        addTestCurve(1, numberCurve(constant(0)));
        addTestCurve(1, numberCurve(constant(10)));
        TAreaSettings& s = AreaSettings[1];
        s.StandardTimeView = 0;
        s.FlatnessMin = 0;
        s.FlatnessMax = 30;
        s.CrownLimitByValue = 1;
        s.CrownUpperLimit = 110;
        s.CrownLowerLimit = 90;
        s.RescaleOnce = 1;
        (overLength ? s.XYMapView : s.MapView) = crown ? 2 : 1;
    }
    // Call this after the last curve is added, since it only reaches slots that already exist.
    // Stamps are in days: sample 599 lies 59.9 seconds after ViewBeginTime.
    void stampEveryCurve() {
        RealtimeDataMode = true;
        for (int slot = 1; slot <= CountedSlots(1); ++slot) {
            // Times belong to the buffer, not the slot, so the index goes through BufferIndex.
            std::vector<double>& times = CurveTimes[static_cast<size_t>(CurveSlots[1][slot].BufferIndex)];
            times.resize(kMapSamples);
            for (int i = 0; i < kMapSamples; ++i)
                times[static_cast<size_t>(i)] = ViewBeginTime + i * 100.0 / kMsPerDay;
        }
    }

    // The colour in the middle of the plot at the strip position p of the first zone's scale.
    QRgb colorAt(double position) const {
        // With a length curve in slot 1 the first zone is in slot 2.
        const int firstZone = AreaSettings[1].XYMapView > 0 ? 2 : 1;
        const TCurveBufferInfo& zone = bufferOf(1, firstZone);
        // Uses the display range the zone has after drawing, so colorAt gives a meaningful row
        // only after AllRefresh.
        const TVerticalMap map(AreaSettings[1].AreaHeight, AreaYFactors[1], zone.DisplayMax, zone.DisplayMin,
                               0);
        int32_t y = 0;
        map.y(position, y);
        return AreaImages[1].pixel(LeftStripWidth + YScaleWidth + PlotWidth / 2, y) | 0xFF000000u;
    }
    // A failed ASSERT here leaves only this helper; the calling test is marked as failed but goes
    // on to its pixel checks.
    void keep(const char* name) const {
        ASSERT_TRUE(PanelBackBuffer.save(QString::fromStdString((qortest::artifactDir() / name).string())));
    }

    TPanelA panel;
};

TEST_F(ProfileMapPictureTest, FlatnessZonesStackAfterAnAutoScale) {
    addZones(false, false);
    panel.AllRefresh();
    keep("flatness_map.png");
    EXPECT_DOUBLE_EQ(bufferOf(1, 1).DisplayMax, 30);
    EXPECT_DOUBLE_EQ(bufferOf(1, 3).DisplayMin, 0);
    // The request for an auto-scale is used up by the refresh, so a second scaled drawing must set
    // it again.
    EXPECT_EQ(AreaSettings[1].RescaleOnce, 0);
    // 5, 15 and 25 are the middles of the three bands, well away from their edges.
    EXPECT_EQ(colorAt(5), qRgb(0, 255, 0));
    EXPECT_EQ(colorAt(15), qRgb(0, 0, 255));
    EXPECT_EQ(colorAt(25), qRgb(255, 255, 0));
    EXPECT_EQ(bufferOf(1, 1).FirstDrawnIndex, 0);
}

TEST_F(ProfileMapPictureTest, CrownZonesOverLengthFromTimeStampedSamples) {
    addZones(true, true);
    stampEveryCurve();
    panel.AllRefresh();
    keep("crown_xy_map_realtime.png");
    EXPECT_DOUBLE_EQ(bufferOf(1, 2).DisplayMax, 30);
    EXPECT_DOUBLE_EQ(bufferOf(1, 1).DisplayMax, kMapSamples - 1);  // the length axis from its own samples
    EXPECT_EQ(colorAt(5), qRgb(0, 0, 255));                        // 90: the lower limit
    EXPECT_EQ(colorAt(15), qRgb(0, 255, 0));                       // 100: the target
    EXPECT_EQ(colorAt(25), qRgb(255, 0, 0));                       // 110: the upper limit
}

TEST_F(ProfileMapPictureTest, FlatnessOverTimeFromTimeStampedSamples) {
    addZones(false, false);
    stampEveryCurve();
    panel.AllRefresh();
    EXPECT_EQ(colorAt(25), qRgb(255, 255, 0));
}

// The column search gives the picture of the walk over every sample: dense and sparse samples, moving
// band edges and noisy values, with a fixed period and with time stamps.
TEST_F(ProfileMapPictureTest, ColumnSearchDrawsWhatTheSampleWalkDraws) {
    // The fixed seed repeats the same noise on each run, and the range reaches below 0 and above
    // the FlatnessMax of 30.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-5, 35);
    for (const int samples : {20000, 300}) {
        for (const bool stamped : {false, true}) {
            // Without a reset the six curves of this pass would be added behind those of the pass
            // before.
            qortest::resetPanelModel();
            // Both sample counts span one minute: 20000 samples are 3 ms apart, 300 are 200 ms
            // apart.
            const double period = 60000.0 / samples;
            for (int z = 0; z < 4; ++z) {
                std::vector<float> zone(static_cast<size_t>(samples));
                for (float& v : zone) v = noise(random);
                addTestCurve(1, numberCurve(zone).period(period));
            }
            std::vector<float> start(static_cast<size_t>(samples)), interval(static_cast<size_t>(samples));
            // The start cycles through 0 to 9.6 and the width through 5 to 17. As 97 and 13 share
            // no factor, a pair of edges recurs only after 1261 samples.
            for (int i = 0; i < samples; ++i) {
                start[static_cast<size_t>(i)] = static_cast<float>(i % 97) / 10;
                interval[static_cast<size_t>(i)] = 5 + static_cast<float>(i % 13);
            }
            addTestCurve(1, numberCurve(start).period(period));
            addTestCurve(1, numberCurve(interval).period(period));
            AreaSettings[1].StandardTimeView = 0;
            AreaSettings[1].MapView = 1;
            AreaSettings[1].FlatnessMax = 30;
            AreaSettings[1].RescaleOnce = 1;
            if (stamped) {
                RealtimeDataMode = true;
                // Four zones, the start and the width make six slots.
                for (int slot = 1; slot <= 6; ++slot) {
                    std::vector<double>& t = CurveTimes[static_cast<size_t>(CurveSlots[1][slot].BufferIndex)];
                    t.resize(static_cast<size_t>(samples));
                    for (int i = 0; i < samples; ++i)
                        t[static_cast<size_t>(i)] = ViewBeginTime + i * period / kMsPerDay;
                }
            }
            SetProfileColumnRuns(true);
            panel.AllRefresh();
            // A deep copy, so the second refresh cannot touch the reference picture.
            const QImage byColumns = AreaImages[1].copy();
            // The first refresh cleared the flag; both drawings must go through the same scaling.
            AreaSettings[1].RescaleOnce = 1;
            SetProfileColumnRuns(false);
            panel.AllRefresh();
            SetProfileColumnRuns(true);
            int differing = 0;
            for (int y = 0; y < byColumns.height(); ++y)
                for (int x = 0; x < byColumns.width(); ++x)
                    differing += AreaImages[1].pixel(x, y) != byColumns.pixel(x, y);
            EXPECT_EQ(differing, 0) << samples << " samples, " << (stamped ? "time-stamped" : "fixed period");
            // The next pass may use a fixed period, and TearDown runs only after the whole loop.
            RealtimeDataMode = false;
        }
    }
}

TEST_F(ProfileMapPictureTest, AMapWithoutZonesShowsOnlyItsBackground) {
    // Only the start and width curves exist, which leaves no zone to stack.
    addTestCurve(1, numberCurve(constant(0)));
    addTestCurve(1, numberCurve(constant(10)));
    AreaSettings[1].StandardTimeView = 0;
    AreaSettings[1].MapView = 1;
    panel.AllRefresh();
    const int height = AreaSettings[1].AreaHeight;
    int foreign = 0;
    // Samples a coarse grid in the middle half of the height, 5 pixels clear of the plot's sides.
    for (int x = LeftStripWidth + YScaleWidth + 5; x < LeftStripWidth + YScaleWidth + PlotWidth - 5; x += 7)
        for (int y = height / 4; y < 3 * height / 4; y += 5) {
            const QRgb c = AreaImages[1].pixel(x, y) | 0xFF000000u;
            if (c == qRgb(255, 0, 0) || c == qRgb(0, 255, 0) || c == qRgb(0, 0, 255)) ++foreign;
        }
    EXPECT_EQ(foreign, 0);
}

TEST_F(ProfileMapPictureTest, MoldWidthViewDrawsItsWallsInBlue) {
    for (float w : {900.f, 900.f, 890.f, 880.f, 700.f, 700.f, 690.f, 680.f})
        addTestCurve(1, numberCurve(constant(w)));
    AreaSettings[1].StandardTimeView = 0;
    AreaSettings[1].MultiPositionWidth = 1;
    panel.AllRefresh();
    keep("mold_width.png");
    EXPECT_FLOAT_EQ(LastDrawnValue[1][8], 680);
    const int unit = AreaSettings[1].AreaHeight / 9;
    const int centre = LeftStripWidth + YScaleWidth + PlotWidth / 2;
    // The plot spans 1000 width units, so the wall for 900 lies (900 - 500) / 1000, or 0.4 of the
    // plot width, left of the centre.
    const double scale = PlotWidth / 1000.0;
    const int leftWall = centre - static_cast<int>((900 - 500) * scale);
    EXPECT_EQ(AreaImages[1].pixel(leftWall, 3 * unit + 1) | 0xFF000000u, qRgb(0, 0, 255));
}

TEST_F(ProfileMapPictureTest, MoldWidthViewWithoutAWidthSaysWhatToSet) {
    // A max width of 0 leaves nothing to draw: the area shows the hint of the text table instead of staying
    // blank, in every language.
    InitLanguageTexts();
    for (float w : {900.f, 900.f, 890.f, 880.f, 700.f, 700.f, 690.f, 680.f})
        addTestCurve(1, numberCurve(constant(w)));
    AreaSettings[1].StandardTimeView = 0;
    AreaSettings[1].MultiPositionWidth = 1;
    MoldWidthOffset = 0;
    MoldMaxWidth = 0;
    for (int16_t language : {0, 1, 2}) {
        CurrentLang = language;
        ASSERT_FALSE(LangText(LangSection::Label, 962).empty()) << language;
        // Only the language changes between passes, so the areas are marked dirty to have the hint
        // drawn anew.
        AreaDirty.fill(1);
        panel.AllRefresh();
        if (language == 1) keep("mold_width_unset.png");
        int blue = 0;
        const int plotLeft = LeftStripWidth + YScaleWidth;
        for (int y = 0; y < AreaSettings[1].AreaHeight; ++y)
            for (int x = plotLeft; x < plotLeft + PlotWidth; ++x)
                blue += (AreaImages[1].pixel(x, y) | 0xFF000000u) == qRgb(0, 0, 255) ? 1 : 0;
        // The hint is recognised by its pure blue pixels inside the plot; its wording is not
        // checked.
        EXPECT_GT(blue, 50) << language;
    }
    CurrentLang = 0;
}

}  // namespace
}  // namespace qor
