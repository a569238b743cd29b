// The data find: the first sample from the first visible one on that meets a condition, its time on the
// view's scale, and the move of the view there.
#include <gtest/gtest.h>

#include "curves/PanelCommandFixture.h"
#include "curves/dialogs/DataFind.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bufferOf;
using qortest::numberCurve;
using qortest::textCurve;

class DataFindTest : public qortest::PanelCommandTest {
protected:
    void SetUp() override {
        PanelCommandTest::SetUp();
        layoutOnRefresh = false;
        // Ten samples 0, 1, ..., 9 of 100 ms; the view shows samples 2..6.
        slot = addTestCurve(1, numberCurve({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        TCurveBufferInfo& b = bufferOf(1, slot);
        b.FirstDrawnIndex = 2;
        b.LastDrawnIndex = 6;
        ViewBeginTime = DataBeginTime + 200 / kMsPerDay;
        ViewEndTime = DataBeginTime + 600 / kMsPerDay;
    }
    double sampleTime(int i) const { return DataBeginTime + i * 100 / kMsPerDay; }
    int slot = 0;
};

TEST_F(DataFindTest, ATableOfConditionsFindsTheFirstSampleFromTheFirstVisibleOn) {
    struct TCase {
        const char* Condition;
        const char* Needle;
        int Sample;  // -1: nothing found
    } const cases[] = {
        {">", "0.5", 2},
        {">", "4", 5},
        {">=", "4", 4},
        {"<", "3", 2},
        {"<=", "1", -1},
        {"=", "7", 7},
        {"=", " 8 ", 8},
        {">", "9", -1},
        {"include", "3", -1},
        {"<>", "3", -1},
        // A value the number rule refuses finds nothing, where it was read as 0 (or a part of it).
        {">", "", -1},
        {"<", "abc", -1},
        {">", "0,5", -1},
        {">", "1e40", -1},
        {">", "pi", -1},
    };
    for (const TCase& c : cases) {
        const double found = FindDataTime(1, slot, FindConditionFromText(c.Condition), c.Needle);
        if (c.Sample < 0)
            EXPECT_EQ(found, 0) << c.Condition << " " << c.Needle;
        else
            EXPECT_NEAR((found - DataBeginTime) * kMsPerDay, c.Sample * 100, 1e-3)
                << c.Condition << " " << c.Needle;
    }
}

TEST_F(DataFindTest, TheVisibleIndexesMayLieOutsideTheSamples) {
    TCurveBufferInfo& b = bufferOf(1, slot);
    b.FirstDrawnIndex = -1;  // the view begins before the first sample
    b.LastDrawnIndex = 40;   // and ends after the last
    ViewBeginTime = DataBeginTime - 100 / kMsPerDay;
    ViewEndTime = DataBeginTime + 4000 / kMsPerDay;
    EXPECT_NEAR((FindDataTime(1, slot, TFindCondition::GreaterEqual, "0") - DataBeginTime) * kMsPerDay, 0,
                1e-3);
    EXPECT_EQ(FindDataTime(1, slot, TFindCondition::Greater, "100"), 0);
}

TEST_F(DataFindTest, TextCurvesMatchAPartOrTheWholeTrimmedText) {
    const int texts = addTestCurve(1, textCurve({"A", "NOK", "OK ", "OK"}));
    bufferOf(1, texts).FirstDrawnIndex = 0;
    bufferOf(1, texts).LastDrawnIndex = 3;
    ViewBeginTime = DataBeginTime;
    ViewEndTime = sampleTime(3);
    EXPECT_NEAR(FindDataTime(1, texts, TFindCondition::Include, "OK"), sampleTime(1), 1e-12);
    EXPECT_NEAR(FindDataTime(1, texts, TFindCondition::Equal, "OK"), sampleTime(2), 1e-12);
    EXPECT_EQ(FindDataTime(1, texts, TFindCondition::Equal, "ok"), 0);
    EXPECT_EQ(FindDataTime(1, texts, TFindCondition::Greater, "A"), 0);
}

TEST_F(DataFindTest, TheViewMovesToTenPeriodsAroundTheTimeFound) {
    ShowX1X2 = 0;
    EXPECT_FALSE(MoveViewToFoundTime(0, 100));
    EXPECT_FALSE(MoveViewToFoundTime(ViewBeginTime, 100));
    EXPECT_EQ(refreshes, 0);
    ASSERT_TRUE(MoveViewToFoundTime(sampleTime(7), 100));
    EXPECT_NEAR((ViewBeginTime - DataBeginTime) * kMsPerDay, 200, 1e-3);
    EXPECT_NEAR((ViewEndTime - DataBeginTime) * kMsPerDay, 1200, 1e-3);
    EXPECT_EQ(ShowX1X2, 1);  // the cursors were placed and shown
    EXPECT_GE(refreshes, 1);
    // Clamped to the loaded range at either end.
    ASSERT_TRUE(MoveViewToFoundTime(DataBeginTime + 100 / kMsPerDay, 1000));
    EXPECT_EQ(ViewBeginTime, DataBeginTime);
    ASSERT_TRUE(MoveViewToFoundTime(DataEndTime, 1000));
    EXPECT_EQ(ViewEndTime, DataEndTime);
}

// The time found is the matching sample's own time, whatever the view shows: a view narrower than one
// sample period (its first and last drawn index the same) found nothing beyond it, and a view that does not
// begin on a sample put the match off by the view's offset, so the view came to rest beside the sample.
TEST_F(DataFindTest, TheTimeFoundIsTheSamplesOwnTime) {
    struct TView {
        int FirstDrawn, LastDrawn;
        double BeginMs, EndMs;
    } const views[] = {
        {2, 2, 210, 260},  // narrower than one period: sample 2 drawn at the left edge only
        {2, 6, 250, 650},  // a view that begins half a period after the first drawn sample
    };
    for (const TView& v : views) {
        TCurveBufferInfo& b = bufferOf(1, slot);
        b.FirstDrawnIndex = v.FirstDrawn;
        b.LastDrawnIndex = v.LastDrawn;
        ViewBeginTime = DataBeginTime + v.BeginMs / kMsPerDay;
        ViewEndTime = DataBeginTime + v.EndMs / kMsPerDay;
        const double found = FindDataTime(1, slot, TFindCondition::Greater, "6");
        EXPECT_NEAR((found - DataBeginTime) * kMsPerDay, 700, 1e-3) << v.BeginMs << ".." << v.EndMs;
    }
}

TEST(FindFirstNumber, FindsTheFirstMatchAcrossBlocksAndIgnoresNaN) {
    std::vector<float> values(10000, 1.0f);
    values[5000] = std::nanf("");
    values[7777] = 3.0f;
    values[9999] = 3.0f;
    EXPECT_EQ(FindFirstNumber(values.data(), 0, 10000, TFindCondition::Greater, 2.0f), 7777);
    EXPECT_EQ(FindFirstNumber(values.data(), 7778, 10000, TFindCondition::Greater, 2.0f), 9999);
    EXPECT_EQ(FindFirstNumber(values.data(), -5, 3, TFindCondition::Equal, 1.0f), 0);
    EXPECT_EQ(FindFirstNumber(values.data(), 0, 10000, TFindCondition::Less, 1.0f), -1);
    EXPECT_EQ(FindFirstNumber(values.data(), 0, 10000, TFindCondition::Include, 1.0f), -1);
}

}  // namespace
}  // namespace qor
