/*
 * Checks the commands that switch areas between time, X-Y, spectrum and derived-series views, and
 * the dialog texts that feed them. A test puts curves into the global model, calls a command and
 * reads back the area's settings, its dirty flag or the number of panel redraws. Dialogs are
 * tested without windows: one function turns held settings into texts, another checks texts and
 * stores them, so a round trip must not alter a value. The views share parameter fields such as
 * AlignLevel and ModeParam2, so what one command leaves there is visible to the next.
 */
#include "curves/commands/GraphModeCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "curves/PanelTestModel.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/statistics/StatisticsSettingsDialog.h"
#include "curves/transforms/AreaTransforms.h"
#include "curves/transforms/DerivedSeries.h"
#include "curves/transforms/DerivedSeriesDialogs.h"
#include "datasources/PanelHooks.h"
#include "model/AreaModeParameters.h"
#include "model/ClientSettings.h"
#include "model/UnitLang.h"

namespace {

using namespace qor;
using qortest::addTestCurve;
using qortest::numberCurve;

// Counts the requests for a full redraw instead of painting, which lets a test tell one redraw per
// command from one per area.
class CountingPanel : public CurvePanelHooks {
public:
    int Refreshes = 0;
    void allRefresh() override { ++Refreshes; }
};

// Puts the global state into a known condition around each test. The model, the transforms, the
// language and the panel hooks all outlive a single test, so whatever one test left would
// otherwise reach the next.
class GraphModeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        ResetAreaTransforms();
        InitLanguageTexts();
        CurrentLang = 0;
        OnlineTimeSpan = 0;
        // The hooks are passed as a pointer to a member of this fixture, so they must be taken
        // back in TearDown before the fixture is destroyed.
        SetCurvePanelHooks(&panel);
    }
    void TearDown() override {
        SetCurvePanelHooks(nullptr);
        ResetAreaTransforms();
        // SetUp put this global to 0; tests that run later in the same program get 600000 again.
        OnlineTimeSpan = 600000;
    }
    CountingPanel panel;
};

TEST_F(GraphModeCommandsTest, AllAreaModesClearOtherModesAndForceTheAlignCondition) {
    SetAllAreasMode(TAllAreaMode::TimeBased);  // no area in use: only a redraw
    // The redraw is requested even though there is no area to change.
    EXPECT_EQ(panel.Refreshes, 1);

    addTestCurve(1, numberCurve({1, 2, 3}));
    addTestCurve(2, numberCurve({1, 2, 3}));
    AreaSettings[1].FftAmplitude = 1;
    // Area 1 starts with condition 0 and area 2 with 2. Time align needs a condition, so the 0 is
    // raised to 1, while a condition already chosen stays as it is.
    AreaSettings[1].AlignCondition = 0;
    AreaSettings[2].AlignCondition = 2;
    SetAllAreasMode(TAllAreaMode::TimeAlign);
    EXPECT_EQ(AreaSettings[1].FftAmplitude, 0);
    EXPECT_EQ(AreaSettings[1].TimeAlign, 1);
    EXPECT_EQ(AreaSettings[1].AlignCondition, 1);
    EXPECT_EQ(AreaSettings[2].AlignCondition, 2);
    EXPECT_EQ(AreaDirty[2], 1);
    EXPECT_EQ(ForceAlignRedraw.load(), -1);
    // One more redraw for the command as a whole, although two areas changed.
    EXPECT_EQ(panel.Refreshes, 2);

    // X-Y from the pop-up resets offsets and factor; from the all-area command it does not.
    CurveSlots[1][1].VerticalOffset = 300;
    AreaYFactors[1] = 0.5f;
    SetAllAreasMode(TAllAreaMode::XY);
    EXPECT_EQ(CurveSlots[1][1].VerticalOffset, 300);
    SetXYView(1);
    EXPECT_EQ(CurveSlots[1][1].VerticalOffset, 0);
    EXPECT_FLOAT_EQ(AreaYFactors[1], 0.96f);
    EXPECT_EQ(AreaSettings[1].XYView, 1);
}

TEST_F(GraphModeCommandsTest, FftViewTakesTheStyleAndRefusesAnInvertedOrEmptyBand) {
    // Keeps the slot number, because the check of the computed spectrum below needs the curve's
    // buffer.
    const int slot = addTestCurve(1, numberCurve(std::vector<float>(600, 1)).period(100));
    // A reference, not a copy, so each check below sees what the latest command stored.
    const TAreaSettings& s = AreaSettings[1];
    // A band pass or band stop whose f1 is not below f2 is refused with the reason and changes nothing;
    // the low and high pass take either order.
    const struct {
        // Item is the filter's place in the style dialog: 0 is "Normal", 1 and 2 are the low and
        // high pass, 3 the band pass and 4 the band stop.
        int Item;
        const char *F1, *F2;
    } bands[] = {{3, "1000", "-1"}, {3, "100", "100"}, {4, "5", "-5"}, {4, "0", "0"},
                 {1, "1000", "1"},   {2, "7", "7"},      {3, "-1", "1000"}};
    for (const auto& band : bands) {
        // Magnitudes are compared, without the sign. "1000" and "-1" are refused as 1000 >= 1, "5"
        // and "-5" as equal, but "-1" and "1000" pass as 1 < 1000.
        const bool refused = band.Item >= 3 && std::fabs(std::stof(band.F1)) >= std::fabs(std::stof(band.F2));
        EXPECT_EQ(FftViewRefusal(1, band.Item, band.F1, band.F2),
                  refused ? "The frequency is error !\r\rf2 should be more than f1." : "")
            << band.F1 << " " << band.F2;
        // Starts each band from an area without a spectrum view, so that FftAmplitude tells the
        // result of this band and not of the one before.
        ClearAreaTransforms(1);
        ApplyFftView(1, TFftView::Amplitude, band.Item, band.F1, band.F2);
        EXPECT_EQ(s.FftAmplitude, refused ? 0 : 1) << band.F1 << " " << band.F2;
    }
    ClearAreaTransforms(1);
    ApplyFftView(1, TFftView::Amplitude, 3, "-1", "1000");
    EXPECT_EQ(s.FftAmplitude, 1);
    EXPECT_EQ(s.FftBandPass, 1);
    // The filter flags exclude each other; a sum of 0 proves that the other three are off.
    EXPECT_EQ(s.FftLowPass + s.FftHighPass + s.FftBandStop, 0);
    // The frequency typed as -1 is stored as its magnitude 1.
    EXPECT_FLOAT_EQ(s.AlignLevel, 1);
    EXPECT_FLOAT_EQ(s.ModeParam2, 1000);
    EXPECT_EQ(s.RescaleOnce, 1);
    EXPECT_GT(qortest::bufferOf(1, slot).SpectrumLength, 1) << "the transform was computed";

    // "Normal" clears the filters; a spectrum evaluation after a band pass leaves the filter off and the
    // frequencies as they were.
    ApplyFftView(1, TFftView::Phase, 0, "abc", "5");
    EXPECT_EQ(s.FftPhase, 1);
    EXPECT_EQ(s.FftAmplitude, 0);
    EXPECT_EQ(s.FftBandPass, 0);
    // The text "abc" is not refused here; it is stored as 0.
    EXPECT_FLOAT_EQ(s.AlignLevel, 0);
    ApplyFftView(1, TFftView::Amplitude, 3, "2", "7");
    ApplySpectrumEvaluation(1, kSpectrumFundamentalFrequency);
    EXPECT_EQ(s.FftBandPass, 0);
    EXPECT_EQ(s.SpectrumMode, kSpectrumFundamentalFrequency);
    // Turning the filter off leaves the frequency 7 in place.
    EXPECT_FLOAT_EQ(s.ModeParam2, 7);
}

// The style dialog shows the filter of whichever spectrum view the area shows, and OK without an edit keeps
// it with the frequencies held, even where they have more digits than the dialog shows. A filter without a
// spectrum view (the FFT filter dialog's time-domain filter) is no style of a spectrum: "Normal", the texts
// left as they were.
TEST_F(GraphModeCommandsTest, FftStyleOkWithoutAnEditKeepsTheFilterOfEverySpectrumView) {
    addTestCurve(1, numberCurve(std::vector<float>(600, 1)).period(100));
    const TAreaSettings& s = AreaSettings[1];
    for (const TFftView view : {TFftView::Amplitude, TFftView::Phase, TFftView::Db}) {
        const int shownView = static_cast<int>(view);
        // 2.00000024 lies next to the float just above 2. Three decimals would show it as 2.000,
        // and OK would then store a different value.
        ApplyFftView(1, view, 4, "2.00000024", "7");
        const float held = s.AlignLevel;
        // If the text had been read as plain 2, the rest of the loop would prove nothing.
        ASSERT_NE(held, 2.0f);
        std::string f1 = "1", f2 = "1000";
        const int item = FftStylePrefill(1, f1, f2);
        EXPECT_EQ(item, 4) << shownView;
        // Only as many digits as are needed to read back the same float: "2.0000002" does so,
        // while 7 keeps its usual three decimals.
        EXPECT_EQ(f1 + " " + f2, "2.0000002 7.000") << shownView;
        ApplyFftView(1, view, item, f1, f2);
        EXPECT_EQ(s.FftBandStop, 1) << shownView;
        EXPECT_EQ(s.FftAmplitude + s.FftPhase + s.FftDb, 1) << shownView;
        // An exact comparison on purpose: EXPECT_FLOAT_EQ tolerates a few float steps and would
        // accept 2.0, which is only one step away.
        EXPECT_EQ(s.AlignLevel, held) << shownView;
        EXPECT_EQ(s.ModeParam2, 7.0f) << shownView;
        // An edited field takes the value typed.
        ApplyFftView(1, view, item, "3", f2);
        EXPECT_EQ(s.AlignLevel, 3.0f) << shownView;
    }
    ClearAreaTransforms(1);
    // Sets the filter flag by hand with no spectrum view on, the state that a time-domain filter
    // leaves.
    AreaSettings[1].FftBandPass = 1;
    std::string f1 = "1", f2 = "1000";
    EXPECT_EQ(FftStylePrefill(1, f1, f2), 0);
    EXPECT_EQ(f1 + " " + f2, "1 1000");
}

// A dialog opened again shows the value held: its usual decimals where they read back as that value, else
// the shortest form that does (0.9999997 is not shown as 1.000, nor 0.0001234 as 0.000).
TEST_F(GraphModeCommandsTest, DialogsShowTheValueHeldAsItself) {
    TAreaSettings& s = AreaSettings[1];
    // Two of the cases write to the global client settings, so a copy is kept and put back at the
    // end.
    const TClientSettings keptSettings = ClientSettings;
    const auto fftFilter = [] {
        std::string f1;
        std::string f2;
        FftStylePrefill(1, f1, f2);
        return f1;
    };
    // Hold stores a value directly in the settings, past the dialog's own checks, and Text returns
    // what the dialog would show for it. The expected texts cover both forms: 1.5 reads back from
    // "1.500", but 0.9999997 would not read back from "1.000".
    const struct TCase {
        const char* Field;
        float Held;
        const char* Shown;
        std::function<void(float)> Hold;
        std::function<std::string()> Text;
    } cases[] = {
        {"smoothing T", 0.9999997f, "0.9999997", [&s](float v) { Pt1TimeConstant(s) = v; },
         [] { return DerivedSeriesDialogTexts(TDerivedSeriesKind::Smoothing, 1)[0]; }},
        {"smoothing T", 1.5f, "1.500", [&s](float v) { Pt1TimeConstant(s) = v; },
         [] { return DerivedSeriesDialogTexts(TDerivedSeriesKind::Smoothing, 1)[0]; }},
        {"derivative TD", 999.9987f, "999.9987", [&s](float v) { DerivativeTime(s) = v; },
         [] { return DerivedSeriesDialogTexts(TDerivedSeriesKind::Derivation, 1)[1]; }},
        {"data range start", 12.25f, "12.25", [](float v) { ClientSettings.DataRangeStartPercent = v; },
         [] { return SettingsToTexts()[4]; }},
        {"data range end", 99.99999f, "99.99999", [](float v) { ClientSettings.DataRangeEndPercent = v; },
         [] { return SettingsToTexts()[5]; }},
        {"FFT filter f1", 0.0001234f, "0.0001234",
         [&s](float v) {
             // The prefill leaves its texts alone unless the area has both a spectrum view and a
             // filter, so both flags are needed before the frequency can appear.
             s.FftAmplitude = 1;
             s.FftLowPass = 1;
             FftLowFrequency(s) = v;
         },
         fftFilter},
    };
    for (const TCase& c : cases) {
        c.Hold(c.Held);
        EXPECT_EQ(c.Text(), c.Shown) << c.Field;
    }
    ClientSettings = keptSettings;
}

TEST_F(GraphModeCommandsTest, TogglesRedrawOnlyTheAreasTheyConcern) {
    addTestCurve(1, numberCurve({1}));
    addTestCurve(2, numberCurve({1}));
    AreaSettings[1].FftDb = 1;
    AreaSettings[2].XYView = 1;
    // Each toggle returns the new state, true for on. Area 1 shows a spectrum and area 2 X-Y, so
    // only area 1 depends on the frequency axis.
    EXPECT_TRUE(ToggleReciprocalFrequency());
    EXPECT_EQ(ReciprocalFrequency, -1);
    EXPECT_EQ(AreaDirty[1], 1);
    EXPECT_EQ(AreaDirty[2], 0);
    // Clears the mark of the first toggle, so that the next checks see only the second one.
    AreaDirty = {};
    EXPECT_TRUE(ToggleDrawAllXCurves());
    EXPECT_EQ(AreaDirty[1], 0);
    EXPECT_EQ(AreaDirty[2], 1);
    // Switches both global flags off again, which also leaves them off for later tests.
    EXPECT_FALSE(ToggleReciprocalFrequency());
    EXPECT_FALSE(ToggleDrawAllXCurves());
}

TEST_F(GraphModeCommandsTest, ParameterDialogsCheckStoreAndRecompute) {
    const int slot = addTestCurve(1, numberCurve({0, 1, 1, 1}).period(10));
    struct TCase {
        TDerivedSeriesKind Kind;
        std::vector<std::string> Texts;
        // One text in each case is at fault: a negative time, a zero, and a text that is no
        // number. The message names the parameter refused.
        std::string Refusal;
    } refused[] = {
        {TDerivedSeriesKind::Smoothing, {"-5"}, "Smoothing time constant is error !"},
        {TDerivedSeriesKind::Derivation, {"0", "200"}, "Derivative action time is error !"},
        {TDerivedSeriesKind::SmoothingDerivation, {"1", "2", "abc"}, "Proportional gain factor is error !"},
    };
    for (const TCase& c : refused) {
        // The whole settings record is compared, so a partly stored dialog would be noticed: the
        // texts must be checked before the first one is written.
        const TAreaSettings before = AreaSettings[1];
        EXPECT_EQ(ApplyDerivedSeriesDialog(c.Kind, 1, c.Texts), c.Refusal);
        EXPECT_EQ(AreaSettings[1], before) << "nothing changes on a refusal";
    }
    EXPECT_EQ(ApplyDerivedSeriesDialog(TDerivedSeriesKind::Derivation, 1, {"100", "-200"}), "");
    EXPECT_EQ(AreaSettings[1].DerivationView, 1);
    // Unlike the smoothing time above, a negative value is accepted here and stored as its
    // magnitude.
    EXPECT_FLOAT_EQ(AreaSettings[1].ModeParam2, 200);
    // The series is computed by the same call. The input steps from 0 to 1 at sample 1, and the
    // result there is 200 / 100 x 1 = 2.
    EXPECT_FLOAT_EQ(DerivedCurveValues[static_cast<size_t>(CurveSlots[1][slot].BufferIndex)][1], 2.0f);
    EXPECT_EQ(DerivedSeriesDialogTexts(TDerivedSeriesKind::Derivation, 1),
              (std::vector<std::string>{"100.000", "200.000"}));

    // The integral accepts a negative factor as its magnitude; a stored 0 shows as 1.
    AreaSettings[1].AlignLevel = 0;
    EXPECT_EQ(DerivedSeriesDialogTexts(TDerivedSeriesKind::Integral, 1), (std::vector<std::string>{"1.000"}));
    EXPECT_EQ(ApplyDerivedSeriesDialog(TDerivedSeriesKind::Integral, 1, {"-2"}), "");
    EXPECT_FLOAT_EQ(AreaSettings[1].AlignLevel, 2);
    EXPECT_EQ(AreaSettings[1].IntegralFirstCurve, 1);
    // Choosing the integral ends the derivation view, so the area does not show both.
    EXPECT_EQ(AreaSettings[1].DerivationView, 0);
}

}  // namespace
