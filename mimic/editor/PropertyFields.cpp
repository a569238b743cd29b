/*
 * Decides, from an element's kind byte, which property editors apply, what they show and what a
 * commit writes. Two tables drive this: FillParts says what is shown for a kind,
 * PropertyGroupEnabled what may be changed, and they differ on purpose-independent points, so a
 * kind can show a value that it does not let the user edit. Reading intersects the parts of the
 * kind with the part of the field. Writing goes through the group of the field, then the list
 * items or the number rule, and only then touches the element. No state is kept between calls; the
 * element passed in holds everything.
 */
#include "mimic/editor/PropertyFields.h"

#include <initializer_list>
#include <limits>

#include "mimic/MimicConverters.h"
#include "model/FormatNumber.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/Systems.h"

namespace qor {
namespace {

using K = MimicKind;

// Compares the raw byte with each listed kind, so a byte that stands for no kind simply matches
// nothing and needs no check beforehand.
bool KindIn(uint8_t kind, std::initializer_list<K> kinds) {
    for (K k : kinds)
        if (kind == static_cast<uint8_t>(k)) return true;
    return false;
}

// Both ends count. The bytes 2 to 19 and those above 29 are neither bound nor placed.
bool IsBound(uint8_t kind) {
    return kind >= 20 && kind <= 29;
}

// The kinds whose position the editor changes: the static, display and operator kinds.
bool IsPlaced(uint8_t kind) {
    return kind == 0 || kind == 1 || IsBound(kind);
}

// The kinds whose caption is the text of a caption label over a bevel.
bool HasCaptionLabel(uint8_t kind) {
    return KindIn(kind, {K::LabelA, K::EditA, K::RectangleA, K::RectangleB, K::RectangleC});
}

constexpr int kRadioRowHeight = 21;

std::string Decimal(long long value) {
    return std::to_string(value);
}

// The lists live at namespace scope because PropertyListItems hands out references to them. This
// empty one also marks a field as an edit box: ApplyPropertyField takes the list path only when
// the items are not empty.
const std::vector<std::string> kNoItems;
// The order of these texts is not the order of the stored codes; ApplyListIndex translates the
// positions, so a reordering here has to be matched there.
const std::vector<std::string> kAlignmentItems = {"taCenter", "taLeftJustify", "taRightJustify"};
const std::vector<std::string> kBooleanItems = {"True", "False"};
const std::vector<std::string> kShapeItems = {"stCircle",    "stEllipse",     "stRectangle",
                                              "stRoundRect", "stRoundSquare", "stSquare"};
// Each text equals its own index, which lets PropertyFieldText show a line style as a plain number
// and still hit the item.
const std::vector<std::string> kLineItems = {"0", "1", "2", "3", "4", "5"};
// The position of each text is the code stored in BevelShape, 0 to 6, so inserting or sorting
// items would change what a choice means.
const std::vector<std::string> kBevelShapeItems = {"bsBox",      "bsFrame",     "bsTopLine", "bsBottomLine",
                                                   "bsLeftLine", "bsRightLine", "bsSpacer"};
const std::vector<std::string> kBevelStyleItems = {"bsLowered", "bsRaised"};

// What a list choice stands for: an item index (-1 for a text that is no item) to the property.
void ApplyListIndex(TMimicElement& e, PropertyField field, int index) {
    switch (field) {
        case PropertyField::Alignment:
            // Positions 0, 1, 2 become the codes 2, 0, 1. A text that is no item (-1) ends in the
            // last branch and gets the same code as taRightJustify.
            e.Alignment = index == 0 ? 2 : index == 1 ? 0 : 1;
            break;
        case PropertyField::Transparent:
            // Only the first item, "True", sets the flag; "False" and a text that is no item both
            // clear it.
            e.Transparent = index == 0;
            break;
        case PropertyField::ReadOnly:
            e.ReadOnly = index == 0;
            break;
        case PropertyField::ShapeType:
            // Index 5 is stSquare itself, so the fallback serves both that choice and an unmatched
            // text. The bounds test also keeps -1 from indexing the list.
            e.ShapeType = TextToShapeType(index >= 0 && index < 5 ? kShapeItems[index] : "stSquare");
            break;
        case PropertyField::BevelShape:
            // Item 6 and an unmatched text share the fallback 6, the position of bsSpacer.
            e.BevelShape = static_cast<uint8_t>(index >= 0 && index <= 5 ? index : 6);
            break;
        case PropertyField::BevelStyle:
            e.BevelStyle = index == 0 ? 0 : 1;
            break;
        case PropertyField::LineStyle:
            e.LineStyle = static_cast<uint8_t>(index);  // -1 becomes 255, which draws nothing
            break;
        default:
            break;
    }
}

// The parts of an element the editor fills, per kind.
enum FillPart : uint32_t {
    // Shows the binding editors as empty text instead of leaving them alone, so that an unbound
    // kind does not go on displaying the port and channel of the element shown before. No kind
    // carries this bit together with fBinding.
    fBindingEmpty = 1u << 0,
    fBinding = 1u << 1,
    fPosition = 1u << 2,
    fBevel = 1u << 3,
    fCaption = 1u << 4,
    fDec = 1u << 5,
    fAlignment = 1u << 6,
    fTransparent = 1u << 7,
    fReadOnly = 1u << 8,
    fShape = 1u << 9,
    fLine = 1u << 10,
    fNormal = 1u << 11,
    fWarnAlarm = 1u << 12,
    fTrueFalse = 1u << 13,
    fFont = 1u << 14,
    fRadioItems = 1u << 15,
    fSwitch = 1u << 16,  // the switch values and texts of a string switch
};

// The result is a bit set: PropertyFieldText masks it with FillPartOf, while the colour and font
// functions test their bits directly. A new kind needs an entry here and in PropertyGroupEnabled,
// since neither table is derived from the other.
uint32_t FillParts(uint8_t kind) {
    // The base of the bound kinds except LineA, which lists its parts itself because it shows no
    // decimals. Having fDec here does not make the field editable: ShapeA shows its count, but the
    // Decimal group admits only EditA and LabeledEditA.
    constexpr uint32_t boundField = fBinding | fPosition | fDec;
    switch (static_cast<K>(kind)) {
        case K::LabelA:
            return fBindingEmpty | fPosition | fBevel | fCaption | fAlignment | fTransparent | fFont |
                   fNormal;
        case K::BevelA:
            return fBevel | fBindingEmpty | fPosition;
        case K::EditA:
            return boundField | fCaption | fBevel | fAlignment | fTransparent | fNormal | fWarnAlarm | fFont;
        case K::RectangleA:
            return boundField | fBevel | fTrueFalse;
        case K::RectangleB:
            return boundField | fCaption | fBevel | fAlignment | fTrueFalse | fFont;
        case K::RectangleC:
            // The switch values and texts are shown too, so that leaving one of their editors never
            // writes what another element left there.
            return boundField | fCaption | fBevel | fAlignment | fTransparent | fNormal | fWarnAlarm | fFont |
                   fSwitch;
        case K::ShapeA:
            return boundField | fShape | fTrueFalse;
        case K::ButtonA:
            return boundField | fCaption | fReadOnly | fTrueFalse | fFont;
        case K::CheckBoxA:
            return boundField | fCaption | fReadOnly | fNormal | fFont;
        case K::RadioButtonA:
            return boundField | fCaption | fRadioItems | fReadOnly | fNormal | fFont;
        case K::LabeledEditA:
            return boundField | fCaption;
        case K::LineA:
            return fBinding | fPosition | fLine | fTrueFalse;
        default:
            // An empty set is how the other functions recognise a kind the editor does not handle:
            // no texts, no colours, no font and an empty type name.
            return 0;
    }
}

uint32_t FillPartOf(PropertyField field) {
    switch (field) {
        case PropertyField::Port:
        case PropertyField::ConNo:
        case PropertyField::Channel:
            // Both bits are given because the field cannot know the kind; the mask with FillParts
            // leaves the one that applies.
            return fBinding | fBindingEmpty;
        case PropertyField::Left:
        case PropertyField::Top:
        case PropertyField::Height:
        case PropertyField::Width:
            return fPosition;
        case PropertyField::Caption:
            return fCaption;
        case PropertyField::Dec:
            return fDec;
        case PropertyField::Alignment:
            return fAlignment;
        case PropertyField::Transparent:
            return fTransparent;
        case PropertyField::ReadOnly:
            return fReadOnly;
        case PropertyField::ShapeType:
        case PropertyField::BorderWidth:
            return fShape;
        case PropertyField::LineWidth:
        case PropertyField::LineStyle:
            return fLine;
        case PropertyField::BevelShape:
        case PropertyField::BevelStyle:
            return fBevel;
        default:
            // Relies on the order of PropertyField: what reaches this point is a value or a string
            // field, and the strings come last. The string editors serve two purposes, radio items
            // and switch texts, hence two bits.
            return field >= PropertyField::String1 ? (fRadioItems | fSwitch) : fSwitch;
    }
}

}  // namespace

// This is the gate the three Apply functions pass before they write, so widening a group here also
// opens the element's field for writing in that kind.
bool PropertyGroupEnabled(PropertyGroup group, uint8_t kind) {
    switch (group) {
        case PropertyGroup::Binding:
            return IsBound(kind);
        case PropertyGroup::Decimal:
            return KindIn(kind, {K::EditA, K::LabeledEditA});
        case PropertyGroup::Caption:
            return KindIn(kind, {K::LabelA, K::EditA, K::RectangleB, K::RectangleC, K::ButtonA, K::CheckBoxA,
                                 K::RadioButtonA, K::LabeledEditA});
        case PropertyGroup::Alignment:
            return KindIn(kind, {K::LabelA, K::EditA, K::RectangleB, K::RectangleC});
        case PropertyGroup::Transparent:
            return KindIn(kind, {K::LabelA, K::EditA, K::RectangleC});
        case PropertyGroup::ReadOnly:
            return KindIn(kind, {K::ButtonA, K::CheckBoxA, K::RadioButtonA});
        case PropertyGroup::ShapeType:
            return kind == static_cast<uint8_t>(K::ShapeA);
        case PropertyGroup::Line:
            return kind == static_cast<uint8_t>(K::LineA);
        case PropertyGroup::Bevel:
            // Works on the numbers, not the names: 0, 1 and the bound kinds 20 to 23. Renumbering
            // MimicKind would silently change this group.
            return kind == 0 || kind == 1 || (kind >= 20 && kind <= 23);
        case PropertyGroup::NormalColour:
            return KindIn(kind, {K::LabelA, K::EditA, K::RectangleC, K::CheckBoxA, K::RadioButtonA});
        case PropertyGroup::WarnAlarm:
            return KindIn(kind, {K::EditA, K::RectangleC});
        case PropertyGroup::TrueFalse:
            return KindIn(kind, {K::RectangleA, K::RectangleB, K::ShapeA, K::ButtonA, K::LineA});
        case PropertyGroup::Font:
            return KindIn(kind, {K::LabelA, K::EditA, K::RectangleB, K::RectangleC, K::ButtonA, K::CheckBoxA,
                                 K::RadioButtonA});
        case PropertyGroup::Values:
            return kind == static_cast<uint8_t>(K::RectangleC);
        case PropertyGroup::Strings:
            return KindIn(kind, {K::RectangleC, K::RadioButtonA});
        // PropertyGroup::Count ends here and yields false, which is why ApplyPropertyField handles
        // the position fields before asking this function.
        default:
            return false;
    }
}

PropertyGroup GroupOfField(PropertyField field) {
    switch (field) {
        case PropertyField::Port:
        case PropertyField::ConNo:
        case PropertyField::Channel:
            return PropertyGroup::Binding;
        case PropertyField::Left:
        case PropertyField::Top:
        case PropertyField::Height:
        case PropertyField::Width:
            // Count serves as a marker for "no group". ApplyPropertyField replaces the group test
            // with IsPlaced when it sees it, so a kind that is not placed still refuses a
            // position.
            return PropertyGroup::Count;  // always enabled
        case PropertyField::Caption:
            return PropertyGroup::Caption;
        case PropertyField::Dec:
            return PropertyGroup::Decimal;
        case PropertyField::Alignment:
            return PropertyGroup::Alignment;
        case PropertyField::Transparent:
            return PropertyGroup::Transparent;
        case PropertyField::ReadOnly:
            return PropertyGroup::ReadOnly;
        case PropertyField::ShapeType:
        case PropertyField::BorderWidth:
            return PropertyGroup::ShapeType;
        case PropertyField::LineWidth:
        case PropertyField::LineStyle:
            return PropertyGroup::Line;
        case PropertyField::BevelShape:
        case PropertyField::BevelStyle:
            return PropertyGroup::Bevel;
        default:
            // The switch values and the strings are separate groups because RadioButtonA uses the
            // strings without the values.
            return field >= PropertyField::String1 ? PropertyGroup::Strings : PropertyGroup::Values;
    }
}

PropertyGroup GroupOfColour(PropertyColour colour) {
    switch (colour) {
        case PropertyColour::Border:
            // The border colour belongs to the shape group, so it is enabled together with the
            // shape type and the border width.
            return PropertyGroup::ShapeType;
        case PropertyColour::Normal:
            return PropertyGroup::NormalColour;
        case PropertyColour::Warning:
        case PropertyColour::Alarm:
            return PropertyGroup::WarnAlarm;
        default:
            return PropertyGroup::TrueFalse;
    }
}

const std::vector<std::string>& PropertyListItems(PropertyField field) {
    switch (field) {
        case PropertyField::Alignment:
            return kAlignmentItems;
        case PropertyField::Transparent:
        case PropertyField::ReadOnly:
            return kBooleanItems;
        case PropertyField::ShapeType:
            return kShapeItems;
        case PropertyField::LineStyle:
            return kLineItems;
        case PropertyField::BevelShape:
            return kBevelShapeItems;
        case PropertyField::BevelStyle:
            return kBevelStyleItems;
        default:
            return kNoItems;
    }
}

// The match is exact, including upper and lower case: "true" gives -1 where "True" gives 0. A
// field without items gives -1 for every text.
int PropertyListIndex(PropertyField field, const std::string& text) {
    const std::vector<std::string>& items = PropertyListItems(field);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return static_cast<int>(i);
    return -1;
}

std::optional<std::string> PropertyFieldText(const TMimicElement& e, PropertyField field) {
    const uint8_t kind = e.Bound.ElementKind;
    const uint32_t parts = FillParts(kind) & FillPartOf(field);
    // Nothing is different from an empty text: nothing tells the caller to leave the editor as it
    // is, an empty text clears it.
    if (parts == 0) return std::nullopt;
    // Has to come before the switch, which would otherwise show the binding numbers of an unbound
    // element. Only Port, ConNo and Channel can carry this bit.
    if (parts & fBindingEmpty) return std::string();
    switch (field) {
        case PropertyField::Port:
            return Decimal(e.Bound.Port);
        case PropertyField::ConNo:
            return Decimal(e.Bound.ConnectionNo);
        case PropertyField::Channel:
            return Decimal(e.Bound.Channel);
        case PropertyField::Left:
            return Decimal(e.Left);
        case PropertyField::Top:
            return Decimal(e.Top);
        case PropertyField::Height:
            return Decimal(e.Height);
        case PropertyField::Width:
            return Decimal(e.Width);
        case PropertyField::Caption:
            return e.Caption;
        case PropertyField::Dec:
            // A file's larger code is kept as it is; the field tells the count the value is shown with.
            return Decimal(SingleShownDecimals(e.Bound.dec));
        case PropertyField::Alignment:
            return AlignmentToText(e.Alignment);
        case PropertyField::Transparent:
            return kBooleanItems[e.Transparent ? 0 : 1];
        case PropertyField::ReadOnly:
            return kBooleanItems[e.ReadOnly ? 0 : 1];
        case PropertyField::ShapeType:
            return ShapeTypeToText(e.ShapeType);
        case PropertyField::BorderWidth:
            return Decimal(e.BorderWidth);
        case PropertyField::LineWidth:
            return Decimal(e.LineWidth);
        case PropertyField::LineStyle:
            return Decimal(e.LineStyle);
        case PropertyField::BevelShape:
            return BevelShapeToText(e.BevelShape);
        case PropertyField::BevelStyle:
            return BevelStyleToText(e.BevelStyle);
        default:
            break;
    }
    if (field >= PropertyField::String1) {
        // The offset from String1 is the index, so String3 reads entry 2.
        const size_t i = static_cast<size_t>(field) - static_cast<size_t>(PropertyField::String1);
        // A radio group has only as many items as it needs, while there are eight editors. With
        // three items, String4 to String8 show an empty text.
        if (parts & fRadioItems) return i < e.Items.size() ? e.Items[i] : std::string();
        return e.Strings[i];
    }
    // Value1 to Value7 are what remains here, and only for RectangleC, the one kind with fSwitch.
    return ShortestFieldText(e.Values[static_cast<size_t>(field) - static_cast<size_t>(PropertyField::Value1)],
                             TNumberKind::Single);
}

// A colour the kind does not use breaks out of the switch and returns nothing, even though the
// element has a field for it.
std::optional<uint32_t> PropertyColourOf(const TMimicElement& e, PropertyColour colour) {
    const uint32_t parts = FillParts(e.Bound.ElementKind);
    switch (colour) {
        case PropertyColour::Border:
            if (parts & fShape) return e.BorderColor;
            break;
        case PropertyColour::Normal:
            if (parts & fNormal) return e.Color;
            break;
        case PropertyColour::Warning:
            if (parts & fWarnAlarm) return e.WarningColor;
            break;
        case PropertyColour::Alarm:
            if (parts & fWarnAlarm) return e.AlarmColor;
            break;
        case PropertyColour::True:
            if (parts & fTrueFalse) return e.TrueColor;
            break;
        case PropertyColour::False:
            if (parts & fTrueFalse) return e.FalseColor;
            break;
    }
    return std::nullopt;
}

bool ShowsFont(const TMimicElement& e) {
    return (FillParts(e.Bound.ElementKind) & fFont) != 0;
}

std::string ComponentTypeName(uint8_t kind, int slot) {
    // Tested before the lookup, so that the list index is asked only for kinds that FillParts
    // knows and the name table is not indexed for others.
    if (FillParts(kind) == 0) return {};
    const int list = MimicListIndexOfKind(kind);
    return std::string(kMimicListNames[list]) + std::to_string(slot);
}

std::optional<TNumberRule> PropertyFieldRule(PropertyField field) {
    switch (field) {
        case PropertyField::Port:
            return WholeRule(0, std::numeric_limits<int32_t>::max());
        case PropertyField::Left:
        case PropertyField::Top:
            // Positions may be negative, unlike the sizes below, so an element can lie partly
            // outside the left or top edge.
            return WholeRule(-kMimicCoordinateLimit, kMimicCoordinateLimit);
        case PropertyField::Height:
        case PropertyField::Width:
            return WholeRule(0, kMimicCoordinateLimit);
        case PropertyField::BorderWidth:
            return WholeRule(0, kMimicBorderWidthLimit);
        case PropertyField::ConNo:
        case PropertyField::Channel:
            // The upper bound, 32767, is that of the 16-bit fields ApplyPropertyField casts to; a
            // wider rule would let the cast change the number.
            return WholeRule(0, std::numeric_limits<int16_t>::max());
        case PropertyField::Dec:
            return WholeRule(0, kMostShownDecimals);  // the count the value can be shown with
        case PropertyField::LineWidth:
            // At most 255, because the line width is stored in one byte.
            return WholeRule(0, std::numeric_limits<uint8_t>::max());
        default:
            // Covers Value1 to Value7 through the enum order. Fields that get no rule are taken as
            // text, without parsing.
            if (field >= PropertyField::Value1 && field < PropertyField::String1) return SingleRule();
            return std::nullopt;
    }
}

// Works in a fixed order: the kind is tested, a list choice is applied, a number is read, and then
// the field is stored. Both refusals happen before the first write, so false means an unchanged
// element. True means the commit was accepted, not that the value differs from before.
bool ApplyPropertyField(TMimicElement& e, PropertyField field, const std::string& text,
                        const std::array<std::string, 8>& strings) {
    const uint8_t kind = e.Bound.ElementKind;
    const PropertyGroup group = GroupOfField(field);
    // For example, Dec on BevelA belongs to the Decimal group, which excludes that kind, and is
    // refused; Left on BevelA has no group and passes through IsPlaced.
    if (group == PropertyGroup::Count ? !IsPlaced(kind) : !PropertyGroupEnabled(group, kind)) return false;
    if (!PropertyListItems(field).empty()) {
        // A text that matches no item is not refused here: it arrives as -1 and ApplyListIndex
        // gives it the fallback of the field.
        ApplyListIndex(e, field, PropertyListIndex(field, text));
        return true;
    }
    double number = 0;
    const std::optional<TNumberRule> rule = PropertyFieldRule(field);
    if (rule && !ReadNumberField(text, *rule, number)) return false;
    const int whole = static_cast<int>(number);
    switch (field) {
        case PropertyField::Port:
            e.Bound.Port = whole;
            // The connection number follows from the port just stored, so the port must be
            // assigned first. Editing ConNo directly, below, leaves the port alone.
            e.Bound.ConnectionNo = FindConnectionIndex(e.Bound.Port);
            break;
        case PropertyField::ConNo:
            e.Bound.ConnectionNo = static_cast<int16_t>(whole);
            break;
        case PropertyField::Channel:
            e.Bound.Channel = static_cast<int16_t>(whole);
            break;
        case PropertyField::Left:
            e.Left = whole;
            break;
        case PropertyField::Top:
            e.Top = whole;
            break;
        case PropertyField::Height:
            e.Height = whole;
            break;
        case PropertyField::Width:
            e.Width = whole;
            break;
        case PropertyField::Caption:
            e.Caption = text;
            // These kinds draw their caption through a label with a text of its own, so the new
            // caption is copied there too; other kinds keep only Caption.
            if (HasCaptionLabel(kind)) e.ShownText = text;
            break;
        case PropertyField::Dec:
            e.Bound.dec = static_cast<uint8_t>(whole);
            break;
        case PropertyField::BorderWidth:
            SetBorderWidth(e, whole);
            break;
        case PropertyField::LineWidth:
            e.LineWidth = static_cast<uint8_t>(whole);
            break;
        default:
            if (field >= PropertyField::String1) {
                if (kind == static_cast<uint8_t>(K::RadioButtonA))
                    SetRadioItems(e, strings);
                else
                    e.Strings[static_cast<size_t>(field) - static_cast<size_t>(PropertyField::String1)] =
                        text;
            } else {
                // Value1 is entry 0 and Value7 entry 6; the number is narrowed to the single
                // precision the element stores.
                e.Values[static_cast<size_t>(field) - static_cast<size_t>(PropertyField::Value1)] =
                    static_cast<float>(number);
            }
            break;
    }
    return true;
}

bool ApplyPropertyColour(TMimicElement& e, PropertyColour colour, uint32_t bgr) {
    const uint8_t kind = e.Bound.ElementKind;
    // Refuses a colour the kind does not use, such as Warning on a LabelA, before anything is
    // written.
    if (!PropertyGroupEnabled(GroupOfColour(colour), kind)) return false;
    switch (colour) {
        case PropertyColour::Border:
            e.BorderColor = bgr;
            break;
        case PropertyColour::Normal:
            e.Color = bgr;
            if (HasCaptionLabel(kind)) e.ShownColor = bgr;  // the caption label takes it at once
            break;
        case PropertyColour::Warning:
            e.WarningColor = bgr;
            break;
        case PropertyColour::Alarm:
            e.AlarmColor = bgr;
            break;
        case PropertyColour::True:
            e.TrueColor = bgr;
            break;
        case PropertyColour::False:
            e.FalseColor = bgr;
            break;
    }
    return true;
}

bool ApplyPropertyFont(TMimicElement& e, const TFontSpec& font) {
    if (!PropertyGroupEnabled(PropertyGroup::Font, e.Bound.ElementKind)) return false;
    e.Font = font;
    return true;
}

// An empty text between two filled ones stays as an item, so the later items keep their positions.
// "On", "", " Off " and five empty texts give count 3, the items "On", "", "Off" and a height of 4
// x 21 = 84.
void SetRadioItems(TMimicElement& e, const std::array<std::string, 8>& texts) {
    std::array<std::string, 8> trimmed;
    size_t count = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        trimmed[i] = TrimText(texts[i]);
        // Holds the position after the last filled text, not the number of filled texts.
        if (!trimmed[i].empty()) count = i + 1;
    }
    e.Items.assign(trimmed.begin(), trimmed.begin() + static_cast<std::ptrdiff_t>(count));
    // The extra row remains when there are no items, so the height does not fall below 21.
    e.Height = static_cast<int>(count + 1) * kRadioRowHeight;
    // A selection beyond the new end is dropped: with two items left, index 2 becomes -1, while 0
    // and 1 stay selected.
    if (e.ItemIndex >= static_cast<int>(count)) e.ItemIndex = -1;
}

void SetBorderWidth(TMimicElement& e, int width) {
    // The number rule for BorderWidth already starts at 0, so this matters to callers that come
    // here without going through ApplyPropertyField.
    if (width < 0) return;
    e.BorderWidth = width;  // 0: no outline
}

}  // namespace qor
