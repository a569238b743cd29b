// The main window as the program starts it: while another thread holds the curve data (a read cycle or an
// area's drawing that a busy machine took off its core), the curve panel's paint does not wait for it; the
// panel keeps the picture it showed and paints again once the curve data is free.
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>

#include <atomic>
#include <thread>

#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "curves/panel/PanelA.h"
#include "datasources/OnlineState.h"
#include "main/WaitFor.h"

namespace qortest::app {
namespace {

// Counts the paint events a widget is sent.
class TPaintCounter : public QObject {
public:
    std::atomic<int> Paints{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        return QObject::eventFilter(watched, event);
    }
};

class PanelRepaintWait : public ShownMainWindowTest {};

TEST_F(PanelRepaintWait, APaintWhileAnotherThreadHoldsTheCurveDataKeepsThePictureAndPaintsAgainAfter) {
    startMainWindow();
    qor::TPanelA* panel = window_->Panel1();
    ASSERT_NE(panel, nullptr);
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::atomic<bool> released{false};
    std::thread holder([&] {
        {
            const qor::TCurveDataLock lock = qor::LockCurveData();
            holding = true;
            // Until the test has painted; a paint that waited for the lock would end only after this bound.
            WaitFor([&] { return release.load(); }, kWaitFloorMs);
        }
        released = true;
    });
    ASSERT_TRUE(WaitFor([&] { return holding.load(); }));
    TPaintCounter counter;
    panel->installEventFilter(&counter);
    panel->repaint();
    EXPECT_FALSE(released.load()) << "the paint waited for the thread that held the curve data";
    const int paintsWhileHeld = counter.Paints.load();
    release = true;
    holder.join();
    // The paint asks again by itself: a paint with the curve data comes without another call.
    EXPECT_TRUE(WaitFor([&] { return counter.Paints.load() > paintsWhileHeld; }));
    panel->removeEventFilter(&counter);
}

}  // namespace
}  // namespace qortest::app
