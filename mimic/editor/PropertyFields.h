#pragma once
// What the property editor of the screen editor shows and writes, as plain functions over one element:
// which editor groups apply to a kind, the text each editor shows for an element, and what a committed
// text or list choice does to the element. The window only moves texts between these and its editors.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "mimic/MimicElements.h"
#include "model/NumberFieldChecks.h"

namespace qor {

// The editors of the property editor, top to bottom.
enum class PropertyField : uint8_t {
    Port,
    ConNo,
    Channel,
    Left,
    Top,
    Height,
    Width,
    Caption,
    Dec,
    Alignment,    // list
    Transparent,  // list
    ReadOnly,     // list
    ShapeType,    // list
    BorderWidth,
    LineWidth,
    LineStyle,             // list
    BevelShape,            // list
    BevelStyle,            // list
    Value1,                // .. Value7 follow
    String1 = Value1 + 7,  // .. String8 follow
    Count = String1 + 8,
};
constexpr int kPropertyFieldCount = static_cast<int>(PropertyField::Count);
constexpr PropertyField ValueField(int i) {  // i = 0 .. 6
    return static_cast<PropertyField>(static_cast<int>(PropertyField::Value1) + i);
}
constexpr PropertyField StringField(int i) {  // i = 0 .. 7
    return static_cast<PropertyField>(static_cast<int>(PropertyField::String1) + i);
}

// The colour panels and the font sample.
enum class PropertyColour : uint8_t { Border, Normal, Warning, Alarm, True, False };

// Groups of editors that are enabled together.
enum class PropertyGroup : uint8_t {
    Binding,  // Port, Connection No, Channel
    Decimal,
    Caption,
    Alignment,
    Transparent,
    ReadOnly,
    ShapeType,  // shape type, border width and colour
    Line,       // line width and figure
    Bevel,      // bevel shape and style
    NormalColour,
    WarnAlarm,
    TrueFalse,
    Font,
    Values,  // the switch values with "Other"
    Strings,
    Count,
};

bool PropertyGroupEnabled(PropertyGroup group, uint8_t kind);
PropertyGroup GroupOfField(PropertyField field);
PropertyGroup GroupOfColour(PropertyColour colour);

// The fixed items of a list editor (empty for an edit box).
const std::vector<std::string>& PropertyListItems(PropertyField field);
// The index of a typed text among a list's items; -1 when it matches none.
int PropertyListIndex(PropertyField field, const std::string& text);

// The text the editor shows for the element, or nothing when the kind leaves the editor as it is. A
// list editor gets the text of its item.
std::optional<std::string> PropertyFieldText(const TMimicElement& element, PropertyField field);
// The colour a panel shows for the element, or nothing when the kind leaves it.
std::optional<uint32_t> PropertyColourOf(const TMimicElement& element, PropertyColour colour);
// Whether the font sample shows the element's font.
bool ShowsFont(const TMimicElement& element);
// "EditA3": the kind name followed by the slot; empty for a kind the editor does not fill.
std::string ComponentTypeName(uint8_t kind, int slot);

// The number rule of an edit that holds a number: what the element's field can hold. Nothing for the
// caption, the lists and the strings.
std::optional<TNumberRule> PropertyFieldRule(PropertyField field);

// Commits a typed text (or, for a list, the typed or chosen item text) into the element; false when the
// field does not serve the element's kind, or when its number rule refuses the text (the element keeps
// its value). The string editors of a radio group rebuild its items from all eight texts (`strings`).
bool ApplyPropertyField(TMimicElement& element, PropertyField field, const std::string& text,
                        const std::array<std::string, 8>& strings = {});
bool ApplyPropertyColour(TMimicElement& element, PropertyColour colour, uint32_t bgr);
bool ApplyPropertyFont(TMimicElement& element, const TFontSpec& font);

// The radio items of eight texts: trimmed, up to the last one that is not empty; the group is (n + 1) x 21
// pixels high.
void SetRadioItems(TMimicElement& element, const std::array<std::string, 8>& texts);
// A shape's border width: a negative width changes nothing; 0 hides the border.
void SetBorderWidth(TMimicElement& element, int width);

}  // namespace qor
