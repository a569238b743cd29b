/*
 * Drives the functions behind the FFT settings and filter dialogs with plain texts and numbers, so
 * no window is needed. An accepted setting lands in globals or in the AreaSettings entry of one
 * area. The returned string is a caption for the settings; for a filter it is the refusal, empty
 * when the filter is taken. The fixture resets the curve model and the area transforms around each
 * test.
 */
#include "analysis/FftDialogs.h"

#include <gtest/gtest.h>

#include "curves/commands/GraphModeCommands.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/PanelHooks.h"
#include "model/CurveModel.h"
#include "model/UnitLang.h"

namespace {

using namespace qor;

class FftDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCurveModel();
        ResetAreaTransforms();
        InitLanguageTexts();
        // The captions compared below are the texts of language 0.
        CurrentLang = 0;
    }
    void TearDown() override {
        ResetCurveModel();
        ResetAreaTransforms();
    }
};

// A setting the fields accepted is shown again as the value held, and the mask caption names that value:
// the window does not show 0.00 Hz for a mask of 0.005 Hz, nor 2 s for a span of 1.5 s.
TEST_F(FftDialogsTest, ASettingTakenIsShownAgainAsHeld) {
    const struct {
        float Span, Mask;
    } cases[] = {{1.5f, 0.005f}, {600, 0.125f}, {37.25f, 1e-4f}};
    for (const auto& c : cases) {
        const std::string caption = FftSetupApply(c.Span, c.Mask);
        const TFftSetupTexts texts = FftSetupShowTexts();
        EXPECT_FLOAT_EQ(std::stof(texts.Edit1), c.Span) << texts.Edit1;
        EXPECT_FLOAT_EQ(std::stof(texts.Edit2), c.Mask) << texts.Edit2;
        EXPECT_NE(caption.find(texts.Edit2 + "Hz"), std::string::npos) << caption;
    }
}

TEST_F(FftDialogsTest, SettingsTextsSpinsAndApply) {
    const struct {
        float Span;
        const char* Shown;
    } shown[] = {{5000, "600"}, {0.4f, "1"}, {37, "37"}};
    // The text stays within 1 to 600: a span of 5000 shows as 600 and 0.4 as 1.
    for (const auto& c : shown) {
        FftMaxComputingTime = c.Span;
        EXPECT_EQ(FftSetupShowTexts().Edit1, c.Shown) << c.Span;
    }
    EXPECT_EQ(FftSetupShowTexts().Edit2, "0.10");

    EXPECT_EQ(FftSetupSpinSpan("600", true), "600");
    EXPECT_EQ(FftSetupSpinSpan("1", false), "1");
    EXPECT_EQ(FftSetupSpinSpan("5", true), "6");
    // The mask moves in steps of 0.05 and stops at 0.05: 0.10 goes up to 0.15, 0.50 down to 0.45.
    EXPECT_EQ(FftSetupSpinMask("0.05", false), "0.05");
    EXPECT_EQ(FftSetupSpinMask("0.10", true), "0.15");
    EXPECT_EQ(FftSetupSpinMask("0.50", false), "0.45");

    AreaCount = 2;
    // Only area 1 has an FFT filter on, so the new mask marks area 1 dirty and leaves area 2
    // alone.
    AreaSettings[1].FftBandStop = 1;
    EXPECT_EQ(FftSetupApply(2000, 0.5f), "Signal frequency less than 0.50Hz is masked");
    // The span is stored as given; the bound of 600 applies to the text shown.
    EXPECT_FLOAT_EQ(FftMaxComputingTime, 2000);
    EXPECT_FLOAT_EQ(FftMaskFrequency, 0.5f);
    EXPECT_EQ(AreaDirty[1], 1);
    EXPECT_EQ(AreaDirty[2], 0);
}

TEST_F(FftDialogsTest, FilterConfirmRefusesAnInvertedBand) {
    AreaSettings[1].FftAmplitude = 1;
    EXPECT_EQ(ApplyFftFilter(1, 2, "7", "5"), "The frequency is error !\r\rf2 should be more than f1.");
    EXPECT_EQ(AreaSettings[1].FftAmplitude, 0) << "the spectrum view is switched off all the same";
    EXPECT_EQ(AreaSettings[1].FftBandPass, 0);
    for (const int item : {2, 3})
        EXPECT_EQ(ApplyFftFilter(1, item, "100", "100"), FftBandRefusal(100, 100)) << "an empty band, " << item;
    EXPECT_EQ(AreaSettings[1].FftBandPass + AreaSettings[1].FftBandStop, 0);

    // The sign is dropped: -2 is held as f1 = 2 in AlignLevel, while f2 goes to ModeParam2.
    EXPECT_EQ(ApplyFftFilter(1, 3, "-2", "5"), "");
    EXPECT_FLOAT_EQ(AreaSettings[1].AlignLevel, 2);
    EXPECT_FLOAT_EQ(AreaSettings[1].ModeParam2, 5);
    EXPECT_EQ(AreaSettings[1].FftBandStop, 1);

    // Item 0 takes its one frequency from the second edit but holds it in AlignLevel, and it
    // clears the band stop set above.
    EXPECT_EQ(ApplyFftFilter(1, 0, "", "12.5"), "");
    EXPECT_FLOAT_EQ(AreaSettings[1].AlignLevel, 12.5f);
    EXPECT_FLOAT_EQ(AreaSettings[1].ModeParam2, 5) << "a low pass keeps f2";
    EXPECT_EQ(AreaSettings[1].FftLowPass, 1);
    EXPECT_EQ(AreaSettings[1].FftBandStop, 0);
    EXPECT_EQ(AreaSettings[1].RescaleOnce, 1);

    int item = 0;
    std::string e1 = "x", e2 = "y";
    // For a low pass only the second edit is filled, with AlignLevel at three decimals; the first
    // keeps its x.
    FftFilterPrefill(1, item, e1, e2);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(e1, "x");
    EXPECT_EQ(e2, "12.500");
}

}  // namespace
