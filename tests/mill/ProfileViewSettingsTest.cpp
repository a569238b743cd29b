// What the flatness, crown and mold-width dialogs show and store, and the profile the bar windows show at
// the cursor, without their windows.
#include <gtest/gtest.h>

#include <cmath>

#include "curves/PanelTestModel.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "mill/profile/ProfileBars.h"
#include "mill/profile/ProfileViewSettings.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::numberCurve;

// The fixture starts each test from a reset panel model with one single-value curve in area 1,
// which is also the selected area. ForceAlignRedraw is cleared as well, so a nonzero value in a
// test comes from the call being tested.
class ProfileViewSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        addTestCurve(1, numberCurve({1}));
        SelectedArea = 1;
        ForceAlignRedraw = 0;
    }
    // Returns a reference, so a test sees what the Apply calls stored and can also prepare fields
    // directly.
    TAreaSettings& area() { return AreaSettings[1]; }
};

TEST_F(ProfileViewSettingsTest, FlatnessOkReplacesAMissingMaximumAndRefusesAnEmptyRange) {
    // A maximum of 0 counts as missing and is stored as 150, while the minimum is stored as typed:
    // "0" and "-5" become the range -5..150.
    EXPECT_TRUE(ApplyFlatnessValues(TProfileView::Flatness, 1, false, "0", "-5"));
    EXPECT_EQ(area().FlatnessMax, 150);
    EXPECT_EQ(area().FlatnessMin, -5);
    EXPECT_EQ(area().MapView, 1);
    EXPECT_EQ(AreaDirty[1], 1);

    // The value 40 is neither the default 150 nor the refused 100, so a store made before the
    // refusal would show up below.
    area().FlatnessMax = 40;
    EXPECT_FALSE(ApplyFlatnessValues(TProfileView::Flatness, 1, true, "100", "100"));
    EXPECT_EQ(area().FlatnessMax, 40);
    EXPECT_EQ(area().FlatnessByPdi, 0);
    // The two values are compared as read. If the 0 were replaced by 150 first, the range 0..150
    // would not be empty and the call would succeed.
    EXPECT_FALSE(ApplyFlatnessValues(TProfileView::Flatness, 1, false, "abc", ""));  // both read as 0
}

TEST_F(ProfileViewSettingsTest, FlatnessXYStoresAsEnteredAndTheNextShowCorrects) {
    EXPECT_TRUE(ApplyFlatnessValues(TProfileView::FlatnessXY, 1, true, "0.005", "0"));
    EXPECT_FLOAT_EQ(area().FlatnessMax, 0.005f);
    EXPECT_EQ(area().XYMapView, 1);
    EXPECT_EQ(area().AlignCondition, 1);
    EXPECT_EQ(area().FlatnessByPdi, 1);
    EXPECT_NE(ForceAlignRedraw, 0);
    // This call also writes: a stored maximum as small as 0.005 is replaced by 150 in the area
    // itself, although nothing has been applied since.
    const TFlatnessValues shown = ShowFlatnessValues(TProfileView::Flatness, 1);
    EXPECT_EQ(area().FlatnessMax, 150);
    // The texts are padded on the left to a fixed width, 12 characters for Flatness and 10 for
    // FlatnessXY, so the blanks belong to the expected value.
    EXPECT_EQ(shown.Max, "     150.000");
    EXPECT_EQ(shown.Min, "       0.000");
    EXPECT_TRUE(shown.ByPdi);
    EXPECT_EQ(ShowFlatnessValues(TProfileView::FlatnessXY, 1).Max, "   150.000");
    EXPECT_EQ(FlatnessEditText(TProfileView::Flatness, "12.5"), "      12.500");
}

TEST_F(ProfileViewSettingsTest, CrownPercentagesOfNothingOpenAsOneAndMinusOne) {
    area().CrownLimitByValue = 0;
    TCrownValues shown = ShowCrownValues(1);
    // LimitKind runs opposite to CrownLimitByValue: 0 in the area is shown as kind 1
    // (percentages), and 1 in the area as kind 0 (values).
    EXPECT_EQ(shown.LimitKind, 1);
    EXPECT_EQ(shown.Upper, "1");
    EXPECT_EQ(shown.Lower, "-1");
    // Shown, not stored: the area keeps what it holds until OK (a window left with Cancel changes nothing).
    EXPECT_EQ(area().CrownUpperLimit, 0);
    EXPECT_EQ(area().CrownLowerLimit, 0);

    // The same two zeros count as real limits when they are values, so they are shown as 0 and not
    // as 1 and -1.
    area().CrownLimitByValue = 1;
    area().CrownUpperLimit = 0;
    area().CrownLowerLimit = 0;
    shown = ShowCrownValues(1);
    EXPECT_EQ(shown.LimitKind, 0);
    EXPECT_EQ(shown.Upper, "0");
    EXPECT_EQ(area().CrownUpperLimit, 0);
}

TEST_F(ProfileViewSettingsTest, ChoosingACrownViewClearsTheFlatnessViewAndKeepsItsScale) {
    ASSERT_TRUE(ApplyFlatnessValues(TProfileView::Flatness, 1, false, "60", "2"));
    TCrownValues values;
    values.LimitKind = 0;
    values.Upper = "0.06";
    values.Lower = "0.1";  // any numbers, also a lower limit above the upper one
    ApplyCrownValues(TProfileView::CrownXY, 1, values);
    // MapView and XYMapView exclude each other, and in both 1 means flatness and 2 means crown.
    // Applying a view therefore has to clear the other field, or the area would be in two views at
    // once.
    EXPECT_EQ(area().MapView, 0);
    EXPECT_EQ(area().XYMapView, 2);
    EXPECT_EQ(area().CrownLimitByValue, 1);
    EXPECT_FLOAT_EQ(area().CrownUpperLimit, 0.06f);
    EXPECT_FLOAT_EQ(area().CrownLowerLimit, 0.1f);
    EXPECT_EQ(area().FlatnessMax, 60);
    ASSERT_TRUE(ApplyFlatnessValues(TProfileView::Flatness, 1, false, "60", "2"));
    EXPECT_EQ(area().XYMapView, 0);
    EXPECT_EQ(area().MapView, 1);
}

TEST_F(ProfileViewSettingsTest, MoldWidthTakesTheValuesThatAreNumbers) {
    MoldWidthOffset = 500;
    MoldMaxWidth = 2000;
    EXPECT_EQ(ShowMoldWidthValues().Offset, "  500.000");
    // The offset is read first, and a text that is not a number ends the call: the valid width
    // 1800 is not stored either.
    ApplyMoldWidthValues("abc", "1800");
    EXPECT_EQ(MoldWidthOffset, 500);
    EXPECT_EQ(MoldMaxWidth, 2000);
    // Here the offset is already stored when the width turns out not to be a number, so one field
    // changes and the other stays. Blanks around a number are accepted.
    ApplyMoldWidthValues(" 400 ", "wide");
    EXPECT_EQ(MoldWidthOffset, 400);
    EXPECT_EQ(MoldMaxWidth, 2000);
    ApplyMoldWidthValues("450", "1900.5");
    EXPECT_EQ(MoldMaxWidth, 1900.5f);
    // The choice passed on closing is what the next ShowMoldWidthValues returns. It outlives the
    // dialog, so the test ends by setting it back to false.
    CloseMoldWidthDialog(true);
    EXPECT_TRUE(ShowMoldWidthValues().FixedLegendWidth);
    CloseMoldWidthDialog(false);
}

// A value taken is shown again as itself when the dialog opens anew, in the dialog's width: not as the
// nearest value of three decimals.
TEST_F(ProfileViewSettingsTest, ValuesTakenAreShownAgainAsTyped) {
    // Three decimals would turn 499.99985 into 500.000. The typed text has nine characters, just
    // the width of this dialog's fields, and so fits without padding.
    ApplyMoldWidthValues("499.99985", "0.0001234");
    EXPECT_EQ(ShowMoldWidthValues().Offset, "499.99985");
    EXPECT_EQ(ShowMoldWidthValues().MaxWidth, "0.0001234");
    ASSERT_TRUE(ApplyFlatnessValues(TProfileView::Flatness, 1, false, "99.99997", "-0.0001234"));
    EXPECT_EQ(ShowFlatnessValues(TProfileView::Flatness, 1).Max, "    99.99997");
    EXPECT_EQ(ShowFlatnessValues(TProfileView::Flatness, 1).Min, "  -0.0001234");
    EXPECT_EQ(FlatnessEditText(TProfileView::FlatnessXY, "0.0001234"), " 0.0001234");
}

TEST(ProfileBarGeometry, HalfWidthIsRaisedToAStandardWidth) {
    // The 61 zones start at -400 and lie 20 apart, so the last one is at -400 + 20 * 60 = 800, the
    // larger distance from the middle. It is raised to 1000.
    EXPECT_EQ(ProfileHalfWidth(-400, 20, 61, true), 1000);
    EXPECT_EQ(ProfileHalfWidth(0, 0, 61, true), 500);
    EXPECT_EQ(ProfileHalfWidth(-700, 25, 61, true), 1000);  // 800 needs the next width up
    // The last zone is at -900 + 40 * 60 = 1500, farther out than the start at -900.
    EXPECT_EQ(ProfileHalfWidth(-900, 40, 61, true), 1600);
    EXPECT_EQ(ProfileHalfWidth(-900, 40, 61, false), 1500);  // crown has no 1600
    // A start that is not a number still has to give a finite width, because the bar positions are
    // divided by it.
    EXPECT_EQ(ProfileHalfWidth(std::nan(""), 20, 61, true), 1600);
}

TEST(ProfileBarGeometry, FrameLinesOfTheDefaultWindow) {
    // Lines sit at quarters of the window, cut to whole pixels: 93 * 3 / 4 = 69.75 gives 69.
    // Label1Top centres a height of 17, (93 - 17) / 2 = 38, and LabelLeft is 2 pixels right of the
    // middle line at 146.
    const TProfileBarFrame f = ProfileBarFrame(292, 93, 17);
    EXPECT_EQ(f.Shape1Top, 46);
    EXPECT_EQ(f.Shape3Top, 69);
    EXPECT_EQ(f.Shape4Top, 23);
    EXPECT_EQ(f.Shape2Left, 146);
    EXPECT_EQ(f.Shape5Left, 73);
    EXPECT_EQ(f.Shape6Left, 219);
    EXPECT_EQ(f.Label1Top, 38);
    EXPECT_EQ(f.LabelLeft, 148);
}

class ProfileBarPictureTest : public ::testing::Test {
protected:
    // 61 zones with start -400 and interval 20 in the chosen map of area 2 (area 1 shows plain curves).
    void SetUp() override {
        qortest::resetPanelModel();
        InitLanguageTexts();
        CurrentLang = 0;
        addTestCurve(1, numberCurve({1}));
        ShowX1X2 = 1;
    }
    // Slots hold the 61 zone values, then for crown the target, then start and interval. These
    // last two are thus in slots 62 and 63 for flatness but 63 and 64 for crown. Each addTestCurve
    // adds the slot whose cursor value is set next, so the order of the calls matters.
    void makeArea(bool crown) {
        const int zones = 61;
        for (int z = 1; z <= zones; ++z) {
            addTestCurve(2, numberCurve({1}));
            CursorY1Values[2][z] = static_cast<float>(crown ? 100 : z == 3 ? -1 : 75);
        }
        int slot = zones;
        if (crown) {
            addTestCurve(2, numberCurve({1}));
            CursorY1Values[2][++slot] = 100;  // target
        }
        addTestCurve(2, numberCurve({1}));
        CursorY1Values[2][++slot] = -400;
        addTestCurve(2, numberCurve({1}));
        CursorY1Values[2][++slot] = 20;
        AreaSettings[2].MapView = crown ? 2 : 1;
        AreaSettings[2].FlatnessMax = 0;
        AreaSettings[2].FlatnessMin = 0;
    }
};

TEST_F(ProfileBarPictureTest, FlatnessBarsSpanTheStripAndStandOnTheBottom) {
    makeArea(false);
    TProfileBarPicture picture;
    ASSERT_TRUE(FlatnessBarPicture(292, 93, picture));
    EXPECT_EQ(picture.Labels[1], "-1000");
    EXPECT_EQ(picture.Labels[2], "+1000");
    EXPECT_EQ(picture.Labels[3], "150 I-unit");  // a missing maximum scales by 150
    EXPECT_EQ(picture.Labels[0], "75 I-unit");
    ASSERT_EQ(picture.Bars.size(), 60u);  // the zone without a value (-1) has no bar
    const TProfileBar& first = picture.Bars.front();
    // The first zone at -400 is 600 from the left edge at -1000, and 87.6 is cut to 87.
    EXPECT_EQ(first.Rect.left(), 87);    // 292 x 600 / 2000
    EXPECT_EQ(first.Rect.width(), 3);    // up to the next bar at 292 x 620 / 2000 = 90.52
    EXPECT_EQ(first.Rect.height(), 46);  // 93 x 75 / 150
    // QRect::bottom() is top + height - 1, so 92 is the last pixel row of a strip 93 high.
    EXPECT_EQ(first.Rect.bottom(), 92);
}

TEST_F(ProfileBarPictureTest, CrownBarsNeedTwoDifferentLimits) {
    makeArea(true);
    AreaSettings[2].CrownLimitByValue = 1;
    AreaSettings[2].CrownUpperLimit = 110;
    AreaSettings[2].CrownLowerLimit = 90;
    TProfileBarPicture picture;
    ASSERT_TRUE(CrownBarPicture(292, 93, picture));
    ASSERT_EQ(picture.Bars.size(), 61u);
    // The value 100 lies halfway between the limits 90 and 110, so the bar takes half the height:
    // 93 * 10 / 20 = 46.5, cut to 46.
    EXPECT_EQ(picture.Bars[0].Rect.height(), 46);
    EXPECT_EQ(picture.Bars[0].Color, qRgb(0, 255, 0));
    EXPECT_EQ(picture.Labels[0], "100");
    EXPECT_EQ(picture.Labels[3], "110.00");
    EXPECT_EQ(picture.Labels[1], "-1000");

    // Equal limits leave no range to scale by. The call still succeeds but gives no bars, and
    // since the picture still holds the 61 bars from before, it has to be emptied by the call.
    AreaSettings[2].CrownLowerLimit = 110;
    ASSERT_TRUE(CrownBarPicture(292, 93, picture));
    EXPECT_TRUE(picture.Bars.empty());
    TProfileBarPicture none;
    EXPECT_FALSE(FlatnessBarPicture(292, 93, none));  // no area in the flatness view
}

}  // namespace
}  // namespace qor
