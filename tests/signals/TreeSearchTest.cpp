// Finding signals: the find walk over node texts in its four directions and the two-keyword search of
// the search page.
#include "SignalTreeTestSupport.h"
#include "signals/search/TreeSearch.h"

namespace qortest::tree {
namespace {

using qor::TTreeNode;

// Builds small trees and channel records in memory and checks which of them a key finds. The lower
// steps are tested alone first, the walk over node texts, the folding of case and the match of one
// record; the last two tests run the whole search from the configuration or the opened files to a
// result tree.
class TreeSearch : public SignalTreeTest {};

TEST_F(TreeSearch, FindWalksInEveryDirectionWithoutRegardToCase) {
    qor::TSignalTree tree;
    TTreeNode* connection = tree.AddChild(tree.Root(), "3:Drives", qor::kStateConnection);
    TTreeNode* first = tree.AddChild(connection, "1:SPD_Main,drive", qor::kStateNumberChannel);
    TTreeNode* middle = tree.AddChild(connection, "2:Torque", qor::kStateNumberChannel);
    TTreeNode* last = tree.AddChild(connection, "3:spd_aux", qor::kStateNumberChannel);
    EXPECT_EQ(qor::FindNodeByText(tree, "spd", qor::kFindFromTop, nullptr), first);
    EXPECT_EQ(qor::FindNodeByText(tree, "spd", qor::kFindFromEnd, nullptr), last);
    // The walk starts after the given node; "first" matches too and would otherwise be found
    // again.
    EXPECT_EQ(qor::FindNodeByText(tree, "spd", qor::kFindNext, first), last);
    EXPECT_EQ(qor::FindNodeByText(tree, "spd", qor::kFindPrevious, middle), first);
    // The walk does not wrap round at the end. A missing start node and an empty key find nothing
    // either.
    EXPECT_EQ(qor::FindNodeByText(tree, "spd", qor::kFindNext, last), nullptr);
    EXPECT_EQ(qor::FindNodeByText(tree, "spd", qor::kFindNext, nullptr), nullptr);
    EXPECT_EQ(qor::FindNodeByText(tree, "", qor::kFindFromTop, nullptr), nullptr);
}

TEST_F(TreeSearch, AHitNeverStartsInsideADoubleByteCharacter) {
    // GBK 0xC4 0x41: the trail byte is an "A", which a plain case folding would turn into "a".
    const std::string text =
        "\xC4"
        "Abc";
    // Byte by byte the folded text would hold "abc" from the second byte on, but that byte is half
    // of a character. The literal is split because "\xC4Abc" would be read as one long hex number.
    EXPECT_FALSE(qor::ContainsFoldedKey(qor::FoldAnsiCase(text), "abc"));
    EXPECT_TRUE(qor::ContainsFoldedKey(qor::FoldAnsiCase(text), "bc"));
    // A key may hold a double-byte character itself: its bytes stay as they are while the Z after
    // it is folded.
    EXPECT_TRUE(qor::ContainsFoldedKey(qor::FoldAnsiCase("x\xC4\x41yZ"), "\xC4\x41yz"));
}

TEST_F(TreeSearch, TwoKeywordsMayMatchDifferentFields) {
    qor::TChannelRecord channel;
    channel.Name = "Temp1";
    channel.NameA = "Oven line";
    // The last argument joins the keywords: true needs both, false needs one. "temp" is found in
    // Name and "oven" in NameA, so the two need not share a field.
    EXPECT_TRUE(qor::ChannelMatchesKeywords(channel, "temp", "oven", true));
    EXPECT_FALSE(qor::ChannelMatchesKeywords(channel, "temp", "press", true));
    EXPECT_TRUE(qor::ChannelMatchesKeywords(channel, "temp", "press", false));
    qor::TChannelRecord other;
    other.CodeB = "oven";
    EXPECT_TRUE(qor::ChannelMatchesKeywords(other, "temp", "oven", false));
    EXPECT_FALSE(qor::ChannelMatchesKeywords(other, "temp", "oven", true));
    // One keyword alone, in either box, for both joins.
    EXPECT_TRUE(qor::ChannelMatchesKeywords(other, "", "oven", true));
    EXPECT_TRUE(qor::ChannelMatchesKeywords(other, "", "oven", false));
    // An empty keyword is left out, and with both left out nothing matches, not everything.
    EXPECT_FALSE(qor::ChannelMatchesKeywords(other, "", "", false));
}

TEST_F(TreeSearch, ResultsAreGroupedByConnectionUnderTheRoot) {
    setConfiguration(
        {makeConnection(1, "a", {{"Temp1"}, {"Speed"}, {"temp2"}}), makeConnection(2, "b", {{"Oven temp"}})});
    qor::TSignalTree results;
    // Blanks around the keyword are cut and case is ignored. The result counts channels, two in
    // the first connection and one in the second.
    EXPECT_EQ(qor::SearchSignals(results, "  TEMP ", "", true), 3);
    TTreeNode* root = results.Root();
    ASSERT_EQ(root->Children.size(), 2u);
    EXPECT_EQ(root->Children[0]->Text, "1:a");
    // The hits keep their channel numbers, so temp2 is listed as 3 and not as 2.
    EXPECT_EQ(texts(root->Children[0].get()), (std::vector<std::string>{"1:Temp1", "3:temp2"}));
    EXPECT_EQ(root->Children[1]->StateIndex, qor::kStateConnection);
    // Both keywords empty: the results stay.
    EXPECT_EQ(qor::SearchSignals(results, " ", "", true), 0);
    EXPECT_EQ(results.Root()->Children.size(), 2u);
}

TEST_F(TreeSearch, SideBySideFilesWithoutMatchesGetNoRoot) {
    setOpenedFile(0, "first.dat", {makeConnection(1, "a", {{"Speed"}})});
    setOpenedFile(1, "second.dat", {makeConnection(1, "a", {{"Temp"}})});
    qor::DataSourceMode = qor::kDataSourceSideBySide;
    qor::TSignalTree results;
    EXPECT_EQ(qor::SearchSignals(results, "temp", "", true), 1);
    ASSERT_EQ(results.TopNodes().size(), 1u);
    EXPECT_EQ(results.Root()->Text, "second.dat");
    // The image goes with the place of the opened file, 1, not with the place of its root, which
    // is the only one here.
    EXPECT_EQ(results.Root()->ImageIndex, 1);
}

}  // namespace
}  // namespace qortest::tree
