/*
 * Designs linear-phase FIR filters by windowing an ideal impulse response, and searches for a
 * length whose response passes near the corners of a drawn scheme. One trial runs FirIdealImpulse,
 * ApplyWindow and FirAmplitudeResponse in that order with the same length, each reading the global
 * array the step before it wrote. FindFirOrder repeats the trial over tolerances and lengths, and
 * RunFirOrderSearch hands it the scheme points in the order the filter type needs. The arrays keep
 * the last trial, and only their leading entries, up to its length or column count, belong to it.
 */
#include "analysis/FirDesign.h"

#include <algorithm>
#include <cmath>

namespace qor {

int32_t FirSampleRate = 500;
uint8_t FirFilterType = kFirLowPass;
uint8_t FirWindowKind = kFirBlackman;
int32_t FirOrder = 0;
std::array<float, kFirMaxTaps> FirIdealTaps{};
std::array<float, kFirMaxTaps> FirWindowTaps{};
std::array<float, kFirMaxTaps> FirTaps{};
std::array<float, kFirMaxColumns> FirAmplitudeDb{};
std::array<float, kFirMaxColumns> FirPhaseDeg{};
float FirPhaseMax = 0;
float FirPhaseMin = 0;
std::array<TSchemePoint, 5> SchemePoints{};
int16_t FirPlotWidth = 472;
int16_t FirPlotHeight = 165;

namespace {

constexpr double kPi = 3.14159265358979324;
constexpr double kResponsePi = 3.1415926535897265;  // the constant the response has always used
// Seeds for the phase extremes: the maximum starts hugely negative and the minimum hugely
// positive, so the first column computed replaces both.
constexpr float kNoPhaseMax = -99999997952.0f;
constexpr float kNoPhaseMin = 99999997952.0f;
constexpr float kKaiserAlpha = 7.865f;
// A column where the response is exactly 0 has no logarithm: it is shown far below the plot's floor.
constexpr float kSilentDb = -300.0f;

int clampTaps(int n) {
    return std::clamp(n, 0, kFirMaxTaps);
}

// sin(2 pi f m) / (pi m): the ideal low pass of edge f (as a fraction of the sample rate).
double lowPassTerm(float f, float m) {
    return std::sin(2 * kPi * f * m) / (kPi * m);
}

// Column 0 is 0 Hz and column m would be half the sample rate: 50 Hz at a rate of 500 on 472
// columns gives 94.4, so 94. The negated test also sends NaN to column 0, and the cap keeps higher
// frequencies on the last column.
int columnOf(float f, int sampleRate, int m) {
    const double column = m * static_cast<double>(f) / (sampleRate / 2.0);
    if (!(column > 0)) return 0;
    return static_cast<int>(std::min<double>(column, m - 1));
}

}  // namespace

double Factorial(int n) {
    double product = 1;
    for (int k = 2; k <= n; ++k) product *= k;
    return product;
}

// Adds the squares of (x/2)^k / k! for k up to 20 to the leading 1. For arguments up to the Kaiser
// alpha the last term is far below single precision.
double BesselI0(float x) {
    double sum = 1;
    const double half = static_cast<double>(x) / 2;
    for (int k = 1; k <= 20; ++k) {
        const double term = std::pow(half, k) / Factorial(k);
        sum += term * term;
    }
    return sum;
}

void FirIdealImpulse(int type, int sampleRate, int n, float x, float y) {
    n = clampTaps(n);
    const float e = x / static_cast<float>(sampleRate);
    const float g = y / static_cast<float>(sampleRate);
    const int centre = n / 2;
    for (int i = 0; i < n; ++i) {
        // m counts from the middle of the filter: with n = 5 it runs from -2 to 2. For odd n it is
        // 0 exactly at i = n / 2, the one place where unit is 1.
        const float m = static_cast<float>(i) - static_cast<float>(n - 1) / 2;
        const double unit = i == centre ? 1 : 0;
        double h = 0;
        if (m != 0) {
            switch (type) {
                case kFirLowPass:
                    h = lowPassTerm(e, m);
                    break;
                case kFirHighPass:
                    h = unit - lowPassTerm(e, m);
                    break;
                case kFirBandPass:
                    h = lowPassTerm(g, m) - lowPassTerm(e, m);
                    break;
                default:  // band stop: everything but the band X..Y
                    h = unit - lowPassTerm(g, m) + lowPassTerm(e, m);
                    break;
            }
        } else {
            // lowPassTerm would divide 0 by 0 here, so its limit 2f is used: an edge of 50 Hz at a
            // rate of 500 gives f = 0.1, hence 0.2 for the low pass and 0.8 for the high pass.
            switch (type) {
                case kFirLowPass:
                    h = 2.0 * e;
                    break;
                case kFirHighPass:
                    h = 1 - 2.0 * e;
                    break;
                case kFirBandPass:
                    h = 2.0 * g - 2.0 * e;
                    break;
                default:
                    h = 1 - 2.0 * g + 2.0 * e;
                    break;
            }
        }
        FirIdealTaps[static_cast<size_t>(i)] = static_cast<float>(h);
    }
}

float WindowValue(int i, int kind, int n) {
    // Several kinds divide by last, so n has to be at least 2; the search starts at 3.
    const double last = n - 1;
    const int half = n / 2;
    switch (kind) {
        case kFirRectangular:
            return 1;
        case kFirHamming:
            return static_cast<float>(0.54 - 0.46 * std::cos(2 * kPi * i / last));
        case kFirHanning:
            return static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * i / last));
        case kFirBlackman:
            return static_cast<float>(0.42 - 0.5 * std::cos(2 * kPi * i / last) +
                                      0.08 * std::cos(4 * kPi * i / last));
        case kFirGaussian: {
            // Falls away from i = 0: with n = 5, d is -1, -3, -5 for i = 0, 1, 2, which gives
            // about 0.82, 0.17 and 0.007. ApplyWindow turns this half into the full window.
            const double d = 2.0 * (half - i) - n;
            return static_cast<float>(std::exp(-5 * d * d / (static_cast<double>(n) * n)));
        }
        case kFirWelch:
            return static_cast<float>(((2.0 * i - n) / n) * ((2.0 * i - n) / (n + 1)));
        case kFirParzen:
            return static_cast<float>(std::fabs(2.0 * i - n) / (n + 1));
        case kFirBartlett:
            return static_cast<float>(i <= (n - 1) / 2 ? 2 * i / last : 2 - 2 * i / last);
        case kFirKaiser: {
            const double r = 2 * i / last - 1;
            const float arg = static_cast<float>(kKaiserAlpha * std::sqrt(std::max(0.0, 1 - r * r)));
            return static_cast<float>(BesselI0(arg) / BesselI0(kKaiserAlpha));
        }
        default:
            return 1;
    }
}

// FirIdealTaps must already hold the response for the same n, because the product is taken element
// by element. Entries from n on keep their old values.
void ApplyWindow(int kind, int n) {
    n = clampTaps(n);
    std::array<float, kFirMaxTaps> w{};
    for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = WindowValue(i, kind, n);
    if (kind == kFirGaussian || kind == kFirWelch || kind == kFirParzen) {
        // These tapers are written from the centre outwards: the value at 0 goes to the middle.
        const int h = n / 2;
        // Runs downwards because source and target overlap at h. With n = 5 the values a, b, c at
        // 0..2 move to 2..4; going upwards, w[4] would read the w[2] just overwritten. The next
        // loop mirrors them to c, b, a, b, c.
        for (int j = n - 1; j >= h; --j) w[static_cast<size_t>(j)] = w[static_cast<size_t>(j - h)];
        for (int k = 0; k <= h && k < n; ++k) w[static_cast<size_t>(k)] = w[static_cast<size_t>(n - 1 - k)];
    }
    for (int i = 0; i < n; ++i) {
        FirWindowTaps[static_cast<size_t>(i)] = w[static_cast<size_t>(i)];
        FirTaps[static_cast<size_t>(i)] = FirIdealTaps[static_cast<size_t>(i)] * w[static_cast<size_t>(i)];
    }
}

void FirAmplitudeResponse(int n, int m, bool db) {
    n = clampTaps(n);
    m = std::clamp(m, 0, kFirMaxColumns);
    FirPhaseMax = kNoPhaseMax;
    FirPhaseMin = kNoPhaseMin;
    // Needs odd n and taps symmetric about c: only taps 0..c are read, and each pair at c - k and
    // c + k is counted as twice the left one times a cosine.
    const int c = (n - 1) / 2;
    for (int i = 0; i < m; ++i) {
        const float w = static_cast<float>(kResponsePi * i / m);
        float s = n > 0 ? FirTaps[static_cast<size_t>(c)] : 0.0f;
        for (int k = 1; k <= c; ++k)
            s = static_cast<float>(s + 2.0 * FirTaps[static_cast<size_t>(c - k)] *
                                           std::cos(k * static_cast<double>(w)));
        const float magnitude = std::fabs(s);
        FirAmplitudeDb[static_cast<size_t>(i)] =
            db ? (magnitude > 0 ? static_cast<float>(20 * std::log10(magnitude)) : kSilentDb) : magnitude;
        // The constant delay of (n - 1) / 2 samples as an unwrapped straight line in degrees: n =
        // 5 halfway along the columns gives -2 * 0.5 * 180 = -180.
        const float phase = static_cast<float>((1.0 - n) * 0.5 * i / m * 180);
        FirPhaseDeg[static_cast<size_t>(i)] = phase;
        FirPhaseMax = std::max(FirPhaseMax, phase);
        FirPhaseMin = std::min(FirPhaseMin, phase);
    }
}

// Tries each length at the tightest tolerances before loosening them, so a longer filter that fits
// closely wins over a shorter one that fits loosely. On success the global arrays hold the design
// of the returned length, which the drawing code relies on.
int FindFirOrder(int type, int sampleRate, int m, float f1, float a1, float f2, float a2, float f3,
                 float a3) {
    m = std::clamp(m, 2, kFirMaxColumns);
    const bool band = type == kFirBandPass || type == kFirBandStop;
    // The band types test only the upper transition, at f2 and f3; f1 serves there as the lower
    // edge of the ideal response, and a1 is not read.
    const float passF = band ? f2 : f1, passA = band ? a2 : a1;
    const float stopF = band ? f3 : f2, stopA = band ? a3 : a2;
    const int k = columnOf(passF, sampleRate, m);
    const int s = columnOf(stopF, sampleRate, m);
    const float* a = FirAmplitudeDb.data();
    const bool stopAbove = type == kFirLowPass || type == kFirBandPass;
    for (int tp = 1; tp <= 5; ++tp)
        for (int ts = 5; ts <= 10; ++ts)
            for (int n = 3; n <= 99; n += 2) {
                FirIdealImpulse(type, sampleRate, n, f1, f2);
                ApplyWindow(FirWindowKind, n);
                FirAmplitudeResponse(n, m, true);
                int j = 0;
                if (stopAbove) {
                    // The first dip of the response above the pass-band edge.
                    j = k > m - 2 ? k : m - 1;
                    for (int t = std::max(k, 1); t <= m - 2; ++t)
                        if (a[t - 1] > a[t] && a[t] <= a[t + 1]) {
                            j = t;
                            break;
                        }
                } else {
                    // Mirror case: walks down from the pass edge to the nearest dip, and takes
                    // column 0 when there is none.
                    j = k < 1 ? k : 0;
                    for (int t = std::min(k, m - 2); t >= 1; --t)
                        if (a[t - 1] >= a[t] && a[t] < a[t + 1]) {
                            j = t;
                            break;
                        }
                }
                // A pass level of -3 dB is met from -4 to -2 while tp is 1 and from -8 to 2 when
                // it reaches 5. The dip test keeps the stop corner on the slope next to the pass
                // band, so a side lobe that happens to have the right level does not count.
                const bool edgesMet = std::fabs(a[k] - passA) <= tp && std::fabs(a[s] - stopA) <= ts;
                if (edgesMet && (stopAbove ? j >= s : s >= j)) return n <= 98 ? n : 0;
            }
    return 0;
}

void RunFirOrderSearch() {
    const std::array<TSchemePoint, 5>& p = SchemePoints;
    const TSchemePoint none{};
    const TSchemePoint* order[3] = {&p[3], &p[4], &none};
    switch (FirFilterType) {
        case kFirHighPass:
            order[0] = &p[4];
            order[1] = &p[3];
            break;
        // The two ideal edges come first: P1 and P3 for the band pass, P0 and P4 for the band
        // stop. The second point is also the pass corner and the third the stop corner.
        case kFirBandPass:
            order[0] = &p[1];
            order[1] = &p[3];
            order[2] = &p[4];
            break;
        case kFirBandStop:
            order[0] = &p[0];
            order[1] = &p[4];
            order[2] = &p[3];
            break;
        default:
            break;
    }
    FirOrder = FindFirOrder(FirFilterType, FirSampleRate, FirPlotWidth, order[0]->f, order[0]->level,
                            order[1]->f, order[1]->level, order[2]->f, order[2]->level);
}

// Repeats the initial values of the definitions above, so a changed default has to be changed in
// both places.
void ResetFirDesign() {
    FirSampleRate = 500;
    FirFilterType = kFirLowPass;
    FirWindowKind = kFirBlackman;
    FirOrder = 0;
    FirIdealTaps.fill(0);
    FirWindowTaps.fill(0);
    FirTaps.fill(0);
    FirAmplitudeDb.fill(0);
    FirPhaseDeg.fill(0);
    FirPhaseMax = 0;
    FirPhaseMin = 0;
    SchemePoints = {};
    FirPlotWidth = 472;
    FirPlotHeight = 165;
}

}  // namespace qor
