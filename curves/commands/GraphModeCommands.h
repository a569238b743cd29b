#pragma once
// The graph-mode commands: what the Graph Mode menu (every area in use) and the area pop-up menu (the
// selected area) do to the areas' mode flags, which computations they start, and the redraw. Plain
// functions over the curve model; the menus call them and show the dialogs some of them need first.
#include <cstdint>
#include <string>

namespace qor {

// ---- Every area in use (Graph Mode menu and its four tool buttons) ----
enum class TAllAreaMode : uint8_t { TimeBased, TimeAlign, XY, XYAlign };
void SetAllAreasMode(TAllAreaMode mode);

// ---- The selected area (area pop-up) ----
void SetStandardTimeView(int area);
void SetXYView(int area);  // auto-scales first: Y offsets 0, Y factor 0.96
void SetAcceleration(int area);
void SetMultiPositionWidth(int area);
void SetEnergyChart(int area);

// The spectrum views after the FFT style dialog closed with OK: the style item 0 "Normal", 1..4 low pass,
// high pass, band pass, band stop, and the two frequency texts (f1 <= f2 afterwards).
// A field of the dialog left as it showed a frequency of the area keeps the frequency held. A band the
// rule below refuses changes nothing.
enum class TFftView : uint8_t { Amplitude, Phase, Db };
void ApplyFftView(int area, TFftView view, int styleItem, const std::string& f1Text,
                  const std::string& f2Text);
// The style item the FFT style dialog shows for the area: the filter of the spectrum view it shows
// (amplitude, phase or dB), with the two frequencies ("%.3f"); 0 "Normal" with the texts left as they are
// where the area shows no spectrum view or one without a filter.
int FftStylePrefill(int area, std::string& f1Text, std::string& f2Text);
// The rule of every band filter (the FFT style's band pass and band stop, the FFT filter's band pass and
// band stop): f1 below f2, else the reason shown ("f2 should be more than f1"); empty when taken.
std::string FftBandRefusal(float f1, float f2);
// The band rule over the style dialog's fields for the area (empty for the styles without a band).
std::string FftViewRefusal(int area, int styleItem, const std::string& f1Text, const std::string& f2Text);
// The spectrum evaluations 1..6 (the amplitude view with that spectrum mode, no filter).
void ApplySpectrumEvaluation(int area, uint8_t spectrumMode);

// The two view toggles; each returns the new state (true = on) and redraws the areas it concerns.
bool ToggleReciprocalFrequency();
bool ToggleDrawAllXCurves();

}  // namespace qor
