#include "datasources/CurveLoading.h"

#include "datasources/CurveRoom.h"
#include "datasources/FormulaHooks.h"
#include "datasources/PanelHooks.h"
#include "datasources/SampleFileTest.h"
#include "model/DateTime.h"

namespace qortest::datafile {
namespace {

using qor::CurveSlots;
using qor::CurveValues;

constexpr double kDay = 44260.5;  // 2021-03-05 12:00
constexpr double kMs = 1.0 / qor::kMsPerDay;

// A format 80 file of connection 7 (kind 8, 10 ms) with two number channels; channel 1 holds `first`,
// channel 2 holds `second`; optionally the common time list and the connection's own time list.
Bytes File80(double startTime, const std::vector<float>& first, const std::vector<float>& second,
             const std::vector<double>& commonTimes = {}, uint16_t kind = 8,
             const std::vector<double>& ownTimes = {}) {
    BinaryHeaderFacts facts;
    facts.startTime = startTime;
    SampleSectionWriter file(
        80, BinaryDataFile(80, SectionLayout::Version2, {Connection80(7, {Channel("a"), Channel("b")}, kind)},
                           facts));
    auto block = [&file](const std::vector<float>& values) {
        std::vector<std::pair<uint8_t, float>> runs;
        for (const float value : values) runs.emplace_back(1, value);
        return file.floatBlock(runs);
    };
    file.entry(7, 5, 1, {block(first)});
    file.entry(7, 5, 2, {block(second)});
    if (!ownTimes.empty())
        file.timeListEntry(7, static_cast<uint32_t>(ownTimes.size() * 8), file.timeList(ownTimes));
    if (!commonTimes.empty())
        file.timeListEntry(0, static_cast<uint32_t>(commonTimes.size() * 8), file.timeList(commonTimes));
    return file.finish();
}

// Puts a channel curve into slot n of an area, as a template would hold it.
qor::TCurveSlot& PutSlot(int area, int n, int32_t connection, int16_t channel, int16_t buffer,
                         int16_t row = 0) {
    qor::TCurveSlot& slot = CurveSlots[area][n];
    slot.ConnectionNumber = connection;
    slot.ChannelNumber = channel;
    slot.BufferIndex = buffer;
    slot.ValueKind = 5;
    slot.Gain = 1;
    slot.FileRow = row;
    slot.ConnectionIndex = 1;
    qor::AreaCurveCounts[area] = std::max(qor::AreaCurveCounts[area], n);
    qor::AreaCount = std::max(qor::AreaCount, area);
    qor::EnsureCurveBufferIndex(buffer);
    return slot;
}

class RecordingPanel : public qor::CurvePanelHooks {
public:
    void setWaitCursor(bool waiting) override { calls.push_back(waiting ? "wait" : "default"); }
    void selectArea(int area) override { calls.push_back("select" + std::to_string(area)); }
    std::vector<std::string> calls;
};

class CurveLoading : public SampleFileTest {
protected:
    void SetUp() override {
        SampleFileTest::SetUp();
        qor::SetCurvePanelHooks(&panel_);
    }
    void TearDown() override {
        qor::SetCurvePanelHooks(nullptr);
        qor::SetFormulaHooks(nullptr);
        SampleFileTest::TearDown();
    }
    void openList(const std::vector<std::string>& paths, bool compare) {
        std::string list;
        for (const std::string& path : paths) list += (list.empty() ? "" : ",") + path;
        ASSERT_TRUE(qor::OpenDataFiles(0, list, compare));
    }
    RecordingPanel panel_;
};

TEST_F(CurveLoading, FilesInARowFollowOneAnotherInTheBuffer) {
    const std::string a = writeFile("a.dat", File80(kDay, {1, 2, 3}, {9}));
    const std::string b = writeFile("b.dat", File80(kDay + 0.25, {4, 5}, {9}));
    openList({b, a}, false);  // sorted by start time
    PutSlot(1, 1, 7, 1, 1);

    qor::LoadAllCurveData(0);
    EXPECT_EQ(Values(1), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_DOUBLE_EQ(Info(1).StartTime, kDay);
    EXPECT_DOUBLE_EQ(CurveSlots[1][1].SamplePeriodMs, 10);
    EXPECT_DOUBLE_EQ(qor::DataBeginTime, kDay);
    EXPECT_NEAR((qor::DataEndTime - kDay) / kMs, 40, 1e-3);
    EXPECT_DOUBLE_EQ(qor::ViewBeginTime, qor::DataBeginTime);
    EXPECT_DOUBLE_EQ(qor::ViewEndTime, qor::DataEndTime);
    EXPECT_FALSE(qor::CurveLoadBusy);
    EXPECT_EQ(panel_.calls, (std::vector<std::string>{"wait", "default"}));
}

TEST_F(CurveLoading, SideBySideEachSlotReadsItsOwnFile) {
    const std::vector<double> timesA{kDay, kDay + 10 * kMs};
    const std::vector<double> timesB{kDay + 1, kDay + 1 + 10 * kMs, kDay + 1 + 20 * kMs};
    const std::string a = writeFile("a.dat", File80(kDay, {1, 2}, {9}, timesA));
    const std::string b = writeFile("b.dat", File80(kDay + 1, {3, 4, 5}, {9}, timesB));
    // The same samples whether or not the files are opened by their realtime clock.
    for (const bool realtime : {false, true}) {
        SCOPED_TRACE(realtime ? "realtime clock" : "sample period");
        openList({a, b}, true);
        PutSlot(1, 1, 7, 1, 1, 0);
        PutSlot(2, 1, 7, 1, 2, 1);
        qor::UseRealtimeClock = realtime;

        qor::LoadAllCurveData(0);
        EXPECT_EQ(Values(1), (std::vector<float>{1, 2}));
        EXPECT_EQ(Values(2), (std::vector<float>{3, 4, 5}));
        EXPECT_EQ(qor::FindChannelBufferIndex(7, 1, 1), 2);
        EXPECT_EQ(qor::FindChannelBufferIndex(7, 1, 0), 1);
        EXPECT_EQ(qor::FindChannelBufferIndex(7, 2, 0), 0);
        if (!realtime) continue;
        // Each curve stands on its own file's times.
        EXPECT_DOUBLE_EQ(Info(1).StartTime, timesA.front());
        EXPECT_DOUBLE_EQ(Info(2).StartTime, timesB.front());
        EXPECT_DOUBLE_EQ(qor::DataBeginTime, timesA.front());
        EXPECT_DOUBLE_EQ(qor::DataEndTime, timesB.back());
    }
    qor::UseRealtimeClock = false;
}

TEST_F(CurveLoading, ChannelMissingFromTheConfigurationStaysEmpty) {
    openList({writeFile("a.dat", File80(kDay, {1, 2}, {9}))}, false);
    PutSlot(1, 1, 7, 99, 1);
    qor::LoadAllCurveData(0);
    EXPECT_EQ(Info(1).SampleCount, 0);
    // No range step for a slot that was not loaded: the range is the moment the file starts at, never the
    // marks that let a first curve set both ends (a data end before the begin).
    EXPECT_DOUBLE_EQ(qor::DataBeginTime, qor::FileStartTime);
    EXPECT_DOUBLE_EQ(qor::DataEndTime, qor::DataBeginTime);
    EXPECT_DOUBLE_EQ(qor::ViewEndTime, qor::ViewBeginTime);
}

TEST_F(CurveLoading, AddCurveToAreaLoadsAndSelectsTheArea) {
    openList({writeFile("a.dat", File80(kDay, {1, 2, 3}, {9}))}, false);
    qor::TNewCurve curve;
    curve.Name = std::string(200, 'n');
    curve.ConnectionNumber = 7;
    curve.ChannelNumber = 1;
    curve.ConnectionIndex = 1;
    curve.PeriodMs = 10;
    curve.CurveNumber = 4;
    curve.TypeCode = 8;
    ASSERT_TRUE(qor::AddCurveToArea(0, curve, 3));
    EXPECT_EQ(qor::AreaCurveCounts[3], 1);
    const qor::TCurveSlot& slot = CurveSlots[3][1];
    EXPECT_EQ(slot.Name.length(), 160u);
    EXPECT_EQ(slot.CurveNumber, 4);
    EXPECT_EQ(slot.RescaleRequest, 1);
    EXPECT_EQ(Values(slot.BufferIndex), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(qor::CurveBufferInfos[slot.BufferIndex].Color, qor::CurveColors[1]);
    EXPECT_DOUBLE_EQ(qor::CurveBufferInfos[slot.BufferIndex].StartTime, kDay);
    EXPECT_EQ(panel_.calls.back(), "select3");

    curve.ValueKind = 9;  // bit curves have no curve number
    qor::MonitoringOn = true;
    ASSERT_TRUE(qor::AddCurveToArea(0, curve, 3));
    EXPECT_EQ(CurveSlots[3][2].CurveNumber, 0);
    EXPECT_EQ(Info(CurveSlots[3][2].BufferIndex).SampleCount, 0) << "nothing is read while monitoring";
}

TEST_F(CurveLoading, AreaAndCurveLimitsGiveTheMessage) {
    qor::TNewCurve curve;
    curve.ConnectionNumber = 7;
    curve.ChannelNumber = 1;
    const size_t buffersBefore = CurveValues.size();
    EXPECT_FALSE(qor::AddCurveToArea(kOwner, curve, 33));
    qor::AreaCurveCounts[2] = 116;
    EXPECT_FALSE(qor::AddCurveToArea(kOwner, curve, 2));
    ASSERT_EQ(boxes_.boxes.size(), 2u);
    EXPECT_EQ(boxes_.boxes[0].owner, kOwner);
    EXPECT_EQ(boxes_.boxes[0].caption, "System information");
    EXPECT_EQ(boxes_.boxes[0].text, "The max of area is 32 !\r\rThe curve max of one area is 116 !");
    EXPECT_EQ(qor::AreaCurveCounts[2], 116);
    EXPECT_EQ(CurveValues.size(), std::max<size_t>(buffersBefore, 1) + 2)
        << "each refusal uses up a buffer index";
}

// The room of an area is its free slots, no more than the curve buffers left. Within a batch of additions
// the refusals are counted, also those of a batch inside it, and told once, with their number, when the
// outermost batch ends.
TEST_F(CurveLoading, ABatchTellsItsRefusalsOnceWithTheirCount) {
    qor::AreaCurveCounts[2] = 110;
    EXPECT_EQ(qor::CurveRoomOfArea(2), 6);
    EXPECT_EQ(qor::CurveRoomOfArea(33), 0);
    CurveValues.resize(qor::kCurveBufferCount - 3);  // indexes 3711..3713 are left
    EXPECT_EQ(qor::CurveRoomOfArea(2), 3);
    CurveValues.clear();

    qor::TNewCurve curve;
    curve.ConnectionNumber = 7;
    curve.ChannelNumber = 1;
    qor::AreaCurveCounts[2] = 116;
    {
        qor::TCurveAddBatch drop(kOwner);
        EXPECT_FALSE(qor::AddCurveToArea(kOwner, curve, 2));
        {
            qor::TCurveAddBatch inner(kOwner);
            qor::RefuseCurves(kOwner, 4);
        }
        EXPECT_TRUE(boxes_.boxes.empty());
        EXPECT_EQ(drop.Refused(), 5);
    }
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].owner, kOwner);
    EXPECT_EQ(boxes_.boxes[0].text,
              "The max of area is 32 !\r\rThe curve max of one area is 116 !\r\r5 of the signals were not added.");
    qor::TCurveAddBatch nothingRefused(kOwner);
    nothingRefused.Finish();
    EXPECT_EQ(boxes_.boxes.size(), 1u);
}

TEST_F(CurveLoading, RealtimeClockLeavesOutAFileWithoutTimeStamps) {
    const std::vector<double> times{kDay + 5 * kMs, kDay + 7 * kMs, kDay + 20 * kMs};
    const std::string a = writeFile("a.dat", File80(kDay, {1, 2, 3}, {9}, times));
    const std::string b = writeFile("b.dat", File80(kDay + 1, {4, 5}, {9}));
    openList({a, b}, false);
    PutSlot(1, 1, 7, 1, 1);
    qor::UseRealtimeClock = true;

    qor::LoadAllCurveData(0);
    EXPECT_TRUE(qor::RealtimeDataMode);
    EXPECT_TRUE(qor::OpenedDataFiles[0].RealtimeClock);
    EXPECT_FALSE(qor::OpenedDataFiles[1].RealtimeClock);
    EXPECT_FALSE(qor::TimeStampedConnections[0]);
    EXPECT_EQ(qor::CommonTimeStamps[0], times);
    EXPECT_EQ(Values(1), (std::vector<float>{1, 2, 3})) << "the file without time stamps adds nothing";
    EXPECT_DOUBLE_EQ(Info(1).StartTime, times.front());
    EXPECT_DOUBLE_EQ(qor::DataBeginTime, times.front());
    EXPECT_DOUBLE_EQ(qor::DataEndTime, times.back());
}

TEST_F(CurveLoading, OwnTimeStampsOfASelfTimedConnection) {
    // Kind 6 keeps its own sample times: its list is stored under its connection number.
    const std::vector<double> times{kDay + 1 * kMs, kDay + 4 * kMs};
    const std::vector<double> common{kDay, kDay + 10 * kMs, kDay + 20 * kMs};
    openList({writeFile("a.dat", File80(kDay, {1, 2, 3}, {9}, common, 6, times))}, false);
    PutSlot(1, 1, 7, 1, 1);
    qor::UseRealtimeClock = true;

    qor::LoadAllCurveData(0);
    ASSERT_GE(qor::TimeStampedConnections.size(), 2u);
    EXPECT_TRUE(qor::TimeStampedConnections[1]);
    EXPECT_EQ(qor::CommonTimeStamps[1], times);
    // Three samples, two time stamps: only the stamps that exist are taken.
    EXPECT_EQ(qor::CurveTimes[1], times);
    EXPECT_DOUBLE_EQ(Info(1).StartTime, times.front());
    EXPECT_DOUBLE_EQ(qor::DataEndTime, times.back());
}

// A reload writes the time stamps over those of the last load: whatever the last load held (more stamps or
// fewer, stamps of a connection that has none now, a file whose list is gone now), the arrays end as a
// load into empty ones leaves them.
TEST_F(CurveLoading, AReloadLeavesTheTimeStampsOfALoadIntoEmptyArrays) {
    const auto stamps = [](int count, double from) {
        std::vector<double> times;
        for (int k = 0; k < count; ++k) times.push_back(from + k * kMs);
        return times;
    };
    struct Case {
        const char* name;
        std::vector<Bytes> old;
        std::vector<Bytes> fresh;
    };
    const Case cases[] = {
        {"more old stamps",
         {File80(kDay, {1, 2}, {9}, stamps(5, kDay + 0.5))},
         {File80(kDay, {1, 2}, {9}, stamps(3, kDay))}},
        {"fewer old stamps",
         {File80(kDay, {1, 2}, {9}, stamps(2, kDay + 0.5))},
         {File80(kDay, {1, 2}, {9}, stamps(4, kDay))}},
        {"own stamps of the connection before, none now",
         {File80(kDay, {1, 2}, {9}, stamps(3, kDay + 0.5), 6, stamps(2, kDay + 0.5))},
         {File80(kDay, {1, 2}, {9}, stamps(3, kDay))}},
        {"the first file's list gone",
         {File80(kDay, {1}, {9}, stamps(2, kDay + 0.5)), File80(kDay + 1, {2}, {9}, stamps(2, kDay + 1.5))},
         {File80(kDay, {1}, {9}), File80(kDay + 1, {2}, {9}, stamps(3, kDay + 1))}},
    };
    struct Stamps {
        std::vector<double> common;
        std::vector<double> own;
        std::vector<double> curve;
        std::vector<bool> stamped;
        bool operator==(const Stamps&) const = default;
    };
    int written = 0;
    const auto load = [&](const std::vector<Bytes>& files) {
        std::vector<std::string> paths;
        for (size_t f = 0; f < files.size(); ++f)
            paths.push_back(writeFile(std::to_string(written) + "-" + std::to_string(f) + ".dat", files[f]));
        openList(paths, false);
        PutSlot(1, 1, 7, 1, 1);
        qor::LoadAllCurveData(0);
        return Stamps{qor::CommonTimeStamps[0], qor::CommonTimeStamps[1], qor::CurveTimes[1],
                      qor::TimeStampedConnections};
    };
    qor::UseRealtimeClock = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++written;
        qor::EmptyCurveBuffers();
        const Stamps expected = load(c.fresh);
        ASSERT_NE(load(c.old), expected);
        EXPECT_EQ(load(c.fresh), expected);
    }
    qor::UseRealtimeClock = false;
}

TEST_F(CurveLoading, DataRangeEndIsMeasuredFromTheDataBegin) {
    qor::DataBeginTime = qor::FarFutureTime;
    qor::DataEndTime = qor::NullTime;
    PutSlot(1, 1, 7, 1, 1).SamplePeriodMs = 10;
    PutSlot(1, 2, 7, 2, 2).SamplePeriodMs = 10;
    qor::CurveBufferInfos[1].StartTime = kDay;
    qor::CurveBufferInfos[1].SampleCount = 11;
    qor::CurveBufferInfos[2].StartTime = kDay + 1000 * kMs;
    qor::CurveBufferInfos[2].SampleCount = 11;

    qor::UpdateDataTimeRange(1, 1, 1, 1, false);
    EXPECT_DOUBLE_EQ(qor::DataBeginTime, kDay);
    EXPECT_NEAR((qor::DataEndTime - kDay) / kMs, 100, 1e-3);
    qor::UpdateDataTimeRange(1, 2, 1, 2, true);
    EXPECT_NEAR((qor::DataEndTime - kDay) / kMs, 100, 1e-3) << "the later start of buffer 2 does not count";
    EXPECT_DOUBLE_EQ(qor::ViewBeginTime, qor::DataBeginTime);
    EXPECT_DOUBLE_EQ(qor::ViewEndTime, qor::DataEndTime);
}

// A formula engine that sums its two sources into the target.
class SummingFormula : public qor::FormulaHooks {
public:
    std::string getLogicalExpr(int32_t n) override { return n == 1 ? "[7:1] + [7:2]" : "0"; }
    std::string expandLogicalRefs(const std::string& expression) override { return expression; }
    std::vector<std::string> collectExprRefs(const std::string& expression, int list) override {
        seenExpression = expression;
        seenList = list;
        return {"[7:1]", "[7:2]"};
    }
    void setIntermediateCount(int32_t count) override { intermediateCount = count; }
    void evaluateLogicalOffline(const std::string&, int32_t target, int32_t, int16_t,
                                double periodMs) override {
        seenPeriod = periodMs;
        const std::vector<float>& a = CurveValues[qor::FindChannelBufferIndex(7, 1, 0)];
        const std::vector<float>& b = CurveValues[qor::FindChannelBufferIndex(7, 2, 0)];
        std::vector<float>& out = CurveValues[target];
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) out.push_back(a[i] + b[i]);
        qor::CurveBufferInfos[target].SampleCount = static_cast<int32_t>(out.size());
    }
    std::string seenExpression;
    int seenList = 0;
    int32_t intermediateCount = -1;
    double seenPeriod = 0;
};

TEST_F(CurveLoading, LogicalCurveSharesTheBufferOfAShownChannel) {
    openList({writeFile("a.dat", File80(kDay, {1, 2, 3}, {10, 20, 30}))}, false);
    SummingFormula formula;
    qor::SetFormulaHooks(&formula);
    PutSlot(1, 1, 7, 1, 1);
    qor::TCurveSlot& logical = PutSlot(1, 2, -1, 1, 2);
    logical.SourceKind = qor::kLogicalSourceKind;
    logical.ConnectionIndex = 0;

    qor::LoadAllCurveData(0);
    EXPECT_EQ(formula.seenExpression, "[7:1]+[7:2]");
    EXPECT_EQ(formula.seenList, 1);
    EXPECT_EQ(formula.intermediateCount, 0);
    EXPECT_DOUBLE_EQ(formula.seenPeriod, 10);
    EXPECT_EQ(qor::FindChannelBufferIndex(7, 1, 0), 1) << "the shown channel's buffer feeds the formula";
    const int32_t source = qor::FindChannelBufferIndex(7, 2, 0);
    EXPECT_GT(source, 2) << "a channel that is only a source gets a buffer of its own";
    EXPECT_EQ(Values(source), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(Values(1), (std::vector<float>{1, 2, 3})) << "read once";
    EXPECT_EQ(Values(2), (std::vector<float>{11, 22, 33}));
    EXPECT_EQ(CurveSlots[1][2].ConnectionIndex, 1);
    ASSERT_EQ(qor::LogicalVarSources.size(), 2u);

    // A second load keeps the sources and their buffers.
    qor::LoadAllCurveData(0);
    EXPECT_EQ(qor::LogicalVarSources.size(), 2u);
    EXPECT_EQ(Values(2), (std::vector<float>{11, 22, 33}));
}

TEST_F(CurveLoading, WithoutAFormulaEngineALogicalCurveStaysEmpty) {
    openList({writeFile("a.dat", File80(kDay, {1, 2, 3}, {9}))}, false);
    qor::TCurveSlot& logical = PutSlot(1, 1, -1, 1, 1);
    logical.SourceKind = qor::kLogicalSourceKind;
    qor::LoadAllCurveData(0);
    EXPECT_EQ(Info(1).SampleCount, 0);
    EXPECT_TRUE(qor::LogicalVarSources.empty());
}

TEST_F(CurveLoading, BufferIndexesOfLogicalSources) {
    PutSlot(1, 1, 7, 1, 5);
    EXPECT_EQ(qor::GetCurveBufferIndex(7, 1, 0), 5);
    EXPECT_EQ(qor::GetCurveBufferIndex(7, 2, 0), 6) << "one past the largest index in use";
    qor::AddLogicalVarSource("[7:2]", 7, 2, 5, 0);
    qor::AddLogicalVarSource("[7:2]", 7, 2, 5, 0);
    ASSERT_EQ(qor::LogicalVarSources.size(), 1u);
    const int32_t source = qor::LogicalVarSources[0].BufferIndex;
    EXPECT_EQ(qor::GetCurveBufferIndex(7, 2, 0), source);
    EXPECT_EQ(qor::FindChannelBufferIndex(7, 2, 0), source);
    EXPECT_GE(CurveValues.size(), static_cast<size_t>(source) + 1);
}

}  // namespace
}  // namespace qortest::datafile
