/*
 * Saves a mimic screen as a profile file: the counts and window data, then a section for each slot
 * kind by kind, then the trace-id table and the frame length. WriteElement chooses the keys of a
 * kind and leaves the groups that kinds share to small helpers, which write through a
 * SectionWriter into one IniFile. Key names and slot numbers have to match what ReadScreenFile
 * looks for. Success or failure is decided by updateFile at the very end.
 */
#include "mimic/ScreenFileWriter.h"

#include <cctype>
#include <cstdio>

#include "mimic/MimicConverters.h"
#include "platform/IniFile.h"
#include "platform/SystemReason.h"

namespace qor {
namespace {

// The kinds in the order the file counts them and the writer writes their sections.
constexpr MimicKind kWriteOrder[] = {
    MimicKind::LabelA,        MimicKind::BevelA,        MimicKind::EditA,         MimicKind::RectangleA,
    MimicKind::RectangleB,    MimicKind::RectangleC,    MimicKind::ShapeA,        MimicKind::ButtonA,
    MimicKind::CheckBoxA,     MimicKind::RadioButtonA,  MimicKind::LabeledEditA,  MimicKind::LineA,
    MimicKind::RMTraceShapeA, MimicKind::FMTraceShapeA, MimicKind::DCTraceShapeA, MimicKind::CircleA,
    MimicKind::LabelTraceIdA, MimicKind::RMTraceA,      MimicKind::FMTraceA,      MimicKind::DCTraceA,
    MimicKind::RMTraceShapeB, MimicKind::FMTraceShapeB, MimicKind::DCTraceShapeB, MimicKind::CircleB,
    MimicKind::LabelTraceIdB, MimicKind::RMTraceB,      MimicKind::FMTraceB,      MimicKind::DCTraceB};

// Selects the kinds whose bound value adds to HMI_Frame_len. The zone displays, codes 55 to 57 and
// 65 to 67, fall in the gaps between these ranges; WriteElement stores no binding for them.
bool CountsTowardsFrame(MimicKind kind) {
    const auto code = static_cast<uint8_t>(kind);
    return (code >= 20 && code <= 29) || (code >= 50 && code <= 54) || (code >= 60 && code <= 64);
}

// These kinds hold a list of zones instead of a single binding, so WriteElement sends them to
// WriteZoneDisplay and writes none of the usual keys except the id.
bool IsZoneDisplay(MimicKind kind) {
    const auto code = static_cast<uint8_t>(kind);
    return (code >= 55 && code <= 57) || (code >= 65 && code <= 67);
}

// Ties a section name to the file so that the helpers pass only keys and values. It keeps a
// reference to the IniFile, which must outlive it, but owns its copy of the name.
class SectionWriter {
public:
    SectionWriter(IniFile& ini, std::string section) : ini_(ini), section_(std::move(section)) {}
    void text(const std::string& key, const std::string& value) { ini_.writeString(section_, key, value); }
    void integer(const std::string& key, long long value) { text(key, std::to_string(value)); }
    // Single-precision values are widened first, so 0.1f is written 0.100000001490116.
    void real(const std::string& key, float value) {
        ini_.writeFloat(section_, key, static_cast<double>(value));
    }
    // Colours are written as signed 32-bit numbers: 0xFF000000 goes out as -16777216.
    void colour(const std::string& key, uint32_t value) { integer(key, static_cast<int32_t>(value)); }

private:
    IniFile& ini_;
    std::string section_;
};

// ConnectionNo is stored beside Port, although ReadLabelBevel takes only the port and looks the
// index up again.
void WriteBinding(SectionWriter& w, const TBoundValue& b) {
    w.integer("Port", b.Port);
    w.integer("ConnectionNo", b.ConnectionNo);
    w.integer("Channel", b.Channel);
    w.integer("Pos", b.Pos);
    w.integer("VarLen", b.VarLen);
    w.integer("Bit", b.Bit);
    w.integer("chType", b.chType);
    w.real("offset", b.offset);
    w.real("factor", b.factor);
    w.integer("dec", b.dec);
}

// Adding the scroll offset turns a position in the scrolled view into one on the whole screen:
// Left 40 with ScrollX 200 is stored as 240. Without it, elements would shift by the scroll
// distance at each save of a scrolled window. The sum is made in long long so that it cannot
// overflow an int.
void WriteGeometry(SectionWriter& w, const TMimicElement& e, const TScreenWindowState& window) {
    w.integer("Left", static_cast<long long>(e.Left) + window.ScrollX);
    w.integer("Top", static_cast<long long>(e.Top) + window.ScrollY);
    w.integer("Height", e.Height);
    w.integer("Width", e.Width);
}

void WriteFont(SectionWriter& w, const TFontSpec& font) {
    w.text("Font.Name", font.Name);
    w.integer("Font.Size", font.Size);
    w.text("Font.Style", FontStyleToText(font.Style));
    w.colour("Font.Color", font.Color);
}

void WriteBevel(SectionWriter& w, const TMimicElement& e) {
    w.text("Shape", BevelShapeToText(e.BevelShape));
    w.text("Style", BevelStyleToText(e.BevelStyle));
}

void WriteShapeLook(SectionWriter& w, const TMimicElement& e) {
    w.text("Shape", ShapeTypeToText(e.ShapeType));
    w.integer("BorderWidth", e.BorderWidth);
    w.colour("BorderColor", e.BorderColor);
}

void WriteColours(SectionWriter& w, const TMimicElement& e) {
    w.colour("TrueColor", e.TrueColor);
    w.colour("FalseColor", e.FalseColor);
}

void WriteWarnColours(SectionWriter& w, const TMimicElement& e) {
    w.colour("Color", e.Color);
    w.colour("WarningColor", e.WarningColor);
    w.colour("AlarmColor", e.AlarmColor);
}

void WriteLineScale(SectionWriter& w, const TMimicElement& e) {
    w.integer("WholeLeft", e.WholeLeft);
    w.integer("WholeRight", e.WholeRight);
    w.real("WholeLeftPos", e.WholeLeftPos);
    w.real("WholeRightPos", e.WholeRightPos);
}

void WriteZone(SectionWriter& w, const TMimicElement& e) {
    w.text("ZoneName", e.ZoneName);
    w.real("ZoneLeftPos", e.ZoneLeftPos);
    w.real("ZoneLen", e.ZoneLen);
}

// The name is a prefix for two keys: "TailPos" gives TailPosPort and TailPosChannel.
void WriteRef(SectionWriter& w, const std::string& name, const TChannelRef& ref) {
    w.integer(name + "Port", ref.Port);
    w.integer(name + "Channel", ref.Channel);
}

// Serves sections, which count from 0 ("LabelA0"), as well as keys, which count from 1
// ("String1"); the callers add the 1 for keys.
std::string Numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// Turns the list of zones into columns. A key holds one entry per zone, in the order of e.Zones,
// with a comma after each, the last included: ports 5001 and 5002 give "5001,5002,". The entries
// at one place across the keys belong to the same zone, so the loops must all run over the zones
// in the same order.
void WriteZoneDisplay(SectionWriter& w, MimicKind kind, const TMimicElement& e) {
    // The position in these tables is the index into a zone's Refs, so Refs[2] is stored as
    // ZoneHeadPos, StripLen or StripHeadPos depending on the kind. Reordering a table would attach
    // the references to the wrong keys.
    static const char* const kRM[4] = {"ZoneTraceId", "ZoneSpeed", "ZoneHeadPos", "ZoneTailPos"};
    static const char* const kFM[4] = {"ZoneTraceId", "ZoneSpeed", "StripLen", "ZoneLR"};
    static const char* const kDC[4] = {"ZoneTraceId", "ZoneSpeed", "StripHeadPos", "StripTailPos"};
    const bool rm = kind == MimicKind::RMTraceA || kind == MimicKind::RMTraceB;
    const bool fm = kind == MimicKind::FMTraceA || kind == MimicKind::FMTraceB;
    const char* const* names = rm ? kRM : fm ? kFM : kDC;
    w.integer("ZoneNum", static_cast<long long>(e.Zones.size()));
    std::string widths;
    for (const TZone& zone : e.Zones) {
        char buffer[64];
        // Widths are kept to three decimals: 2.5 becomes "2.500,". Even the largest float, with 39
        // digits before the point, fits in the buffer.
        std::snprintf(buffer, sizeof buffer, "%.3f,", static_cast<double>(zone.Width));
        widths += buffer;
    }
    w.text("ZoneWidth", widths);
    for (int b = 0; b < 4; ++b) {
        std::string ports, channels;
        for (const TZone& zone : e.Zones) {
            ports += std::to_string(zone.Refs[b].Port) + ",";
            channels += std::to_string(zone.Refs[b].Channel) + ",";
        }
        w.text(std::string(names[b]) + "_Port", ports);
        w.text(std::string(names[b]) + "_Channel", channels);
    }
    std::string zoneNames;
    for (const TZone& zone : e.Zones) zoneNames += zone.Name + ",";
    w.text("ZoneName", zoneNames);
    WriteColours(w, e);
    w.integer("Top", e.Top);
    WriteLineScale(w, e);
}

void WriteElement(SectionWriter& w, MimicKind kind, const TMimicElement& e,
                  const TScreenWindowState& window) {
    w.integer("id", e.Bound.id);
    if (IsZoneDisplay(kind)) return WriteZoneDisplay(w, kind, e);
    if (kind != MimicKind::LabelA && kind != MimicKind::BevelA) WriteBinding(w, e.Bound);
    // A LabeledEditA stores no size, so it writes its two coordinates in its own case below, with
    // the same scroll offset.
    if (kind != MimicKind::LabeledEditA) WriteGeometry(w, e, window);
    switch (kind) {
        case MimicKind::LabelA:
            w.text("Caption", e.Caption);
            w.text("Alignment", AlignmentToText(e.Alignment));
            w.integer("Transparent", e.Transparent ? 1 : 0);
            WriteBevel(w, e);
            w.colour("Color", e.Color);
            WriteFont(w, e.Font);
            break;
        case MimicKind::BevelA:
            WriteBevel(w, e);
            break;
        // The caption saved for an EditA is a snapshot for the file only: ReadLabelBevel does not
        // read it back and starts the field at "999".
        case MimicKind::EditA:
        case MimicKind::RectangleC:
            WriteBevel(w, e);
            WriteWarnColours(w, e);
            // A value field saves the text it shows at this moment.
            w.text("Caption", kind == MimicKind::EditA ? e.ShownText : e.Caption);
            w.text("Alignment", AlignmentToText(e.Alignment));
            w.integer("Transparent", e.Transparent ? 1 : 0);
            WriteFont(w, e.Font);
            if (kind == MimicKind::RectangleC) {
                // Array index and key number differ by one: Values[0] is Value1 and Strings[7] is
                // String8. The reader's key tables pair them the same way.
                for (int i = 0; i < 7; ++i) w.real(Numbered("Value", i + 1), e.Values[i]);
                for (int i = 0; i < 8; ++i) w.text(Numbered("String", i + 1), e.Strings[i]);
            }
            break;
        case MimicKind::RectangleA:
        case MimicKind::RectangleB:
            WriteBevel(w, e);
            WriteColours(w, e);
            // RectangleA gets no caption, alignment or font keys, because ReadLabelBevel sets
            // fixed values for that kind without looking at the file.
            if (kind == MimicKind::RectangleB) {
                w.text("Caption", e.Caption);
                w.text("Alignment", AlignmentToText(e.Alignment));
                WriteFont(w, e.Font);
            }
            break;
        case MimicKind::ShapeA:
            WriteShapeLook(w, e);
            WriteColours(w, e);
            break;
        case MimicKind::ButtonA:
        case MimicKind::CheckBoxA:
        case MimicKind::RadioButtonA:
            w.text("Caption", e.Caption);
            w.text("ReadOnly", e.ReadOnly ? "0" : "1");  // "1": the operator may write
            if (kind == MimicKind::ButtonA)
                WriteColours(w, e);
            else
                w.colour("Color", e.Color);
            WriteFont(w, e.Font);
            // A blank item between filled ones is written as an empty value, so the items after it
            // keep their key numbers and thus their index.
            if (kind == MimicKind::RadioButtonA)
                for (size_t i = 0; i < e.Items.size(); ++i)
                    w.text(Numbered("String", static_cast<int>(i) + 1), e.Items[i]);
            break;
        case MimicKind::LabeledEditA:
            w.integer("Left", static_cast<long long>(e.Left) + window.ScrollX);
            w.integer("Top", static_cast<long long>(e.Top) + window.ScrollY);
            w.text("Caption", e.Caption);
            break;
        case MimicKind::LineA:
            w.integer("LineWidth", e.LineWidth);
            w.integer("LineStyle", e.LineStyle);
            WriteColours(w, e);
            break;
        case MimicKind::RMTraceShapeA:
        case MimicKind::RMTraceShapeB:
            WriteShapeLook(w, e);
            WriteColours(w, e);
            WriteZone(w, e);
            WriteLineScale(w, e);
            WriteRef(w, "TailPos", e.TailPos);
            WriteRef(w, "TraceId", e.TraceId);
            WriteRef(w, "Speed", e.Speed);
            break;
        case MimicKind::FMTraceShapeA:
        case MimicKind::FMTraceShapeB:
        case MimicKind::DCTraceShapeA:
        case MimicKind::DCTraceShapeB:
            // Unlike the RMTraceShape kinds, these four store no Shape or border keys. They share
            // the colours, zone and scale, and differ in the channel references that follow.
            WriteColours(w, e);
            WriteZone(w, e);
            WriteLineScale(w, e);
            if (kind == MimicKind::FMTraceShapeA || kind == MimicKind::FMTraceShapeB) {
                WriteRef(w, "LR", e.LR);
                WriteRef(w, "TraceId", e.TraceId);
                WriteRef(w, "Speed", e.Speed);
            } else {
                WriteRef(w, "TailPos", e.TailPos);
                WriteRef(w, "TraceId", e.TraceId);
                WriteRef(w, "F7LR", e.F7LR);
                WriteRef(w, "FMExitSpeed", e.FMExitSpeed);
                WriteRef(w, "StripTailSpeed", e.StripTailSpeed);
            }
            break;
        case MimicKind::CircleA:
        case MimicKind::CircleB:
            WriteShapeLook(w, e);
            WriteColours(w, e);
            w.text("DeviceName", e.DeviceName);
            w.real("CenterPos", e.CenterPos);
            WriteLineScale(w, e);
            break;
        case MimicKind::LabelTraceIdA:
        case MimicKind::LabelTraceIdB:
            w.text("Alignment", AlignmentToText(e.Alignment));
            w.integer("Transparent", e.Transparent ? 1 : 0);
            WriteFont(w, e.Font);
            WriteColours(w, e);
            w.text("ZoneName", e.ZoneName);
            // Each entry takes three keys: the first gives Smallint1Name, Smallint1Port and
            // Smallint1Channel.
            for (int k = 0; k < 8; ++k) {
                const std::string name = Numbered("Smallint", k + 1);
                w.text(name + "Name", e.Smallint[k].Name);
                WriteRef(w, name, e.Smallint[k]);
            }
            break;
        default:
            break;
    }
}

}  // namespace

// Adds the extension of the chosen filter unless the name already ends in it, in upper or lower
// case. With filter 1, "mill.DMC" stays as it is, while "mill.dmw" becomes "mill.dmw.dmc": another
// extension is added to, not replaced.
std::string ScreenSavePath(const std::string& chosen, int filterIndex) {
    const std::string extension = filterIndex == 1 ? ".dmc" : ".dmw";
    // A name shorter than four characters is compared whole and can never match, so it gets the
    // extension.
    std::string ending = chosen.size() >= 4 ? chosen.substr(chosen.size() - 4) : chosen;
    // The step through unsigned char is needed because std::tolower is undefined for negative char
    // values, which letters outside ASCII can have.
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == extension ? chosen : chosen + extension;
}

// Type 7 takes its own length, so VarLen 12 gives 12; type 9 takes one byte, and the rest count as
// four whatever their width in the raw output frame.
int HmiValueSize(uint8_t chType, uint8_t varLen) {
    return chType == 7 ? varLen : chType == 9 ? 1 : 4;
}

bool WriteScreenFile(const std::string& path, const TMimicScreenModel& model,
                     const TScreenWindowState& window, std::string& error) {
    IniFile ini(path);
    // A placeholder: the sum is known only after the elements have been written, and the last
    // write below replaces this 0.
    ini.writeInteger("Number", "HMI_Frame_len", 0);
    // The count is the number of slots, empty ones included, because the reader finds a section by
    // its slot number.
    for (MimicKind kind : kWriteOrder)
        ini.writeInteger("Number", kMimicListNames[MimicListIndexOfKind(static_cast<uint8_t>(kind))],
                         static_cast<int>(model.list(kind).size()));
    // The trace-id table is carried over as the screen read it, so that "Save as" keeps it.
    if (!model.TraceIdSections.empty())
        ini.writeInteger("Number", "TraceIdCoilId", static_cast<int>(model.TraceIdSections.size()));
    ini.writeString("MPC", "tgtIP", window.tgtIP);
    ini.writeInteger("MPC", "tgtPort", window.tgtPort);
    ini.writeInteger("Position", "Top", window.Top);
    ini.writeInteger("Position", "Left", window.Left);
    // The size grows by the scroll offsets, as the element positions do: Height 600 scrolled by
    // 150 is stored as 750.
    ini.writeInteger("Position", "Height", window.Height + window.ScrollY);
    ini.writeInteger("Position", "Width", window.Width + window.ScrollX);

    long long frameLength = 0;  // the true sum: no 16-bit wrap
    for (MimicKind kind : kWriteOrder) {
        const char* name = kMimicListNames[MimicListIndexOfKind(static_cast<uint8_t>(kind))];
        const TElementSlots& slots = model.list(kind);
        for (size_t n = 0; n < slots.size(); ++n) {
            SectionWriter w(ini, Numbered(name, static_cast<int>(n)));
            if (!slots[n]) {
                // The section has to be there even for an empty slot. If it were left out, the
                // reader could take the missing id as 0 and make an element of defaults in its
                // place.
                w.integer("id", -1);
                continue;
            }
            WriteElement(w, kind, *slots[n], window);
            // A type 7 value with VarLen 12 and one of type 4 together add 16. Empty slots have
            // left the loop by now and add nothing.
            if (CountsTowardsFrame(kind))
                frameLength += HmiValueSize(slots[n]->Bound.chType, slots[n]->Bound.VarLen);
        }
    }
    for (size_t n = 0; n < model.TraceIdSections.size(); ++n)
        for (const auto& [key, value] : model.TraceIdSections[n].Keys)
            ini.writeString(Numbered("TraceIdCoilId", static_cast<int>(n)), key, value);
    // Goes out as text because the sum is a long long, and std::to_string keeps its full range.
    ini.writeString("Number", "HMI_Frame_len", std::to_string(frameLength));
    // On success the caller's error text is left as it was, so the return value is what tells the
    // two outcomes apart.
    if (ini.updateFile()) return true;
    error = "Unable to write to " + ShownFileName(path);
    return false;
}

}  // namespace qor
