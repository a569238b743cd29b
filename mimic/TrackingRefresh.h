#pragma once
// The strip-tracking elements in a refresh cycle: the trace-id table, the tracking shapes and circles, the
// line summaries and the zone displays. Each step sets the element's kept state and the texts, bars and
// panels it shows (its owned labels); the drawing surface paints them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mimic/MimicElements.h"

namespace qor {

// The coil id of two channel words: capital hexadecimal digits of the one word when the other is below
// 0.1, else the decimal digits of high x 65536 + low; then "00"; at most 10 characters.
std::string CoilIdText(double high, double low);

// Reads every entry's trace id and coil id.
void RefreshTraceIdTable(TMimicScreenModel& model, const uint8_t* image, size_t imageLength);
// The coil id of the first entry, group by group, whose trace id equals the argument; empty when none.
std::string CoilIdFromTraceId(const TMimicScreenModel& model, int32_t traceId);

// One tracking shape or circle of the list at the slot (the slot before it gives FM and DC shapes their
// trace id); nothing for other kinds.
void RefreshTrackingShape(TMimicScreenModel& model, MimicKind kind, size_t slot, const uint8_t* image,
                          size_t imageLength);
// A line summary (LabelTraceIdA or B) from the shapes of its line refreshed before it.
void RefreshLineSummary(TMimicScreenModel& model, TMimicElement& e, const uint8_t* image, size_t imageLength);
// A B zone display: every zone's values, and its texts, bars and boxes.
void RefreshZoneDisplay(const TMimicScreenModel& model, TMimicElement& e, const uint8_t* image,
                        size_t imageLength);

// Screen x of a line position: WholeLeft + trunc(p x PixelsPerUnit).
int LineX(const TMimicElement& e, float position);

}  // namespace qor
