/*
 * Checks the mimic screen's element lists and the converters between element properties and their
 * texts. An element is found by kind code and slot index, so removal empties a slot without moving
 * the others, and the next add fills the first gap. The converters are run in both directions,
 * with empty and out-of-range input falling back to a fixed value.
 */
#include <gtest/gtest.h>

#include "mimic/MimicConverters.h"
#include "mimic/MimicElements.h"

namespace qor {
namespace {

TEST(ElementModel, AddTakesTheFirstEmptySlotAndRemoveKeepsTheLength) {
    TMimicScreenModel model;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model.add(MimicKind::EditA, MakeDefaultElement(MimicKind::EditA)), i);
    // Code 20 is EditA. Of slots 0, 1 and 2 the first is emptied; the next add returns 0 and the
    // one after it 3, since 1 and 2 are still taken.
    model.remove(20, 0);
    EXPECT_EQ(model.list(MimicKind::EditA).size(), 3u);
    EXPECT_EQ(model.find(20, 0), nullptr);
    EXPECT_EQ(model.add(MimicKind::EditA, MakeDefaultElement(MimicKind::EditA)), 0);
    // The element's id follows the slot it was put in.
    EXPECT_EQ(model.find(20, 0)->Bound.id, 0);
    EXPECT_EQ(model.add(MimicKind::EditA, MakeDefaultElement(MimicKind::EditA)), 3);
    model.removeAll();
    EXPECT_EQ(model.list(MimicKind::EditA).size(), 4u);
    EXPECT_EQ(model.find(20, 3), nullptr);
    EXPECT_EQ(model.find(20, 99), nullptr);
    EXPECT_EQ(model.find(200, 0), nullptr);
}

TEST(ElementModel, SelectableKindsAndEditorDefaults) {
    for (int code = 0; code < 256; ++code) {
        const bool expected =
            code == 0 || code == 1 || (code >= 20 && code <= 29) || (code >= 50 && code <= 54);
        EXPECT_EQ(IsSelectableKind(static_cast<uint8_t>(code)), expected) << code;
    }
    EXPECT_FALSE(MakeDefaultElement(MimicKind::ButtonA)->ReadOnly);  // an element made in the editor writes
    EXPECT_EQ(MimicListIndexOfName("TraceIdCoilId"), 12);
    EXPECT_EQ(MimicListIndexOfKind(67), kMimicListCount - 1);
}

TEST(Converters, TextsBothWays) {
    // Writing puts a space in front and bold first; reading takes the names in either order and
    // without the space.
    EXPECT_EQ(FontStyleToText(fsBold | fsItalic), " fsBold,fsItalic");
    EXPECT_EQ(FontStyleToText(0), "");
    EXPECT_EQ(TextToFontStyle("fsItalic,fsBold"), fsBold | fsItalic);
    EXPECT_EQ(TextToBevelShape("BSBOX"), 6);
    EXPECT_EQ(TextToBevelShape(""), 6);
    EXPECT_EQ(TextToBevelStyle(""), 0);
    EXPECT_EQ(TextToAlignment(""), 2);
    EXPECT_EQ(TextToShapeType(""), 0);
    for (uint8_t i = 0; i <= 6; ++i) EXPECT_EQ(TextToBevelShape(BevelShapeToText(i)), i);
    for (uint8_t i = 0; i <= 5; ++i) EXPECT_EQ(TextToShapeType(ShapeTypeToText(i)), i);
    for (uint8_t i = 0; i <= 2; ++i) EXPECT_EQ(TextToAlignment(AlignmentToText(i)), i);
    // Covers all 16 combinations of the four style bits, including none.
    for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(TextToFontStyle(FontStyleToText(i)), i);
    EXPECT_EQ(BevelStyleToText(1), "bsRaised");
    EXPECT_EQ(BevelStyleToText(7), "bsLowered");
}

}  // namespace
}  // namespace qor
