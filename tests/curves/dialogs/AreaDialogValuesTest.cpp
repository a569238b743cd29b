// The values of the area and view dialogs: what each shows, what it refuses and what OK applies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "curves/PanelCommandFixture.h"
#include "curves/commands/PanelScaleCommands.h"
#include "curves/dialogs/AreaDialogValues.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "datasources/ImportDataFile.h"
#include "datasources/OpenedDataFiles.h"
#include "model/ConfigurationSnapshot.h"
#include "model/Systems.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bufferOf;
using qortest::numberCurve;

class AreaDialogValuesTest : public qortest::PanelCommandTest {
protected:
    void SetUp() override {
        PanelCommandTest::SetUp();
        layoutOnRefresh = false;
        // The time base dialog reads and stretches the acquisition's base period: every test starts from
        // the program's start configuration (0.05 ms, no connection, no data file open), whatever an
        // earlier test of the run left.
        WorkingConfiguration = StartConfiguration();
        PublishWorkingConfiguration();
        OpenedDataFiles.clear();
        OpenedDataFileCount = 0;
    }
};

TEST_F(AreaDialogValuesTest, TheRangeDialogRefusesAMinimumNotBelowTheMaximum) {
    struct TCase {
        std::string Max, Min;
        bool Accepted;
        std::string ShownMax, ShownMin;
    };
    const TCase cases[] = {{"10", "10", false, "10.000", "10.000"},
                           {"5", "7.5", false, "5.000", "7.500"},
                           {"10.25", "-1", true, "10.250", "-1.000"},
                           {"", "abc", false, "0.000", "0.000"}};
    for (const TCase& c : cases) {
        std::string max = c.Max, min = c.Min;
        EXPECT_EQ(CheckAreaMaxMin(max, min), c.Accepted) << c.Max << " " << c.Min;
        EXPECT_EQ(max, c.ShownMax);
        EXPECT_EQ(min, c.ShownMin);
    }
}

TEST_F(AreaDialogValuesTest, SpanButtonsAndSpinStepsOfTheTimeBase) {
    EXPECT_EQ(TimeBaseForSeconds(60, 600), "100");
    EXPECT_EQ(TimeBaseForSeconds(120, 600), "200");
    EXPECT_EQ(TimeBaseForSeconds(180, 800), "225");
    EXPECT_EQ(TimeBaseForSeconds(60, 1347), "44.54343");
    EXPECT_EQ(TimeBaseForSeconds(60, 1), std::nullopt);
    // Whatever the plot's width, the button's time base is one the field takes, as the value it names.
    for (const int seconds : {60, 120, 180})
        for (int width = 2; width <= 4000; ++width) {
            const std::string text = TimeBaseForSeconds(seconds, width).value_or("");
            double value = 0;
            ASSERT_TRUE(ReadNumberField(text, TimeBaseRule(), value))
                << seconds << " s over " << width << " pixels: " << text;
            EXPECT_EQ(static_cast<float>(value), static_cast<float>(seconds * 1000.0 / width)) << text;
        }
    MinTimeBase = 0.03;
    EXPECT_EQ(TimeBaseSpinText("249.99", 1), "249.99");  // past 250: nothing happens
    EXPECT_EQ(TimeBaseSpinText("100", 1), "100.030");
    EXPECT_EQ(TimeBaseSpinText("0.05", -1), "0.05");  // below the smallest step: nothing happens
    EXPECT_EQ(TimeBaseSpinText("0.06", -1), "0.030");
}

// A time base the field's rule accepts is the time base applied; one the view could not be built with is
// refused by the rule, never changed after it.
TEST_F(AreaDialogValuesTest, ATimeBaseTheRuleAcceptsIsAppliedAsTyped) {
    addTestCurve(1, numberCurve(std::vector<float>(100, 1.0f)).period(1));
    for (const char* typed : {"0.001", "0.002", "0.05", "0.1", "0.25", "3", "86400000"}) {
        double value = 0;
        if (!ReadNumberField(typed, TimeBaseRule(), value)) {
            EXPECT_LT(std::strtod(typed, nullptr), kLowestTimeBase) << typed;
            continue;
        }
        const TTimeBaseTexts shown = TimeBaseDialogTexts();
        ApplyTimeBaseTexts({typed, shown.BasePeriod, shown.CsvTimeBase});
        EXPECT_EQ(TimeBase, static_cast<float>(value)) << typed;
    }
}

// A value the dialog took is shown again as itself when the dialog reopens: three decimals where they
// hold it, else as many as it needs (a CSV time base of 0.0015 ms is not shown as 0.002).
TEST_F(AreaDialogValuesTest, ATimeBaseTakenIsShownAgainAsTyped) {
    addTestCurve(1, numberCurve(std::vector<float>(100, 1.0f)).period(1));
    std::string TTimeBaseTexts::*const csv = &TTimeBaseTexts::CsvTimeBase;
    std::string TTimeBaseTexts::*const period = &TTimeBaseTexts::BasePeriod;
    const struct {
        std::string TTimeBaseTexts::*Field;
        const char* Typed;
        const char* Shown;
    } cases[] = {{csv, "0.0015", "0.0015"}, {csv, "12.5", "12.500"},      {csv, "86400000", "86400000.000"},
                 {csv, "0.001", "0.001"},   {period, "0.0625", "0.0625"}, {period, "2", "2.000"}};
    for (const auto& c : cases) {
        TTimeBaseTexts typed = TimeBaseDialogTexts();
        typed.*c.Field = c.Typed;
        ApplyTimeBaseTexts(typed);
        EXPECT_EQ(TimeBaseDialogTexts().*c.Field, c.Shown) << c.Typed;
    }
}

// The base period is held in double precision, and so are the connections' periods it is copied to: a period
// typed is taken with every digit typed, never narrowed to single precision on its way (0.9999997 held as
// 0.99999970198, which the connection editor and Config.csv then show), and shown again as typed.
TEST_F(AreaDialogValuesTest, ABasePeriodIsKeptWithTheDigitsTyped) {
    addTestCurve(1, numberCurve(std::vector<float>(100, 1.0f)).period(1));
    Connections.assign(2, TConnection{});
    for (const char* typed : {"0.9999997", "1.00000001", "0.123456789", "12.5"}) {
        const double value = std::strtod(typed, nullptr);
        double read = 0;
        ASSERT_TRUE(ReadNumberField(typed, BaseSamplePeriodRule(), read)) << typed;
        TTimeBaseTexts texts = TimeBaseDialogTexts();
        texts.BasePeriod = typed;
        ApplyTimeBaseTexts(texts);
        EXPECT_EQ(BasePeriodMs, value) << typed;
        EXPECT_EQ(Connections[1].PeriodMs, value) << typed;
        EXPECT_EQ(std::strtod(TimeBaseDialogTexts().BasePeriod.c_str(), nullptr), value) << typed;
    }
}

TEST_F(AreaDialogValuesTest, ANewBasePeriodStretchesTheDataAndTheViewAboutTheDataBegin) {
    const int slot = addTestCurve(1, numberCurve(std::vector<float>(100, 1.0f)).period(1));
    Connections.assign(3, TConnection{});
    Connections[1].PeriodMs = 1;
    Connections[2].PeriodMs = 1;
    OpenedDataFiles.assign(1, TOpenedDataFile{});
    OpenedDataFiles[0].FileConnections.assign(2, TConnection{});
    OpenedDataFileCount = 1;
    BasePeriodMs = 1;
    DataBeginTime = EncodeDateTime(2024, 3, 1, 10, 0, 0);
    DataEndTime = EncodeDateTime(2024, 3, 1, 10, 0, 10);
    ViewBeginTime = EncodeDateTime(2024, 3, 1, 10, 0, 5);
    ViewEndTime = DataEndTime;
    ApplyTimeBaseTexts({"20", "2", "12.5"});
    EXPECT_EQ(BasePeriodMs, 2);
    EXPECT_EQ(Connections[1].PeriodMs, 2);
    EXPECT_EQ(Connections[2].PeriodMs, 2);
    EXPECT_EQ(OpenedDataFiles[0].FileConnections[1].PeriodMs, 2);
    EXPECT_EQ(CurveSlots[1][slot].SamplePeriodMs, 2);
    EXPECT_EQ(FormatDateTimeMs(DataEndTime), "2024-03-01 10:00:20.000");
    // The view 10:00:05..10:00:10 became 10:00:10..10:00:20; the new time base then shows it about its
    // centre.
    EXPECT_EQ(FormatDateTimeMs((ViewBeginTime + ViewEndTime) / 2), "2024-03-01 10:00:15.000");
    EXPECT_NEAR((ViewEndTime - ViewBeginTime) * kMsPerDay, 20.0 * PlotWidth, 1e-3);
    EXPECT_DOUBLE_EQ(CsvTimeBase, 12.5);

    // The period is at least 0.1 ms.
    ApplyTimeBaseTexts({"20", "0", "10"});
    EXPECT_DOUBLE_EQ(BasePeriodMs, 0.1);
    OpenedDataFiles.clear();
    OpenedDataFileCount = 0;
}

TEST_F(AreaDialogValuesTest, AlignmentTakesTheTrimmedConditionAndRedrawsTheArea) {
    addTestCurve(2, numberCurve({0, 1, 2}));
    AreaSettings[2].XYView = 1;
    const std::pair<const char*, int32_t> conditions[] = {{" = ", 3}, {"<", 2}, {">", 1}, {"x", 1}};
    for (const auto& [text, expected] : conditions) {
        ForceAlignRedraw = 0;
        ApplyAlignSetting(2, kAlignByTime, text, "  1.5");
        EXPECT_EQ(AreaSettings[2].AlignCondition, expected) << text;
    }
    EXPECT_EQ(AreaSettings[2].XYView, 0);  // the area's mode was cleared first
    EXPECT_EQ(AreaSettings[2].TimeAlign, 1);
    EXPECT_FLOAT_EQ(AreaSettings[2].AlignLevel, 1.5f);
    EXPECT_EQ(ForceAlignRedraw, -1);
    EXPECT_EQ(AreaDirty[2], 1);
    EXPECT_EQ(refreshes, 4);
    ApplyAlignSetting(2, kAlignByLength, "<", "2");
    EXPECT_EQ(AreaSettings[2].LengthAlign, 1);
    AreaSettings[2].AlignCondition = 2;
    EXPECT_EQ(AlignDialogTexts(2).Condition, "<");
    EXPECT_EQ(AlignDialogTexts(2).Level, "    2.000");
}

TEST_F(AreaDialogValuesTest, LimitDialogDefaultsAndCancel) {
    addTestCurve(1, numberCurve({0, 1}));
    const THighLowerState shown = HighLowerDialogState(1);
    EXPECT_FALSE(shown.ByPdi);
    EXPECT_EQ(shown.RadioIndex, 1);
    EXPECT_EQ(shown.Values[0], "       2.000");
    EXPECT_EQ(shown.Values[3], "      -2.000");
    THighLowerState chosen = shown;
    chosen.RadioIndex = 0;
    chosen.Values = {"10", "5", "-5", "-10"};
    ApplyHighLower(1, chosen);
    EXPECT_EQ(AreaSettings[1].LimitLinesOn, 1);
    EXPECT_EQ(AreaSettings[1].LimitByValue, 1);
    EXPECT_FLOAT_EQ(AreaSettings[1].LimitValues[3], -10);
    // Limits set by value stay as they are, even all zero.
    AreaSettings[1].LimitValues = {0, 0, 0, 0};
    EXPECT_EQ(HighLowerDialogState(1).Values[0], "       0.000");
    SwitchLimitLinesOff(1);
    EXPECT_EQ(AreaSettings[1].LimitLinesOn, 0);
    EXPECT_EQ(AreaSettings[1].LimitByValue, 0);
    EXPECT_EQ(AreaSettings[1].LimitByPdi, 0);
}

TEST_F(AreaDialogValuesTest, WidthsRowsAndCommentsAreClamped) {
    const int slot = addTestCurve(1, numberCurve({0, 1}));
    PopupCurveArea = 1;
    PopupCurveSlot = slot;
    const std::pair<const char*, int> widths[] = {{"12", 8}, {"0", 1}, {"x", 1}, {"3", 3}};
    for (const auto& [text, expected] : widths) {
        ApplyPopupCurveLineWidth(text);
        EXPECT_EQ(bufferOf(1, slot).LineWidth, expected) << text;
    }
    EXPECT_EQ(PopupCurveLineWidthText(), "3");

    ApplyBitRowTexts({"99", "1"});
    EXPECT_EQ(BitCurveHeight, 50);
    EXPECT_EQ(BitCurveInterval, 3);
    EXPECT_EQ(AreaDirty[1], 1);

    ApplyAreaComment(1, std::string(40, 'c'));
    EXPECT_EQ(AreaCommentText(1), std::string(32, 'c'));
}

TEST_F(AreaDialogValuesTest, SpanAddsEveryFieldWithItsFraction) {
    EXPECT_DOUBLE_EQ(SpanMilliseconds({"0", "0", "1", "1.5", "0", "0", "0"}), 91800000.0);
    EXPECT_DOUBLE_EQ(SpanMilliseconds({"1", "1", "0", "0", "2", "3", "4"}), 395 * 86400000.0 + 123004);
    EXPECT_DOUBLE_EQ(SpanMilliseconds({"", "", "", "", "", "", ""}), 0);
}

}  // namespace
}  // namespace qor
