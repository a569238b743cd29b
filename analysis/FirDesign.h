#pragma once
// The computing core of the FIR design tool: windowed-sinc design of a linear-phase FIR filter of odd
// length N (low pass, high pass, band pass, band stop) with one of nine windows, its amplitude response in
// dB and its phase on a grid of M frequencies, and the search for the shortest length 3, 5, ..., 97 whose
// response passes through the tolerance scheme the user draws. The tool designs and shows; no coefficient
// leaves it. Values are single precision, intermediate products are taken in double.
#include <array>
#include <cstdint>

namespace qor {

inline constexpr int kFirMaxTaps = 100;
inline constexpr int kFirMaxColumns = 1000;

enum TFirFilterType : uint8_t { kFirLowPass = 0, kFirHighPass = 1, kFirBandPass = 2, kFirBandStop = 3 };
enum TFirWindowKind : uint8_t {
    kFirRectangular = 0,
    kFirHamming = 1,
    kFirHanning = 2,
    kFirBlackman = 3,
    kFirGaussian = 4,
    kFirWelch = 5,
    kFirParzen = 6,
    kFirBartlett = 7,
    kFirKaiser = 8,
};

// One corner of the tolerance scheme: its place in the amplitude plot and what it stands for.
struct TSchemePoint {
    int16_t x = 0;    // pixel column
    int16_t y = 0;    // pixel row
    float f = 0;      // Hz
    float level = 0;  // dB
};

// ---- Design state (one set for the program) ----
extern int32_t FirSampleRate;  // Hz, 500
extern uint8_t FirFilterType;
extern uint8_t FirWindowKind;
extern int32_t FirOrder;  // length found by the last search; 0 = no length meets the scheme
extern std::array<float, kFirMaxTaps> FirIdealTaps;
extern std::array<float, kFirMaxTaps> FirWindowTaps;
extern std::array<float, kFirMaxTaps> FirTaps;
extern std::array<float, kFirMaxColumns> FirAmplitudeDb;
extern std::array<float, kFirMaxColumns> FirPhaseDeg;
extern float FirPhaseMax;
extern float FirPhaseMin;
extern std::array<TSchemePoint, 5> SchemePoints;  // P0..P4
extern int16_t FirPlotWidth;                      // the amplitude plot's width: the M of the search (472)
extern int16_t FirPlotHeight;                     // 165

// Fills FirIdealTaps[0..N-1] with the ideal response of the type for the edges X (and Y) in Hz.
void FirIdealImpulse(int type, int sampleRate, int n, float x, float y);
// Value of the window kind at i for length N (before the folding of the Gaussian, Welch and Parzen kinds).
float WindowValue(int i, int kind, int n);
// Fills FirWindowTaps with the window and FirTaps with the windowed ideal response.
void ApplyWindow(int kind, int n);
double BesselI0(float x);
double Factorial(int n);
// Amplitude (in dB when asked) and phase at the M columns of FirTaps[0..N-1]; M is at most 1000.
void FirAmplitudeResponse(int n, int m, bool db);
// The shortest length that meets the scheme, or 0.
int FindFirOrder(int type, int sampleRate, int m, float f1, float a1, float f2, float a2, float f3, float a3);
// Takes the scheme points by FirFilterType, searches and stores the result in FirOrder.
void RunFirOrderSearch();

// The design state back to its start values (tests and the first showing).
void ResetFirDesign();

}  // namespace qor
