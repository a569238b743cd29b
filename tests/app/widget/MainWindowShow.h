#pragma once
// Shows a main window at a known size and waits until its first paint has done its work.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include "app/MainWindow.h"

namespace qortest::app {

inline void showMainWindowAndWait(qor::TForm1& window) {
    bool painted = false;
    QObject::connect(&window, &qor::TForm1::firstPaintFinished, [&] { painted = true; });
    window.resize(1200, 800);
    window.show();
    const QDeadlineTimer deadline(60000);
    while (!painted && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(painted);
    QCoreApplication::processEvents();
}

}  // namespace qortest::app
