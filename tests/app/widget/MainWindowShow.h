#pragma once
// Shows a main window at a known size and waits until its first paint and the work after it are done.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <utility>

#include "app/AfterFirstPaint.h"
#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/WindowsAtExit.h"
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
        // program, as its block ends it.
        qor::FreeWindowsLeftAtExit();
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

    // What a field of the window a command opens takes at OK, as a user meets it: `text` typed into the field
    // named `field`, OK (BitBtn1) pressed, a box it raises read and accepted.
    struct TTypedAtOk {
        bool Stayed = false;  // OK kept the window open (it was cancelled then)
        QString Told;         // what the box OK raised said, when the window stayed
        QString ShownAgain;   // what the field shows when the window opens again, when OK closed it
    };
    template <typename TDialog>
    TTypedAtOk typeAtOk(const char* command, const char* field, const char* text) {
        TTypedAtOk typed;
        QAction* action = window_->findChild<QAction*>(QString::fromLatin1(command));
        EXPECT_NE(action, nullptr) << command;
        if (action == nullptr) return typed;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
            auto* edit = dialog != nullptr ? dialog->template findChild<QLineEdit*>(QString::fromLatin1(field))
                                           : nullptr;
            if (edit == nullptr) return;
            edit->setText(QString::fromLatin1(text));
            QTimer::singleShot(0, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    typed.Told = box->text();
                    box->accept();
                }
            });
            const size_t recorded = boxes_.boxes.size();
            dialog->BitBtn1Click();
            if (boxes_.boxes.size() > recorded) typed.Told = QString::fromStdString(boxes_.boxes.back().Text);
            typed.Stayed = dialog->isVisible();
            if (typed.Stayed) dialog->reject();
        });
        action->trigger();
        if (typed.Stayed) return typed;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            if (auto* edit = dialog->template findChild<QLineEdit*>(QString::fromLatin1(field)))
                typed.ShownAgain = edit->text();
            dialog->reject();
        });
        action->trigger();
        return typed;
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
