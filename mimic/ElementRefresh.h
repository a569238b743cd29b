#pragma once
// Bringing elements up to date with the live frame image, and the two drawing routines of the screen's
// off-screen surface, as plain functions a test can reach without a window.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mimic/MimicElements.h"

class QPainter;

namespace qor {

// Sets the shown state of one element from its bound value; true when anything shown changed (only
// then does its control need repainting). Static kinds and unbound kinds are left alone.
bool RefreshElement(TMimicElement& element, const uint8_t* image, size_t imageLength);

// Refreshes every element of the model in the screen's fixed order; returns the changed elements.
std::vector<TMimicElement*> RefreshScreen(TMimicScreenModel& model, const uint8_t* image, size_t imageLength);

// The text of a string switch for a number: the first of Strings[0..6] whose compare value equals it
// exactly, else Strings[7].
const std::string& SwitchText(const TMimicElement& element, float number);

struct TPoint32 {
    int32_t x = 0, y = 0;
    bool operator==(const TPoint32&) const = default;
};

// The polyline of a circle: radius (X2 - X1) div 2 around (X1 + r, Y1 + (Y2 - Y1) div 2), 362 points
// starting at the bottom.
std::vector<TPoint32> EllipseAPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void EllipseA(QPainter& painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A raised panel: two grey outlines, a light one, and the face filled inside.
void DrawPanel(QPainter& painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace qor
