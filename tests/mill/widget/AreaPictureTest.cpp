/*
 * Draws curve areas into images with AreaPicture and judges them by pixel colours and by the
 * globals the drawing leaves behind, such as ViewMsPerPixel. Tests add curves to a shared panel
 * model, may change view settings, and then draw a window given by its start and end time.
 * RealtimeDataMode decides whether samples are placed by a fixed period or by their own stamps in
 * CurveTimes. Since model and settings are global, the fixture resets them around each test. The
 * index calculation ProportionalIndex is checked separately, without the fixture.
 */
#include "mill/AreaPicture.h"

#include <QImage>

#include <gtest/gtest.h>

#include "curves/PanelTestModel.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/statistics/Cursors.h"
#include "datasources/ChannelAlarmHook.h"
#include "main/TestSupport.h"

using namespace qor;
using qortest::bufferOf;

namespace {

constexpr int kWidth = 672;
constexpr int kHeight = 273;

class AreaPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        CreatePanelFonts();
        LeftStripWidth = 16;
        YScaleWidth = 40;
        RightStripWidth = 0;
        ShowX1X2 = 0;
        StepEventTimes = {};
    }
    // Some tests switch to stamped data; left on, the next test would draw its curves by stamps it
    // never set.
    void TearDown() override { RealtimeDataMode = false; }

    // With the strips set above this is 672 - 16 - 40 - 0 = 616 columns.
    int plotWidth() const { return kWidth - LeftStripWidth - YScaleWidth - RightStripWidth; }

    // Columns of the plot that hold a pixel of the colour.
    static int columnsWith(const QImage& image, QColor color, int fromX, int toX, int height) {
        // A column counts once however many of its pixels match, hence the break. The colour must
        // match exactly, so a blended edge pixel does not count; toX and height are exclusive.
        int n = 0;
        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < height; ++y)
                if (image.pixelColor(x, y) == color) {
                    ++n;
                    break;
                }
        return n;
    }
    static void keep(const QImage& image, const std::string& name) {
        image.save(
            QString::fromStdString((qortest::artifactDir() / ("area-picture-" + name + ".png")).string()));
    }
};

// The value is scaled linearly into Low..High and cut, not rounded: 99.9 of 100 gives 9. Values
// outside the range are held at the ends, so -1 gives 0 and 150 gives 10. An empty range, a Max
// below Min and NaN all give Low. With an offset, 1.5 in 1..2 lands halfway between 5 and 15, at
// 10.
TEST(ProportionalIndexTest, Cases) {
    struct TCase {
        int32_t Low, High;
        // Max stands before Min, so {0, 10, 0, 100, 50, 0} is the reversed range.
        double Max, Min, Value;
        int32_t Expected;
    } cases[] = {
        {0, 10, 100, 0, 50, 5},   {0, 10, 100, 0, 0, 0},  {0, 10, 100, 0, 100, 10},
        {0, 10, 100, 0, 99.9, 9}, {0, 10, 100, 0, -1, 0}, {0, 10, 100, 0, 150, 10},
        {3, 3, 5, 5, 5, 3},       {0, 10, 0, 100, 50, 0}, {0, 10, 100, 0, std::nan(""), 0},
        {5, 15, 2, 1, 1.5, 10},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ProportionalIndex(c.Low, c.High, c.Max, c.Min, c.Value), c.Expected) << c.Value;
}

TEST_F(AreaPictureTest, DrawsTheCurveOverTheWindow) {
    std::vector<float> ramp;
    for (int i = 0; i < 600; ++i) ramp.push_back(static_cast<float>(i % 100));
    // Colours are in Windows order with red in the lowest byte, so 0x0000FF is the Qt::red counted
    // below. ranged takes the maximum first as well.
    qortest::addTestCurve(1, qortest::numberCurve(ramp).ranged(100, 0).coloured(0x0000FF));
    const double t0 = DataBeginTime;
    const double t1 = DataBeginTime + 30000.0 / kMsPerDay;  // the first half of the minute
    const QImage picture = AreaPicture(1, kWidth, kHeight, t0, t1, false);
    keep(picture, "ramp");
    // The plot starts at 16 + 40 = 56. The counts below leave out the lowest 13 rows of the
    // picture.
    const int x0 = LeftStripWidth + YScaleWidth;
    // The curve runs across the whole plot, and nothing of it falls into the left strips.
    EXPECT_GT(columnsWith(picture, Qt::red, x0, kWidth, kHeight - 13), plotWidth() * 9 / 10);
    EXPECT_EQ(columnsWith(picture, Qt::red, 0, LeftStripWidth, kHeight - 13), 0);
    EXPECT_EQ(bufferOf(1, 1).FirstDrawnIndex, 0);
    // 30000 ms over 616 columns is about 48.7 ms per pixel.
    EXPECT_NEAR(ViewMsPerPixel, 30000.0 / plotWidth(), 1e-5);  // date-times hold about 10 us
    EXPECT_FALSE(CurveDrawBusy);
}

// Start and end are equal here, so no scale can be derived from the window. Fixed-period data then
// falls back to TimeBase, stamped data to a span of one millisecond.
TEST_F(AreaPictureTest, EmptyWindowUsesTheFixedSpan) {
    qortest::addTestCurve(1, qortest::numberCurve({1, 2, 3, 4}));
    TimeBase = 20;
    const QImage fixed = AreaPicture(1, kWidth, kHeight, DataBeginTime, DataBeginTime, false);
    EXPECT_FALSE(fixed.isNull());
    EXPECT_DOUBLE_EQ(ViewMsPerPixel, 20.0);
    // At 20 ms per pixel, a grid step of 2000 ms is 100 pixels.
    EXPECT_DOUBLE_EQ(GridStepMs, 2000.0);

    RealtimeDataMode = true;
    CurveTimes[static_cast<size_t>(CurveSlots[1][1].BufferIndex)] = {
        DataBeginTime, DataBeginTime + 1 / kMsPerDay, DataBeginTime + 2 / kMsPerDay,
        DataBeginTime + 3 / kMsPerDay};
    const QImage stamped = AreaPicture(1, kWidth, kHeight, DataBeginTime, DataBeginTime, false);
    EXPECT_FALSE(stamped.isNull());
    // The whole plot covers 1 ms, so one pixel is 1/616 ms, although the stamps themselves reach
    // over 3 ms.
    EXPECT_DOUBLE_EQ(ViewMsPerPixel, 1.0 / plotWidth());
}

class RecordingAlarms : public ChannelAlarmHook {
public:
    bool alarmsEnabled() const override { return enabled; }
    void checkChannelAlarms(int32_t area, int32_t slot, std::span<const TAlarmSample> samples) override {
        // The samples are copied out one by one, because a span only refers to the caller's
        // memory.
        for (const TAlarmSample& sample : samples) checked.push_back({area, slot, sample.Time, sample.Value});
    }
    struct TChecked {
        int32_t Area, Slot;
        double Time;
        float Value;
    };
    bool enabled = true;
    std::vector<TChecked> checked;
};

TEST_F(AreaPictureTest, StampedPictureChecksTheDrawnSamplesForAlarms) {
    RecordingAlarms alarms;
    // The hook keeps a pointer to a local object, so it is taken out again at the end of the test.
    SetChannelAlarmHook(&alarms);
    qortest::addTestCurve(2, qortest::numberCurve({1, 2, 3, 4}));
    const int slot = qortest::addTestCurve(2, qortest::numberCurve({5, 6, 7, 8, 9}));
    qortest::addTestCurve(2, qortest::textCurve({"a", "b", "c", "d"}));
    const auto stamp = [](int ms) { return DataBeginTime + ms / kMsPerDay; };
    for (int s = 1; s <= 3; ++s)
        CurveTimes[static_cast<size_t>(CurveSlots[2][s].BufferIndex)] = {stamp(0), stamp(10), stamp(20),
                                                                         stamp(30), stamp(40)};
    // Fixed-period pictures check nothing; a stamped one checks each drawn number sample (t0 <= stamp < t1).
    AreaPicture(2, kWidth, kHeight, stamp(10), stamp(40), false);
    EXPECT_TRUE(alarms.checked.empty());
    RealtimeDataMode = true;
    AreaPicture(2, kWidth, kHeight, stamp(10), stamp(40), false);
    // Stamps 10, 20 and 30 lie in the window and 40 is already outside. That gives 2, 3, 4 from
    // the first curve and 6, 7, 8 from the second, slot after slot; the text curve adds nothing.
    ASSERT_EQ(alarms.checked.size(), 6u);
    EXPECT_EQ(alarms.checked[0].Area, 2);
    EXPECT_EQ(alarms.checked[0].Slot, 1);
    EXPECT_DOUBLE_EQ(alarms.checked[0].Time, stamp(10));
    EXPECT_EQ(alarms.checked[0].Value, 2.0f);
    EXPECT_EQ(alarms.checked[5].Slot, slot);
    EXPECT_DOUBLE_EQ(alarms.checked[5].Time, stamp(30));
    EXPECT_EQ(alarms.checked[5].Value, 8.0f);

    alarms.enabled = false;
    alarms.checked.clear();
    AreaPicture(2, kWidth, kHeight, stamp(10), stamp(40), false);
    EXPECT_TRUE(alarms.checked.empty());
    SetChannelAlarmHook(nullptr);
}

TEST_F(AreaPictureTest, FlatCurveIsWidenedAndDrawnAsALine) {
    qortest::addTestCurve(1, qortest::numberCurve(std::vector<float>(600, 7.0f)).coloured(0x00FF00));
    // Asks for the display range to be fitted to the data. All values are 7, which would give a
    // range of zero height, so the upper end is raised by 0.001; the drawing also clears the
    // request.
    CurveSlots[1][1].RescaleRequest = 1;
    const QImage picture = AreaPicture(1, kWidth, kHeight, DataBeginTime, DataEndTime, false);
    keep(picture, "flat");
    EXPECT_DOUBLE_EQ(bufferOf(1, 1).DisplayMin, 7.0);
    EXPECT_NEAR(bufferOf(1, 1).DisplayMax, 7.001, 1e-6);  // the range is kept in single precision
    EXPECT_EQ(CurveSlots[1][1].RescaleRequest, 0);
    EXPECT_GT(columnsWith(picture, QColor(0, 255, 0), LeftStripWidth + YScaleWidth, kWidth, kHeight - 13),
              plotWidth() * 9 / 10);
}

TEST_F(AreaPictureTest, MarkerLines) {
    // 0xFF0000 is blue in this colour order, so every red pixel in the plot belongs to a marker
    // and not to the curve.
    qortest::addTestCurve(1, qortest::numberCurve(std::vector<float>(600, 0.5f)).coloured(0xFF0000));
    const double t0 = DataBeginTime;
    const double t1 = DataEndTime;
    const int x0 = LeftStripWidth + YScaleWidth;
    const auto redColumns = [&](const QImage& p) {
        return columnsWith(p, Qt::red, x0, kWidth, kHeight - 13);
    };

    // Neither step lines nor cursors: no marker at all.
    EXPECT_EQ(redColumns(AreaPicture(1, kWidth, kHeight, t0, t1, false)), 0);

    ShowX1X2 = 1;
    // The window is one minute long, so 15 s is a quarter of it: column 56 + 616 / 4 = 210, where
    // the mark is looked for below.
    CursorX1Time = t0 + 15000 / kMsPerDay;
    CursorX2Time = t0 + 45000 / kMsPerDay;
    const QImage cursors = AreaPicture(1, kWidth, kHeight, t0, t1, false);
    keep(cursors, "cursors");
    EXPECT_EQ(cursors.pixelColor(x0 + plotWidth() / 4, 8), QColor(Qt::red));  // the mark at the top
    // At least two, not exactly two, since the mark at the top may be wider than the line under
    // it.
    EXPECT_GE(redColumns(cursors), 2);

    StepEventTimes = {t0 + 6000 / kMsPerDay, t0 + 12000 / kMsPerDay, t0 + 18000 / kMsPerDay,
                      t0 + 24000 / kMsPerDay};
    // ShowX1X2 is still on, yet exactly four red columns are expected, one for each step time:
    // with the last argument true, the step lines take the place of the cursors.
    const QImage steps = AreaPicture(1, kWidth, kHeight, t0, t1, true);
    keep(steps, "steps");
    EXPECT_EQ(redColumns(steps), 4);
}

}  // namespace
