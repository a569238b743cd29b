// The strip-tracking elements: reading their sections, the trace-id table, the shapes, the line summaries
// and the zone displays over a frame image of one connection with sixteen REAL channels.
#include <gtest/gtest.h>

#include <QRect>
#include <cstring>
#include <vector>

#include "main/TestSupport.h"
#include "mimic/ElementRefresh.h"
#include "mimic/ScreenFileReader.h"
#include "mimic/TrackingRefresh.h"
#include "mimic/editor/ElementDrag.h"
#include "model/Systems.h"

namespace qor {
namespace {

class Tracking : public ::testing::Test {
protected:
    void SetUp() override {
        Connections.assign(2, TConnection{});
        ConnectionCount = 1;
        TConnection& c = Connections[1];
        c.Number = 7;
        c.Kind = 21;
        c.PeriodMs = 1;
        c.ChannelCount = 16;
        c.Channels.resize(17);
        for (int n = 1; n <= 16; ++n) {
            c.Channels[n].Type = "REAL";
            c.Channels[n].Gain = 1;
        }
        ASSERT_TRUE(FinishConnectionSetup().allAccepted());
        image.assign(static_cast<size_t>(AllFramesSize) + 64, 0);
    }
    void put(int16_t channel, float value) {
        const size_t at =
            static_cast<size_t>(Connections[1].FrameOffset) + Connections[1].Channels[channel].FramePosition;
        std::memcpy(image.data() + at, &value, 4);
    }
    static TChannelRef ref(int16_t channel) {
        TChannelRef r;
        r.Port = 7;
        r.ConnectionNo = 1;
        r.Channel = channel;
        return r;
    }
    TMimicElement& add(MimicKind kind, int16_t boundChannel = 0) {
        auto e = MakeDefaultElement(kind);
        e->Bound.Port = boundChannel ? 7 : 0;
        e->Bound.ConnectionNo = boundChannel ? 1 : 0;
        e->Bound.Channel = boundChannel;
        e->Bound.dec = 3;
        TMimicElement& added = *e;
        model.add(kind, std::move(e));
        return added;
    }
    void refresh() { RefreshScreen(model, image.data(), image.size()); }
    TScreenFileInfo read(const std::string& text) {
        const std::string path = scratch.file("t.dmc");
        qortest::writeText(path, text);
        return ReadScreenFile(path, model);
    }

    std::vector<uint8_t> image;
    TMimicScreenModel model;
    qortest::ScratchDir scratch;
};

TEST(CoilId, TwoWordsGiveTheCoilText) {
    EXPECT_EQ(CoilIdText(0, 0x1234), "123400");
    EXPECT_EQ(CoilIdText(0x1234, 0), "123400");
    EXPECT_EQ(CoilIdText(1, 2), "6553800");
    EXPECT_EQ(CoilIdText(40000, 1), "2621440001");  // eleven characters, the first ten kept
}

TEST_F(Tracking, SectionsPlaceTheElementsOnTheirLine) {
    read(
        "[Number]\nFMTraceShapeA=1\nCircleA=1\nRMTraceB=1\nTraceIdCoilId=3\n"
        "[FMTraceShapeA0]\nWholeLeft=100\nWholeRight=700\nWholeRightPos=60\nZoneLeftPos=5\nZoneLen=12.5\nTop="
        "200\n"
        "[CircleA0]\nWholeLeft=100\nWholeRight=700\nWholeRightPos=60\nWidth=20\nCenterPos=30\n"
        "[RMTraceB0]\nZoneNum=3\nZoneWidth=10,20,5\nWholeLeft=100\nWholeRight=700\nWholeRightPos=300\n"
        "ZoneTraceId_Port=7,7,\n"
        "[TraceIdCoilId0]\nTraceIdPort=7,2\nTraceIdChannel=5,999\nCoilIdPort=7,7\nCoilIdHighChannel=3,17\n"
        "[TraceIdCoilId1]\nTraceIdPort=\n[TraceIdCoilId2]\nTraceIdPort=7\n");
    const TMimicElement& fm = *model.list(MimicKind::FMTraceShapeA)[0];
    EXPECT_EQ(fm.PixelsPerUnit, 10.0f);
    EXPECT_EQ(fm.ShownLeft, 150);
    EXPECT_EQ(fm.ShownWidth, 125);
    ASSERT_EQ(fm.Labels.size(), 7u);
    EXPECT_EQ(fm.Labels[0].Left, 150);
    EXPECT_EQ(fm.Labels[0].Top, 129);
    const TMimicElement& circle = *model.list(MimicKind::CircleA)[0];
    EXPECT_EQ(circle.ShownLeft, 390);
    ASSERT_EQ(circle.Labels.size(), 1u);
    EXPECT_EQ(circle.Labels[0].Look, TOwnedLabel::Centred);  // the name stands centred over the device
    EXPECT_EQ(QRect(circle.Labels[0].Left, 0, circle.Labels[0].Width, 1), QRect(390, 0, 20, 1));

    const TMimicElement& zones = *model.list(MimicKind::RMTraceB)[0];
    EXPECT_EQ(zones.PixelsPerUnit, 2.0f);
    ASSERT_EQ(zones.Zones.size(), 3u);
    EXPECT_EQ(zones.Zones[1].Left, 10.0f);
    EXPECT_EQ(zones.Zones[2].Left, 30.0f);
    EXPECT_EQ(zones.Zones[2].Refs[0].Port, 0);  // a missing field reads 0
    EXPECT_EQ(zones.Zones[1].Refs[0].ConnectionNo, 1);

    ASSERT_EQ(model.TraceIdCoilIdList.size(), 3u);
    const TTraceIdCoilId& table = model.TraceIdCoilIdList[0];
    EXPECT_EQ(table.TraceIdChannelRead, (std::vector<int32_t>{5, 999}));
    EXPECT_EQ(table.TraceIdChannel, (std::vector<int32_t>{5, 0}));     // connection 2 is not configured
    EXPECT_EQ(table.CoilIdHighChannel, (std::vector<int32_t>{3, 0}));  // beyond the 16 channels
    EXPECT_TRUE(model.TraceIdCoilIdList[2].TraceIdPort.empty());  // the empty list of slot 1 ended the table
}

// The refresh puts an RM shape's body back on its strip between the moves of a drag: its zone panel and
// labels still follow the cursor, as far as it went and no further.
TEST_F(Tracking, ADraggedRMShapeMovesItsZonePanelAsFarAsTheCursor) {
    read("[Number]\nRMTraceShapeA=1\n[RMTraceShapeA0]\nWholeLeft=20\nWholeRight=700\nWholeRightPos=60\n"
         "ZoneLeftPos=0\nZoneLen=12.5\nTop=200\nHeight=10\nWidth=40\n");
    TMimicElement& rm = *model.list(MimicKind::RMTraceShapeA)[0];
    rm.Bound.Port = 7;
    rm.Bound.ConnectionNo = 1;
    rm.Bound.Channel = 1;
    ASSERT_EQ(rm.Labels.size(), 8u);
    const TOwnedLabel panel = rm.Labels[7];
    ASSERT_EQ(panel.Look, TOwnedLabel::Panel);
    EXPECT_EQ(panel.Left, 20);
    put(1, 3);  // a strip 3 units long: the body stands on it
    refresh();
    TMimicSelection selection;
    AnchorDrag(selection, {5, 5}, {rm.ShownLeft + 5, 205});
    QPoint cursor(rm.ShownLeft + 5, 205);
    for (int step = 0; step < 6; ++step) {
        cursor += QPoint(20, 1);
        EXPECT_TRUE(DragElement(rm, selection, cursor));
        refresh();
    }
    EXPECT_EQ(QPoint(rm.Labels[7].Left, rm.Labels[7].Top), QPoint(panel.Left + 120, panel.Top + 6));
    EXPECT_EQ(rm.Top, 206);
    EXPECT_FALSE(DragElement(rm, selection, cursor));  // no move, no change
}

TEST_F(Tracking, ALargeZoneCountIsClampedToTheListsTheFileHolds) {
    read("[Number]\nFMTraceB=1\n[FMTraceB0]\nZoneNum=30000\nZoneWidth=1,2\n");
    EXPECT_EQ(model.list(MimicKind::FMTraceB)[0]->Zones.size(), 2u);
    read("[Number]\nFMTraceB=1\n[FMTraceB0]\nZoneNum=-3\nZoneWidth=1,2\n");
    EXPECT_TRUE(model.list(MimicKind::FMTraceB)[0]->Zones.empty());
}

TEST_F(Tracking, TheTraceIdTableGivesTheCoilIdOfTheFirstMatch) {
    TTraceIdCoilId table;
    table.TraceIdPort = {7, 7};
    table.TraceIdConnectionNo = {1, 1};
    table.TraceIdChannel = {1, 2};
    table.CoilIdPort = {7, 7};
    table.CoilIdConnectionNo = {1, 1};
    table.CoilIdHighChannel = {3, 3};
    table.CoilIdLowChannel = {4, 5};
    table.TraceIdValue = {0, 0};
    table.CoilIdText = {"", ""};
    model.TraceIdCoilIdList.push_back(table);
    put(1, 42);
    put(2, 42);
    put(4, 0x1234);
    put(5, 0x99);
    RefreshTraceIdTable(model, image.data(), image.size());
    EXPECT_EQ(CoilIdFromTraceId(model, 42), "123400");
    EXPECT_EQ(CoilIdFromTraceId(model, 43), "");
}

TEST_F(Tracking, AnRMShapeFollowsHeadAndTail) {
    TMimicElement& rm = add(MimicKind::RMTraceShapeA, 1);
    rm.TailPos = ref(2);
    rm.TraceId = ref(3);
    rm.PixelsPerUnit = 10;
    rm.WholeLeft = 100;
    rm.WholeRight = 1000;
    rm.Labels.resize(8);
    put(1, 12);
    put(2, 10);
    put(3, 5);
    refresh();
    EXPECT_EQ(rm.ShownLeft, 200);
    EXPECT_EQ(rm.ShownWidth, 20);
    EXPECT_EQ(rm.CurTraceId, 5);
    EXPECT_EQ(rm.Labels[6].Text, "2.00");
    EXPECT_EQ(rm.Labels[0].Left, 200);
    rm.WholeRight = 210;
    put(3, 0);  // a strip on the way keeps its trace id while the channel reads 0
    refresh();
    EXPECT_EQ(rm.ShownWidth, 10);
    EXPECT_EQ(rm.CurTraceId, 5);
}

TEST_F(Tracking, FMShapesTakeATraceIdOncePerArrival) {
    TMimicElement& first = add(MimicKind::FMTraceShapeB, 1);
    TMimicElement& second = add(MimicKind::FMTraceShapeB, 1);
    TMimicElement& docked = add(MimicKind::FMTraceShapeA, 1);
    for (TMimicElement* e : {&first, &second, &docked}) {
        e->LR = ref(2);
        e->TraceId = ref(3);
        e->ZoneLen = 20;
        e->Bound.factor = 1;
    }
    docked.Labels.resize(7);
    put(1, 0.5f);
    put(2, 1);
    put(3, 9);
    refresh();
    EXPECT_EQ(first.CurTraceId, 9);
    EXPECT_EQ(second.CurTraceId, 9);      // the slot before it
    EXPECT_EQ(docked.CurTraceId, 9);      // slot 0 of its own list
    EXPECT_FLOAT_EQ(first.CurLen, 0.5f);  // the B variant scales by factor, the A variant by the zone length
    EXPECT_FLOAT_EQ(docked.CurLen, 10.0f);
    put(3, 11);
    refresh();  // LR stays high: no new arrival
    EXPECT_EQ(first.CurTraceId, 9);
    put(2, 0);
    refresh();
    EXPECT_FLOAT_EQ(first.CurHeadPos, 20.0f);
    EXPECT_FLOAT_EQ(first.CurTailPos, 19.5f);
    put(2, 1);
    refresh();
    EXPECT_EQ(first.CurTraceId, 11);

    // An empty slot before a shape: the shape takes its own channel's trace id.
    model.remove(static_cast<uint8_t>(MimicKind::FMTraceShapeB), 0);
    put(2, 0);
    refresh();
    put(3, 13);
    put(2, 1);
    refresh();
    EXPECT_EQ(second.CurTraceId, 13);
}

TEST_F(Tracking, LineSummariesFindTheRunsOfOccupiedShapes) {
    std::vector<TMimicElement*> dc;
    for (int i = 0; i < 5; ++i) {
        TMimicElement& e = add(MimicKind::DCTraceShapeB, 0);
        e.ZoneLeftPos = 10.0f * i;
        dc.push_back(&e);
    }
    TMimicElement& summary = add(MimicKind::LabelTraceIdB);
    summary.ZoneName = "DC";
    // The DC shapes are driven through their kept state: with no channel their refresh leaves head at the
    // zone length; a length above 0 makes them occupied.
    for (int i : {0, 1, 3}) dc[i]->ZoneLen = 4;
    dc[4]->ZoneLen = 0;
    dc[2]->ZoneLen = 0;
    refresh();
    const auto& strips = model.Tracking.DCTrackingSlots;
    EXPECT_EQ(strips[0].FirstShape, 0);
    EXPECT_EQ(strips[0].LastShape, 1);
    EXPECT_EQ(strips[1].FirstShape, 3);
    EXPECT_EQ(strips[1].LastShape, 3);
    EXPECT_FLOAT_EQ(strips[1].Head, 34.0f);
    EXPECT_FLOAT_EQ(strips[1].Tail, 30.0f);
    ASSERT_GE(summary.Labels.size(), 6u);
    EXPECT_EQ(summary.Labels[5].Text, "Len=14.00, 4.00");
}

TEST_F(Tracking, TheRMLatchesHoldUntilTheirClearingEdge) {
    TMimicElement& summary = add(MimicKind::LabelTraceIdB);
    summary.ZoneName = "RM";
    summary.Smallint[2] = ref(3);
    summary.Smallint[3] = ref(4);
    summary.Smallint[2].Name = "Hold";
    put(3, 1);
    refresh();
    EXPECT_EQ(model.Tracking.RMLatch1, 1);
    put(3, 0);
    refresh();
    EXPECT_EQ(model.Tracking.RMLatch1, 1);
    put(4, 1);
    refresh();
    put(4, 0);
    refresh();
    EXPECT_EQ(model.Tracking.RMLatch1, 0);
    EXPECT_EQ(summary.Labels.back().Text, "Hold=0(0)");
}

TEST_F(Tracking, AnFMZoneShowsTheStripInsideIt) {
    TMimicElement& zones = add(MimicKind::FMTraceB);
    zones.Zones.resize(1);
    zones.Zones[0].Width = 8;
    zones.Zones[0].Refs[2] = ref(1);
    zones.Zones[0].Refs[3] = ref(2);
    put(1, 0.25f);
    refresh();
    EXPECT_FLOAT_EQ(zones.Zones[0].CurHead, 8);
    EXPECT_FLOAT_EQ(zones.Zones[0].CurTail, 6);
    EXPECT_FLOAT_EQ(zones.Zones[0].CurLen, 2);
    EXPECT_EQ(zones.Labels[3].Text, "8.00");
    put(2, 1);
    refresh();
    EXPECT_FLOAT_EQ(zones.Zones[0].CurHead, 2);
    EXPECT_FLOAT_EQ(zones.Zones[0].CurTail, 0);
}

// Plant positions far outside the line (channels reading +-3e38) give coordinates held far off the screen,
// never an overflowing sum of left and width (the sanitizer pass watches the sums).
TEST_F(Tracking, PositionsFarOffTheLineStayInsideTheCoordinateRange) {
    TMimicElement& rm = add(MimicKind::RMTraceShapeA, 1);
    rm.TailPos = ref(2);
    rm.PixelsPerUnit = 10;
    rm.WholeLeft = 270;
    rm.Labels.resize(8);
    put(1, 3e38f);
    put(2, -3e38f);
    refresh();
    EXPECT_EQ(rm.ShownLeft, -16777216);
    EXPECT_LE(rm.ShownLeft + rm.ShownWidth, rm.WholeRight);

    TMimicElement& zones = add(MimicKind::FMTraceB);
    zones.PixelsPerUnit = 10;
    zones.WholeLeft = 270;
    zones.Zones.resize(1);
    zones.Zones[0].Width = 3e38f;
    zones.Zones[0].Left = 3e38f;
    refresh();
    EXPECT_FALSE(zones.Labels.empty());
}

}  // namespace
}  // namespace qor
