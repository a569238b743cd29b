// The open road: what the data layer is handed, the caption date, the view after an open (the shown
// curves loaded, an empty view left empty), and nothing changed when an open fails.
#include <algorithm>

#include "app/AppTestSupport.h"
#include "model/DateTime.h"

namespace qortest::app {
namespace {

// Opens written simulation files through OpenDataFileList and checks the state the open leaves in
// the qor globals. RecordingPanel takes the place of the curve panel and counts the calls made to
// it. The fixture also installs a data file opener that notes the file list and the compare flag,
// then passes both to OpenDataFiles, so real loading still takes place. Tests that need shown
// curves choose the channels before the open, because an open fills the curves already in view and
// adds none to an empty one.
class RecordingPanel : public qor::CurvePanelHooks {
public:
    void allRefresh() override { ++Refreshes; }
    void computeAreaTransforms(int) override { ++Transforms; }
    // Works as a balance: a true adds one and a false takes one away. Anything but 0 after an open
    // means a wait cursor left on or released too often.
    void setWaitCursor(bool waiting) override { WaitDepth += waiting ? 1 : -1; }
    int Refreshes = 0;
    int Transforms = 0;
    int WaitDepth = 0;
};

class DataFileOpening : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        qor::SetCurvePanelHooks(&panel_);
        // Records first and then calls the real opener, so a failed open is recorded as well.
        qor::SetDataFileOpener([this](qor::TOwnerWindow owner, const std::string& list, bool compare) {
            lists_.push_back(list);
            compares_.push_back(compare);
            return qor::OpenDataFiles(owner, list, compare);
        });
    }
    void TearDown() override {
        // The hooks point at panel_, a member of this fixture, so they are removed before it is
        // destroyed.
        qor::SetCurvePanelHooks(nullptr);
        AppTest::TearDown();
    }

    RecordingPanel panel_;
    std::vector<std::string> lists_;
    std::vector<bool> compares_;
};

TEST_F(DataFileOpening, ChosenFilesAndListLinesJoinWithoutTrailingComma) {
    EXPECT_EQ(qor::JoinFileList({}, {}), "");
    EXPECT_EQ(qor::JoinFileList({"/d/a.dat"}), "/d/a.dat");
    // The chosen files come before the list lines, and each group keeps its own order.
    EXPECT_EQ(qor::JoinFileList({"/d/a.dat", "/d/b.dat"}, {"/d/c.dat"}), "/d/a.dat,/d/b.dat,/d/c.dat");
    EXPECT_EQ(qor::JoinFileList({}, {"/d/m1.dat", "/d/m2.dat"}), "/d/m1.dat,/d/m2.dat");
}

TEST_F(DataFileOpening, CaptionDateIsTheFirstFilesDayInBrackets) {
    // One millisecond before midnight still gives 5 March: the time of day is cut off, not rounded
    // up.
    EXPECT_EQ(qor::FormatCaptionDate(qor::EncodeDateTime(2024, 3, 5, 23, 59, 59, 999)), "[2024-03-05]");
    // The year is padded to four digits, so 987 becomes 0987.
    EXPECT_EQ(qor::FormatCaptionDate(qor::EncodeDateTime(987, 11, 2)), "[0987-11-02]");
}

TEST_F(DataFileOpening, SideBySideOpenPassesOneListAndModeThree) {
    // The starts are deliberately out of order, 5, 4 and 6 March, so that the caption can show
    // whether the files were sorted.
    const std::vector<std::string> files = {
        writeSimulation(qor::EncodeDateTime(2024, 3, 5, 10, 0, 0), 200),
        writeSimulation(qor::EncodeDateTime(2024, 3, 4, 10, 0, 0), 200),
        writeSimulation(qor::EncodeDateTime(2024, 3, 6, 10, 0, 0), 200),
    };
    ShowSimulationChannels({1});
    ASSERT_TRUE(qor::OpenDataFileList(kOwner, qor::JoinFileList(files), qor::kOpenModeSideBySide));

    ASSERT_EQ(lists_.size(), 1u);
    // The list is handed on in the order given; the sorting by start happens after this point.
    EXPECT_EQ(lists_[0], files[0] + "," + files[1] + "," + files[2]);
    EXPECT_TRUE(compares_[0]);
    EXPECT_EQ(qor::DataSourceMode, qor::kDataSourceSideBySide);
    EXPECT_EQ(qor::OpenedDataFileCount, 3);
    // The files are sorted by their start: the first is the one of 4 March.
    EXPECT_EQ(qor::CaptionDate, "[2024-03-04]");
    EXPECT_EQ(qor::MainWindowCaption(), "QORClient[2024-03-04]");
    qor::AnalysisCaptionPrefix = "line1.qor - ";
    EXPECT_EQ(qor::MainWindowCaption(), "line1.qor - QORClient[2024-03-04]");

    // The shown curve was loaded from the first file, and the panel was refreshed.
    EXPECT_EQ(qor::AreaCount, 1);
    const qor::TCurveSlot& first = qor::CurveSlots[1][1];
    EXPECT_EQ(first.ConnectionNumber, qor::kSimulationConnectionNumber);
    EXPECT_EQ(first.ChannelNumber, 1);
    // Each file was written with 200, so a count of 200 and not 600 shows that this curve holds
    // one file and not all three in a row.
    EXPECT_EQ(qor::CurveBufferInfos[first.BufferIndex].SampleCount, 200);
    EXPECT_GE(panel_.Refreshes, 1);
    // Transforms are expected in whole passes over the areas. A remainder would mean a pass that
    // stopped partway; the next check rules out zero passes, which this one alone would let
    // through.
    EXPECT_EQ(panel_.Transforms % qor::kAreaCount, 0);
    EXPECT_GE(panel_.Transforms, qor::kAreaCount);
    EXPECT_EQ(panel_.WaitDepth, 0);
    EXPECT_FALSE(qor::CurveLoadBusy);
    EXPECT_FALSE(qor::ViewResetBusy);
    EXPECT_TRUE(qor::ViewPaused);
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(DataFileOpening, DataRangeNarrowsToTheLoadedSamples) {
    const double start = qor::EncodeDateTime(2024, 3, 5, 10, 0, 0);
    const std::string file = writeSimulation(start, 1000);
    ShowSimulationChannels({1});
    ASSERT_TRUE(qor::OpenDataFileList(kOwner, file, qor::kOpenModeInRow));
    EXPECT_EQ(qor::DataSourceMode, qor::kDataSourceOnlineCfg);
    // The first sample lies one 4 ms step after the start. Times are counted in days, hence the
    // division by kMsPerDay.
    const double firstFrame = start + 4.0 / qor::kMsPerDay;
    EXPECT_NEAR(qor::DataBeginTime, firstFrame, 1e-9);
    // 1000 samples have 999 gaps between them, so the range spans 999 * 4 = 3996 ms, and not 4000.
    EXPECT_NEAR((qor::DataEndTime - qor::DataBeginTime) * qor::kMsPerDay, 999 * 4.0, 1.0);
}

TEST_F(DataFileOpening, ShownSlotsTakeThePeriodOfTheirConnection) {
    const std::string file = writeSimulation(qor::EncodeDateTime(2024, 3, 5, 10, 0, 0), 100);
    ShowSimulationChannels({1, 2, 3, 4});
    ASSERT_TRUE(qor::OpenDataFileList(kOwner, file, qor::kOpenModeInRow));
    // Spoils the period left by the first open, so the check below can only pass if the second
    // open sets it again.
    qor::CurveSlots[1][1].SamplePeriodMs = 99;
    ASSERT_TRUE(qor::OpenDataFileList(kOwner, file, qor::kOpenModeInRow));
    EXPECT_EQ(qor::CurveSlots[1][1].SamplePeriodMs, qor::kSimulationPeriodMs);
    EXPECT_EQ(qor::AreaCount, 4);  // the view keeps its curves
}

TEST_F(DataFileOpening, FailedOpenChangesNothing) {
    const std::string file = writeSimulation(qor::EncodeDateTime(2024, 3, 5, 10, 0, 0), 100);
    ASSERT_TRUE(qor::OpenDataFileList(kOwner, file, qor::kOpenModeInRow));
    // A copy, so the comparison after the failed open is against the earlier state and not against
    // the same object.
    const std::vector<qor::TConnection> connections = qor::Connections;
    const int refreshes = panel_.Refreshes;

    // One file of the list is readable and the other is missing, and the whole open fails. Side by
    // side is asked for on purpose: the mode and the file count below would change if the good
    // file were taken over alone.
    EXPECT_FALSE(
        qor::OpenDataFileList(kOwner, file + "," + scratch_.file("missing.dat"), qor::kOpenModeSideBySide));
    EXPECT_EQ(qor::DataSourceMode, qor::kDataSourceOnlineCfg);
    EXPECT_EQ(qor::OpenedDataFileCount, 1);
    EXPECT_EQ(qor::CaptionDate, "[2024-03-05]");
    EXPECT_EQ(qor::Connections, connections);
    EXPECT_EQ(panel_.Refreshes, refreshes);
    EXPECT_EQ(panel_.WaitDepth, 0);
    EXPECT_FALSE(boxes_.boxes.empty());  // the data layer told why

    EXPECT_FALSE(qor::OpenDataFileList(kOwner, "", qor::kOpenModeInRow));
    // The two entries are the successful open and the failed one.
    EXPECT_EQ(lists_.size(), 2u);  // an empty list is not handed on
}

TEST_F(DataFileOpening, CleanViewEmptiesEverythingButNotUnderADrawing) {
    const std::string file = writeSimulation(qor::EncodeDateTime(2024, 3, 5, 10, 0, 0), 100);
    ShowSimulationChannels({1, 2, 3, 4});
    ASSERT_TRUE(qor::OpenDataFileList(kOwner, file, qor::kOpenModeInRow));
    ASSERT_EQ(qor::AreaCount, 4);
    // Area 2 gets values of both sorts: the hidden grid and the FFT amplitude must be reset, while
    // the energy chart, spectrum mode, comment and limits must survive.
    qor::AreaSettings[2].GridHidden = 1;
    qor::AreaSettings[2].FftAmplitude = 1;
    qor::AreaSettings[2].EnergyChart = 1;  // not among what the clean view resets
    qor::AreaSettings[2].SpectrumMode = 3;
    qor::AreaSettings[2].AreaComment.assign("Stand 2");
    qor::AreaSettings[2].LimitValues = {4, 3, 2, 1};

    // With a drawing marked as running, the clean view refuses, returns false and leaves all four
    // areas in use. The caller has to try again once the flag is down.
    qor::CurveDrawBusy = true;
    EXPECT_FALSE(qor::ShowCurveClean());
    EXPECT_EQ(qor::CountUsedAreas(), 4);
    qor::CurveDrawBusy = false;

    // Taken after the refused call, so the one extra refresh expected below belongs to the clean
    // that went through.
    const int refreshes = panel_.Refreshes;
    EXPECT_TRUE(qor::ShowCurveClean());
    EXPECT_EQ(qor::CountUsedAreas(), 0);
    EXPECT_EQ(qor::AreaCount, 0);
    EXPECT_TRUE(qor::CurveValues.empty());
    EXPECT_EQ(qor::CurveBufferInfos[1].SampleCount, 0);
    EXPECT_EQ(qor::AreaSettings[2].GridHidden, 0);
    EXPECT_EQ(qor::AreaSettings[2].FftAmplitude, 0);
    EXPECT_EQ(qor::AreaSettings[2].StandardTimeView, 1);
    EXPECT_EQ(qor::AreaSettings[2].EnergyChart, 1);
    EXPECT_EQ(qor::AreaSettings[2].SpectrumMode, 3);
    EXPECT_EQ(qor::AreaSettings[2].AreaComment.str(), "Stand 2");
    EXPECT_EQ(qor::AreaSettings[2].LimitValues, (std::array<float, 4>{4, 3, 2, 1}));
    EXPECT_EQ(panel_.Refreshes, refreshes + 1);
    // The next open leaves the empty view empty: the signals are picked in the tree.
    ASSERT_TRUE(qor::OpenDataFileList(kOwner, file, qor::kOpenModeInRow));
    EXPECT_EQ(qor::AreaCount, 0);
    EXPECT_EQ(qor::CountUsedAreas(), 0);
}

}  // namespace
}  // namespace qortest::app
