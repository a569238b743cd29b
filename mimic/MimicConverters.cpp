/*
 * Translates between the small numeric codes of element properties and the names that stand for
 * them. A code is the name's index in a table, a set of bits for font styles, or a case spelled
 * out in the function. Unknown input raises no error: it gives a fixed fallback or, for font
 * styles, is dropped.
 */
#include "mimic/MimicConverters.h"

#include <array>

namespace qor {
namespace {

const std::array<const char*, 6> kBevelShapes = {"bsBox",        "bsFrame",    "bsTopLine",
                                                 "bsBottomLine", "bsLeftLine", "bsRightLine"};
const std::array<const char*, 6> kShapeTypes = {"stRectangle",   "stSquare",  "stRoundRect",
                                                "stRoundSquare", "stEllipse", "stCircle"};
const std::array<const char*, 4> kFontStyles = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

}  // namespace

std::string BevelShapeToText(uint8_t shape) {
    return shape < kBevelShapes.size() ? kBevelShapes[shape] : "bsSpacer";
}

uint8_t TextToBevelShape(const std::string& text) {
    for (size_t i = 0; i < kBevelShapes.size(); ++i)
        if (text == kBevelShapes[i]) return static_cast<uint8_t>(i);
    // 6 lies one past the table, so BevelShapeToText turns it back into "bsSpacer"; unknown texts
    // end here too.
    return 6;
}

std::string BevelStyleToText(uint8_t style) {
    return style == 1 ? "bsRaised" : "bsLowered";
}

uint8_t TextToBevelStyle(const std::string& text) {
    return text == "bsRaised" ? 1 : 0;
}

std::string FontStyleToText(uint8_t style) {
    // Style 5 builds " fsBold,fsUnderline," and then loses the final comma. The leading blank also
    // guarantees that pop_back has a character to remove.
    std::string text = " ";
    for (size_t i = 0; i < kFontStyles.size(); ++i)
        if (style & (1u << i)) text += std::string(kFontStyles[i]) + ",";
    text.pop_back();  // the last comma, or the lone blank of the empty set
    return text;
}

uint8_t TextToFontStyle(const std::string& text) {
    uint8_t style = 0;
    // Names are searched as substrings, so their order and separators do not matter; no name
    // contains another.
    for (size_t i = 0; i < kFontStyles.size(); ++i)
        if (text.find(kFontStyles[i]) != std::string::npos) style |= static_cast<uint8_t>(1u << i);
    return style;
}

std::string AlignmentToText(uint8_t alignment) {
    return alignment == 1 ? "taRightJustify" : alignment == 2 ? "taCenter" : "taLeftJustify";
}

uint8_t TextToAlignment(const std::string& text) {
    if (text == "taLeftJustify") return 0;
    if (text == "taRightJustify") return 1;
    return 2;
}

std::string ShapeTypeToText(uint8_t shape) {
    return shape > 0 && shape < kShapeTypes.size() ? kShapeTypes[shape] : "stRectangle";
}

uint8_t TextToShapeType(const std::string& text) {
    // Index 0 is skipped because its name and an unknown text both give 0.
    for (size_t i = 1; i < kShapeTypes.size(); ++i)
        if (text == kShapeTypes[i]) return static_cast<uint8_t>(i);
    return 0;
}

}  // namespace qor
