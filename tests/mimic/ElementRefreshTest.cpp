/*
 * Checks both directions between a mimic element and its connection: RefreshElement turns a value
 * in the received image into the shown colour, text or index, and the operator's press and release
 * turn into bits of the output frame. The fixture sets up one connection and an empty image, and
 * each test binds elements to its channels. The last test stands apart and checks only the points
 * of a drawn ellipse.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MimicTestSupport.h"
#include "mimic/ElementRefresh.h"
#include "mimic/OperatorActions.h"
#include "mimic/OutputFrames.h"

namespace qor {
namespace {

using namespace mimic_test;

class ElementRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigureConnection();
        // With a gain of 1 the float put into the image is compared as it stands. The edit has to
        // be finished before the channel is used.
        Connections[1].Channels[kReal].Gain = 1.0f;
        FinishConnectionEdit();
        image.assign(AllFramesSize + 100, 0);
        // The output frames are global; emptied here, they show only what the running test has
        // written.
        for (auto& frame : OutputFrames) frame.clear();
    }
    // Port holds the connection's number, 7, while ConnectionNo holds its place in the table, 1.
    TMimicElement bound(MimicKind kind, int16_t channel = kReal) {
        TMimicElement e = *MakeDefaultElement(kind);
        e.Bound.Port = 7;
        e.Bound.ConnectionNo = 1;
        e.Bound.Channel = channel;
        return e;
    }
    // Writes the value at the bound channel's place in the image, then refreshes; the result tells
    // whether the element changed.
    bool refresh(TMimicElement& e, float value) {
        PutFloat(image, e.Bound.Channel, value);
        return RefreshElement(e, image.data(), image.size());
    }
    std::vector<uint8_t> image;
};

TEST_F(ElementRefresh, PositiveMeansAboveZero) {
    TMimicElement shape = bound(MimicKind::ShapeA);
    shape.TrueColor = 0x11;
    shape.FalseColor = 0x22;
    for (auto [value, colour] : {std::pair{0.0f, 0x22u}, {-5.0f, 0x22u}, {0.0001f, 0x11u}}) {
        refresh(shape, value);
        EXPECT_EQ(shape.ShownColor, colour) << value;
    }
}

TEST_F(ElementRefresh, StringSwitchComparesExactly) {
    TMimicElement rect = bound(MimicKind::RectangleC);
    // Seven values go with eight strings, the last for no match. 5 stands twice and the first
    // wins, giving S1; 0 is found third, giving S3; 5.0001 equals none and gives S8.
    rect.Values = {5, 5, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) rect.Strings[i] = "S" + std::to_string(i + 1);
    for (auto [value, text] : {std::pair{5.0f, "S1"}, {0.0f, "S3"}, {5.0001f, "S8"}}) {
        refresh(rect, value);
        EXPECT_EQ(rect.ShownText, text) << value;
    }
}

TEST_F(ElementRefresh, ReportsOnlyChanges) {
    TMimicElement edit = bound(MimicKind::EditA);
    edit.Bound.dec = 1;
    EXPECT_TRUE(refresh(edit, 2.0f));
    EXPECT_EQ(edit.ShownText, "2.0");
    EXPECT_EQ(edit.ShownColor, edit.Color);
    EXPECT_FALSE(refresh(edit, 2.0f));
    EXPECT_TRUE(refresh(edit, 3.0f));
    TMimicElement unbound = bound(MimicKind::EditA);
    unbound.Bound.Port = 8;  // a number the table does not have
    unbound.Bound.ConnectionNo = 0;
    refresh(unbound, 3.0f);
    EXPECT_EQ(unbound.ShownText, "");
}

TEST_F(ElementRefresh, RadioIndexOutOfRangeSelectsNothing) {
    TMimicElement radio = bound(MimicKind::RadioButtonA);
    radio.Items = {"a", "b", "c"};
    // The index counts from 0, so 2.0 picks the third item, while -3.0, 6.0 and NaN give -1, no
    // item.
    for (auto [value, index] : {std::pair{9.7f, 1}, {-3.0f, -1}, {6.0f, -1}, {2.0f, 2}, {NAN, -1}}) {
        refresh(radio, value);
        EXPECT_EQ(radio.ItemIndex, index) << value;
    }
}

TEST_F(ElementRefresh, OperatorWritesOnlyWhenWritableAndLeft) {
    TMimicSelection selection;
    const TChannelRecord& bit = Connections[1].Channels[kBit];
    // Reads the frame without a size check, so it may be called only after a press or release has
    // filled it.
    auto bitValue = [&] { return (OutputFrames[1][bit.RawOffset] >> bit.BitNumber) & 1; };
    TMimicElement button = bound(MimicKind::ButtonA, kBit);
    button.Bound.id = 4;
    // The button holds its bit only while pressed: 1 on the press, 0 on the release. The press
    // also notes the element's kind code and id as the selection.
    OperatorPress(button, MouseButton::Left, selection);
    EXPECT_EQ(bitValue(), 1);
    EXPECT_EQ(selection.Kind, 25);
    EXPECT_EQ(selection.Index, 4);
    OperatorRelease(button, MouseButton::Left);
    EXPECT_EQ(bitValue(), 0);

    // Emptied so that a frame still empty afterwards proves nothing was written, not even a 0.
    OutputFrames[1].clear();
    button.ReadOnly = true;
    OperatorPress(button, MouseButton::Left, selection);
    OperatorRelease(button, MouseButton::Left);
    EXPECT_TRUE(OutputFrames[1].empty());
    button.ReadOnly = false;
    OperatorPress(button, MouseButton::Right, selection);
    EXPECT_TRUE(OutputFrames[1].empty());

    // The box's own toggle is played by hand between press and release. The release sets Checked
    // back to true, and the bit ends at 1 to agree with it.
    TMimicElement check = bound(MimicKind::CheckBoxA, kBit);
    check.Checked = true;
    OperatorPress(check, MouseButton::Left, selection);
    check.Checked = false;  // the click toggled the box
    OperatorRelease(check, MouseButton::Left);
    EXPECT_TRUE(check.Checked);
    EXPECT_EQ(bitValue(), 1);
}

TEST(DrawingRoutines, EllipseIsACircleAroundTheBoxCentre) {
    // The box is 20 wide and 40 high with its centre at (20, 40). The radius is half the width,
    // 10, so the first point (20, 50) lies straight below the centre. Points are whole pixels,
    // hence the tolerance of 1.
    const std::vector<TPoint32> points = EllipseAPoints(10, 20, 30, 60);
    ASSERT_EQ(points.size(), 362u);
    EXPECT_EQ(points.front(), (TPoint32{20, 50}));
    for (const TPoint32& p : points) {
        const double distance = std::hypot(p.x - 20, p.y - 40);
        EXPECT_NEAR(distance, 10.0, 1.0) << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace qor
