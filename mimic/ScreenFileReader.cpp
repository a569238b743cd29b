/*
 * Builds a mimic screen from a profile file. ReadScreenFile first decides whether the file can be
 * taken, then empties the model, sizes its lists and fills them through ReadElementSection, which
 * passes the kinds it does not handle itself to ReadTrackingSection. Both refusals return before
 * the model is emptied, and that order is what keeps the old screen when a file is refused. List
 * index, section number and element id are meant to agree, so an unused slot stays in its list as
 * null.
 */
#include "mimic/ScreenFileReader.h"

#include <algorithm>
#include <filesystem>

#include "mimic/MimicConverters.h"
#include "mimic/ScreenSection.h"
#include "mimic/TrackingSections.h"
#include "model/FileRoadTexts.h"
#include "model/Ipv4Text.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "platform/IniFile.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"

namespace qor {
namespace {

void ReadBounds(const TScreenSection& r, TMimicElement& e, bool withSize) {
    e.Left = r.coordinate("Left", 0);
    e.Top = r.coordinate("Top", 0);
    if (withSize) {
        e.Height = r.coordinate("Height", 0);
        e.Width = r.coordinate("Width", 0);
    }
}

// Name and size defaults come from the caller because the kinds differ: the bevel kinds fall back
// to "Courier New" at 11, the operator elements to an empty name and 0.
void ReadFont(const TScreenSection& r, TFontSpec& font, const std::string& name, int size) {
    font.Name = r.text("Font.Name", name);
    font.Size = r.integer("Font.Size", size);
    font.Style = TextToFontStyle(r.text("Font.Style"));
    font.Color = r.colour("Font.Color", 0);
}

// The five bevel kinds share one reader; the table of keys differs by kind.
void ReadLabelBevel(const TScreenSection& r, MimicKind kind, TMimicElement& e) {
    const bool isLabel = kind == MimicKind::LabelA;
    const bool isEdit = kind == MimicKind::EditA;
    const bool isRectA = kind == MimicKind::RectangleA;
    const bool isBoolField = isRectA || kind == MimicKind::RectangleB;
    const bool isSwitch = kind == MimicKind::RectangleC;

    // A Caption key in the file has no effect on an edit field, which starts as "999", nor on a
    // RectangleA, which starts blank.
    e.Caption = isEdit ? "999" : isRectA ? "" : r.text("Caption");
    e.Alignment = TextToAlignment(isRectA ? "" : r.text("Alignment"));
    if (isRectA) {
        e.Font = TFontSpec{"", 0, 0, 0};
    } else {
        ReadFont(r, e.Font, "Courier New", 11);
    }
    // Only the value 1 means transparent; 2 or -1 counts as opaque, like an absent key.
    e.Transparent = isBoolField ? false : r.integer("Transparent", 0) == 1;
    e.Height = r.coordinate("Height", isRectA ? 17 : 21);
    e.Width = r.coordinate("Width", isRectA ? 17 : isEdit ? 80 : 120);
    e.Left = r.coordinate("Left", 0);
    e.Top = r.coordinate("Top", 0);

    TBoundValue& b = e.Bound;
    b.Port = r.integer("Port", 0);
    if (isLabel) {
        b.factor = 1.0f;  // a label keeps its Port but is bound to nothing
    } else {
        // The index is looked up from the port at each load. The ConnectionNo key that the writer
        // stores is not read here, so the binding follows the port when connections are numbered
        // differently.
        b.ConnectionNo = FindConnectionIndex(b.Port);
        b.Channel = static_cast<int16_t>(r.integer("Channel", 0));
        b.Pos = r.integer("Pos", 0);
        b.VarLen = static_cast<uint8_t>(r.integer("VarLen", 0));
        b.Bit = static_cast<uint8_t>(r.integer("Bit", 0));
        b.chType = static_cast<uint8_t>(r.integer("chType", 0));
        b.offset = r.real("offset", 0.0f);
        b.factor = r.real("factor", 1.0f);
        b.dec = static_cast<uint8_t>(r.integer("dec", 0));
    }
    e.Color = (isLabel || isEdit || isSwitch) ? r.colour("Color", kLightGrey) : 0;
    const bool warns = isEdit || isSwitch;
    e.WarningColor = warns ? r.colour("WarningColor", kYellow) : 0;
    e.AlarmColor = warns ? r.colour("AlarmColor", kRed) : 0;
    e.TrueColor = isBoolField ? r.colour("TrueColor", kLime) : 0;
    e.FalseColor = isBoolField ? r.colour("FalseColor", kLightGrey) : 0;
    // A label without these keys hands empty text to the converters, while the other bevel kinds
    // fall back to a lowered box.
    e.BevelShape = TextToBevelShape(r.text("Shape", isLabel ? "" : "bsBox"));
    e.BevelStyle = TextToBevelStyle(r.text("Style", isLabel ? "" : "bsLowered"));
    // The caption label starts in the background colour, the Boolean fields in their false colour.
    e.ShownColor = isBoolField ? e.FalseColor : e.Color;
    e.ShownText = e.Caption;

    if (isSwitch) {
        static const char* const kValueKeys[7] = {"Value1", "Value2", "Value3", "Value4",
                                                  "Value5", "Value6", "Value7"};
        for (int i = 0; i < 7; ++i) e.Values[i] = r.real(kValueKeys[i], 0.0f);
    }
    if (isSwitch) {
        static const char* const kStringKeys[8] = {"String1", "String2", "String3", "String4",
                                                   "String5", "String6", "String7", "String8"};
        for (int i = 0; i < 8; ++i) e.Strings[i] = r.text(kStringKeys[i]);
    }
}

void ReadRadioItems(const TScreenSection& r, TMimicElement& e) {
    static const char* const kStringKeys[8] = {"String1", "String2", "String3", "String4",
                                               "String5", "String6", "String7", "String8"};
    // Ends up as the number of the last filled key. With String1 and String3 filled and String2
    // empty it is 3, and Items gets three entries with a blank in the middle. Closing the gap
    // would shift the later items, and OperatorRelease writes the item index + 1.
    int highest = 0;
    for (int i = 0; i < 8; ++i) {
        e.Strings[i] = r.text(kStringKeys[i]);
        if (!e.Strings[i].empty()) highest = i + 1;
    }
    e.Items.assign(e.Strings.begin(), e.Strings.begin() + highest);
}

// One more than the highest slot number among the file's sections of the kind: a count beyond it would
// only make elements of nothing but defaults (a tiny file could ask for hundreds of thousands).
int SectionsHeld(const IniFile& ini, const std::string& prefix) {
    int held = 0;
    for (const std::string& section : ini.readSections()) {
        // At least one and at most five characters may follow the prefix. Five digits are enough
        // for every slot below kMaxScreenListLength, and they keep the number below well inside an
        // int.
        if (section.size() <= prefix.size() || section.size() > prefix.size() + 5) continue;
        bool sameName = true;
        // Letter case is ignored because section names in a profile file match that way.
        for (size_t i = 0; i < prefix.size() && sameName; ++i)
            sameName = std::tolower(static_cast<unsigned char>(section[i])) ==
                       std::tolower(static_cast<unsigned char>(prefix[i]));
        if (!sameName) continue;
        int number = 0;
        bool digits = true;
        for (size_t i = prefix.size(); i < section.size(); ++i) {
            digits = digits && std::isdigit(static_cast<unsigned char>(section[i]));
            // Runs for non-digits as well; the digits flag then keeps such a number from being
            // used.
            number = number * 10 + (section[i] - '0');
        }
        // Sections LabelA0 and LabelA7 alone give 8, so the gap between them still counts as
        // slots.
        if (digits) held = std::max(held, number + 1);
    }
    return held;
}

}  // namespace

std::string ScreenFileTitleText(const std::string& path) {
    constexpr int kDigitalMetersKey = 69;
    // An empty language text falls back to the English window name, so the title does not end in a
    // bare dash.
    const std::string& windowName = LangText(LangSection::Label, kDigitalMetersKey);
    return ShownFileName(path) + " - " + (windowName.empty() ? std::string("Digital meters") : windowName);
}

std::string BackgroundPicturePath(const std::string& screenPath) {
    // The last four characters go whatever they are: "mill.dmc" gives "mill.bmp". A path of four
    // characters or fewer gives just ".bmp".
    const size_t keep = screenPath.size() >= 4 ? screenPath.size() - 4 : 0;
    return screenPath.substr(0, keep) + ".bmp";
}

std::unique_ptr<TMimicElement> ReadElementSection(const IniFile& ini, const std::string& section,
                                                  MimicKind kind, int slot) {
    const TScreenSection r(ini, section);
    std::unique_ptr<TMimicElement> e = MakeDefaultElement(kind);
    // Kind and slot are set before the kind's own keys are read. The id comes from the slot number
    // that the caller passes.
    e->Bound.ElementKind = static_cast<uint8_t>(kind);
    e->Bound.id = static_cast<int16_t>(slot);
    switch (kind) {
        case MimicKind::LabelA:
        case MimicKind::EditA:
        case MimicKind::RectangleA:
        case MimicKind::RectangleB:
        case MimicKind::RectangleC:
            // The fresh binding drops the defaults from MakeDefaultElement, and with them the kind
            // and slot set above, so both are set again.
            e->Bound = TBoundValue{};
            e->Bound.ElementKind = static_cast<uint8_t>(kind);
            e->Bound.id = static_cast<int16_t>(slot);
            ReadLabelBevel(r, kind, *e);
            break;
        case MimicKind::BevelA:
            ReadBounds(r, *e, true);
            e->BevelShape = TextToBevelShape(r.text("Shape", "bsBox"));
            e->BevelStyle = TextToBevelStyle(r.text("Style", "bsLowered"));
            break;
        case MimicKind::ShapeA:
            ReadBindingKeys(r, e->Bound);
            ReadBounds(r, *e, true);
            e->ShapeType = TextToShapeType(r.text("Shape"));
            e->BorderWidth = r.coordinate("BorderWidth", 1);
            e->BorderColor = r.colour("BorderColor", 0);
            e->TrueColor = r.colour("TrueColor", 0);
            e->FalseColor = r.colour("FalseColor", 0);
            e->ShownColor = e->FalseColor;
            break;
        case MimicKind::ButtonA:
        case MimicKind::CheckBoxA:
        case MimicKind::RadioButtonA:
            ReadBindingKeys(r, e->Bound);
            ReadBounds(r, *e, true);
            e->Caption = r.text("Caption");
            // The file stores whether the operator may write: "1" writable, "0" or absent read-only.
            e->ReadOnly = r.integer("ReadOnly", 0) == 0;
            if (kind == MimicKind::ButtonA) {
                e->TrueColor = r.colour("TrueColor", 0);
                e->FalseColor = r.colour("FalseColor", 0);
                e->ShownColor = kLightGrey;  // face colour of a new button
            } else {
                e->Color = r.colour("Color", 0);
            }
            ReadFont(r, e->Font, "", 0);
            if (kind == MimicKind::RadioButtonA) ReadRadioItems(r, *e);
            break;
        case MimicKind::LabeledEditA:
            ReadBindingKeys(r, e->Bound);
            // No size is read: the element keeps the height and width that MakeDefaultElement gave
            // it, and the writer stores none for this kind.
            ReadBounds(r, *e, false);
            e->Caption = r.text("Caption");
            // Read after ReadBindingKeys, so this value is the one that stays. Key names match
            // without regard to case, so it finds the "dec" that WriteBinding stores; without the
            // key the result is 0.
            e->Bound.dec = static_cast<uint8_t>(r.integer("Dec", 0));
            break;
        case MimicKind::LineA:
            ReadBindingKeys(r, e->Bound);
            ReadBounds(r, *e, true);
            e->Bound.dec = static_cast<uint8_t>(r.integer("Dec", 0));
            e->LineWidth = static_cast<uint8_t>(r.integer("LineWidth", 0));
            e->LineStyle = static_cast<uint8_t>(r.integer("LineStyle", 0));
            e->TrueColor = r.colour("TrueColor", 0);
            e->FalseColor = r.colour("FalseColor", 0);
            break;
        default:
            // When the tracking reader declines the kind, the element made above is discarded and
            // the caller's slot stays null.
            if (!ReadTrackingSection(r, kind, *e)) return nullptr;
            break;
    }
    return e;
}

TScreenFileInfo ReadScreenFile(const std::string& path, TMimicScreenModel& model) {
    TScreenFileInfo info;
    const TReadOpening opening = OpenForReading(path);
    // A missing file is not a refusal. It passes on to the code below and gives an empty screen,
    // so only a file that is there but cannot be opened stops here.
    if (!opening.opened() && opening.Status != TReadOpeningStatus::Missing) {
        info.Refused = true;
        info.Refusal = ReadOpeningMessage(opening, path);
        return info;
    }
    const IniFile ini(path);
    if (ini.notText()) {
        info.Refused = true;
        info.Refusal = FileRoadText(kNotTextOpenedKey, {ShownFileName(path)});
        return info;
    }

    std::error_code error;
    const std::string picture = BackgroundPicturePath(path);
    // The overload with an error code does not throw; a picture that cannot be examined counts as
    // absent.
    if (std::filesystem::is_regular_file(picture, error)) info.BackgroundPicture = picture;

    // From here on the old screen is gone, so a new check that can refuse the file belongs above
    // this line.
    model.removeAll();

    // The counts as the file states them are kept apart from the limited ones in info.Counts,
    // because the drawing surface is decided from them further down.
    std::array<int, kMimicListCount> asked{};
    for (int i = 0; i < kMimicListCount; ++i) asked[i] = ini.readInteger("Number", kMimicListNames[i], 0);
    // The smallest of three limits wins. If the file asks for 50000 labels and its highest section
    // is LabelA9, the list gets 10 slots; if it asks for 3, it gets 3. A negative count gives 0.
    for (int i = 0; i < kMimicListCount; ++i)
        info.Counts[i] =
            std::min(std::clamp(asked[i], 0, kMaxScreenListLength), SectionsHeld(ini, kMimicListNames[i]));

    info.Top = ini.readInteger("Position", "Top", 0);
    info.Left = ini.readInteger("Position", "Left", 0);
    info.Height = ini.readInteger("Position", "Height", 0);
    info.Width = ini.readInteger("Position", "Width", 0);
    // A stored position of four zeros cannot be told from a file without one. A single nonzero
    // value, negative ones included, is enough to set the flag.
    info.HasPosition = info.Top != 0 || info.Left != 0 || info.Height != 0 || info.Width != 0;

    info.tgtIP = ini.readString("MPC", "tgtIP", "");
    if (!IsValidIPv4(info.tgtIP)) info.tgtIP.clear();
    info.tgtPort = static_cast<uint16_t>(ini.readInteger("MPC", "tgtPort", 0));

    // Tests the count asked for, not the limited one, so a file that asks for such elements turns
    // the surface on even when it holds none of their sections.
    for (const char* name : {"RMTraceShapeB", "FMTraceShapeB", "DCTraceShapeB", "CircleB", "LabelTraceIdB",
                             "RMTraceB", "FMTraceB", "DCTraceB"})
        if (asked[MimicListIndexOfName(name)] > 0) info.DrawingSurfaceActive = true;

    // Creation order is also the stacking order among overlapping elements.
    static const char* const kReadOrder[] = {
        "RMTraceA",      "FMTraceA",      "DCTraceA",      "RMTraceB",      "FMTraceB",      "DCTraceB",
        "LabelA",        "BevelA",        "EditA",         "RectangleA",    "RectangleB",    "RectangleC",
        "ShapeA",        "TraceIdCoilId", "RMTraceShapeA", "RMTraceShapeB", "FMTraceShapeA", "FMTraceShapeB",
        "DCTraceShapeA", "DCTraceShapeB", "CircleA",       "CircleB",       "LabelTraceIdA", "LabelTraceIdB",
        "ButtonA",       "CheckBoxA",     "RadioButtonA",  "LabeledEditA",  "LineA"};
    for (const char* name : kReadOrder) {
        const int list = MimicListIndexOfName(name);
        TElementSlots& slots = model.Lists[list];
        // The lists were emptied above, so the new slots start as null, and those skipped below
        // remain so.
        slots.resize(static_cast<size_t>(info.Counts[list]));
        const uint8_t code = kMimicListCodes[list];
        // Code 255 stands for no element kind here: that list is the trace-id table, which
        // ReadTraceIdTable reads as a whole.
        if (code == 255) {
            ReadTraceIdTable(ini, info.Counts[list], model);
            continue;
        }
        for (int n = 0; n < info.Counts[list]; ++n) {
            const std::string section = std::string(name) + std::to_string(n);
            // WriteScreenFile marks an empty slot with id -1, and skipping it leaves the slot null
            // without moving its neighbours. A section that is absent reads as id 0 and therefore
            // becomes an element of defaults.
            if (ini.readInteger(section, "id", 0) < 0) continue;
            slots[n] = ReadElementSection(ini, section, static_cast<MimicKind>(code), n);
        }
    }
    info.Title = ScreenFileTitleText(path);
    return info;
}

}  // namespace qor
