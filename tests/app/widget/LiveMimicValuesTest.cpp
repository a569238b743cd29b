// A mimic screen showing a value of the second connection while monitoring runs, reached as the operator
// reaches it: the main window made by the start-up code against the recording-server simulator, monitoring
// switched on with its menu item and the screen opened with "Digital meters", then a connection inserted
// before the first one, or the first one deleted, in the signal tree. The screen's readers fill the frame
// image by the table the server runs with; the field goes on showing the second connection's counter as the
// server writes it, after the edit, with the screen opened again on the edited table, and once monitoring is
// switched off and the edited table is the one in force.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SignalTreeEdits.h"
#include "SimulatorMonitoring.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "datasources/OnlineState.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "mimic/DigitalMetersForm.h"
#include "mimic/HmiFrameImage.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "platform/SharedMemory.h"
#include "signals/SignalTreeNode.h"
#include "signals/SignalTreeWindow.h"
#include "signals/config/ConnectionEditor.h"

namespace qortest::app {
namespace {

// Opens the screen with the main window's "Digital meters..." command, runs `whileShown` on it and closes it.
void WithDigitalMetersShown(qor::TForm1& window,
                            const std::function<void(qor::TDigitalMetersForm&)>& whileShown) {
    qor::HmiFrameImage.clear();  // what the screen of an earlier test in this process left
    QAction* open = window.findChild<QAction*>("Digitalmeters1");
    ASSERT_NE(open, nullptr);
    bool ran = false;
    QTimer::singleShot(100, [&] {
        auto* screen = window.findChild<qor::TDigitalMetersForm*>();
        if (screen == nullptr) return;
        ran = true;
        whileShown(*screen);
        screen->close();
    });
    open->trigger();
    EXPECT_TRUE(ran) << "the screen did not open";
}

// Connection 1 of 32 channels, connection 2 of eight: channel 5 (a counter) is only in connection 2, and
// connection 2's frame lies past the first hundred bytes of the combined frame (the image's margin).
constexpr int32_t kFirstConnectionChannels = 32;
constexpr int32_t kShownConnection = 2;
constexpr int16_t kCounterChannel = 5;

// One field bound to that counter.
const std::string kScreen =
    "[Number]\r\nEditA=1\r\n[EditA0]\r\nid=0\r\nPort=" + std::to_string(kShownConnection) +
    "\r\nChannel=" + std::to_string(kCounterChannel) +
    "\r\nLeft=20\r\nTop=20\r\nWidth=120\r\nHeight=21\r\ndec=0\r\n";

enum class TEdit { InsertBeforeTheFirst, DeleteTheFirst };

struct TEditCase {
    const char* Name;
    TEdit Edit;
    int32_t ConnectionsAfter;
};

void PrintTo(const TEditCase& edit, std::ostream* out) {
    *out << edit.Name;
}

class LiveMimicValues : public SimulatorMainWindow, public ::testing::WithParamInterface<TEditCase> {
protected:
    QStringList simulatorConnections() const override {
        return {"--connection", "1:" + QString::number(kFirstConnectionChannels) + ":1", "--connection", "2:8:1"};
    }

    // The newest counter value the curve of area 1 took; 0 while it has none.
    static float newestCounter() {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const int buffer = qor::CurveSlots[1][1].BufferIndex;
        if (buffer <= 0 || static_cast<size_t>(buffer) >= qor::CurveValues.size()) return 0;
        const std::vector<float>& values = qor::CurveValues[static_cast<size_t>(buffer)];
        return values.empty() ? 0 : values.back();
    }

    // The field's text as a whole number; -1 while it shows none.
    static double shownCounter(qor::TDigitalMetersForm& screen) {
        const auto& fields = screen.model().list(qor::MimicKind::EditA);
        if (fields.empty() || !fields[0]) return -1;
        bool number = false;
        const double value = QString::fromStdString(fields[0]->ShownText).toDouble(&number);
        return number ? value : -1;
    }

    // The field goes on showing the counter of connection 2 as the server writes it: it reaches a count half
    // a second of frames past both the newest that the counter's curve holds now and what the field shows now
    // (the screen's reader takes the ring's newest frame, which may be ahead of the curve by a block), within
    // ten seconds of frames.
    static bool showsTheCounterGoingOn(qor::TDigitalMetersForm& screen) {
        const double from = std::max<double>(newestCounter(), shownCounter(screen)) + 500;
        return WaitFor([&screen, from] {
            const double shown = shownCounter(screen);
            return shown >= from && shown < from + 10000;
        });
    }

    // The edit of the case, on the signal tree's first connection node, confirmed as the operator does.
    void edit(TEdit what) {
        qor::TForm5* tree = window_->SignalTreeWindow();
        ASSERT_NE(tree, nullptr);
        qor::TTreeNode* first = ConnectionNode(*tree, 0);
        ASSERT_NE(first, nullptr);
        tree->TreeOfPage(0).Select(first);
        if (what == TEdit::DeleteTheFirst) {
            boxes_.questions.plan(qor::TAnswer::Yes);
            tree->MenuItem("DeleteConnection2")->trigger();
            return;
        }
        ASSERT_TRUE(InsertConnectionBeforeTheSelected(*tree)) << "the connection window did not take its proposal";
    }

    // What the test does while the screen is open (the screen is modal: its own loop runs meanwhile).
    void whileTheScreenShows(qor::TDigitalMetersForm& screen, const std::string& screenFile) {
        ASSERT_EQ(screen.model().list(qor::MimicKind::EditA).size(), 1u);
        ASSERT_TRUE(showsTheCounterGoingOn(screen)) << "before the edit";

        edit(GetParam().Edit);
        if (HasFatalFailure()) return;
        ASSERT_EQ(qor::ConnectionCount, GetParam().ConnectionsAfter);
        EXPECT_TRUE(showsTheCounterGoingOn(screen)) << "after the edit";

        // Opened again, the field notes its connection's place in the edited table.
        ASSERT_TRUE(screen.digitalMetersOpen(screenFile));
        EXPECT_TRUE(showsTheCounterGoingOn(screen)) << "opened again after the edit";

        // Monitoring off: the edited table is the one in force, and the server's rings are read by it.
        switchMonitoring();
        ASSERT_FALSE(qor::MonitoringOn);
        EXPECT_TRUE(showsTheCounterGoingOn(screen)) << "with monitoring switched off";
    }
};

TEST_P(LiveMimicValues, AFieldOfTheSecondConnectionShowsItsValue) {
    const std::string screenFile = scratch_.file("Config.dmc");  // the screen the window opens by itself
    writeText(screenFile, kScreen);
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount == 2 && qor::Connections[2].Number == kShownConnection);
    ASSERT_EQ(qor::Connections[1].ChannelCount, kFirstConnectionChannels);
    showChannel(2, kCounterChannel);  // area 1: the same counter as a curve, the count the server is at
    window_->Panel1()->AllRefresh();
    switchMonitoring();
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([] { return newestCounter() > 0; }));

    WithDigitalMetersShown(*window_,
                           [&](qor::TDigitalMetersForm& screen) { whileTheScreenShows(screen, screenFile); });
}

// The server killed while the screen shows a sine field of its third connection, and started anew with the
// second connection at half its channels and without shared memory (the monitor-file road; its rings and
// status map stay as the killed run left them). Once the client loaded the new table, which moves the third
// connection's frame to where the second one's was, the field shows nothing of the old run: its rings are
// never written again, and the frames it left are not read through the new layout.
class LiveMimicValuesAcrossARestart : public SimulatorMainWindow {
protected:
    static constexpr int16_t kSineChannel = 3;

    QStringList simulatorConnections() const override {
        return {"--connection", "1:32:1", "--connection", "2:32:1", "--connection", "3:32:1"};
    }
};

TEST_F(LiveMimicValuesAcrossARestart, AServerStartedAnewOnTheMonitorFileRoadLeavesNoOldValueShown) {
    const std::string screenFile = scratch_.file("Config.dmc");
    writeText(screenFile,
              "[Number]\r\nEditA=1\r\n[EditA0]\r\nid=0\r\nPort=3\r\nChannel=" + std::to_string(kSineChannel) +
                  "\r\nLeft=20\r\nTop=20\r\nWidth=120\r\nHeight=21\r\ndec=3\r\n");
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_EQ(qor::ConnectionCount, 3);
    showChannel(1, 1);
    window_->Panel1()->AllRefresh();
    switchMonitoring();
    ASSERT_TRUE(qor::MonitoringOn);

    WithDigitalMetersShown(*window_, [&](qor::TDigitalMetersForm& screen) {
        const auto shown = [&screen] {
            const auto& fields = screen.model().list(qor::MimicKind::EditA);
            return fields.empty() || !fields[0] ? std::string("?") : fields[0]->ShownText;
        };
        // The field follows the old run.
        const std::string first = [&] {
            std::string text;
            EXPECT_TRUE(WaitFor([&] { return !(text = shown()).empty(); }))
                << "the field never showed a value";
            return text;
        }();
        EXPECT_TRUE(WaitFor([&] { return !shown().empty() && shown() != first; })) << "the field stood still";

        simulator_.Kill();
        ASSERT_TRUE(simulator_.Start(runtime_, qor::SharedMemoryPrefix(), simulatorFolder(),
                                     {"--connection", "1:32:1", "--connection", "2:16:1", "--connection",
                                      "3:32:1", "--no-shared-memory"}))
            << simulator_.Output;
        ASSERT_TRUE(WaitFor([] {
            const qor::TConfigurationSnapshot table = qor::PublishedConfiguration();
            return table->ConnectionCount == 3 && table->Connections[2].ChannelCount == 16;
        })) << "the new run's table was not loaded";
        EXPECT_TRUE(WaitFor([&] { return shown().empty(); })) << "the field shows " << shown();
        const std::string after = shown();
        EXPECT_TRUE(HoldsFor([&] { return shown() == after; }, 1000)) << "the field shows " << shown();
    });
    // The killed run's objects are not the next test's.
    const std::string prefix = qor::SharedMemoryPrefix();
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            qor::TSharedMemory::unlink(entry.path().filename().string().substr(prefix.size()));
}

INSTANTIATE_TEST_SUITE_P(Edits, LiveMimicValues,
                         ::testing::Values(TEditCase{"InsertBeforeTheFirst", TEdit::InsertBeforeTheFirst, 3},
                                           TEditCase{"DeleteTheFirst", TEdit::DeleteTheFirst, 1}),
                         [](const ::testing::TestParamInfo<TEditCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace qortest::app
