/*
 * Checks the cell searches, the shift of a whole screen and the choice of screen file names
 * against small models built by hand. Place puts a default element at a given position; the
 * searches work from the elements in the model and hand their result out through x and y.
 */
#include <gtest/gtest.h>

#include "main/TestSupport.h"
#include "mimic/ScreenLayout.h"

namespace qor {
namespace {

void Place(TMimicScreenModel& model, MimicKind kind, int left, int top) {
    auto e = MakeDefaultElement(kind);
    e->Left = left;
    e->Top = top;
    model.add(kind, std::move(e));
}

TEST(ScreenLayout, FreeLabelAndFieldCells) {
    TMimicScreenModel model;
    int16_t x = -1, y = -1;
    Place(model, MimicKind::LabelA, 0, 0);
    Place(model, MimicKind::LabelA, 0, 23);
    FindFreeLabelCell(model, 640, 480, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 46);
    // Rows lie 23 apart, so a height of 480 holds 20 of them, the last at 437; once all are taken
    // the search goes on to the next column at 213.
    for (int j = 2; j < 20; ++j) Place(model, MimicKind::LabelA, 0, j * 23);
    FindFreeLabelCell(model, 640, 480, x, y);
    EXPECT_EQ(x, 213);
    EXPECT_EQ(y, 0);

    Place(model, MimicKind::LabelA, 125, 0);  // labels do not occupy field cells
    FindFreeFieldCell(model, 640, 480, x, y);
    EXPECT_EQ(x, 125);
    EXPECT_EQ(y, 0);

    x = 7, y = 8;
    FindFreeLabelCell(model, 200, 480, x, y);  // no cell fits
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST(ScreenLayout, FreeEditCellCountsTheNewElement) {
    TMimicScreenModel model;
    // Cells step by 162 from 5: 5 and 167 are taken, which leaves 329. The edit at 0, 0 stands on
    // none of them.
    Place(model, MimicKind::LabeledEditA, 5, 25);
    Place(model, MimicKind::LabeledEditA, 167, 25);
    Place(model, MimicKind::LabeledEditA, 0, 0);
    int16_t x = 0, y = 0;
    FindFreeEditCell(model, x, y);
    EXPECT_EQ(x, 329);
    EXPECT_EQ(y, 25);
}

TEST(ScreenLayout, MoveLeavesDrawnKindsAlone) {
    TMimicScreenModel model;
    Place(model, MimicKind::LabelA, 3, 4);
    model.list(MimicKind::CircleB).push_back(MakeDefaultElement(MimicKind::CircleB));
    MoveElements(model, -5, 0);
    // Two shifts of -5 take 3 to -7, so positions are not held at 0.
    MoveElements(model, -5, 0);
    EXPECT_EQ(model.list(MimicKind::LabelA)[0]->Left, -7);
    EXPECT_EQ(model.list(MimicKind::CircleB)[0]->Left, 0);
}

TEST(ScreenLayout, UntitledAndDefaultScreens) {
    EXPECT_EQ(UntitledScreenName("/screens/Line1.dmc", "/exe"), "/screens/Untitled.dmc");
    EXPECT_EQ(UntitledScreenName("", "/exe"), "/exe/Untitled.dmc");
    qortest::ScratchDir exe, current;
    // The candidates are built before either file exists; existence is tested at each lookup, and
    // the exe folder wins.
    const auto candidates = DefaultScreenCandidates(exe.path().string(), current.path().string());
    EXPECT_EQ(FindDefaultScreen(candidates), "");
    qortest::writeText(current.file("Config.dmc"), "");
    EXPECT_EQ(FindDefaultScreen(candidates), current.file("Config.dmc"));
    qortest::writeText(exe.file("Config.dmc"), "");
    EXPECT_EQ(FindDefaultScreen(candidates), exe.file("Config.dmc"));
}

}  // namespace
}  // namespace qor
