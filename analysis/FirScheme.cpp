/*
 * Keeps the five shared SchemePoints consistent, whether they are set from a filter type's
 * defaults or moved with the mouse. Defaults start from frequency and level and derive the pixel,
 * while a drag starts from the pixel and derives frequency and level. Both directions read the
 * current plot size and sample rate. A drag records the spacing around P2 once, and each move then
 * rewrites the dragged point together with its partners.
 */
#include "analysis/FirScheme.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qor {

namespace {

double halfRate() {
    return FirSampleRate / 2.0;
}

// Truncates towards zero and clamps to the 16-bit range, because casting a double outside it is
// undefined. NaN is unequal to itself and becomes 0.
int16_t pixel(double value) {
    if (!(value == value)) return 0;
    return static_cast<int16_t>(std::fmax(-32768.0, std::fmin(32767.0, std::trunc(value))));
}

bool isBand() {
    return FirFilterType == kFirBandPass || FirFilterType == kFirBandStop;
}

// Column and row of a point follow from its frequency and level; frequency and level from its place.
void takePlace(int index, int x, int y) {
    TSchemePoint& p = SchemePoints[static_cast<size_t>(index)];
    p.x = pixel(x);
    p.y = pixel(y);
    // Read from the stored place, not from the arguments, so that frequency and level match a
    // clamped coordinate.
    p.f = SchemeColumnToFrequency(p.x);
    p.level = SchemeRowToLevel(p.y);
}

}  // namespace

float SchemeColumnToFrequency(int x) {
    return FirPlotWidth > 0 ? static_cast<float>(x * halfRate() / FirPlotWidth) : 0.0f;
}

int SchemeFrequencyToColumn(float f) {
    return pixel(f / halfRate() * FirPlotWidth);
}

float SchemeRowToLevel(int y) {
    if (FirPlotHeight <= 0) return FirDbBottom;
    return static_cast<float>(FirDbBottom + (FirDbTop - FirDbBottom) *
                                                static_cast<double>(FirPlotHeight - y) / FirPlotHeight);
}

// Rows count down from the top. At a height of 300, -3 dB is 137 dB above the bottom edge, so the
// row is 300 - 274 = 26.
int SchemeRowOfLevel(float level) {
    return pixel(FirPlotHeight -
                 (level - FirDbBottom) * static_cast<double>(FirPlotHeight) / (FirDbTop - FirDbBottom));
}

void PlaceSchemePoint(int index, float f, float level) {
    TSchemePoint& p = SchemePoints[static_cast<size_t>(index)];
    p.f = f;
    p.level = level;
    p.x = pixel(SchemeFrequencyToColumn(f));
    p.y = pixel(SchemeRowOfLevel(level));
}

void FirstShowingScheme() {
    PlaceSchemePoint(3, std::trunc(FirSampleRate * 0.2 / 2), -3);
    PlaceSchemePoint(4, std::trunc(FirSampleRate * 0.25 / 2), -30);
}

void DefaultSchemeOf(int type) {
    struct TCorner {
        int Index;
        double Factor;
        float Level;
    };
    static const std::vector<TCorner> schemes[] = {
        {{3, 0.2, -3}, {4, 0.3, -30}},
        {{3, 0.45, -30}, {4, 0.55, -3}},
        {{0, 0.3, -30}, {1, 0.4, -3}, {2, 0.5, -3}, {3, 0.6, -3}, {4, 0.7, -30}},
        {{0, 0.35, -3}, {1, 0.4, -30}, {2, 0.5, -30}, {3, 0.6, -30}, {4, 0.65, -3}},
    };
    if (type < 0 || type > 3) return;
    for (const TCorner& c : schemes[type])
        PlaceSchemePoint(c.Index, static_cast<float>(std::trunc(FirSampleRate * c.Factor / 2)), c.Level);
}

int SchemePointAt(int x, int y) {
    int found = -1;
    for (int i = 0; i < 5; ++i) {
        const TSchemePoint& p = SchemePoints[static_cast<size_t>(i)];
        // Strictly below 4, so a point 3 pixels away still counts. All five points are tested
        // whatever the filter type.
        if (std::abs(x - p.x) < 4 && std::abs(y - p.y) < 4) found = i;
    }
    return found;
}

TSchemeDrag StartSchemeDrag(int x, int y) {
    TSchemeDrag drag;
    drag.Index = SchemePointAt(x, y);
    drag.HalfPass = SchemePoints[3].x - SchemePoints[2].x;
    drag.HalfStop = SchemePoints[4].x - SchemePoints[2].x;
    return drag;
}

void MoveSchemePoint(const TSchemeDrag& drag, int x, int y) {
    if (drag.Index < 0 || drag.Index > 4) return;
    takePlace(drag.Index, x, y);
    if (!isBand()) return;
    // Mirror axis for the side points: with P2 at column 200, dragging P1 to 150 puts P3 at 250.
    const int centre = SchemePoints[2].x;
    auto& p = SchemePoints;
    switch (drag.Index) {
        case 0:
            takePlace(4, 2 * centre - x, y);
            break;
        case 4:
            takePlace(0, 2 * centre - x, y);
            break;
        case 1:
            takePlace(3, 2 * centre - x, y);
            // P2 keeps its column but takes the new row, so P1, P2 and P3 stay on one level.
            takePlace(2, p[2].x, y);
            break;
        case 3:
            takePlace(1, 2 * centre - x, y);
            takePlace(2, p[2].x, y);
            break;
        case 2:
            takePlace(1, x - drag.HalfPass, y);
            takePlace(3, x + drag.HalfPass, y);
            // The outer points follow sideways only and keep their own row, using the spacing from
            // the start of the drag.
            takePlace(0, x - drag.HalfStop, p[0].y);
            takePlace(4, x + drag.HalfStop, p[4].y);
            break;
        default:
            break;
    }
}

std::string SchemePointText(int index) {
    if (index < 0 || index > 4) return {};
    char text[64];
    const TSchemePoint& p = SchemePoints[static_cast<size_t>(index)];
    std::snprintf(text, sizeof text, "%.0fHz,%.1fdb", p.f, p.level);
    return text;
}

}  // namespace qor
