/*
 * Checks how a strip is found in the length curve and turned into the figures, texts and file name
 * of its quality report. FindStrip sets the sample range and times of a run, StripLengthRange
 * takes the length limits from that run, and StripBodyStatistics needs both to leave out head and
 * tail. StripStartTexts reads the start of the same run for the name and placeholders. Curves,
 * view times and StripSettings are global, so the fixture resets them for each test.
 */
#include "mill/quality/StripQuality.h"

#include <gtest/gtest.h>

#include <cmath>

#include "curves/PanelTestModel.h"
#include "main/NumpyOracle.h"

using namespace qor;
using qortest::addTestCurve;
using qortest::numberCurve;
using qortest::textCurve;

namespace {

// Times count in days, so the 100 ms sample period is converted before it is added to
// DataBeginTime.
constexpr double kPeriodDays = 100.0 / kMsPerDay;

class StripQualityTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        StripSettings = TStripSettings();
    }
    // Length 1..80 m over samples 0..79, then 0 (the strip has left the mill) up to sample 99.
    static std::vector<float> lengths() {
        std::vector<float> v(100, 0.0f);
        for (int i = 0; i < 80; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i + 1);
        return v;
    }
    static std::vector<float> wave(float base, float amplitude, float period) {
        std::vector<float> v;
        for (int i = 0; i < 100; ++i)
            v.push_back(base + amplitude * std::sin(static_cast<float>(i) / period));
        return v;
    }
    // The five curves of the report and, when asked, the coil id and alloy code.
    static void fillArea(bool texts, double thicknessPeriodMs = 100) {
        // The slot order is fixed: length, deviation, width, thickness, nominal width, then coil
        // id and alloy. The statistics and texts find their curves by this position.
        addTestCurve(1, numberCurve(lengths()));
        addTestCurve(1, numberCurve(wave(0, 40, 7)));
        addTestCurve(1, numberCurve(wave(1250, 3, 11)));
        std::vector<float> thickness(100, 9.9f);
        // Sample 0 alone differs, so the thickness text reveals which sample was read.
        thickness[0] = 2.5f;
        addTestCurve(1, numberCurve(thickness).period(thicknessPeriodMs));
        addTestCurve(1, numberCurve(std::vector<float>(100, 1250.0f)));
        if (texts) {
            addTestCurve(1, textCurve(std::vector<std::string>(100, " COIL ")));
            addTestCurve(1, textCurve(std::vector<std::string>(100, "ALLOY")));
        }
    }
};

TEST_F(StripQualityTest, FindsTheRunAroundTheView) {
    fillArea(false);
    TStripRun run;
    // Above 0 from the first sample: the walk back stops at sample 0, so the strip starts at 1; the view
    // end lies beyond the samples and is taken at the last one.
    FindStrip(1, ">", 0, run);
    EXPECT_EQ(run.Start, 1);
    EXPECT_EQ(run.End, 79);
    EXPECT_DOUBLE_EQ(run.StartTime, DataBeginTime + kPeriodDays);
    EXPECT_DOUBLE_EQ(run.EndTime, DataBeginTime + 79 * kPeriodDays);

    // Below 50 around a view inside the run: the run's own ends.
    std::vector<float> dip(100, 100.0f);
    // The view covers samples 30..40 only, so the ends 20 and 59 have to come from walking
    // outwards in both directions.
    for (int i = 20; i < 60; ++i) dip[static_cast<size_t>(i)] = 5;
    CurveValues[static_cast<size_t>(CurveSlots[1][1].BufferIndex)] = dip;
    ViewBeginTime = DataBeginTime + 30 * kPeriodDays;
    ViewEndTime = DataBeginTime + 40 * kPeriodDays;
    FindStrip(1, "<", 50, run);
    EXPECT_EQ(run.Start, 20);
    EXPECT_EQ(run.End, 59);

    // Any other criterion keeps the strip; the times follow its indexes.
    run = {7, 9, 0, 0};
    FindStrip(1, "=", 50, run);
    EXPECT_EQ(run.Start, 7);
    EXPECT_EQ(run.End, 9);
    EXPECT_DOUBLE_EQ(run.StartTime, DataBeginTime + 7 * kPeriodDays);

    // A length curve without samples changes nothing.
    CurveValues[static_cast<size_t>(CurveSlots[1][1].BufferIndex)].clear();
    // The buffer's sample count is set to 0 along with its values, so the two do not contradict
    // each other.
    qortest::bufferOf(1, 1).SampleCount = 0;
    FindStrip(1, ">", 0, run);
    EXPECT_EQ(run.Start, 7);
    EXPECT_DOUBLE_EQ(run.StartTime, DataBeginTime + 7 * kPeriodDays);
}

TEST_F(StripQualityTest, BodyStatisticsMatchNumpy) {
    fillArea(false);
    TStripRun run;
    FindStrip(1, ">", 0, run);
    // The run starts at sample 1, where the length is already 2 m; the 1 m of sample 0 is outside
    // it. The limits must be stored before the statistics, which measure the tail back from
    // LengthMax.
    std::tie(StripSettings.LengthMax, StripSettings.LengthMin) = StripLengthRange(1, run);
    EXPECT_FLOAT_EQ(StripSettings.LengthMax, 80);
    EXPECT_FLOAT_EQ(StripSettings.LengthMin, 2);
    // The deviation swings up to 40, so a tolerance of 30 leaves samples on both sides of the
    // limit.
    StripSettings.DeviationTolerance = 30;
    const TStripStatistics s = StripBodyStatistics(1, run, StripSettings);

    if (!qortest::haveNumpyScipy()) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
    std::vector<double> input;
    for (int slot = 1; slot <= 3; ++slot)
        for (float v : CurveValues[static_cast<size_t>(CurveSlots[1][slot].BufferIndex)])
            input.push_back(static_cast<double>(v));
    // The script works out the same figures independently, weighting each sample by its length
    // increment. The body is what lies above 10 m and below 80 - 10 = 70 m, which is samples
    // 10..68 with 1 m each, so 59 m. The jump from 80 to 0 after sample 79 falls in the tail and
    // adds nothing.
    const std::vector<double> oracle = qortest::runNumpy(
        "l, d, w = x.reshape(3, -1)\n"
        "i = np.arange(1, 80)\n"
        "step = np.abs(np.append(l[1:], l[-1]) - l)[i]\n"
        "body = (l[i] > 10) & (l[i] < 80 - 10)\n"
        "s, dd, ww = step[body], d[i][body], w[i][body]\n"
        "y = [dd.max(), dd.min(), (s * dd).sum() / s.sum(), (s * ww).sum() / s.sum(),\n"
        "     100 * s[np.abs(dd) <= 30].sum() / s.sum(), s.sum()]",
        input);
    ASSERT_EQ(oracle.size(), 6u);
    EXPECT_NEAR(s.DeviationMax, oracle[0], 1e-4);
    EXPECT_NEAR(s.DeviationMin, oracle[1], 1e-4);
    EXPECT_NEAR(s.MeanDeviation, oracle[2], 1e-4);
    EXPECT_NEAR(s.MeanWidth, oracle[3], 1e-3);
    EXPECT_NEAR(s.InTolerancePercent, oracle[4], 1e-4);
    EXPECT_NEAR(s.BodyLength, oracle[5], 1e-4);
}

TEST_F(StripQualityTest, NoBodyGivesZerosAndTheLastIncrementIsZero) {
    fillArea(false);
    TStripRun run;
    FindStrip(1, ">", 0, run);
    std::tie(StripSettings.LengthMax, StripSettings.LengthMin) = StripLengthRange(1, run);
    // A body would have to be above 50 m and below 80 - 40 = 40 m at once, so no sample qualifies
    // and the means have no length to divide by.
    StripSettings.HeadLength = 50;
    StripSettings.TailLength = 40;
    const TStripStatistics none = StripBodyStatistics(1, run, StripSettings);
    EXPECT_EQ(none.DeviationMax, 0);
    EXPECT_EQ(none.DeviationMin, 0);
    EXPECT_EQ(none.MeanDeviation, 0);
    EXPECT_EQ(none.MeanWidth, 0);
    EXPECT_EQ(none.InTolerancePercent, 0);

    // A strip that reaches the last sample: its increment reads no sample beyond the curve.
    StripSettings = TStripSettings();
    // A large maximum keeps the tail limit far above the lengths 20 and 25 used here. The step
    // from 20 to 25 at sample 98 is then the whole body length, with 0 for sample 99.
    StripSettings.LengthMax = 1000;
    run = {95, 99, 0, 0};
    CurveValues[static_cast<size_t>(CurveSlots[1][1].BufferIndex)].assign(100, 20.0f);
    CurveValues[static_cast<size_t>(CurveSlots[1][1].BufferIndex)][99] = 25.0f;
    EXPECT_DOUBLE_EQ(StripBodyStatistics(1, run, StripSettings).BodyLength, 5.0);
}

TEST_F(StripQualityTest, TextsAndNameAtTheStripStart) {
    fillArea(true, 200);  // the thickness has a period of its own: it is read at the start time
    TStripRun run;
    FindStrip(1, ">", 0, run);
    // The start time is 100 ms after the beginning, which at a period of 200 ms still falls in
    // thickness sample 0, hence 2.50 and not 9.90. The blanks around the coil id are trimmed.
    TStripTexts texts = StripStartTexts(1, run);
    EXPECT_EQ(texts.Thickness, "2.50");
    EXPECT_EQ(texts.Width, "1250");
    EXPECT_EQ(texts.CoilId, "COIL");
    EXPECT_EQ(texts.Alloy, "ALLOY");
    // The decimal point of the thickness becomes an underscore, so the only dot left in the name
    // is that of the extension.
    EXPECT_EQ(StripReportName(texts, run.StartTime, ".docx"), "COIL ALLOY 2_50x1250 20240301_100000.docx");
    // The parts the strip lacks leave no blank and no "x" behind.
    struct TNameCase {
        const char* Coil;
        const char* Alloy;
        const char* Thickness;
        const char* Width;
        const char* Name;
    } const names[] = {
        {"", "", "2.50", "1250", "2_50x1250 20240301_100000.docx"},
        {"COIL", "", "2.50", "1250", "COIL 2_50x1250 20240301_100000.docx"},
        {"", "ALLOY", "2.50", "", "ALLOY 2_50 20240301_100000.docx"},
        {"", "", "", "1250", "1250 20240301_100000.docx"},
        {"", "", "", "", "20240301_100000.docx"},
    };
    for (const TNameCase& c : names) {
        const TStripTexts parts{c.Thickness, c.Width, c.Coil, c.Alloy};
        EXPECT_EQ(StripReportName(parts, run.StartTime, ".docx"), c.Name) << c.Coil << "|" << c.Alloy;
    }
    texts.CoilId.clear();
    texts.Alloy.clear();

    // The list keeps its 17 entries when coil id and alloy are empty, so the positions checked
    // below do not shift.
    const auto placeholders = StripPlaceholders(texts, TStripStatistics(), StripSettings, run);
    ASSERT_EQ(placeholders.size(), 17u);
    EXPECT_EQ(placeholders.front().first, "<User>");
    EXPECT_EQ(placeholders[15].second, "2024-03-01  10:00:00");
    EXPECT_EQ(placeholders[16].second, "8");  // 7.8 s
}

TEST_F(StripQualityTest, WithoutTheOptionalSlotsTheTextsAreEmpty) {
    fillArea(false);
    TStripRun run;
    FindStrip(1, ">", 0, run);
    const TStripTexts texts = StripStartTexts(1, run);
    EXPECT_EQ(texts.Thickness, "9.90");  // same period: the sample at the start index
    EXPECT_TRUE(texts.CoilId.empty());
    EXPECT_TRUE(texts.Alloy.empty());
}

TEST(StripDigitsTest, LettersBecomeZeros) {
    // Each character that is not a digit becomes a 0, the hyphen included, so the length of the
    // text is kept.
    EXPECT_EQ(DigitsOnly("AB12-3"), "001203");
    EXPECT_EQ(DigitsOnly(""), "");
}

}  // namespace
