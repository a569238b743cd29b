/*
 * Fills strip-tracking elements and the trace-id table from the sections of a screen file.
 * ReadTrackingSection picks the keys by element kind. The small readers above it store geometry,
 * colours, line scale and channel references in the element, and the Place functions then turn
 * line positions into pixels and append the owned labels. Placement uses values already stored in
 * the element, so geometry, scale, zone and font must be read before it. ReadTraceIdTable works on
 * the model instead and builds lists of equal length for each entry, with unusable channels
 * replaced by 0.
 */
#include "mimic/TrackingSections.h"

#include <algorithm>
#include <cmath>

#include "mimic/MimicConverters.h"
#include "model/SafeParse.h"
#include "model/Systems.h"

namespace qor {
namespace {

// Pixels per line unit come from the two ends of the line: WholeLeft 100, WholeRight 900 and
// positions 0 to 400 give 800 / 400 = 2.
void ReadLineScale(const TScreenSection& r, TMimicElement& e) {
    e.WholeLeft = r.coordinate("WholeLeft", 0);
    e.WholeRight = r.coordinate("WholeRight", 0);
    e.WholeLeftPos = r.real("WholeLeftPos", 0.0f);
    e.WholeRightPos = r.real("WholeRightPos", 0.0f);
    const float span = e.WholeRightPos - e.WholeLeftPos;
    // A span of zero or less would divide by zero or mirror the line, so PixelsPerUnit then keeps
    // the value it had.
    if (span > 0) e.PixelsPerUnit = static_cast<float>(e.WholeRight - e.WholeLeft) / span;
}

// The name is a key prefix: "TailPos" reads TailPosPort and TailPosChannel, and with withName also
// TailPosName. The connection index is looked up once here from the port.
void ReadRef(const TScreenSection& r, const std::string& name, TChannelRef& ref, bool withName = false) {
    ref.Port = r.integer(name + "Port", 0);
    ref.ConnectionNo = FindConnectionIndex(ref.Port);
    ref.Channel = static_cast<int16_t>(r.integer(name + "Channel", 0));
    if (withName) ref.Name = r.text(name + "Name");
}

void ReadGeometry(const TScreenSection& r, TMimicElement& e) {
    e.Left = r.coordinate("Left", 0);
    e.Top = r.coordinate("Top", 0);
    e.Height = r.coordinate("Height", 0);
    e.Width = r.coordinate("Width", 0);
    // The shown place starts as the stored one. The Place functions overwrite it for elements that
    // sit on the line scale, so they have to run after this.
    e.ShownLeft = e.Left;
    e.ShownWidth = e.Width;
}

void ReadShapeLook(const TScreenSection& r, TMimicElement& e) {
    e.ShapeType = TextToShapeType(r.text("Shape"));
    e.BorderWidth = r.coordinate("BorderWidth", 1);
    e.BorderColor = r.colour("BorderColor", 0);
}

void ReadColours(const TScreenSection& r, TMimicElement& e) {
    e.TrueColor = r.colour("TrueColor", 0);
    e.FalseColor = r.colour("FalseColor", 0);
}

void ReadZone(const TScreenSection& r, TMimicElement& e) {
    e.ZoneName = r.text("ZoneName");
    e.ZoneLeftPos = r.real("ZoneLeftPos", 0.0f);
    e.ZoneLen = r.real("ZoneLen", 0.0f);
}

// Rounds toward zero, so 2.7 gives 2 and -2.7 gives -2; infinity and NaN give 0. The clamp comes
// before the cast because converting a double outside the range of long long is undefined.
int Trunc(double value) {
    if (!std::isfinite(value)) return 0;
    return MimicCoordinate(static_cast<long long>(
        std::clamp(std::trunc(value), double{-kMimicCoordinateLimit}, double{kMimicCoordinateLimit})));
}

TOwnedLabel Label(int left, int top, int width, int height, std::string text, uint32_t colour,
                  uint8_t look = TOwnedLabel::Plain) {
    return TOwnedLabel{left, top, width, height, std::move(text), colour, look};
}

// The zone panel below an RM shape and the seven labels stacked above it.
void PlaceRMLabels(TMimicElement& e) {
    const float p = e.PixelsPerUnit;
    // Line position to screen x: ZoneLeftPos 50 at 2 pixels per unit with WholeLeft 100 gives 200.
    const int left = Trunc(e.ZoneLeftPos * p) + e.WholeLeft;
    // The null entry stands for the zone name; the empty string at index 2 is a real, blank text.
    static const char* const kTexts[7] = {nullptr, "0", "", "0.0", "0.0", "0.0", "0.0"};
    // Tops run in steps of 11 from Top - 79 to Top - 13, so with Top 300 from 221 to 287. The
    // labels take indices 0 to 6 of e.Labels and the panel index 7.
    for (int i = 0; i < 7; ++i)
        e.Labels.push_back(
            Label(left, e.Top - 79 + 11 * i, 78, 21, kTexts[i] ? kTexts[i] : e.ZoneName, 0xC0C0C0));
    e.Labels.push_back(
        Label(left, e.Top + e.Height, Trunc(e.ZoneLen * p), 15, e.ZoneName, 0, TOwnedLabel::Panel));
    // Only the left edge moves to the zone; ShownWidth stays the shape's own width, unlike in
    // PlaceZoneShape.
    e.ShownLeft = left;
}

// The zone geometry of an FM or DC shape; the A variants also get their six labels and the bar.
void PlaceZoneShape(TMimicElement& e, bool withLabels) {
    const float p = e.PixelsPerUnit;
    // The shape covers its whole zone, so the stored Left and Width no longer decide what is
    // shown. This happens for the B variants too, before the early return.
    e.ShownWidth = Trunc(e.ZoneLen * p);
    e.ShownLeft = Trunc(e.ZoneLeftPos * p) + e.WholeLeft;
    if (!withLabels) return;
    // The line is told from Bound.ElementKind, not from a parameter, so that field must be set
    // before this call.
    const bool dc = e.Bound.ElementKind == static_cast<uint8_t>(MimicKind::DCTraceShapeA);
    static const char* const kFm[6] = {"0", "", "0.0", "0.0", "0.0", "0.0"};
    static const char* const kDc[6] = {"0000000", "0000000000", "0.0", "0.0", "0.0", "0.0"};
    for (int i = 0; i < 6; ++i) {
        // DC labels are as wide as the zone. FM labels are 50 wide for the first three and 78 for
        // the rest.
        const int width = dc ? e.ShownWidth : i < 3 ? 50 : 78;
        e.Labels.push_back(
            Label(e.ShownLeft, e.Top - 71 + 11 * i, width, dc ? 12 : 21, dc ? kDc[i] : kFm[i], 0xC8C8C8));
    }
    // The bar follows the six labels at index 6. It fills the 3 pixels directly above the shape
    // and starts 10 wide.
    e.Labels.push_back(Label(e.ShownLeft, e.Top - 3, 10, 3, "", e.TrueColor, TOwnedLabel::Bar));
}

void PlaceCircle(TMimicElement& e) {
    const float p = e.PixelsPerUnit;
    // CenterPos marks the middle, so half the width is taken off before rounding: 100 x 2 - 31 /
    // 2.0 = 184.5 gives 184, plus WholeLeft 50 makes 234.
    e.ShownLeft = Trunc(e.CenterPos * p - e.Width / 2.0) + e.WholeLeft;
    e.Labels.push_back(Label(e.ShownLeft, e.Top + e.Height / 2 - 8, e.Width, 15, e.DeviceName, e.Font.Color,
                             TOwnedLabel::Centred));
}

// Needs the font colour and the names of the Smallint references, so both are read first. The five
// value labels come first in e.Labels, then one label per reference.
void PlaceTraceIdLabels(TMimicElement& e) {
    static const char* const kValueTexts[5] = {"CoilId=", "Speed=", "HeadPos=", "TailPos=", "Len="};
    // The value labels start one pixel below the element and keep a one-pixel gap: Top 100 and
    // Height 20 give tops 121, 142 and so on to 205.
    int top = e.Top + e.Height + 1;
    for (const char* text : kValueTexts) {
        e.Labels.push_back(Label(e.Left, top, e.Width, e.Height, text, e.Font.Color));
        top += e.Height + 1;
    }
    // The second column starts again at the element's own top, 180 pixels to the right.
    top = e.Top;
    for (const TChannelRef& named : e.Smallint) {
        e.Labels.push_back(Label(e.Left + 180, top, e.Width, e.Height, named.Name, e.Font.Color));
        top += e.Height + 1;
    }
}

// Names of the four per-zone bindings of each line's zone displays.
const std::array<const char*, 4>& ZoneBindingNames(MimicKind kind) {
    static const std::array<const char*, 4> kRM = {"ZoneTraceId", "ZoneSpeed", "ZoneHeadPos", "ZoneTailPos"};
    static const std::array<const char*, 4> kFM = {"ZoneTraceId", "ZoneSpeed", "StripLen", "ZoneLR"};
    static const std::array<const char*, 4> kDC = {"ZoneTraceId", "ZoneSpeed", "StripHeadPos",
                                                   "StripTailPos"};
    switch (kind) {
        case MimicKind::RMTraceA:
        case MimicKind::RMTraceB:
            return kRM;
        case MimicKind::FMTraceA:
        case MimicKind::FMTraceB:
            return kFM;
        default:
            return kDC;
    }
}

// Lists in a section may differ in length; a missing field reads as empty instead of running past
// the end.
std::string Field(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? fields[index] : std::string();
}

// Each zone is built from the same index of several parallel lists: widths, names, and a port and
// a channel list for each of the four bindings. Refs keeps the order of ZoneBindingNames, so slots
// 2 and 3 mean different things on the three lines.
void ReadZoneDisplay(const TScreenSection& r, MimicKind kind, TMimicElement& e) {
    const auto& names = ZoneBindingNames(kind);
    const std::vector<std::string> widths = SplitScreenList(r.text("ZoneWidth"));
    std::array<std::vector<std::string>, 4> ports, channels;
    // The longest of all lists bounds the zone count: ZoneNum 5 with lists of at most 3 fields
    // makes 3 zones, and a negative ZoneNum makes none.
    size_t longest = widths.size();
    for (int b = 0; b < 4; ++b) {
        ports[b] = SplitScreenList(r.text(std::string(names[b]) + "_Port"));
        channels[b] = SplitScreenList(r.text(std::string(names[b]) + "_Channel"));
        longest = std::max({longest, ports[b].size(), channels[b].size()});
    }
    const std::vector<std::string> zoneNames = SplitScreenList(r.text("ZoneName"));
    longest = std::max(longest, zoneNames.size());
    // A zone count beyond what the lists hold would only make zones of nothing.
    const int zoneNum = std::clamp(r.integer("ZoneNum", 0), 0, static_cast<int>(longest));
    e.Zones.assign(static_cast<size_t>(zoneNum), TZone{});
    float sum = 0;
    for (int i = 0; i < zoneNum; ++i) {
        TZone& zone = e.Zones[i];
        zone.Width = SafeStrToFloat(Field(widths, i));
        // Zones lie side by side, so each starts where the widths before it end: widths 10, 20, 30
        // give lefts 0, 10, 30.
        zone.Left = sum;
        sum += zone.Width;
        for (int b = 0; b < 4; ++b) {
            zone.Refs[b].Port = SafeStrToInt(Field(ports[b], i));
            zone.Refs[b].ConnectionNo = FindConnectionIndex(zone.Refs[b].Port);
            zone.Refs[b].Channel = static_cast<int16_t>(SafeStrToInt(Field(channels[b], i)));
        }
        zone.Name = Field(zoneNames, i);
    }
    ReadColours(r, e);
    ReadLineScale(r, e);
    e.Top = r.coordinate("Top", 0);
}

}  // namespace

// Each case reads its keys first and places labels after that; only the A variants get owned
// labels here. For a kind not handled the result is false, but factor and dec of the binding have
// been reset by then.
bool ReadTrackingSection(const TScreenSection& r, MimicKind kind, TMimicElement& e) {
    // Kind codes below 60 are the A variants, so the numeric values of MimicKind matter here.
    const bool variantA = static_cast<uint8_t>(kind) < 60;
    e.Bound.factor = 0.0f;
    e.Bound.dec = 3;
    switch (kind) {
        case MimicKind::RMTraceShapeA:
        case MimicKind::RMTraceShapeB:
            ReadBindingKeys(r, e.Bound);
            ReadGeometry(r, e);
            ReadShapeLook(r, e);
            ReadColours(r, e);
            e.Bound.dec = static_cast<uint8_t>(r.integer("dec", 3));
            ReadLineScale(r, e);
            ReadZone(r, e);
            // Uses Top, Height, the line scale and the zone, all read just above.
            if (variantA) PlaceRMLabels(e);
            ReadRef(r, "TailPos", e.TailPos);
            ReadRef(r, "TraceId", e.TraceId);
            ReadRef(r, "Speed", e.Speed);
            e.TailPos.dec = 3;
            if (variantA) e.Speed.dec = 3;
            // The element shows its false colour until a refresh decides otherwise.
            e.ShownColor = e.FalseColor;
            return true;
        case MimicKind::FMTraceShapeA:
        case MimicKind::FMTraceShapeB:
        case MimicKind::DCTraceShapeA:
        case MimicKind::DCTraceShapeB: {
            const bool fm = kind == MimicKind::FMTraceShapeA || kind == MimicKind::FMTraceShapeB;
            ReadBindingKeys(r, e.Bound);
            ReadGeometry(r, e);
            ReadColours(r, e);
            e.Bound.dec = static_cast<uint8_t>(r.integer("dec", 3));
            e.Bound.factor = r.real("factor", 0.0f);
            ReadZone(r, e);
            e.Caption = e.ZoneName;
            ReadLineScale(r, e);
            // Must follow ReadGeometry, since it replaces the ShownLeft and ShownWidth set there.
            PlaceZoneShape(e, variantA);
            if (fm) {
                ReadRef(r, "LR", e.LR);
                ReadRef(r, "TraceId", e.TraceId);
                ReadRef(r, "Speed", e.Speed);
            } else {
                ReadRef(r, "TailPos", e.TailPos);
                ReadRef(r, "TraceId", e.TraceId);
                ReadRef(r, "F7LR", e.F7LR);
                ReadRef(r, "FMExitSpeed", e.FMExitSpeed);
                ReadRef(r, "StripTailSpeed", e.StripTailSpeed);
            }
            e.ShownColor = e.FalseColor;
            return true;
        }
        case MimicKind::CircleA:
        case MimicKind::CircleB:
            ReadLineScale(r, e);
            ReadBindingKeys(r, e.Bound);
            ReadGeometry(r, e);
            ReadShapeLook(r, e);
            ReadColours(r, e);
            e.Bound.dec = static_cast<uint8_t>(r.integer("dec", 3));
            e.Bound.factor = r.real("factor", 0.0f);
            e.DeviceName = r.text("DeviceName");
            e.CenterPos = r.real("CenterPos", 0.0f);
            // A B circle skips this and keeps ShownLeft equal to its stored Left.
            if (variantA) PlaceCircle(e);
            e.ShownColor = e.FalseColor;  // the pen colour of a circle
            return true;
        case MimicKind::LabelTraceIdA:
        case MimicKind::LabelTraceIdB:
            ReadBindingKeys(r, e.Bound);
            ReadGeometry(r, e);
            ReadColours(r, e);
            e.Bound.dec = static_cast<uint8_t>(r.integer("dec", 3));
            e.Bound.offset = r.real("offset", 0.0f);
            // A missing factor counts as 1 here, while the shapes and circles above fall back to
            // 0.
            e.Bound.factor = r.real("factor", 1.0f);
            e.Alignment = TextToAlignment(r.text("Alignment"));
            e.Transparent = r.integer("Transparent", 0) == 1;
            e.Font.Name = r.text("Font.Name", "Courier New");
            e.Font.Size = r.integer("Font.Size", 0);
            e.Font.Style = TextToFontStyle(r.text("Font.Style"));
            e.Font.Color = r.colour("Font.Color", 0);
            e.ZoneName = r.text("ZoneName");
            e.Caption = "TraceId=";
            e.ShownText = e.Caption;
            // Keys are numbered from 1, slots from 0: Smallint1Port and its companions fill slot
            // 0.
            for (int k = 0; k < 8; ++k) ReadRef(r, "Smallint" + std::to_string(k + 1), e.Smallint[k], true);
            if (variantA) PlaceTraceIdLabels(e);
            return true;
        case MimicKind::RMTraceA:
        case MimicKind::FMTraceA:
        case MimicKind::DCTraceA:
        case MimicKind::RMTraceB:
        case MimicKind::FMTraceB:
        case MimicKind::DCTraceB:
            ReadZoneDisplay(r, kind, e);
            return true;
        default:
            return false;
    }
}

// The count must not be negative, as it sizes both lists. A slot keeps the number of its section
// even when sections between are skipped.
void ReadTraceIdTable(const IniFile& ini, int count, TMimicScreenModel& model) {
    model.TraceIdCoilIdList.resize(static_cast<size_t>(count));
    model.TraceIdSections.assign(static_cast<size_t>(count), TStoredSection{});
    // Keeping the raw keys is a pass of its own, so sections that the second pass skips or never
    // reaches are kept as well.
    for (int n = 0; n < count; ++n) {
        const std::string name = "TraceIdCoilId" + std::to_string(n);
        for (const std::string& key : ini.readSection(name))
            model.TraceIdSections[n].Keys.emplace_back(key, ini.readWholeString(name, key, ""));
    }
    for (int n = 0; n < count; ++n) {
        const TScreenSection r(ini, "TraceIdCoilId" + std::to_string(n));
        // A negative id skips this slot only; the loop goes on with the next section.
        if (r.integer("id", 0) < 0) continue;
        std::vector<std::string> ports = SplitScreenList(r.text("TraceIdPort"));
        // m counts the leading non-empty ports, at most 100: "5,6,,8" gives 2. It fixes the length
        // of every list of the entry.
        size_t m = 0;
        while (m < ports.size() && m < 100 && !ports[m].empty()) ++m;
        if (m == 0) break;  // an empty port list ends the table
        TTraceIdCoilId& t = model.TraceIdCoilIdList[n];
        // Resizing keeps entries from an earlier read, and the connection lists below are filled
        // by push_back, so the entry is emptied first.
        t = TTraceIdCoilId{};
        // Gives exactly m numbers whatever the length of the key's list; surplus fields are
        // dropped.
        auto numbers = [&](const char* key) {
            const std::vector<std::string> fields = SplitScreenList(r.text(key));
            std::vector<int32_t> values(m, 0);
            for (size_t j = 0; j < m; ++j) values[j] = SafeStrToInt(Field(fields, j));
            return values;
        };
        // Replaces a channel by 0 when its connection index is not a valid one above 0 or when the
        // number exceeds the connection's ChannelCount: with 200 channels, 200 stays and 250
        // becomes 0. It indexes connections by channel position, so that list must be complete
        // before the call.
        auto checked = [](const std::vector<int32_t>& channels, const std::vector<int32_t>& connections) {
            std::vector<int32_t> result(channels.size(), 0);
            for (size_t j = 0; j < channels.size(); ++j) {
                const int c = connections[j];
                const bool known = c > 0 && c < static_cast<int>(Connections.size()) &&
                                   channels[j] <= Connections[c].ChannelCount;
                result[j] = known ? channels[j] : 0;
            }
            return result;
        };
        ports.resize(m);
        t.TraceIdPort = numbers("TraceIdPort");
        for (int32_t port : t.TraceIdPort) t.TraceIdConnectionNo.push_back(FindConnectionIndex(port));
        // The number as read is kept beside the checked one, so a channel replaced by 0 can still
        // be seen as the file had it.
        t.TraceIdChannelRead = numbers("TraceIdChannel");
        t.TraceIdChannel = checked(t.TraceIdChannelRead, t.TraceIdConnectionNo);
        t.CoilIdPort = numbers("CoilIdPort");
        for (int32_t port : t.CoilIdPort) t.CoilIdConnectionNo.push_back(FindConnectionIndex(port));
        // High and low word share one port list, so both are checked against the same connections.
        t.CoilIdHighChannelRead = numbers("CoilIdHighChannel");
        t.CoilIdHighChannel = checked(t.CoilIdHighChannelRead, t.CoilIdConnectionNo);
        t.CoilIdLowChannelRead = numbers("CoilIdLowChannel");
        t.CoilIdLowChannel = checked(t.CoilIdLowChannelRead, t.CoilIdConnectionNo);
        t.TraceIdValue.assign(m, 0);
        t.CoilIdText.assign(m, std::string());
    }
}

}  // namespace qor
