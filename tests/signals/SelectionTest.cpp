// Marking channels in a tree: click, Shift range, Ctrl toggle, the drag-tip rows and SelectedSignals in
// tree order, the captions, the rubber band, and a rebuild in the middle of a selection.
#include "SignalTreeTestSupport.h"
#include "signals/TreeMouse.h"

namespace qortest::tree {
namespace {

using qor::TSignalTree;
using qor::TTreeNode;

// Each test starts with connection 12 expanded to its eight channels and connection 13 as first
// filled, presses nodes through the mouse functions, and reads back the marks and the drag-tip
// rows.
class Selection : public SignalTreeTest {
protected:
    void SetUp() override {
        SignalTreeTest::SetUp();
        std::vector<TTestChannel> channels;
        for (int i = 1; i <= 8; ++i) channels.push_back({"ch" + std::to_string(i)});
        // Index 4 is channel 5, and its different name makes it easy to recognise in the expected
        // rows.
        channels[4] = {"Speed"};
        setConfiguration({channels.empty() ? qor::TConnection{} : makeConnection(12, "drive", channels),
                          numberedConnection(13, "other", 2)});
        configure(main, 1, false, 0, 2);
        // The tree has to be in its slot before the refresh, which reaches trees through
        // SignalTreeViews.
        qor::SignalTreeViews[qor::kMainTreeSlot] = &main;
        qor::RefreshRegisteredTrees();
        connection = main.Root()->Children[0].get();
        // The refresh creates only channel 1 of a connection, so channel(2) to channel(8) exist
        // only after this expansion.
        qor::ExpandConnectionNode(&main, connection, false, 0);
        main.SetExpanded(connection, true);
    }

    // Takes the channel number from 1 to 8 and reads the current connection pointer, so a test
    // that rebuilds the tree must fetch that pointer again first.
    TTreeNode* channel(int n) { return connection->Children[n - 1].get(); }

    // A whole click: the press falls on the node's text, so it marks and does not start a rubber
    // band, and the release follows at once.
    void press(TTreeNode* node, bool ctrl = false, bool shift = false) {
        qor::TTreePress p;
        p.Node = node;
        p.InsideText = true;
        p.Left = true;
        p.Ctrl = ctrl;
        p.Shift = shift;
        qor::PressTree(&main, p, false);
        qor::ReleaseTree();
    }

    // Walks the children of connection 12 from top to bottom, so the result is in tree order
    // whatever the order of the clicks. Marks under connection 13 do not appear.
    std::vector<int> marked() {
        std::vector<int> result;
        for (auto& c : connection->Children)
            if (qor::IsMarked(c.get())) result.push_back(qor::NodeNumber(c.get()));
        return result;
    }

    std::vector<std::string> rows() {
        std::vector<std::string> result;
        for (const auto& row : qor::DragTipRows) result.push_back(row.Caption);
        return result;
    }

    TSignalTree main;
    TTreeNode* connection = nullptr;
};

TEST_F(Selection, ClickShiftAndCtrlMarkInTreeOrder) {
    press(channel(3));
    press(channel(7), false, true);
    EXPECT_EQ(marked(), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"[12:3]ch3", "[12:4]ch4", "[12:5]Speed", "[12:6]ch6", "[12:7]ch7"}));
    ASSERT_EQ(qor::SelectedSignals.size(), 5u);
    EXPECT_EQ(qor::SelectedSignals[2].Name, "Speed");
    EXPECT_EQ(qor::SelectedSignals[2].ConnectionNumber, 12);

    // The anchor is still channel 3, so a second Shift click replaces the range 3 to 7 with 3 to 5
    // and does not add to it.
    press(channel(5), false, true);
    EXPECT_EQ(marked(), (std::vector<int>{3, 4, 5}));

    // A range above the anchor runs 1 to 3, and the first and last nodes follow the tree, not the
    // order of the presses.
    press(channel(1), false, true);
    EXPECT_EQ(marked(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(qor::SelectionFirstNode, channel(1));
    EXPECT_EQ(qor::SelectionLastNode, channel(3));

    press(channel(2), true);  // Ctrl on a marked node unmarks it
    EXPECT_EQ(marked(), (std::vector<int>{1, 3}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"[12:1]ch1", "[12:3]ch3"}));

    press(channel(6), true, true);  // Ctrl+Shift: no mark changes, the list is rebuilt
    EXPECT_EQ(marked(), (std::vector<int>{1, 3}));

    press(channel(3));  // a plain click on a marked channel keeps the selection
    EXPECT_EQ(marked(), (std::vector<int>{1, 3}));

    press(channel(8));  // a plain click elsewhere: one row, the earlier entries stay behind it
    EXPECT_EQ(marked(), (std::vector<int>{8}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"[12:8]ch8"}));
    // The five entries date from the range 3 to 7. Only entry 0 belongs to the present selection,
    // so the number of selected channels has to be taken from DragTipRows and not from this size.
    EXPECT_EQ(qor::SelectedSignals.size(), 5u);
    EXPECT_EQ(qor::SelectedSignals[0].ChannelNumber, 8);

    qor::ClearTreeSelection();
    EXPECT_TRUE(marked().empty());
    EXPECT_TRUE(qor::SelectedSignals.empty());
}

TEST_F(Selection, SearchAndGroupCaptionsNameThePortAndComment) {
    TSignalTree search;
    configure(search, 2, false, 0, 2);
    TTreeNode* port = search.AddChild(search.Root(), "12:drive", qor::kStateConnection);
    TTreeNode* speed = search.AddChild(port, "5:Speed,main drive", qor::kStateNumberChannel);
    search.AddChild(speed, "Adr/note:main drive", qor::kStatePropertyLine);
    // The caption joins the port number 12, the channel node's whole text and, in brackets, what
    // follows "Adr/note:" in its child line. With an empty note, as for "6:Run" below, the
    // brackets are left out.
    EXPECT_EQ(qor::DragTipCaption(search, speed), "12:5:Speed,main drive(main drive)");
    TTreeNode* plain = search.AddChild(port, "6:Run", qor::kStateNumberChannel);
    search.AddChild(plain, "Adr/note:", qor::kStatePropertyLine);
    EXPECT_EQ(qor::DragTipCaption(search, plain), "12:6:Run");
}

TEST_F(Selection, RebuildDuringASelectionIsForgottenSafely) {
    press(channel(3));
    press(channel(5), false, true);
    // The configuration changes: the tree is rebuilt and its old nodes are gone.
    qor::Connections[1].Channels[1].Name = "renamed";
    qor::RefreshRegisteredTrees();
    // The refresh has destroyed the node the fixture pointed to, so the pointer is read again
    // before channel() is used.
    connection = main.Root()->Children[0].get();
    qor::ExpandConnectionNode(&main, connection, false, 0);
    main.SetExpanded(connection, true);
    // The anchor went with the old nodes, so this Shift click acts as a plain one: it marks
    // channel 6 alone and makes it the new anchor.
    press(channel(6), false, true);
    EXPECT_EQ(marked(), (std::vector<int>{6}));
    EXPECT_EQ(qor::SelectionAnchorNode, channel(6));
    qor::ClearTreeSelection();
    EXPECT_TRUE(marked().empty());
}

TEST_F(Selection, RubberBandMarksEveryNodeBetweenButListsOnlyChannels) {
    TTreeNode* other = main.Root()->Children[1].get();
    qor::TTreePress beside;
    beside.Node = channel(7);
    beside.Left = true;
    beside.InsideText = false;
    ASSERT_EQ(qor::PressTree(&main, beside, false), qor::TTreePressResult::StartRubberBand);
    qor::RubberBandOver(&main, channel(7));
    qor::RubberBandOver(&main, channel(8));
    qor::RubberBandOver(&main, other);
    // Channel 1 of connection 13 can be reached without expanding it, because the first fill
    // already creates it.
    qor::RubberBandOver(&main, other->Children[0].get());
    qor::RebuildDragTipList(&main);
    EXPECT_TRUE(qor::IsMarked(other));
    // Four nodes were passed, but the connection node between channel 8 and S1 is marked without
    // giving a row.
    EXPECT_EQ(rows(), (std::vector<std::string>{"[12:7]ch7", "[12:8]ch8", "[13:1]S1"}));
}

}  // namespace
}  // namespace qortest::tree
