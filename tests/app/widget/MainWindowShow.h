#pragma once
// Shows a main window at a known size and waits until its first paint and the work after it are done.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>

#include <memory>
#include <utility>

#include "app/AfterFirstPaint.h"
#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "main/WaitFor.h"
#include "model/UnitLang.h"

namespace qortest::app {

inline void showMainWindowAndWait(qor::TForm1& window) {
    bool painted = false;
    QObject::connect(&window, &qor::TForm1::firstPaintFinished, [&] { painted = true; });
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return painted; }));
    // The work after the first paint (menu texts and skins, the server's endpoints) done as well.
    ASSERT_TRUE(WaitFor([&] { return window.AfterFirstPaint()->Done(); }));
    QCoreApplication::processEvents();
}

// A test of the main window as the program starts it: the application's hooks wired, the window made from
// the scratch folder as program folder and shown.
class ShownMainWindowTest : public AppTest {
protected:
    void TearDown() override {
        window_.reset();
        // The windows that outlive the main window (the one SPC window, the profile windows) end with the
        // program; the test's program goes on with the next test, which finds them hidden, as at the start.
        for (QWidget* left : QApplication::topLevelWidgets())
            if (left->isVisible()) left->hide();
        AppTest::TearDown();
    }

    void startMainWindow(QStringList arguments = {}) {
        qor::WireApplicationHooks();
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        startup.Arguments = std::move(arguments);
        window_ = std::make_unique<qor::TForm1>(startup);
        showMainWindowAndWait(*window_);
    }

    // The language item of the Help menu (0 English, 1 Simplified, 2 Traditional), as the user picks it;
    // the windows take the change.
    void switchLanguageTo(int16_t language) {
        static const char* const kItems[] = {"English1", "Chinese1", "Chinese2", "CustomLang1"};
        if (qor::CurrentLang == language) return;
        QAction* item = window_->findChild<QAction*>(QString::fromLatin1(kItems[language]));
        ASSERT_NE(item, nullptr);
        item->trigger();
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    }

    std::unique_ptr<qor::TForm1> window_;
};

}  // namespace qortest::app
