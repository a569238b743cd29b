#pragma once
// Enumerated element properties as the screen file stores them, and back. Comparisons are exact and
// case-sensitive; a text no table knows gives the converter's fallback.
#include <cstdint>
#include <string>

namespace qor {

enum MimicFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

std::string BevelShapeToText(uint8_t shape);  // 0 "bsBox" .. 5 "bsRightLine", other "bsSpacer"
uint8_t TextToBevelShape(const std::string& text);
std::string BevelStyleToText(uint8_t style);  // 1 "bsRaised", other "bsLowered"
uint8_t TextToBevelStyle(const std::string& text);
std::string FontStyleToText(uint8_t style);  // " fsBold,fsItalic" for bold and italic; "" for none
uint8_t TextToFontStyle(const std::string& text);
std::string AlignmentToText(uint8_t alignment);  // 0 left, 1 right, 2 centre
uint8_t TextToAlignment(const std::string& text);
std::string ShapeTypeToText(uint8_t shape);  // 0 "stRectangle" .. 5 "stCircle"
uint8_t TextToShapeType(const std::string& text);

}  // namespace qor
