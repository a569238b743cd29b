/*
 * Computes what the tracking elements of a mimic screen show from one frame image.
 * RefreshTraceIdTable fills the table of trace and coil ids that the shapes and zones look their
 * coil ids up in, so it has to run before them. RefreshTrackingShape then updates one shape's
 * strip position, speed and identity, and RefreshLineSummary joins the shapes of a line into
 * strips kept in the model's tracking tables, so it needs shapes already refreshed. Results stay
 * in the elements as texts, colours and pixel positions. Several steps compare with values left by
 * the refresh before, so the order of reading and storing matters.
 */
#include "mimic/TrackingRefresh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mimic/FrameValues.h"

namespace qor {
namespace {

constexpr uint32_t kDimText = 0xC0C0C0;  // RGB(192, 192, 192)

// Borrows the caller's image for the length of one refresh; it must not be stored in an element.
struct TFrame {
    const uint8_t* image;
    size_t length;
};

// The value of channel `channel` of the connection numbered `connection`.
float Value(const TFrame& f, int32_t connection, int16_t channel, int decimals, std::string* text = nullptr) {
    float number = 0;
    std::string shown = FormatChannelValueFromFrame(f.image, f.length, connection, channel,
                                                    static_cast<uint8_t>(decimals), number);
    // The text is optional, for callers that need just the number.
    if (text) *text = std::move(shown);
    return number;
}

float Value(const TFrame& f, const TChannelRef& r, int decimals, std::string* text = nullptr) {
    return Value(f, r.Port, r.Channel, decimals, text);
}

float BoundValue(const TFrame& f, const TMimicElement& e, int decimals, std::string* text = nullptr) {
    return Value(f, e.Bound.Port, e.Bound.Channel, decimals, text);
}

// Converting an out-of-range double to an integer is undefined in C++, so the value is clamped
// first and NaN or infinity becomes 0. -2.7 gives -2 and 3e9 gives 2147483647.
int32_t TruncInt(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// A pixel coordinate or width from a scaled plant position. Far outside any screen it is held at +-2^24, so
// the sums the drawing forms from it (left + width) stay inside int.
int32_t PixelInt(double value) {
    constexpr double kFarOutside = 16777216.0;
    if (!std::isfinite(value)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), -kFarOutside, kFarOutside));
}

std::string Format(const char* format, double value) {
    // The largest float with two decimals takes 43 characters with its sign, which fits; snprintf
    // would cut anything longer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string Fixed2(double value) {
    return Format("%.2f", value);
}

// "<prefix>v1, v2, ..." of the values, each made by the formatter.
template <typename Strips, typename Formatter>
std::string Joined(const std::string& prefix, const Strips& strips, Formatter formatter) {
    std::string text = prefix;
    for (size_t i = 0; i < strips.size(); ++i) text += (i ? ", " : "") + formatter(strips[i]);
    return text;
}

TOwnedLabel Text(int left, int top, std::string text, uint32_t colour) {
    return TOwnedLabel{left, top, 0, 0, std::move(text), colour, TOwnedLabel::Plain};
}

// The x ends may come in either order: 300 and 250 give left 250 and width 50, so a head behind
// its tail still has a drawable bar. y1 must be the upper edge.
TOwnedLabel Bar(int x1, int y1, int x2, int y2, uint32_t colour) {
    return TOwnedLabel{std::min(x1, x2), y1, std::abs(x2 - x1), y2 - y1, "", colour, TOwnedLabel::Bar};
}

// Unlike Bar, the corners are not sorted, so x1 must be the left one for a width that is not
// negative.
TOwnedLabel Panel(int x1, int y1, int x2, int y2, std::string caption) {
    return TOwnedLabel{x1, y1, x2 - x1, y2 - y1, std::move(caption), 0, TOwnedLabel::Panel};
}

// The texts, bar and zone box an FM or DC shape shows (the B variants paint them, the A variants move
// their labels and bar).
void ShowZoneShape(TMimicElement& e, bool variantA) {
    const std::string texts[6] = {std::to_string(e.CurTraceId), e.CurCoilId,          Fixed2(e.CurSpeed),
                                  Fixed2(e.CurHeadPos),         Fixed2(e.CurTailPos), Fixed2(e.CurLen)};
    if (variantA) {
        // Slots 0 to 5 are the texts and 6 is the bar; with fewer labels there is nothing to move
        // yet, though the element's values are already updated.
        if (e.Labels.size() < 7) return;
        for (int i = 0; i < 6; ++i) e.Labels[i].Text = texts[i];
        // Head and tail of these shapes count from the zone's start, hence the added ZoneLeftPos.
        // With WholeLeft 10, 4 pixels per unit, zone start 100 and tail 2, the bar begins at 418.
        e.Labels[6].Left = LineX(e, e.ZoneLeftPos + e.CurTailPos);
        e.Labels[6].Width = PixelInt(e.CurLen * e.PixelsPerUnit);
        return;
    }
    // The B variant rebuilds its list on each refresh; without the clear it would grow by eight
    // labels a time. The texts run from Top - 75 to Top - 15, the bar lies just above Top and the
    // zone box just below.
    e.Labels.clear();
    const int tx = LineX(e, e.ZoneLeftPos);
    for (int i = 0; i < 6; ++i) e.Labels.push_back(Text(tx, e.Top - 75 + 12 * i, texts[i], kDimText));
    e.Labels.push_back(Bar(LineX(e, e.ZoneLeftPos + e.CurTailPos), e.Top - 3,
                           LineX(e, e.ZoneLeftPos + e.CurHeadPos), e.Top, e.TrueColor));
    e.Labels.push_back(Panel(tx, e.Top, tx + PixelInt(e.ZoneLen * e.PixelsPerUnit), e.Top + 14, e.ZoneName));
}

// The trace id a shape takes when its strip arrives: that of the shape before it on the line, or its own
// channel's in the first slot (and when the slot before it is empty).
int32_t ArrivingTraceId(const TElementSlots& slots, size_t slot, float trace) {
    // Takes what the neighbour holds at this moment, so the id handed on depends on the order in
    // which the caller refreshes the slots.
    if (slot > 0 && slot - 1 < slots.size() && slots[slot - 1]) return slots[slot - 1]->CurTraceId;
    return TruncInt(trace);
}

// Reads head, tail, trace id and speed, then updates the identity and the drawing. Head and tail
// are positions along the whole line here, not within the zone as for FM and DC, so LineX gets
// them without ZoneLeftPos. The A variant formats with fixed decimals, the B variant with those of
// each binding.
void RefreshRM(TMimicScreenModel& model, TMimicElement& e, const TFrame& f, bool variantA) {
    std::string traceText, speedText, headText, tailText;
    const float head = BoundValue(f, e, variantA ? 2 : e.Bound.dec, &headText);
    const float tail = Value(f, e.TailPos, variantA ? 2 : e.TailPos.dec, &tailText);
    const float trace = Value(f, e.TraceId, variantA ? 0 : e.TraceId.dec, &traceText);
    const float speed = Value(f, e.Speed, variantA ? 2 : e.Speed.dec, &speedText);
    e.CurHeadPos = head;
    e.CurTailPos = tail;
    e.CurLen = head - tail;
    e.CurSpeed = speed;
    // A strip on the way keeps its identity while its trace channel reads 0.
    if (e.CurLen <= 0.01f || trace >= 1.0f) {
        // With no strip present the id follows the channel down to 0, so the strip that has left
        // does not lend its id to the next one.
        e.CurTraceId = TruncInt(trace);
        e.CurCoilId = CoilIdFromTraceId(model, e.CurTraceId);
    }
    if (variantA) {
        e.ShownLeft = LineX(e, e.CurTailPos);
        e.ShownWidth = PixelInt(e.CurLen * e.PixelsPerUnit);
        // Cuts the bar at the right end of the line: left 900 and width 200 with WholeRight 1000
        // leave a width of 100.
        if (static_cast<long long>(e.ShownLeft) + e.ShownWidth > e.WholeRight)
            e.ShownWidth = e.WholeRight - e.ShownLeft;
        if (e.Labels.size() < 7) return;
        // Without a strip the labels rest at the zone's left edge. The colour has its own smaller
        // threshold, so at length 0.05 they already rest there but still have TrueColor.
        const int left = e.CurLen < 0.1f ? LineX(e, e.ZoneLeftPos) : e.ShownLeft;
        const std::string texts[7] = {e.ZoneName, traceText, e.CurCoilId,     speedText,
                                      headText,   tailText,  Fixed2(e.CurLen)};
        const uint32_t colour = e.CurLen < 0.01f ? kDimText : e.TrueColor;
        for (int i = 0; i < 7; ++i) {
            e.Labels[i].Left = left;
            e.Labels[i].Text = texts[i];
            e.Labels[i].Color = colour;
        }
        return;
    }
    // An absent strip has no useful tail position, so its texts go to the zone's start in the dim
    // colour.
    const bool absent = e.CurLen <= 0.001f;
    const uint32_t colour = absent ? kDimText : e.TrueColor;
    const int tx = absent ? LineX(e, e.ZoneLeftPos) : LineX(e, e.CurTailPos);
    const std::string texts[7] = {e.ZoneName,         std::to_string(e.CurTraceId), e.CurCoilId,
                                  Fixed2(e.CurSpeed), Fixed2(e.CurHeadPos),         Fixed2(e.CurTailPos),
                                  Fixed2(e.CurLen)};
    // Rebuilt from nothing: seven texts from Top - 84 to Top - 12, the bar in the three pixels
    // from Top and the zone box under it.
    e.Labels.clear();
    for (int i = 0; i < 7; ++i) e.Labels.push_back(Text(tx, e.Top - 84 + 12 * i, texts[i], colour));
    e.Labels.push_back(Bar(LineX(e, e.CurTailPos), e.Top, LineX(e, e.CurHeadPos), e.Top + 3, e.TrueColor));
    const int zx = LineX(e, e.ZoneLeftPos);
    e.Labels.push_back(
        Panel(zx, e.Top + 3, zx + PixelInt(e.ZoneLen * e.PixelsPerUnit), e.Top + 17, e.ZoneName));
}

// The bound value gives the covered length, scaled by ZoneLen in the A variant and by the
// binding's factor in the B variant. LR then decides at which end of the zone that length lies.
// The slot must hold an element; RefreshTrackingShape checks that.
void RefreshFM(TMimicScreenModel& model, const TElementSlots& slots, size_t slot, const TFrame& f,
               bool variantA) {
    TMimicElement& e = *slots[slot];
    const float v = BoundValue(f, e, e.Bound.dec);
    const float lr = Value(f, e.LR, e.LR.dec);
    const float trace = Value(f, e.TraceId, e.TraceId.dec);
    e.CurSpeed = Value(f, e.Speed, e.Speed.dec);
    e.CurLen = v * (variantA ? e.ZoneLen : e.Bound.factor);
    // The identity is taken only when LR rises from below to above 0.5, and is kept until the next
    // rise. PrevLR must therefore be stored after this test, or no rise would be seen.
    if (lr > 0.5f && e.PrevLR < 0.5f) {
        e.CurTraceId = ArrivingTraceId(slots, slot, trace);
        e.CurCoilId = CoilIdFromTraceId(model, e.CurTraceId);
    }
    e.PrevLR = lr;
    // With ZoneLen 6 and length 3, a high LR puts the strip at 0 to 3, growing from the zone's
    // start, and a low LR at 3 to 6, running out at its end.
    if (lr > 0.5f) {
        e.CurHeadPos = e.CurLen;
        e.CurTailPos = 0;
    } else {
        e.CurHeadPos = e.ZoneLen;
        e.CurTailPos = e.ZoneLen - e.CurLen;
    }
    ShowZoneShape(e, variantA);
}

// Takes the speed from one of two channels, the identity on arrival, and the covered part of the
// zone from head and tail. CurLen is both input and result: it is read as the last refresh left it
// and replaced near the end.
void RefreshDC(TMimicScreenModel& model, const TElementSlots& slots, size_t slot, const TFrame& f,
               bool variantA) {
    TMimicElement& e = *slots[slot];
    const float head = BoundValue(f, e, e.Bound.dec);
    const float tail = Value(f, e.TailPos, e.TailPos.dec);
    const float trace = Value(f, e.TraceId, e.TraceId.dec);
    const float exitSpeed = Value(f, e.FMExitSpeed, e.FMExitSpeed.dec);
    const float stripSpeed = Value(f, e.StripTailSpeed, e.StripTailSpeed.dec);
    const float f7 = Value(f, e.F7LR, e.F7LR.dec);
    e.CurSpeed = f7 > 0.5f ? exitSpeed : stripSpeed;
    const float present = e.CurLen <= 0.001f ? 0.0f : 1.0f;  // the length of the cycle before
    // Because the length is one refresh old, so is the arrival: a shape that is empty in refresh 1
    // and covered in refresh 2 takes its id in refresh 3. Moving the length calculation above this
    // would change which trace value is picked up.
    if (present == 1.0f && e.PrevPresent < 0.5f) {
        e.CurTraceId = ArrivingTraceId(slots, slot, trace);
        e.CurCoilId = CoilIdFromTraceId(model, e.CurTraceId);
    }
    e.PrevPresent = present;
    // A head of 0 means the strip reaches the zone's end and the tail channel tells where it
    // starts. With ZoneLen 10, head 4 covers 0 to 4, head 0 with tail 7 covers 7 to 10, and head 0
    // with tail 10 leaves length 0, the empty zone.
    if (head <= 0.001f) {
        e.CurHeadPos = e.ZoneLen;
        e.CurTailPos = tail;
    } else {
        e.CurHeadPos = head;
        e.CurTailPos = 0;
    }
    e.CurLen = e.CurHeadPos - e.CurTailPos;
    ShowZoneShape(e, variantA);
}

void RefreshCircle(TMimicElement& e, const TFrame& f, bool variantA) {
    // A bound value above 0.1 counts as on; the A variant needs nothing but this colour.
    e.ShownColor = BoundValue(f, e, e.Bound.dec) <= 0.1f ? e.FalseColor : e.TrueColor;
    if (variantA) return;
    const double c = e.CenterPos * e.PixelsPerUnit + e.WholeLeft;
    e.ShownLeft = PixelInt(c - e.Width / 2.0);
    // Taken from the truncated right edge, so left plus width lands exactly on the pixel of that
    // edge.
    e.ShownWidth = PixelInt(c + e.Width / 2.0) - e.ShownLeft;
    // assign replaces the old label, so there is one name however often the circle is refreshed.
    e.Labels.assign(1, Text(PixelInt(c - 4), e.Top + e.Height / 2 - 8, e.DeviceName, kBlack));
}

// The shapes of a line's list, from slot 0 up to the first empty slot.
template <typename Visit>
void WalkLine(TElementSlots& shapes, Visit visit) {
    // Occupied is worked out here, just before the visit, and both strip searches rely on it. The
    // margin of 0.001 keeps rounding noise from counting as a strip. Shapes behind an empty slot
    // are not reached and keep their old Occupied.
    for (size_t i = 0; i < shapes.size() && shapes[i]; ++i) {
        TMimicElement& shape = *shapes[i];
        shape.Occupied = shape.CurHeadPos > shape.CurTailPos + 0.001f;
        visit(static_cast<int16_t>(i), shape);
    }
}

// FindRuns takes a negative FirstShape as a run not yet begun, so results of the last refresh have
// to go before a new search.
template <size_t N>
void ResetStrips(std::array<TLineStrip, N>& strips) {
    strips.fill(TLineStrip{});
}

// The two runs of occupied FM or DC shapes on a line.
void FindRuns(TElementSlots& shapes, std::array<TLineStrip, 2>& strips) {
    ResetStrips(strips);
    int k = 0;
    bool previousOccupied = false, stop = false;
    // Neighbouring occupied shapes form one run and the first free shape after them ends it.
    // Occupied slots 0, 1 and 3 give the runs 0 to 1 and 3 to 3; once a second run has ended,
    // later ones are ignored. The early return skips just this search, while WalkLine goes on
    // updating Occupied.
    WalkLine(shapes, [&](int16_t slot, TMimicElement& shape) {
        if (stop) return;
        if (shape.Occupied) {
            if (strips[k].FirstShape < 0) strips[k].FirstShape = slot;
            strips[k].LastShape = slot;
        } else if (previousOccupied) {
            if (k == 1)
                stop = true;
            else
                k = 1;
        }
        previousOccupied = shape.Occupied;
    });
    for (TLineStrip& strip : strips) {
        if (strip.LastShape < 0 || strip.FirstShape < 0) continue;
        const TMimicElement& last = *shapes[strip.LastShape];
        const TMimicElement& first = *shapes[strip.FirstShape];
        // The last shape of the run carries the strip's head, so it also gives the identity and
        // speed; the first one gives the tail.
        strip.TraceNo = last.CurTraceId;
        strip.CoilText = last.CurCoilId;
        strip.Speed = last.CurSpeed;
        // Zone positions become line positions: a first zone at 10 with tail 2 and a last zone at
        // 20 with head 3 give tail 12, head 23 and length 11.
        strip.Head = last.ZoneLeftPos + last.CurHeadPos;
        strip.Tail = first.ZoneLeftPos + first.CurTailPos;
        strip.Length = strip.Head - strip.Tail;
    }
}

void FindRMStrips(TElementSlots& shapes, std::array<TLineStrip, 4>& strips) {
    ResetStrips(strips);
    int k = -1;
    WalkLine(shapes, [&](int16_t, TMimicElement& shape) {
        if (!shape.Occupied) return;
        // Every occupied shape is a strip of its own here, without joining neighbours. The table
        // holds four, so a fifth occupied shape overwrites the last entry rather than running past
        // the array.
        if (k < 3) ++k;
        TLineStrip& strip = strips[k];
        strip.Head = 0;
        strip.Tail = 0;
        strip.TraceNo = shape.CurTraceId;
        strip.CoilText = shape.CurCoilId;
        strip.Speed = shape.CurSpeed;
        // Head and tail were just set to 0, so the maximum holds negative positions at 0: head 4
        // and tail -1.5 give a length of 4.
        strip.Head = std::max(strip.Head, shape.CurHeadPos);
        strip.Tail = std::max(strip.Tail, shape.CurTailPos);
        strip.Length = strip.Head - strip.Tail;
    });
}

// The A variant puts the trace ids in the element's own text and the rest in five existing labels.
// The B variant appends six lines, so its caller must have emptied Labels before.
template <size_t N>
void ShowStrips(TMimicElement& e, const std::array<TLineStrip, N>& strips, bool variantA) {
    auto traceNo = [](const TLineStrip& s) { return std::to_string(s.TraceNo); };
    auto coil = [](const TLineStrip& s) { return s.CoilText; };
    auto speed = [](const TLineStrip& s) { return Fixed2(s.Speed); };
    auto head = [](const TLineStrip& s) { return Fixed2(s.Head); };
    auto tail = [](const TLineStrip& s) { return Fixed2(s.Tail); };
    auto length = [](const TLineStrip& s) { return Fixed2(s.Length); };
    if (variantA) {
        e.ShownText = Joined("TraceId=", strips, traceNo);
        if (e.Labels.size() < 5) return;
        e.Labels[0].Text = Joined(" CoilId=", strips, coil);
        e.Labels[1].Text = Joined("  Speed=", strips, speed);
        e.Labels[2].Text = Joined("HeadPos=", strips, head);
        e.Labels[3].Text = Joined("TailPos=", strips, tail);
        e.Labels[4].Text = Joined("    Len=", strips, length);
        return;
    }
    const std::string lines[6] = {Joined("TraceId=", strips, traceNo), Joined("CoilId=", strips, coil),
                                  Joined("Speed=", strips, speed),     Joined("HeadPos=", strips, head),
                                  Joined("TailPos=", strips, tail),    Joined("Len=", strips, length)};
    for (int i = 0; i < 6; ++i) e.Labels.push_back(Text(e.Left, e.Top + 12 * i, lines[i], e.Font.Color));
}

}  // namespace

// Turns a position along the line into a screen x: WholeLeft 50 and 2.5 pixels per unit put
// position 40 at 150. The sum is formed in double and limited by PixelInt.
int LineX(const TMimicElement& e, float position) {
    return PixelInt(static_cast<double>(e.WholeLeft) + static_cast<double>(position) * e.PixelsPerUnit);
}

std::string CoilIdText(double high, double low) {
    char buffer[64];
    const long long h =
        static_cast<long long>(std::isfinite(high) ? std::clamp(std::trunc(high), -1e15, 1e15) : 0);
    const long long l =
        static_cast<long long>(std::isfinite(low) ? std::clamp(std::trunc(low), -1e15, 1e15) : 0);
    // When one word is 0 the other is printed in hexadecimal, otherwise both are joined into one
    // decimal number. High 0 and low 255 give "FF00", high 1 and low 5 give "6554100", and two
    // zeros give "000".
    if (high < 0.1)
        std::snprintf(buffer, sizeof buffer, "%llX00", static_cast<unsigned long long>(l));
    else if (low < 0.1)
        std::snprintf(buffer, sizeof buffer, "%llX00", static_cast<unsigned long long>(h));
    else
        std::snprintf(buffer, sizeof buffer, "%lld00", h * 65536 + l);
    // Ids are held to ten characters: high 40000 and low 1 make "262144000100", shown as
    // "2621440001".
    return std::string(buffer).substr(0, 10);
}

void RefreshTraceIdTable(TMimicScreenModel& model, const uint8_t* image, size_t imageLength) {
    const TFrame f{image, imageLength};
    for (TTraceIdCoilId& t : model.TraceIdCoilIdList)
        for (size_t j = 0; j < t.TraceIdValue.size(); ++j) {
            // Index j ties the parallel arrays together: the trace id and the coil id text of one
            // j belong to the same strip.
            t.TraceIdValue[j] =
                TruncInt(Value(f, t.TraceIdPort[j], static_cast<int16_t>(t.TraceIdChannel[j]), 0));
            const int32_t connection = t.CoilIdPort[j];
            const float high = Value(f, connection, static_cast<int16_t>(t.CoilIdHighChannel[j]), 0);
            const float low = Value(f, connection, static_cast<int16_t>(t.CoilIdLowChannel[j]), 0);
            t.CoilIdText[j] = CoilIdText(high, low);
        }
}

std::string CoilIdFromTraceId(const TMimicScreenModel& model, int32_t traceId) {
    // The first match in table order wins when an id occurs twice; an unknown id gives an empty
    // text. An id of 0 is looked up like any other and matches an entry whose channel reads 0.
    for (const TTraceIdCoilId& t : model.TraceIdCoilIdList)
        for (size_t j = 0; j < t.TraceIdValue.size(); ++j)
            if (t.TraceIdValue[j] == traceId) return t.CoilIdText[j];
    return {};
}

void RefreshTrackingShape(TMimicScreenModel& model, MimicKind kind, size_t slot, const uint8_t* image,
                          size_t imageLength) {
    TElementSlots& slots = model.list(kind);
    // The refresh functions dereference the slot without asking again, so empty or out-of-range
    // slots have to end here.
    if (slot >= slots.size() || !slots[slot]) return;
    const TFrame f{image, imageLength};
    // Kind numbers below 60 are treated as the A variants, so a new kind must be numbered to
    // match.
    const bool variantA = static_cast<uint8_t>(kind) < 60;
    switch (kind) {
        case MimicKind::RMTraceShapeA:
        case MimicKind::RMTraceShapeB:
            return RefreshRM(model, *slots[slot], f, variantA);
        case MimicKind::FMTraceShapeA:
        case MimicKind::FMTraceShapeB:
            return RefreshFM(model, slots, slot, f, variantA);
        case MimicKind::DCTraceShapeA:
        case MimicKind::DCTraceShapeB:
            return RefreshDC(model, slots, slot, f, variantA);
        case MimicKind::CircleA:
        case MimicKind::CircleB:
            return RefreshCircle(*slots[slot], f, variantA);
        default:
            return;
    }
}

// Sums up a line from the Cur values its shapes hold, reading just the eight named channels from
// the frame itself. ZoneName selects the line; for a name other than FM, DC or RM no strips are
// searched.
void RefreshLineSummary(TMimicScreenModel& model, TMimicElement& e, const uint8_t* image,
                        size_t imageLength) {
    const TFrame f{image, imageLength};
    const bool variantA = e.Bound.ElementKind == static_cast<uint8_t>(MimicKind::LabelTraceIdA);
    std::array<float, 8> values{};
    for (int n = 0; n < 8; ++n) values[n] = Value(f, e.Smallint[n], 0, &e.NamedTexts[n]);
    TTrackingTables& tables = model.Tracking;
    // Cleared before the strips are shown, since strips and named values are both appended below.
    if (!variantA) e.Labels.clear();
    const auto shapes = [&](MimicKind a, MimicKind b) -> TElementSlots& {
        return model.list(variantA ? a : b);
    };
    const std::string& line = e.ZoneName;
    if (line == "FM" || line == "DC") {
        const bool fm = line == "FM";
        auto& strips = fm ? tables.FMTrackingSlots : tables.DCTrackingSlots;
        FindRuns(fm ? shapes(MimicKind::FMTraceShapeA, MimicKind::FMTraceShapeB)
                    : shapes(MimicKind::DCTraceShapeA, MimicKind::DCTraceShapeB),
                 strips);
        ShowStrips(e, strips, variantA);
    } else if (line == "RM") {
        // A high set channel turns the latch on, and the clear channel turns it off when it falls
        // from above to below 0.5. The clearing comes second, so it wins when both happen in one
        // refresh. The latches live in the model and outlast the call.
        auto latch = [&](int16_t& held, int set, int clear) {
            if (values[set] > 0.5f) held = 1;
            if (values[clear] < 0.5f && e.PrevNamedValues[clear] > 0.5f) held = 0;
        };
        latch(tables.RMLatch1, 2, 3);
        latch(tables.RMLatch2, 6, 7);
        FindRMStrips(shapes(MimicKind::RMTraceShapeA, MimicKind::RMTraceShapeB), tables.TrackingSlots);
        ShowStrips(e, tables.TrackingSlots, variantA);
    }
    if (!variantA) {
        for (int n = 0; n < 8; ++n) {
            const std::string& name = e.Smallint[n].Name;
            // A nameless entry shows nothing but keeps its row, because the y position comes from
            // n.
            if (name.empty()) continue;
            std::string text;
            if (line == "RM") {
                text = name + "=" + e.NamedTexts[n];
                // Entries 2 and 6 are the set channels of the two latches, so the held state
                // follows their value, as in "name=0(1)" after the channel has dropped.
                if (n == 2) text += "(" + std::to_string(tables.RMLatch1) + ")";
                if (n == 6) text += "(" + std::to_string(tables.RMLatch2) + ")";
            } else {
                text = name + "=" + std::to_string(TruncInt(values[n]));
            }
            e.Labels.push_back(Text(e.Left + 180, e.Top + 12 * n, text, e.Font.Color));
        }
    }
    // Stored last, because the latches above need the values of the refresh before.
    e.PrevNamedValues = values;
}

// Rebuilds the labels of a zone display straight from the frame, without any shapes. The first two
// references of a zone are trace id and speed; the meaning of the other two depends on the
// element's kind. Coil ids come from the table, which must be up to date.
void RefreshZoneDisplay(const TMimicScreenModel& model, TMimicElement& e, const uint8_t* image,
                        size_t imageLength) {
    const TFrame f{image, imageLength};
    const auto kind = static_cast<MimicKind>(e.Bound.ElementKind);
    e.Labels.clear();
    for (TZone& z : e.Zones) {
        z.CurTraceId = TruncInt(Value(f, z.Refs[0], 0));
        z.CurCoilId = CoilIdFromTraceId(model, z.CurTraceId);
        z.CurSpeed = Value(f, z.Refs[1], 0);
        const float a = Value(f, z.Refs[2], 0), b = Value(f, z.Refs[3], 0);
        if (kind == MimicKind::RMTraceB) {
            z.CurHead = a;
            z.CurTail = b;
            z.CurLen = a - b;
        } else if (kind == MimicKind::FMTraceB) {
            // Here a is the covered share of the zone and b tells the end it lies at. Width 8 and
            // a 0.25 give length 2, at 6 to 8 when b is 0 and at 0 to 2 when b is 1.
            z.CurLen = a * z.Width;
            if (b <= 0.01f) {
                z.CurHead = z.Width;
                z.CurTail = z.Width - z.CurLen;
            } else {
                z.CurHead = z.CurLen;
                z.CurTail = 0;
            }
        } else {
            // Here a is the head and b the tail, and a head of 0 means the strip reaches the
            // zone's end: width 10 with a 0 and b 4 covers 4 to 10, with a 3 it covers 0 to 3.
            if (a <= 0.01f) {
                z.CurHead = z.Width;
                z.CurTail = b;
                z.CurLen = z.Width - b;
            } else {
                z.CurHead = a;
                z.CurTail = 0;
                z.CurLen = a;
            }
        }
        const int zx = LineX(e, z.Left);
        const int zw = PixelInt(z.Width * e.PixelsPerUnit);
        const std::string values[6] = {std::to_string(z.CurTraceId),
                                       z.CurCoilId,
                                       Fixed2(z.CurSpeed),
                                       Fixed2(z.CurHead),
                                       Fixed2(z.CurTail),
                                       Fixed2(z.CurLen)};
        if (kind == MimicKind::RMTraceB) {
            // RM positions count from the start of the line, so the tail is used as it is, while
            // the other kinds below add z.Left. The zone name takes the first row, which moves the
            // values, bar and box 12 pixels down.
            const bool absent = z.CurLen <= 0.001f;
            const int tx = absent ? zx : LineX(e, z.CurTail);
            const uint32_t colour = absent ? kDimText : e.TrueColor;
            e.Labels.push_back(Text(tx, e.Top, z.Name, colour));
            for (int i = 0; i < 6; ++i) e.Labels.push_back(Text(tx, e.Top + 12 * (i + 1), values[i], colour));
            e.Labels.push_back(
                Bar(LineX(e, z.CurTail), e.Top + 84, LineX(e, z.CurHead), e.Top + 87, e.TrueColor));
            e.Labels.push_back(Panel(zx, e.Top + 87, zx + zw, e.Top + 102, z.Name));
        } else {
            for (int i = 0; i < 6; ++i) e.Labels.push_back(Text(zx, e.Top + 12 * i, values[i], kDimText));
            e.Labels.push_back(Bar(LineX(e, z.Left + z.CurTail), e.Top + 72, LineX(e, z.Left + z.CurHead),
                                   e.Top + 75, e.TrueColor));
            e.Labels.push_back(Panel(zx, e.Top + 75, zx + zw, e.Top + 90, z.Name));
        }
    }
}

}  // namespace qor
