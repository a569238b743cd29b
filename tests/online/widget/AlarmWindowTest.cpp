// The alarm window: its switches, the colours and marks of the rows, stepping through the rows, loading
// history, and end to end a limit crossing of a signal that the recording-server simulator sends.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "main/NumpyOracle.h"
#include "main/WaitFor.h"
#include "model/ClientSettings.h"
#include "model/FormatNumber.h"
#include "online/AlarmCellStyle.h"
#include "online/AlarmGridModel.h"
#include "online/AlarmHistory.h"
#include "online/AlarmTestSupport.h"
#include "online/AlarmThreads.h"
#include "online/AlarmWindow.h"
#include "online/OnlineCfg.h"
#include "online/SimulatorRun.h"
#include "platform/ByteLayout.h"

namespace qor {
namespace {

using qortest::SampleTime;

// The alarm threads stop before the base class tears down, so none of them still runs during its
// cleanup.
class AlarmWindow : public qortest::AlarmTest {
protected:
    void TearDown() override {
        StopAlarmThreads();
        AlarmTest::TearDown();
    }
    // The colour of a cell of the live list, a little inside its left edge (away from its text).
    static QColor CellColour(TfrmAlarm& window, int listRow, int column) {
        QTableView* view = window.AlarmGridView();
        // List rows count from 1 and model rows from 0, so listRow 3 is model row 2. The rectangle
        // is in viewport coordinates, so the viewport is grabbed and not the whole view with its
        // header.
        const QRect cell = view->visualRect(window.AlarmModel()->index(listRow - 1, column));
        return view->viewport()->grab().toImage().pixelColor(cell.left() + 1, cell.top() + 2);
    }
    static void Settle(TfrmAlarm& window) {
        // Events still pending after SyncLists, such as repaints, are handled before a test reads
        // a selection or a pixel.
        window.SyncLists();
        QApplication::processEvents();
    }
};

TEST_F(AlarmWindow, CreationSwitchesDetectionOnAndEveryCloseSwitchesItOff) {
    // Starting from false shows that the constructor itself switches detection on, before the
    // window is shown.
    AlarmsEnabled = false;
    TfrmAlarm window;
    EXPECT_TRUE(AlarmsEnabled);
    EXPECT_TRUE(AlarmSoundOn);
    EXPECT_TRUE(AlarmAutoScroll);
    for (int button : {1, 2, 9}) EXPECT_TRUE(window.ToolButton(button)->isChecked()) << button;
    window.show();
    EXPECT_TRUE(AlarmThreadsRunning());
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("msAlarm")));
    EXPECT_EQ(window.windowTitle(), "System alarm");
    EXPECT_EQ(window.AlarmModel()->headerData(6, Qt::Horizontal).toString(), "AlarmType");
    window.close();
    EXPECT_FALSE(AlarmsEnabled);
    // Construction switches detection on, but showing the same window again does not: it keeps the
    // state its last close left.
    window.show();
    EXPECT_FALSE(window.ToolButton(2)->isChecked());
    EXPECT_FALSE(AlarmsEnabled) << "detection stays off until its button is pressed";
    window.ToolButton(2)->trigger();
    EXPECT_TRUE(AlarmsEnabled);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(AlarmsEnabled);
}

TEST_F(AlarmWindow, RowsAreColouredByKindAndTheStatusMarkTurnsGreenWhenTheAlarmEnds) {
    TfrmAlarm window;
    window.show();
    Draw({0, 150, 250});  // HI, then HH
    Settle(window);
    // Two alarms and the empty row at the end of the list make three rows.
    ASSERT_EQ(window.AlarmModel()->rowCount(), 3);
    EXPECT_EQ(window.AlarmGridView()->currentIndex().row(), 2) << "automatic scrolling selects the last row";
    EXPECT_EQ(CellColour(window, 1, kAlarmColName), QColor(255, 255, 0));
    EXPECT_EQ(CellColour(window, 2, kAlarmColName), QColor(255, 0, 0));
    EXPECT_EQ(CellColour(window, 3, kAlarmColName), QColor(128, 128, 255)) << "the chosen row";
    EXPECT_EQ(window.SelectedAlarmRow, 3);

    // The row is neither chosen nor remembered here: the flag is false, and 0 matches no row since
    // rows count from 1. The style then follows from kind, duration and column.
    const auto style = [](const std::string& kind, const std::string& duration,
                          int column = kAlarmColStatus) {
        return AlarmCellStyle(1, column, kind, duration, false, 0, 3);
    };
    EXPECT_EQ(style("HI", "").Mark, TAlarmMark::Yellow);
    // A filled duration means the alarm has ended. It turns the mark from yellow to green, while
    // the background checked next keeps the yellow of its kind.
    EXPECT_EQ(style("HI", "00:00:01.000").Mark, TAlarmMark::Green);
    EXPECT_EQ(style("HI", "00:00:01.000", kAlarmColName).Background, QColor(255, 255, 0));
    EXPECT_EQ(style("LL", "").Mark, TAlarmMark::Red);
    EXPECT_EQ(style("", "").Mark, TAlarmMark::None);
    EXPECT_EQ(style("HH", "", kAlarmColName).Text, QColor(Qt::white));
    EXPECT_EQ(style("HH", "", kAlarmColName).Alignment & Qt::AlignLeft, Qt::AlignLeft);
    EXPECT_TRUE(style("LO", "", kAlarmColNo).Bold);
    const TAlarmCellStyle chosen = AlarmCellStyle(1, kAlarmColName, "HH", "", true, 0, 3);
    EXPECT_EQ(chosen.Background, QColor(128, 128, 255));
    EXPECT_EQ(chosen.Text, QColor(Qt::black));
    EXPECT_EQ(AlarmCellStyle(2, kAlarmColName, "HH", "", false, 2, 3).Text, QColor(Qt::white))
        << "the remembered row keeps the text colour of its kind";
}

TEST_F(AlarmWindow, ButtonsStepThroughTheRowsAndRightClicksRememberARow) {
    // Rows and targets count from 1, and no value means the button moves nowhere. With Rows at 5,
    // button 4 goes to 1 and button 7 to 4, the last row that can be reached: button 6 steps from
    // 2 to 3 but finds nothing after 4.
    struct {
        int Button, Current, Rows;
        std::optional<int> Target;
    } const steps[] = {
        {4, 3, 5, 1}, {5, 1, 5, std::nullopt}, {5, 3, 5, 2}, {6, 4, 5, std::nullopt}, {6, 2, 5, 3},
        {7, 1, 5, 4},
    };
    for (const auto& s : steps)
        EXPECT_EQ(AlarmNavigationTarget(s.Button, s.Current, s.Rows), s.Target)
            << s.Button << " " << s.Current;
    EXPECT_EQ(AlarmTabFontSize(134), 9);
    EXPECT_EQ(AlarmTabFontSize(1), 8);

    TfrmAlarm window;
    window.show();
    Draw({0, 150, 0, 150, 0});
    Settle(window);
    window.ToolButton(4)->trigger();
    EXPECT_EQ(window.AlarmGridView()->currentIndex().row(), 0);
    window.ToolButton(5)->trigger();
    EXPECT_EQ(window.AlarmGridView()->currentIndex().row(), 0);
    // Button 7 goes to the last row that can be reached, model row 2 here, and button 6 has no
    // target from there, so the selection stays.
    window.ToolButton(7)->trigger();
    window.ToolButton(6)->trigger();
    EXPECT_EQ(window.AlarmGridView()->currentIndex().row(), 2);

    QTableView* view = window.AlarmGridView();
    window.SelectedAlarmRow = 0;
    QTest::mouseClick(view->viewport(), Qt::RightButton, {},
                      view->visualRect(window.AlarmModel()->index(1, 0)).center());
    EXPECT_EQ(window.SelectedAlarmRow, 0) << "column 0 is left alone";
    QTest::mouseClick(view->viewport(), Qt::RightButton, {},
                      view->visualRect(window.AlarmModel()->index(1, 4)).center());
    EXPECT_EQ(window.SelectedAlarmRow, 2);
    EXPECT_EQ(CellColour(window, 2, kAlarmColName), QColor(128, 128, 255));
}

TEST_F(AlarmWindow, AHistoryOf25000EntriesLoads20000Rows) {
    TAlarmRow row =
        BuildAlarmRow(Connections[1], qortest::kWatchedChannel, "Alarm", SampleTime(0), 250, TAlarmKind::HH);
    std::string text;
    // The same entry is repeated, since just the number of entries matters: 25000 is 5000 more
    // than the list takes.
    for (int i = 0; i < 25000; ++i) text += AlarmEntryText(row);
    qortest::writeText(scratch.file("history.ini"), text);
    TfrmAlarm window;
    window.show();
    window.LoadHistory({scratch.file("history.ini")});
    EXPECT_EQ(window.PageControl1()->currentIndex(), 1);
    // Loading goes on after LoadHistory returns, so the rows may be counted only once
    // HistoryLoading is false.
    ASSERT_TRUE(qortest::WaitFor([&] { return !window.HistoryLoading(); }));
    EXPECT_EQ(window.AlarmHistoryModel()->rowCount(), 20000);
    EXPECT_EQ(window.AlarmHistoryGridView()->currentIndex().row(), 19999);
    EXPECT_EQ(window.AlarmHistoryModel()->index(19999, 0).data().toString(), "20000");
}

// End to end: the simulator's counter channel (each frame's sequence number) crosses an HH limit once.
class AlarmWithSimulator : public qortest::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // ExeDir is global, so its value is kept for TearDown. Pointing it at the scratch folder
        // puts the alarm log under msAlarm there, where the test reads it back.
        savedExeDir_ = ExeDir;
        ExeDir = scratch.path().string();
        InitLanguageTexts();
        folder = scratch.file("server");
        ASSERT_TRUE(simulator.Start(scratch.path().string(), shmPrefix, folder, {"--connection", "1:8:1"}))
            << simulator.Output;
    }
    void TearDown() override {
        // The threads stop before the shared list and values are cleared. The test stops them
        // itself near its end; this call also covers a test that a fatal assert ended early.
        StopAlarmThreads();
        AlarmsEnabled = false;
        AlarmGrid().ReplaceRows({});
        CurveSlots[1][1] = TCurveSlot{};
        LastValues.clear();
        simulator.Stop();
        ExeDir = savedExeDir_;
        OnlineTest::TearDown();
    }

    qortest::SimulatorRun simulator;
    std::string folder;
    std::string savedExeDir_;
};

// Value and time stamp of every sample of the first item (the counter channel) of an online data block.
void TakeCounterSamples(const std::vector<uint8_t>& block, std::vector<std::pair<float, double>>& samples) {
    if (block.size() < kOnlineItemHeadBytes || getLE<int16_t>(block.data(), 7) != 1) return;
    const int32_t n = getLE<int32_t>(block.data(), 9);
    if (n < 0 || kOnlineItemHeadBytes + 12u * static_cast<uint32_t>(n) > block.size()) return;
    // All n floats come first, from byte 13, and the n doubles follow them. With n = 2 the values
    // start at 13 and 17 and the times at 21 and 29.
    for (int32_t i = 0; i < n; ++i)
        samples.emplace_back(getLE<float>(block.data(), 13 + 4 * i),
                             getLE<double>(block.data(), 13 + 4 * n + 8 * i));
}

TEST_F(AlarmWithSimulator, ASignalCrossingHHRaisesOneRowAndOneLogEntry) {
    ASSERT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
    ComputeBlockCount();
    CurveSlots[1][1] = TCurveSlot{};
    CurveSlots[1][1].ConnectionIndex = 1;
    CurveSlots[1][1].ConnectionNumber = Connections[1].Number;
    CurveSlots[1][1].ChannelNumber = 1;
    AreaCount = 1;
    AreaCurveCounts[1] = 1;
    MonitoringOn = true;
    RealtimeDataMode = true;
    ViewPaused = false;
    LastRingIndex = -1;
    std::vector<std::pair<float, double>> samples;
    EXPECT_TRUE(qortest::CopyOnlineBlocks(
        [&](const std::vector<uint8_t>& block) { TakeCounterSamples(block, samples); },
        [&] { return samples.size() >= 400; }));
    // Fatal, because front() on an empty vector is undefined and a limit 200 above the first value
    // needs enough samples to be crossed.
    ASSERT_GE(samples.size(), 400u);

    TChannelRecord& counter = Connections[1].Channels[1];
    counter.ALM = 1;
    // The first sample can have any number, so the limit is set relative to it. If it is 1000, HH
    // is 1200, and 400 samples in sequence run up to 1399, so the limit is crossed about halfway
    // and the alarm is still open at the end.
    counter.HH = samples.front().first + 200;
    // With HI equal to HH there is no band between them where a HI alarm could come first, and the
    // low limits lie far below the counter. That leaves HH as the one kind to be raised.
    counter.HI = counter.HH;
    counter.LO = counter.LL = -1e9f;
    TfrmAlarm window;
    window.show();
    // The drawing checks every sample it draws; the first one compares with 0 and lies below HH.
    for (const auto& [value, time] : samples) qortest::CheckOneSample(1, 1, time, value);
    window.SyncLists();
    ASSERT_EQ(window.AlarmModel()->rowCount(), 2) << "one alarm row and the empty row";
    EXPECT_EQ(window.AlarmModel()->index(0, kAlarmColEvent).data().toString(), "HH");
    EXPECT_EQ(window.AlarmModel()->index(0, kAlarmColId).data().toString(),
              QString::number(Connections[1].Number) + ".1");

    // At the program's end the alarms still in the list reach the hour's log.
    StopAlarmThreads();
    std::vector<TAlarmRow> logged;
    // The walk takes in the files at any depth below msAlarm, so the test need not know how the
    // log names them.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.file("msAlarm")))
        if (entry.is_regular_file()) ParseAlarmHistoryText(qortest::readText(entry.path().string()), logged);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0][kAlarmColEvent], "HH");
    EXPECT_EQ(logged[0][kAlarmColActive], FormatByMagnitude(counter.HH, 1e12f, 0));
}

}  // namespace
}  // namespace qor
