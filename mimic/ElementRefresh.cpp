/*
 * Brings a mimic screen up to date from the live frame image and draws two simple shapes.
 * RefreshScreen walks the model kind by kind, passes value-bound elements to RefreshElement and
 * tracking elements to the tracking routines, and returns the elements to repaint. RefreshElement
 * reads its channel through FormatChannelValueFromFrame, turns the text or number into shown state
 * and learns from Assign whether anything changed.
 */
#include "mimic/ElementRefresh.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "mimic/FrameValues.h"
#include "mimic/TrackingRefresh.h"
#include "model/ConfigurationSnapshot.h"

namespace qor {
namespace {

// The result tells the caller whether a repaint is due: storing an equal value counts as no
// change.
template <typename T>
bool Assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

// Red sits in the lowest byte: 0xC8D0D4 gives red 212, green 208 and blue 200.
QColor FromBgr(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

}  // namespace

// NaN equals no compare value and so ends at Strings[7]. The result refers into the element, so it
// must not outlive the element's strings.
const std::string& SwitchText(const TMimicElement& element, float number) {
    for (int i = 0; i < 7; ++i)
        if (number == element.Values[i]) return element.Strings[i];
    return element.Strings[7];
}

bool RefreshElement(TMimicElement& e, const uint8_t* image, size_t imageLength) {
    const auto kind = static_cast<MimicKind>(e.Bound.ElementKind);
    switch (kind) {
        case MimicKind::LabeledEditA:
        case MimicKind::ShapeA:
        case MimicKind::RectangleA:
        case MimicKind::RectangleB:
        case MimicKind::RectangleC:
        case MimicKind::EditA:
        case MimicKind::ButtonA:
        case MimicKind::CheckBoxA:
        case MimicKind::RadioButtonA:
        case MimicKind::LineA:
            break;
        default:
            return false;
    }
    // A channel that cannot be read gives empty text and 0: text fields go blank, colours fall to
    // FalseColor, boxes uncheck, and a string switch looks up 0 like any other number.
    float number = 0;
    const std::string text =
        FormatChannelValueFromFrame(image, imageLength, e.Bound.Port, e.Bound.Channel, e.Bound.dec, number);
    // Zero, negative numbers and NaN all count as not positive.
    const bool positive = number > 0.0f;
    switch (kind) {
        case MimicKind::LabeledEditA:
            return Assign(e.ShownText, text);
        case MimicKind::ShapeA:
        case MimicKind::RectangleA:
        case MimicKind::RectangleB:
        case MimicKind::ButtonA:
            return Assign(e.ShownColor, positive ? e.TrueColor : e.FalseColor);
        case MimicKind::RectangleC:
            return Assign(e.ShownText, SwitchText(e, number));
        case MimicKind::EditA: {
            // The text result is kept first and the colour assigned before the "or", so that
            // short-circuiting cannot skip either update.
            const bool changed = Assign(e.ShownText, text);
            return Assign(e.ShownColor, e.Color) || changed;
        }
        case MimicKind::CheckBoxA:
            return Assign(e.Checked, positive);
        case MimicKind::RadioButtonA: {
            // Truncated toward zero, remainder with the number's sign; an index outside the items selects
            // nothing.
            const double truncated = std::trunc(static_cast<double>(number));
            // With enough items, 10.7 becomes 10 and selects item 2; -3.5 becomes -3 and ends as
            // -1. NaN and infinity are caught beforehand because converting a NaN remainder to int
            // is undefined.
            int index = std::isfinite(truncated) ? static_cast<int>(std::fmod(truncated, 8.0)) : -1;
            if (index < 0 || index >= static_cast<int>(e.Items.size())) index = -1;
            return Assign(e.ItemIndex, index);
        }
        case MimicKind::LineA:
            return Assign(e.LineValue, positive);
        default:
            return false;
    }
}

std::vector<TMimicElement*> RefreshScreen(TMimicScreenModel& model, const uint8_t* image,
                                          size_t imageLength) {
    // Every value of the refresh is found in one table, the one the readers fill the image by.
    const TConfigurationRound configuration;
    // The tracking shapes look coil ids up in the table of the same cycle, and the line summaries
    // summarise the shapes of the same cycle.
    static const MimicKind kOrder[] = {
        MimicKind::RMTraceB,      MimicKind::FMTraceB,      MimicKind::DCTraceB,
        MimicKind::LabeledEditA,  MimicKind::ShapeA,        MimicKind::RMTraceShapeA,
        MimicKind::RMTraceShapeB, MimicKind::FMTraceShapeA, MimicKind::FMTraceShapeB,
        MimicKind::DCTraceShapeA, MimicKind::DCTraceShapeB, MimicKind::CircleA,
        MimicKind::LabelTraceIdA, MimicKind::LabelTraceIdB, MimicKind::RectangleA,
        MimicKind::RectangleB,    MimicKind::RectangleC,    MimicKind::EditA,
        MimicKind::ButtonA,       MimicKind::CheckBoxA,     MimicKind::RadioButtonA,
        MimicKind::LineA,         MimicKind::CircleB};
    RefreshTraceIdTable(model, image, imageLength);
    std::vector<TMimicElement*> changed;
    for (MimicKind kind : kOrder) {
        TElementSlots& slots = model.list(kind);
        for (size_t slot = 0; slot < slots.size(); ++slot) {
            TMimicElement* element = slots[slot].get();
            if (!element) continue;
            const auto code = static_cast<uint8_t>(kind);
            // Kind codes below 50 take the bound-value path and are reported only on a change; the
            // tracking routines below handle the other codes.
            if (code < 50) {
                if (RefreshElement(*element, image, imageLength)) changed.push_back(element);
                continue;
            }
            // Tracking elements move and relabel nearly every cycle: they are always repainted.
            if (kind == MimicKind::LabelTraceIdA || kind == MimicKind::LabelTraceIdB)
                RefreshLineSummary(model, *element, image, imageLength);
            else if (kind == MimicKind::RMTraceB || kind == MimicKind::FMTraceB ||
                     kind == MimicKind::DCTraceB)
                RefreshZoneDisplay(model, *element, image, imageLength);
            else
                RefreshTrackingShape(model, kind, slot, image, imageLength);
            changed.push_back(element);
        }
    }
    return changed;
}

std::vector<TPoint32> EllipseAPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Only the width sets the radius; the height merely places the centre. For (0, 0, 10, 20) the
    // radius is 5 and the centre (5, 10), so the points begin at (5, 15).
    const int32_t r = (x2 - x1) / 2;
    const int32_t cx = x1 + r;
    const int32_t cy = y1 + (y2 - y1) / 2;
    std::vector<TPoint32> points;
    points.reserve(362);
    // The loop's first point repeats this one and its last returns to it, which closes the
    // outline.
    points.push_back({cx, cy + r});
    for (int i = 0; i <= 360; ++i) {
        const double t = i * std::numbers::pi / 180.0;
        points.push_back({static_cast<int32_t>(std::nearbyint(cx + r * std::sin(t))),
                          static_cast<int32_t>(std::nearbyint(cy + r * std::cos(t)))});
    }
    return points;
}

void EllipseA(QPainter& painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const std::vector<TPoint32> points = EllipseAPoints(x1, y1, x2, y2);
    for (size_t i = 1; i < points.size(); ++i)
        painter.drawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

void DrawPanel(QPainter& painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    auto outline = [&painter](int32_t a, int32_t b, int32_t c, int32_t d) {
        const QPoint corners[5] = {{a, b}, {c, b}, {c, d}, {a, d}, {a, b}};
        painter.drawPolyline(corners, 5);
    };
    painter.setPen(QPen(FromBgr(0x808080), 1));
    outline(x1, y1, x2, y2);
    outline(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    // Drawn last of the three, the light outline covers the outer grey's top and left edges and
    // the inner grey's right and bottom ones. Grey stays visible at x2 and y2 and just inside the
    // top and left.
    painter.setPen(QPen(FromBgr(0xFEFEFE), 1));
    outline(x1, y1, x2 - 1, y2 - 1);
    // QRect takes both corners as included, so a panel from 0 to 10 is filled from 2 to 7. A panel
    // less than 5 across in either direction gets outlines only.
    if (x2 - 2 > x1 + 2 && y2 - 2 > y1 + 2)
        painter.fillRect(QRect(QPoint(x1 + 2, y1 + 2), QPoint(x2 - 3, y2 - 3)), FromBgr(0xC8D0D4));
}

}  // namespace qor
