#pragma once
// The tolerance scheme of the FIR design window: its corner points in the amplitude plot (pixels) and
// what they stand for (Hz, dB), the default scheme of each filter type, and the drag rules that keep a band
// scheme symmetric about its centre. Plain arithmetic over SchemePoints (analysis/FirDesign.h).
#include <string>

#include "analysis/FirDesign.h"

namespace qor {

// The amplitude plot spans FirDbBottom (bottom edge) to FirDbTop (top edge) and 0 Hz to half the sample
// rate, over FirPlotWidth x FirPlotHeight pixels.
inline constexpr float FirDbBottom = -140;
inline constexpr float FirDbTop = 10;

float SchemeColumnToFrequency(int x);
int SchemeFrequencyToColumn(float f);
float SchemeRowToLevel(int y);
int SchemeRowOfLevel(float level);

// Point i at that frequency and level, with its column and row.
void PlaceSchemePoint(int index, float f, float level);
// The scheme of the first showing: P3 at 0.2 x rate/2 (50 Hz) -3 dB, P4 at 0.25 x rate/2 (62 Hz) -30 dB.
void FirstShowingScheme();
// The default scheme of a filter type; the points the type does not list keep their values.
void DefaultSchemeOf(int type);

// The point under (x, y): the last of P0..P4 within 4 pixels in both directions, or -1.
int SchemePointAt(int x, int y);

// A drag of point `index` to (x, y). A band scheme stays symmetric about P2; halfPass and halfStop are
// P3.x - P2.x and P4.x - P2.x at the start of the drag.
struct TSchemeDrag {
    int Index = -1;
    int HalfPass = 0;
    int HalfStop = 0;
};
TSchemeDrag StartSchemeDrag(int x, int y);
void MoveSchemePoint(const TSchemeDrag& drag, int x, int y);

// "50Hz,-3.0db": the text shown next to a point under the mouse.
std::string SchemePointText(int index);

}  // namespace qor
