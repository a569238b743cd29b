// Setup's time base window as the operator meets it: the main window made by the start-up code against the
// recording-server simulator, monitoring switched on with its menu item, the window opened from its menu
// item. Each of its span buttons sets the time base that shows the seconds it names over the plot's width,
// and the window closes; no refusal is shown, whatever digits that time base takes.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

#include "SimulatorMonitoring.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "curves/PanelState.h"
#include "curves/dialogs/AreaSettingDialogs.h"
#include "datasources/OnlineState.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"

namespace qortest::app {
namespace {

class TimeBaseWindow : public SimulatorMainWindow {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }
};

TEST_F(TimeBaseWindow, EachSpanButtonSetsTheTimeBaseItNamesWhileLive) {
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount >= 1 && qor::Connections[1].Number == 1);
    showFourChannelsAndMonitor(*window_);
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([] { return counterSamples() > 0; }));
    // The plot's width as the window laid it out; a width the seconds do not divide gives the time base
    // more digits than the field keeps (60 s over 1347 pixels: 44.54342984409799 ms).
    for (const int width : {qor::PlotWidth, 1347})
        for (size_t button = 0; button < 3; ++button) {
            int seconds = 0;
            bool closed = false;
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<qor::TfrmSetTimeBase*>(QApplication::activeModalWidget());
                if (dialog == nullptr) return;
                ASSERT_TRUE(dialog->SpanButtons[button]->isEnabled());
                seconds = dialog->SpanButtons[button]->text().chopped(1).toInt();
                qor::PlotWidth = width;
                dialog->SpanButtons[button]->click();
                closed = !dialog->isVisible();
                if (!closed) dialog->reject();
            });
            window_->CommandMenus()->Action("SetupSystemTimebase1")->trigger();
            const std::string pressed = std::to_string(seconds) + " s over " + std::to_string(width) + " pixels";
            ASSERT_GT(seconds, 0) << "the time base window did not open";
            EXPECT_TRUE(closed) << pressed;
            EXPECT_EQ(qor::TimeBase, static_cast<float>(seconds * 1000.0 / width)) << pressed;
        }
    std::string shown;
    for (const RecordedBox& box : boxes_.boxes) shown += box.Text + "\n";
    EXPECT_TRUE(shown.empty()) << shown;
    EXPECT_TRUE(qor::MonitoringOn);
}

}  // namespace
}  // namespace qortest::app
