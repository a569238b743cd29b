// Signal groups: membership from the group flags and the derived bits, case-sensitive keys, the plant
// levels of the kind-13 and kind-15 trees, and picking a channel of a group tree.
#include "SignalTreeTestSupport.h"

namespace qortest::tree {
namespace {

using qor::TSignalTree;
using qor::TTreeNode;

class Groups : public SignalTreeTest {};

TEST_F(Groups, GroupTextMakesKindZeroMembersWithCaseSensitiveKeys) {
    setConfiguration({makeConnection(7, "c",
                                     {{"a", "", "REAL", "Pump"},
                                      {"b", "", "REAL", "pump"},
                                      {"c", "", "REAL", "Pump"},
                                      {"d", "", "REAL", "", 2}})});
    for (int kind : {0, 1}) qor::BuildGroupList(kind);
    EXPECT_EQ(qor::Connections[1].Channels[1].GFlag, 1);
    ASSERT_EQ(qor::GroupConnectionCounts[0], 2);
    const qor::TConnection& pump = qor::GroupConnections[0][1];
    EXPECT_EQ(pump.OpcServer, "Pump");
    ASSERT_EQ(pump.ChannelCount, 2);
    EXPECT_EQ(pump.Channels[2].Name, "c");
    EXPECT_EQ(pump.Channels[2].jPort, 7u);
    EXPECT_EQ(pump.Channels[2].jCH, 3);
    EXPECT_EQ(qor::GroupConnections[0][2].OpcServer, "pump");
    // Bit 1 with an empty Group text: no caption, no group.
    EXPECT_EQ(qor::GroupConnectionCounts[1], 0);
}

TEST_F(Groups, PlantPositionTreesShareLevelsAndSplitByCode) {
    auto c = numberedConnection(1, "c", 3);
    auto place = [&](int ch, const char* codeB, const char* nameC) {
        auto& r = c.Channels[ch];
        r.CodeA = "A1";
        r.NameA = "Hot mill";
        r.CodeB = codeB;
        r.NameB = "Stand";
        r.CodeC = "U";
        r.NameC = nameC;
    };
    place(1, "B1", "Roll gap");
    place(2, "B2", "Roll gap");
    place(3, "B1", "Force");
    setConfiguration({c});
    for (int kind : {15, 13}) qor::BuildGroupList(kind);
    ASSERT_EQ(qor::GroupConnectionCounts[13], 3);  // same NameC under different CodeB: two groups

    TSignalTree main, tree13, tree15;
    configure(main, 1, false, 0, 2);
    qor::SignalTreeViews[qor::kMainTreeSlot] = &main;  // the group trees follow the main tree's rebuild
    configure(tree13, 3, true, 13, 5);
    configure(tree15, 3, true, 15, 4);
    qor::SignalTreeViews[qor::kGroup13TreeSlot] = &tree13;
    qor::SignalTreeViews[qor::kGroup15TreeSlot] = &tree15;
    qor::RefreshRegisteredTrees();

    // Kind 15: root, area, section, group, channels; one area node for all three.
    ASSERT_EQ(texts(tree15.Root()), (std::vector<std::string>{"A1:Hot mill"}));
    TTreeNode* area = tree15.Root()->Children[0].get();
    EXPECT_EQ(texts(area), (std::vector<std::string>{"B1:Stand", "B2:Stand"}));
    EXPECT_EQ(texts(area->Children[0].get()), (std::vector<std::string>{"1:U:Roll gap", "3:U:Force"}));
    // Kind 13: one more level for the unit code; the group caption is NameC.
    TTreeNode* unit = tree13.Root()->Children[0]->Children[1]->Children[0].get();
    EXPECT_EQ(unit->Text, "U");
    TTreeNode* group = unit->Children[0].get();
    EXPECT_EQ(group->Text, "2:Roll gap");
    ASSERT_EQ(group->Children.size(), 1u);
    TTreeNode* channel = group->Children[0].get();
    EXPECT_EQ(channel->Level(), 5);

    // Picking the channel of a group tree names its source, not the group and the copy's position.
    qor::TVarSelect picked;
    qor::NodeToVarSelect(channel, &picked, false, 13, true);
    EXPECT_EQ(picked.ConnectionNumber, 1);
    EXPECT_EQ(picked.ChannelNumber, 2);
    EXPECT_EQ(picked.Name, "S2");
}

TEST_F(Groups, GroupIndexOrCopyPositionOutOfRangeChangesNothing) {
    setConfiguration({makeConnection(4, "c", {{"x", "", "REAL", "G"}})});
    qor::BuildGroupList(0);
    TSignalTree tree;
    configure(tree, 3, true, 0, 2);
    TTreeNode* group = tree.AddChild(tree.Root(), "9:G", qor::kStateConnection);  // no group 9
    TTreeNode* channel = tree.AddChild(group, "1:x", qor::kStateNumberChannel);
    TTreeNode* realGroup = tree.AddChild(tree.Root(), "1:G", qor::kStateConnection);
    TTreeNode* farCopy = tree.AddChild(realGroup, "5:x", qor::kStateNumberChannel);  // the group has one copy
    for (TTreeNode* node : {channel, farCopy}) {
        qor::TVarSelect picked;
        picked.Name = "unchanged";
        qor::NodeToVarSelect(node, &picked, false, 0, true);
        EXPECT_EQ(picked.Name, "unchanged");
        EXPECT_EQ(picked.ConnectionNumber, 0);
        qor::ExpandConnectionNode(&tree, node->Parent, true, 0);
        qor::ExpandChannelNode(&tree, node, true, 0);
        EXPECT_EQ(node->Children.size(), 0u);
    }
}

}  // namespace
}  // namespace qortest::tree
