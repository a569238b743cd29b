// The start-up work that waits for the window's first paint: it runs once the window is painted, in the
// order it was given; a user's input that comes earlier finds it done; a window closed first starts none.
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/AfterFirstPaint.h"
#include "main/WaitFor.h"

namespace qortest::app {
namespace {

bool runEventsUntilDone(const qor::TAfterFirstPaint& work) {
    return WaitFor([&] { return work.Done(); });
}

// A window that notes, when a key reaches it, what the probe says.
class KeyProbeWindow : public QWidget {
public:
    std::function<bool()> Probe;
    std::vector<bool> SeenAtKeys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        SeenAtKeys.push_back(Probe());
        QWidget::keyPressEvent(event);
    }
};

TEST(AfterFirstPaint, StepsRunInTheirOrderOnceTheWindowIsPainted) {
    QWidget window;
    window.resize(200, 100);
    std::vector<int> ran;
    qor::TAfterFirstPaint work(&window);
    work.Add([&] {
        ran.push_back(1);
        work.Add([&] { ran.push_back(3); });  // added by a step: runs in the same pass
    });
    work.Add([&] { ran.push_back(2); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.empty());
    window.show();
    ASSERT_TRUE(runEventsUntilDone(work));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    work.Add([&] { ran.push_back(4); });  // once done, a step runs at once
    EXPECT_EQ(ran.back(), 4);
}

TEST(AfterFirstPaint, AKeyPressedBeforeThePaintFindsTheWorkDone) {
    KeyProbeWindow window;
    qor::TAfterFirstPaint work(&window);
    bool ran = false;
    work.Add([&] { ran = true; });
    window.Probe = [&] { return ran; };
    QTest::keyClick(&window, Qt::Key_A);
    ASSERT_EQ(window.SeenAtKeys.size(), 1u);
    EXPECT_TRUE(window.SeenAtKeys.front());
    EXPECT_TRUE(work.Done());
}

TEST(AfterFirstPaint, AWindowClosedBeforeItsPaintStartsNothingAndAnUnpaintedOneRunsLate) {
    bool ran = false;
    {
        QWidget window;
        qor::TAfterFirstPaint work(&window);
        work.Add([&] { ran = true; });
        work.DropPending();
        window.show();
        LetTimePass(50);
    }
    EXPECT_FALSE(ran);
    QWidget hidden;
    qor::TAfterFirstPaint work(&hidden);
    work.Add([&] { ran = true; });
    work.RunAfterAtLatest(10);
    ASSERT_TRUE(runEventsUntilDone(work));
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace qortest::app
