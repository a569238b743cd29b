// The editor's commands over the element model: elements added from channel nodes, removal, the target
// rectangle, copy and paste format, and the drag arithmetic of the mouse.
#include <gtest/gtest.h>

#include "mimic/MimicTestSupport.h"
#include "mimic/editor/ElementCommands.h"
#include "mimic/editor/ElementDrag.h"
#include "model/UnitLang.h"
#include "signals/SignalTreeNode.h"

namespace qor {
namespace {

using mimic_test::ConfigureConnection;

// Gives each test one configured connection on port 7, a signal tree that names it, and an empty
// model. The tree and the configuration are separate on purpose: a node may name a channel the
// configuration lacks, and the commands have to tell the two apart.
class EditorCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to come first, as the lines after it index into the connection and channels it
        // sets up.
        ConfigureConnection(7);
        Connections[1].Channels[mimic_test::kReal].Name = "Speed";
        Connections[1].Channels[mimic_test::kReal].Unit = "m/s";
        Connections[1].Channels[mimic_test::kReal].Gain = 2;
        Connections[1].Channels[mimic_test::kReal].Offset = 1;
        connection = tree.AddChild(tree.Root(), "7:Mill", 2);
        channel = tree.AddChild(connection, "1:Speed", 3);
        // Channel 99 stands in the tree only; the configured connection has no such channel.
        beyond = tree.AddChild(connection, "99:Nothing", 3);
    }
    // Resolves the node to a configured channel first, so a node that resolves to none reaches
    // AddElement without a channel. The model owns the element returned, and the pointer stays
    // good while further elements are added.
    TMimicElement* add(AddCommand command, const TTreeNode* node) {
        return AddElement(model, command, ChannelOfNode(node), node ? node->Text : "", 640, 480);
    }
    TSignalTree tree;
    TTreeNode* connection = nullptr;
    TTreeNode* channel = nullptr;
    TTreeNode* beyond = nullptr;
    TMimicScreenModel model;
    TMimicSelection selection;
};

TEST_F(EditorCommands, ChannelNodesBindTheNewElement) {
    TMimicElement* e = add(AddCommand::SwitchField, channel);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Bound.ElementKind, 23);
    EXPECT_EQ(e->Bound.Port, 7);
    EXPECT_EQ(e->Bound.ConnectionNo, 1);
    EXPECT_EQ(e->Bound.Channel, 1);
    EXPECT_EQ(e->Bound.Pos, static_cast<int32_t>(mimic_test::ImagePosition(mimic_test::kReal)));
    EXPECT_EQ(e->Bound.VarLen, 4);
    EXPECT_EQ(e->Bound.chType, 5);
    // The factor is the channel's Gain of 2, and the caption below is its Name.
    EXPECT_EQ(e->Bound.factor, 2.0f);
    EXPECT_EQ(e->Bound.dec, 3);
    EXPECT_EQ(e->Caption, "Speed");
    EXPECT_EQ(e->Width, 120);
    EXPECT_EQ(QPoint(e->Left, e->Top), QPoint(125, 0));
    EXPECT_FALSE(e->ReadOnly);

    // The channel is looked up by port and number here, without a tree node, so the text passed is
    // empty.
    TMimicElement* bit =
        AddElement(model, AddCommand::BoolField, ConfiguredNodeChannel(7, mimic_test::kBit), "", 640, 480);
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->Bound.VarLen, 1);
    EXPECT_EQ(bit->Bound.chType, 9);
    EXPECT_EQ(QPoint(bit->Left, bit->Top), QPoint(125, 23));  // the next free field cell

    TMimicElement* edit = add(AddCommand::LabeledEdit, channel);
    // A labeled edit appends the unit to its caption, and it is placed on its own grid, which
    // starts at 5, 25 whatever the two fields above occupy.
    EXPECT_EQ(edit->Caption, "Speed[m/s]");
    EXPECT_EQ(QPoint(edit->Left, edit->Top), QPoint(5, 25));
}

TEST_F(EditorCommands, NodesOutsideTheConfigurationAddNothing) {
    EXPECT_EQ(add(AddCommand::Edit, beyond), nullptr);           // channel beyond the connection
    EXPECT_EQ(add(AddCommand::BoolField, connection), nullptr);  // connection level
    EXPECT_EQ(add(AddCommand::Button, nullptr), nullptr);
    // Port 8 has no configured connection, so even a well-formed channel node below it is refused.
    TTreeNode* other = tree.AddChild(tree.Root(), "8:Other", 2);
    EXPECT_EQ(add(AddCommand::Edit, tree.AddChild(other, "1:x", 3)), nullptr);
    // Channel numbers start at 1.
    EXPECT_EQ(add(AddCommand::Edit, tree.AddChild(connection, "0:x", 3)), nullptr);
    EXPECT_FALSE(ConfiguredNodeChannel(7, 70000));
    // A refused add must not leave an empty slot behind either.
    for (const TElementSlots& list : model.Lists) EXPECT_TRUE(list.empty());

    InitLanguageTexts();
    // None of them adds without a word: the refusal says what to select, or names the channel the
    // configuration in use does not hold (a data file opened without its configuration).
    EXPECT_NE(AddRefusal(AddCommand::Edit, beyond).find("\"99:Nothing\""), std::string::npos);
    EXPECT_NE(AddRefusal(AddCommand::Shape, tree.AddChild(other, "1:x", 3)).find("\"1:x\""),
              std::string::npos);
    // The casts give both entries one type; a braced list of a pointer and a bare nullptr would
    // not compile here.
    for (const TTreeNode* node :
         {static_cast<const TTreeNode*>(connection), static_cast<const TTreeNode*>(nullptr)}) {
        const std::string refusal = AddRefusal(AddCommand::Button, node);
        EXPECT_FALSE(refusal.empty());
        // A quoted name appears only when a channel node was selected; for a connection or no node
        // there is no channel to name.
        EXPECT_EQ(refusal.find('"'), std::string::npos) << refusal;
    }
    // An empty refusal means the command may go ahead; a label needs no channel for that.
    EXPECT_EQ(AddRefusal(AddCommand::Edit, channel), "");
    EXPECT_EQ(AddRefusal(AddCommand::Label, nullptr), "");

    TMimicElement* label = AddElement(model, AddCommand::Label, std::nullopt, "", 640, 480);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption, "");
    EXPECT_EQ(label->BevelShape, 6);
}

// Removal keeps the list's length, so the other elements keep their slot numbers: with two shapes,
// removing slot 0 leaves size 2, and the next add fills slot 0 again and gets id 0.
TEST_F(EditorCommands, RemovalEmptiesTheSlotAndAddingReusesIt) {
    add(AddCommand::Shape, channel);
    add(AddCommand::Shape, channel);
    selection.Kind = 24;
    selection.Index = 0;
    EXPECT_TRUE(RemoveSelected(model, selection));
    EXPECT_FALSE(RemoveSelected(model, selection));  // the slot is empty now
    EXPECT_EQ(model.list(MimicKind::ShapeA).size(), 2u);
    EXPECT_EQ(add(AddCommand::Shape, channel)->Bound.id, 0);

    add(AddCommand::Line, channel);
    // Index is still 0, which is the line just added, so the refusal comes from the kind and not
    // from an empty slot.
    selection.Kind = 29;
    EXPECT_FALSE(RemoveSelected(model, selection));  // lines are not removed
}

TEST_F(EditorCommands, TargetRectangle) {
    TMimicElement* a = add(AddCommand::Edit, channel);
    TMimicElement* b = add(AddCommand::Edit, channel);
    selection.Kind = 20;
    selection.Index = 1;
    TTargetRect target;
    EXPECT_FALSE(AlignToTarget(model, selection, target, AlignCommand::Width));  // no target yet
    EXPECT_EQ(b->Width, 80);
    const int left = b->Left;
    // Unlike Width, Top is applied even from a target that was never taken; its value there is 0,
    // and Left stays as it was.
    EXPECT_TRUE(AlignToTarget(model, selection, target, AlignCommand::Top));
    EXPECT_EQ(b->Top, 0);
    EXPECT_EQ(b->Left, left);

    a->Width = 99;
    a->Height = 30;
    a->Left = 11;
    selection.Index = 0;
    // TakeTarget reads the selected element, so the selection goes to a for this call and back to
    // b for the alignment.
    EXPECT_TRUE(TakeTarget(model, selection, target));
    selection.Index = 1;
    EXPECT_TRUE(AlignToTarget(model, selection, target, AlignCommand::LeftWidthHeight));
    // Left 11, width 99 and height 30 come from a; the top of 0 was already set by the earlier Top
    // command.
    EXPECT_EQ(QRect(b->Left, b->Top, b->Width, b->Height), QRect(11, 0, 99, 30));
}

TEST_F(EditorCommands, PasteAppliesWhatTheCopyHeld) {
    TMimicElement* edit = add(AddCommand::Edit, channel);
    TMimicElement* button = add(AddCommand::Button, channel);
    TMimicElement* shape = add(AddCommand::Shape, channel);
    edit->Bound.dec = 5;
    edit->BevelStyle = 1;
    button->Height = 40;
    button->Font.Size = 20;
    TCompFormat format;
    selection = TMimicSelection{20, 0};
    ASSERT_TRUE(CopyFormat(model, selection, format));
    selection = TMimicSelection{25, 0};
    // The second copy goes into the same format and overwrites only what a button carries, so
    // height and font are replaced while the edit's decimals of 5 stay.
    ASSERT_TRUE(CopyFormat(model, selection, format));
    // Changed after the copy, so that the 5 expected below can only come from the paste.
    edit->Bound.dec = 1;
    selection = TMimicSelection{20, 0};
    ASSERT_TRUE(PasteFormat(model, selection, format));
    EXPECT_EQ(edit->Height, 40);
    EXPECT_EQ(edit->Font.Size, 20);
    EXPECT_EQ(edit->Bound.dec, 5);  // from the earlier copy of the field
    EXPECT_EQ(edit->BevelStyle, 1);

    // A border width of 0 is a value to paste, not a sign that nothing was copied.
    format.BorderWidth = 0;
    selection = TMimicSelection{24, 0};
    ASSERT_TRUE(PasteFormat(model, selection, format));
    EXPECT_EQ(shape->BorderWidth, 0);
    // No element of kind 28 was added, so there is nothing to copy from.
    selection = TMimicSelection{28, 0};
    EXPECT_FALSE(CopyFormat(model, selection, format));
}

// Every size the property rules accept comes back from a copy and a paste as it was: none is narrowed.
TEST_F(EditorCommands, PasteGivesBackTheWidestValuesCopied) {
    TMimicElement* shape = add(AddCommand::Shape, channel);
    TMimicElement* other = add(AddCommand::Shape, channel);
    // Each value is too wide for a smaller field: in 16 bits 70000 would come back as 4464, and in
    // one byte 415 would come back as 159.
    shape->Height = 99999;
    shape->Width = 70000;
    shape->BorderWidth = 415;
    TCompFormat format;
    selection = TMimicSelection{24, 0};
    ASSERT_TRUE(CopyFormat(model, selection, format));
    selection = TMimicSelection{24, 1};
    ASSERT_TRUE(PasteFormat(model, selection, format));
    EXPECT_EQ(QRect(0, 0, other->Width, other->Height), QRect(0, 0, 70000, 99999));
    EXPECT_EQ(other->BorderWidth, 415);
}

TEST(ElementDrag, TheGrabbedPointStaysUnderTheCursor) {
    TMimicSelection selection;
    // The first point is the grip inside the element, the second the cursor at the press: 110 - 10
    // gives the left edge of 100. A later cursor at 150 therefore puts the left edge at 140.
    AnchorDrag(selection, {10, 5}, {110, 55});
    auto e = MakeDefaultElement(MimicKind::RMTraceShapeA);
    e->Left = 100;
    e->Top = 50;
    e->ShownLeft = 100;
    TOwnedLabel label;
    label.Left = 100;
    // The label's top differs from the element's 50, which shows that labels are shifted by the
    // distance moved (0 down, 40 right) and not set to the element's position.
    label.Top = 20;
    e->Labels.push_back(label);
    EXPECT_TRUE(DragElement(*e, selection, {150, 55}));  // cursor 40 px right of the press
    EXPECT_EQ(QPoint(e->Left, e->Top), QPoint(140, 50));
    EXPECT_EQ(e->ShownLeft, 140);
    EXPECT_EQ(QPoint(e->Labels[0].Left, e->Labels[0].Top), QPoint(140, 20));

    // A grip with x of 0 counts as no drag, so the element stays at 140 although the cursor moves
    // 20 to the right.
    AnchorDrag(selection, {0, 5}, {140, 55});  // a press on the left edge starts no drag
    EXPECT_FALSE(DragElement(*e, selection, {160, 55}));
    EXPECT_EQ(e->Left, 140);
}

}  // namespace
}  // namespace qor
