// Picked signals: the value kind by type name, the kind indicator, and the fixed widths of the pressed
// signal with its label.
#include "SignalTreeTestSupport.h"

namespace qortest::tree {
namespace {

using qor::TTreeNode;

class PickedSignals : public SignalTreeTest {};

TEST_F(PickedSignals, TypeNameGivesValueKindAndSignalKind) {
    struct TCase {
        const char* Type;
        int ValueKind;
        int SignalKind;
    };
    // The type names come in lower, upper and mixed case, and "char" and "LString" must give the
    // same pair of kinds.
    for (const TCase& test :
         {TCase{"bit", 9, 2}, TCase{"char", 7, 3}, TCase{"DINT", 5, 1}, TCase{"LString", 7, 3}}) {
        setConfiguration({makeConnection(2, "c", {{"v", "note", test.Type}})});
        qor::TSignalTree tree;
        // The node text carries the connection's number 2, while its place in the table is 1, the
        // value expected in ConnectionIndex below.
        TTreeNode* connection = tree.AddChild(tree.Root(), "2:c", qor::kStateConnection);
        // Every case uses the state of a number channel, so the expected kinds can only come from
        // the channel's Type.
        TTreeNode* channel = tree.AddChild(connection, "1:v", qor::kStateNumberChannel);
        qor::TVarSelect picked;
        qor::NodeToVarSelect(channel, &picked, false, 0, false);
        EXPECT_EQ(picked.ValueKind, test.ValueKind) << test.Type;
        EXPECT_EQ(qor::SelectedSignalKind, test.SignalKind) << test.Type;
        EXPECT_EQ(picked.ConnectionIndex, 1);
        EXPECT_EQ(picked.Comment, "note");
        // The same pick with the third argument true must bring the indicator, nonzero from the
        // call before, back to 0.
        qor::NodeToVarSelect(channel, &picked, true, 0, false);
        EXPECT_EQ(qor::SelectedSignalKind, 0) << test.Type;
    }
}

TEST_F(PickedSignals, PressedSignalCutsItsTextsButThePickKeepsThem) {
    qor::TVarSelect s;
    s.Name = "Speed";
    s.Comment = "main drive";
    s.Unit = "rev/min";
    s.ConnectionNumber = 12;
    s.ChannelNumber = 5;
    qor::LoadPressedSignal(s);
    // The unit is cut to six characters, "rev/min" to "rev/mi", and the label is built from the
    // cut text.
    EXPECT_EQ(qor::PressedSignal.Unit, "rev/mi");
    EXPECT_EQ(qor::DraggedSignalLabel, "Speed[main drive][rev/mi]");
    EXPECT_EQ(s.Unit, "rev/min");
    EXPECT_TRUE(qor::SignalDragPending());
    qor::ClearSignalDragState();
    EXPECT_FALSE(qor::SignalDragPending());

    struct TCase {
        const char* Name;
        const char* Comment;
        const char* Unit;
        const char* Label;
    };
    // The first text that is not empty stands bare and the later ones go in brackets, so an empty
    // name with "c" and "u" gives "c[u]".
    for (const TCase& test :
         {TCase{"", "c", "u", "c[u]"}, TCase{"", "", "u", "u"}, TCase{"n", "", "", "n"}}) {
        qor::TVarSelect t;
        t.Name = test.Name;
        t.Comment = test.Comment;
        t.Unit = test.Unit;
        EXPECT_EQ(qor::PressedSignalLabel(t), test.Label);
    }
}

}  // namespace
}  // namespace qortest::tree
