// Connection edits addressed by a node: insert before, delete, and the limits of the table.
#include "SignalTreeTestSupport.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "signals/ConnectionEdits.h"

namespace qortest::tree {
namespace {

using qor::TTreeNode;

// A stand-in reader of connection lines: number and channel count.
void parseLine(const std::string& line, qor::TConnection& c) {
    c.Number = qor::SafeStrToInt(qor::GetDelimitedField(line, 1, ","));
    c.ChannelCount = static_cast<int16_t>(qor::ConnectionLineChannelCount(line));
    // Channels are numbered from 1, so the vector gets one element more than the count. The line
    // "9,2CH,10ms" gives Number 9, ChannelCount 2 and three elements, and element 0 stands for no
    // channel.
    c.Channels.resize(static_cast<size_t>(c.ChannelCount) + 1);
}

// Every test here runs with parseLine as the reader of connection lines, so the edits depend on
// the two values it fills and not on a full line format.
class ConnectionEdits : public SignalTreeTest {
protected:
    void SetUp() override {
        SignalTreeTest::SetUp();
        qor::SetConnectionLineParser(parseLine);
    }
    void TearDown() override {
        // The parser is set through a free function and outlives the fixture object, so it is
        // taken out again before tests of other fixtures run.
        qor::SetConnectionLineParser(nullptr);
        SignalTreeTest::TearDown();
    }
};

TEST_F(ConnectionEdits, InsertBeforeTheFirstShiftsTheTableAndTakesItsChannelNames) {
    auto first = makeConnection(1, "a", {{"x", "", "INT"}, {"y", "", "BIT"}});
    // ALM and Gain get values other than 0 and 1 so that the checks below can tell a copied name
    // from a copied record.
    first.Channels[1].ALM = 3;
    first.Channels[1].Gain = 5;
    setConfiguration({first, numberedConnection(2, "b", 1)});
    qor::TSignalTree tree;
    TTreeNode* node = tree.AddChild(tree.Root(), "1:a", qor::kStateConnection);

    // The node names connection 1, so the new one takes place 1 and the numbers run 9, 1, 2
    // instead of 1, 2.
    ASSERT_TRUE(qor::InsertConnectionFromText(node, "9,2CH,10ms"));
    ASSERT_EQ(qor::ConnectionCount, 3);
    EXPECT_EQ(qor::Connections[1].Number, 9);
    EXPECT_EQ(qor::Connections[2].Number, 1);
    EXPECT_EQ(qor::Connections[3].Number, 2);
    const qor::TChannelRecord& inserted = qor::Connections[1].Channels[1];
    EXPECT_EQ(inserted.Name, "x");
    EXPECT_EQ(inserted.Gain, 1);
    EXPECT_EQ(inserted.ALM, 0);
    // The donor channel "x" is INT, so REAL shows that the type is not taken over with the name.
    EXPECT_EQ(inserted.Type, "REAL");
    EXPECT_EQ(qor::Connections[2].Channels[1].Gain, 5);  // the moved connection keeps its own

    EXPECT_FALSE(qor::InsertConnectionFromText(node, "9,0CH,10ms"));  // no channels: nothing
    TTreeNode* second = tree.AddChild(tree.Root(), "2:b", qor::kStateConnection);
    ASSERT_TRUE(qor::DeleteConnectionOfNode(second));
    EXPECT_EQ(qor::ConnectionCount, 2);
    // Two connections plus the unused element 0.
    EXPECT_EQ(qor::Connections.size(), 3u);
}

TEST_F(ConnectionEdits, ShownCurvesNoteTheirConnectionsPlaceAfterAnInsertOrADelete) {
    // Curves of connections 1, 2 and 3 (places 1, 2, 3) and a formula curve, which notes no place.
    setConfiguration({numberedConnection(1, "a", 1), numberedConnection(2, "b", 1), numberedConnection(3, "c", 1)});
    for (int area = 1; area <= 4; ++area) {
        qor::TCurveSlot& curve = qor::CurveSlots[area][1];
        curve.ConnectionNumber = area <= 3 ? area : -1;
        curve.ConnectionIndex = static_cast<int16_t>(area <= 3 ? area : 0);
        curve.ChannelNumber = 1;
    }
    const auto places = [] {
        std::vector<int> noted;
        for (int area = 1; area <= 4; ++area) noted.push_back(qor::CurveSlots[area][1].ConnectionIndex);
        return noted;
    };
    qor::TSignalTree tree;
    TTreeNode* second = tree.AddChild(tree.Root(), "2:b", qor::kStateConnection);
    ASSERT_TRUE(qor::InsertConnectionFromText(second, "9,1CH,10ms"));  // before connection 2
    // Connection 1 stands before the insert and keeps place 1, connections 2 and 3 move from 2 and
    // 3 to 3 and 4, and the formula curve keeps its 0.
    EXPECT_EQ(places(), (std::vector<int>{1, 3, 4, 0}));
    TTreeNode* first = tree.AddChild(tree.Root(), "1:a", qor::kStateConnection);
    ASSERT_TRUE(qor::DeleteConnectionOfNode(first));
    // The curve of the deleted connection falls back to 0, while places 3 and 4 close up to 2 and
    // 3.
    EXPECT_EQ(places(), (std::vector<int>{0, 2, 3, 0}));
    // The fixture's set-up does not touch CurveSlots, so the four slots are emptied here or later
    // tests would find these curves.
    for (int area = 1; area <= 4; ++area) qor::CurveSlots[area][1] = {};
}

TEST_F(ConnectionEdits, MoreThanOneHundredConnectionsOrThirtyThousandChannelsAreRefused) {
    std::vector<qor::TConnection> table;
    for (int n = 1; n <= 100; ++n) table.push_back(numberedConnection(n, "c", 1));
    setConfiguration(table);
    qor::TSignalTree tree;
    TTreeNode* node = tree.AddChild(tree.Root(), "1:c", qor::kStateConnection);
    EXPECT_FALSE(qor::AppendConnectionFromText(node, "101,1CH,10ms"));
    EXPECT_FALSE(qor::InsertConnectionFromText(node, "101,1CH,10ms"));
    EXPECT_EQ(qor::ConnectionCount, 100);

    setConfiguration({numberedConnection(1, "c", 1)});
    // One channel over the limit is refused and leaves place 2 free for the next line. The
    // accepted 30000 come on top of the one channel of connection 1, so the limit holds for a
    // single connection and not for the sum.
    EXPECT_FALSE(qor::AppendConnectionFromText(node, "2,30001CH,10ms"));
    EXPECT_TRUE(qor::AppendConnectionFromText(node, "2,30000CH,10ms"));
    EXPECT_EQ(qor::Connections[2].ChannelCount, 30000);
}

}  // namespace
}  // namespace qortest::tree
