/*
 * Turns a view mode into its caption by using the mode's number as the line index, both into the
 * text-table entry and into the English fallback list.
 */
#include "curves/drawing/GraphModeCaptions.h"

#include <iterator>

#include "model/TableCaptions.h"

namespace qor {

namespace {

// The English of each line, where the chosen language's entry has none.
constexpr const char* kGraphModeEnglish[] = {
    "FFT:Amplitude",
    "FFT:Phase",
    "FFT:db",
    "FFT:LowPass",
    "FFT:HighPass",
    "FFT:BandPass",
    "FFT:BandStop",
    "Power spectral density",
    "Average fluctuation frequencies",
    "FFT:Fundamental amplitude",
    "FFT:Fundamental phase difference",
    "FFT:Fundamental frequency",
    "FFT:half of Peak to Peak",
    "Smoothing",
    "Derivation",
    "Smoothing and Derivation",
    "Derivative",
    "Integral the first curve",
    "Energy chart",
    "Flatness X-Y",
    "Crown X-Y",
    "Flatness",
    "Crown",
    "X - Y",
    "X-Y Align",
    "Time Align",
    "Acceleration",
};
// Acceleration is 26, so 27 lines are required; a mode added after it needs this bound moved too.
// Only the count is checked, not the order.
static_assert(std::size(kGraphModeEnglish) == static_cast<size_t>(TGraphMode::Acceleration) + 1);

}  // namespace

std::string GraphModeCaption(TGraphMode mode) {
    // The mode must be a declared enumerator, since its value indexes the array unchecked.
    const int line = static_cast<int>(mode);
    return TableCaptionLine(kGraphModeCaptions, line, kGraphModeEnglish[line]).toStdString();
}

}  // namespace qor
