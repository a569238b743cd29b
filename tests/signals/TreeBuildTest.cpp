// Building and refreshing the signal trees: the shallow fill, lazy expansion, the change test that spares a
// rebuild, side-by-side roots and the per-file Info subtree.
#include "SignalTreeTestSupport.h"
#include "model/DateTime.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "signals/ChannelPropertyLines.h"

namespace qortest::tree {
namespace {

using qor::TSignalTree;
using qor::TTreeNode;

// The fixture registers one main tree and the tree of group kind 0. The slots hold plain pointers
// to these members, and the base TearDown clears them before the members are destroyed.
class TreeBuild : public SignalTreeTest {
protected:
    void SetUp() override {
        SignalTreeTest::SetUp();
        configure(main, 1, false, 0, 2);
        configure(group0, 3, true, 0, 2);
        qor::SignalTreeViews[qor::kMainTreeSlot] = &main;
        qor::SignalTreeViews[qor::kFirstGroupTreeSlot] = &group0;
    }
    // The group lists are built before the refresh, so that the group tree is filled from the
    // groups of the current configuration and not from earlier ones.
    void buildGroupsAndRefresh() {
        for (int kind : {0, 1, 2, 3, 4, 5, 6, 15, 13}) qor::BuildGroupList(kind);
        qor::RefreshRegisteredTrees();
    }
    TSignalTree main;
    TSignalTree group0;
};

TEST_F(TreeBuild, FillIsShallowAndExpansionAddsChannelsAndPropertiesOnce) {
    auto drive = makeConnection(
        12, "main drive",
        {{"Speed", "DB1.DBD0"}, {"Run", "", "BIT"}, {"Coil", "", "LSTRING"}, {"Code", "", "CHAR"}});
    // The value 5 sets bits 0 and 2, and the property line checked below shows it as four
    // hexadecimal digits, 0x0005.
    drive.Channels[1].GFlag = 5;
    setConfiguration({drive, numberedConnection(3, "aux", 2)});
    buildGroupsAndRefresh();

    TTreeNode* root = main.Root();
    EXPECT_EQ(root->Text, "QOR");
    EXPECT_EQ(root->StateIndex, qor::kStateConfigRoot);
    // A connection node reads number, colon, note, and the nodes keep the order of the table: 12
    // stands before 3.
    EXPECT_EQ(texts(root), (std::vector<std::string>{"12:main drive", "3:aux"}));
    TTreeNode* connection = root->Children[0].get();
    // The first fill goes no deeper than channel 1 and its comment line. The address follows the
    // name after a comma, which is missing where the address is empty, as in "2:Run" below.
    ASSERT_EQ(texts(connection), (std::vector<std::string>{"1:Speed,DB1.DBD0"}));
    EXPECT_EQ(texts(connection->Children[0].get()), (std::vector<std::string>{"Adr/note:DB1.DBD0"}));

    qor::ExpandConnectionNode(&main, connection, false, 0);
    // The node passed here exists only because of the call before. As the connection is already
    // filled, the second call must not add the four channels again.
    qor::ExpandConnectionNode(&main, connection->Children[1].get(), false,
                              0);  // a channel stands for its connection
    ASSERT_EQ(texts(connection), (std::vector<std::string>{"1:Speed,DB1.DBD0", "2:Run", "3:Coil", "4:Code"}));
    EXPECT_EQ(connection->Children[1]->StateIndex, qor::kStateBitChannel);
    EXPECT_EQ(connection->Children[2]->StateIndex, qor::kStateTextChannel);
    EXPECT_EQ(connection->Children[3]->StateIndex, qor::kStateTextChannel);

    // A click on the comment line opens its channel; a second click adds nothing.
    TTreeNode* speed = connection->Children[0].get();
    qor::ExpandChannelNode(&main, speed->Children[0].get(), false, 0);
    qor::ExpandChannelNode(&main, speed, false, 0);
    // One comment line from the first fill plus one set of property lines, although the channel
    // was opened twice. The comment line keeps index 0, so the property lines start at index 1.
    ASSERT_EQ(speed->Children.size(), 1u + qor::kChannelPropertyLineCount);
    EXPECT_EQ(speed->Children[1]->Text, "Field:");
    EXPECT_EQ(speed->Children[3]->Text, "Offset:0.000000");
    EXPECT_EQ(speed->Children[4]->Text, "Gain:1.000000000");
    EXPECT_EQ(speed->Children[9]->Text, "GFlag:0x0005");
    // The mark that the lines were added is a bit inside SelectedIndex, so it is tested with a
    // mask and not by comparing the whole value.
    EXPECT_NE(speed->SelectedIndex & qor::kPropertiesAddedFlag, 0u);
}

TEST_F(TreeBuild, UnchangedConfigurationRebuildsNothingAndRelevantChangesRebuildAll) {
    // Each case changes one field of a channel and says whether the trees must then be rebuilt.
    struct TCase {
        const char* What;
        void (*Change)(qor::TChannelRecord&);
        bool Rebuilds;
    };
    const TCase cases[] = {
        {"group", [](qor::TChannelRecord& c) { c.Group = "Pumps"; }, true},
        {"name", [](qor::TChannelRecord& c) { c.Name = "Other"; }, true},
        {"adr/note", [](qor::TChannelRecord& c) { c.AdrNote = "M10.0"; }, true},
        {"type", [](qor::TChannelRecord& c) { c.Type = "INT"; }, true},
        {"unit", [](qor::TChannelRecord& c) { c.Unit = "m/s"; }, false},
        {"gain", [](qor::TChannelRecord& c) { c.Gain = 2; }, false},
    };
    for (const TCase& test : cases) {
        // Each case needs the data source, group lists and registrations reset, because the case
        // before it changed them. The two tree objects stay the same and keep their old nodes
        // until the refresh below.
        SetUp();
        setConfiguration({numberedConnection(1, "line", 3)});
        buildGroupsAndRefresh();
        // The trees were refreshed a moment ago, so a further refresh finds no difference and
        // returns false.
        EXPECT_FALSE(qor::RefreshConfigTree(&main)) << test.What;

        // Trees keep their expanded nodes across a refresh that rebuilds nothing.
        TTreeNode* connection = main.Root()->Children[0].get();
        qor::ExpandConnectionNode(&main, connection, false, 0);
        buildGroupsAndRefresh();
        // The same address shows that the node survived. The child count backs this up, since a
        // new node could be given the old address but would have one child and not three.
        ASSERT_EQ(main.Root()->Children[0].get(), connection) << test.What;
        ASSERT_EQ(connection->Children.size(), 3u);

        // The change goes to channel 2, which a first fill does not show, so comparing only the
        // nodes of an unexpanded tree would miss it.
        test.Change(qor::Connections[1].Channels[2]);
        buildGroupsAndRefresh();
        // A rebuilt tree starts again with channel 1 only.
        EXPECT_EQ(main.Root()->Children[0]->Children.size() == 1u, test.Rebuilds) << test.What;
        qor::TTreeNode* groupRoot = group0.Root();
        // Only the "group" case gives a channel a group text and so one node in the group tree; in
        // the other cases it stays empty. What is a char pointer, and wrapping it in a string
        // compares the text and not the address.
        EXPECT_EQ(groupRoot->Children.size(), test.Rebuilds && std::string(test.What) == "group" ? 1u : 0u)
            << test.What;
    }
}

TEST_F(TreeBuild, SpareChannelsAreHiddenExceptTheFirst) {
    // Channel 1 has an empty name and channel 3 only blanks, and both count as spare. Channel 1 is
    // still shown, channel 3 is left out, and channel 2 keeps its own number.
    setConfiguration({makeConnection(1, "c", {{""}, {"named"}, {"  "}})});
    qor::ShowSpareVariables = false;
    buildGroupsAndRefresh();
    TTreeNode* connection = main.Root()->Children[0].get();
    qor::ExpandConnectionNode(&main, connection, false, 0);
    EXPECT_EQ(texts(connection), (std::vector<std::string>{"1:", "2:named"}));
}

TEST_F(TreeBuild, SideBySideFilesGetOneRootEachAndConfigurationModeOneAgain) {
    setConfiguration({numberedConnection(1, "cfg", 1)});
    // The files get connections 10, 11 and 12, so a node's text tells which file's table it came
    // from.
    for (int row = 0; row < 3; ++row)
        setOpenedFile(row, "file" + std::to_string(row) + ".dat", {numberedConnection(10 + row, "f", 2)});
    // The mode is set after the configuration, because setConfiguration itself switches to the
    // configuration mode.
    qor::DataSourceMode = qor::kDataSourceSideBySide;
    EXPECT_TRUE(qor::RefreshConfigTree(&main));
    ASSERT_EQ(main.TopNodes().size(), 3u);
    for (int row = 0; row < 3; ++row) {
        TTreeNode* root = main.TopNodes()[row].get();
        EXPECT_EQ(root->ImageIndex, row);
        EXPECT_EQ(root->Text, "file" + std::to_string(row) + ".dat");
        EXPECT_EQ(texts(root), (std::vector<std::string>{std::to_string(10 + row) + ":f"}));
    }
    // The second file's channel 2 is looked up in that file's own table.
    TTreeNode* secondFile = main.TopNodes()[1]->Children[0].get();
    qor::ExpandConnectionNode(&main, secondFile, false, 0);
    // The configuration's only connection has one channel, so two children can come only from the
    // file's own table.
    EXPECT_EQ(secondFile->Children.size(), 2u);

    // The spare-variable switch fills the roots anew, each file's once.
    for (int toggle = 0; toggle < 2; ++toggle) {
        qor::ToggleSpareVariables(&main);
        ASSERT_EQ(main.TopNodes().size(), 3u);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(texts(main.TopNodes()[row].get()),
                      (std::vector<std::string>{std::to_string(10 + row) + ":f"}));
    }
    EXPECT_TRUE(qor::ShowSpareVariables);

    qor::DataSourceMode = qor::kDataSourceConfigCsv;
    // setOpenedFile only ever raises this count, so it is put back to 0 by hand before the three
    // roots can shrink to one.
    qor::OpenedDataFileCount = 0;
    qor::RefreshConfigTree(&main);
    EXPECT_EQ(main.TopNodes().size(), 1u);
}

TEST_F(TreeBuild, InRowFilesShowAnInfoChain) {
    setConfiguration({numberedConnection(1, "c", 1)});
    setOpenedFile(0, "a.dat");
    setOpenedFile(1, "b.dat");
    // The start time is set after setOpenedFile, which replaces the whole record of the row. Its
    // 250 milliseconds appear as ".250" in the first Info line.
    qor::OpenedDataFiles[0].StartTime = qor::EncodeDateTime(2024, 3, 5, 10, 0, 0, 250);
    qor::DataSourceMode = qor::kDataSourceOnlineCfg;
    qor::RefreshConfigTree(&main);

    TTreeNode* root = main.Root();
    EXPECT_EQ(root->Text, "a.dat");
    EXPECT_EQ(root->StateIndex, qor::kStateFileRoot);
    TTreeNode* info = root->Children[0].get();
    ASSERT_EQ(info->Text, "Info");
    EXPECT_EQ(texts(info), (std::vector<std::string>{"StartTime:2024-03-05 10:00:00.250", "Version:80",
                                                     "Connection number:0", "clk:10.0 ms", "frames:0",
                                                     "beginheader:0", "With realtime clock:False", "b.dat"}));
    // The second file hangs under the Info node of the first and has an Info node of its own, so
    // the files form a chain and do not stand side by side.
    EXPECT_EQ(info->Children.back()->Children[0]->Text, "Info");
    // After a switch of the language the lines show the words of the new one, their values as they stand.
    qor::InitLanguageTexts();
    qor::CurrentLang = 2;
    const auto word = [](int key) { return qor::LangText(2, qor::LangSection::Label, key); };
    EXPECT_EQ(qor::InfoLineShown(info->Children[0]->Text), word(1285) + "2024-03-05 10:00:00.250");
    // Here the value is a word as well, so both the label and "False" change with the language,
    // while the date above stays as it is.
    EXPECT_EQ(qor::InfoLineShown(info->Children[6]->Text), word(1288) + word(1290));
    EXPECT_EQ(qor::InfoLineShown("clk:10.0 ms"), "clk:10.0 ms");
    qor::CurrentLang = 0;
    // The way back works too: a line stored with the words of language 2 is shown in English, its
    // value 3 unchanged.
    EXPECT_EQ(qor::InfoLineShown(word(1287) + "3"), "Connection number:3");
    EXPECT_EQ(root->Children[1]->Text, "1:c");

    // An unchanged refresh replaces the Info subtree and keeps the connections.
    TTreeNode* connection = root->Children[1].get();
    // The result is false although the Info nodes are new, so pointers below Info must be fetched
    // again after any refresh, even one that reports no rebuild.
    EXPECT_FALSE(qor::RefreshConfigTree(&main));
    EXPECT_EQ(root->Children[1].get(), connection);
    EXPECT_EQ(root->Children[0]->Text, "Info");

    // In Chinese the node shows the text table's Chinese text.
    qor::InitLanguageTexts();
    qor::CurrentLang = 1;
    qor::RefreshConfigTree(&main);
    EXPECT_EQ(qor::toQString(root->Children[0]->Text, 1), QString::fromUtf8("信息"));
    // CurrentLang is global and outlives this test, so it returns to the 0 used for the English
    // texts above.
    qor::CurrentLang = 0;
}

TEST_F(TreeBuild, CollapseSelectsTheConnectionOfTheSelectedNode) {
    setConfiguration({numberedConnection(1, "a", 2), numberedConnection(2, "b", 2)});
    buildGroupsAndRefresh();
    TTreeNode* first = main.Root()->Children[0].get();
    qor::ExpandConnectionNode(&main, first, false, 0);
    qor::ExpandChannelNode(&main, first->Children[1].get(), false, 0);
    for (auto& c : main.Root()->Children) main.SetExpanded(c.get(), true);
    // The selected line lies below channel 2 of connection 1, so the collapse has to climb two
    // levels to find the node it selects.
    main.Select(first->Children[1]->Children[5].get());  // a property line, level 3
    qor::CollapseToConnectionNode(&main);
    EXPECT_EQ(main.Selected(), first);
    // Connection 2 is closed as well, though the selection was not in it, and only the root stays
    // open.
    for (auto& c : main.Root()->Children) EXPECT_FALSE(c->Expanded);
    EXPECT_TRUE(main.Root()->Expanded);
}

}  // namespace
}  // namespace qortest::tree
