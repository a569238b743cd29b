// The global thread pool is held small until a window's first paint and gets its own count back after it.
#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/FirstPaintThreadPool.h"

namespace qortest::app {
namespace {

TEST(FirstPaintThreadPool, HeldUntilTheFirstPaintThenGivenBack) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int ownCount = pool->maxThreadCount();
    const struct {
        int Before;
        int UntilPainted;
    } cases[] = {{8, qor::kFirstPaintPoolThreads}, {1, 1}};
    for (const auto& poolCase : cases) {
        pool->setMaxThreadCount(poolCase.Before);
        QWidget window;
        window.resize(300, 200);
        qor::LimitPoolThreadsUntilFirstPaint(window);
        EXPECT_EQ(pool->maxThreadCount(), poolCase.UntilPainted);
        QCoreApplication::processEvents();
        EXPECT_EQ(pool->maxThreadCount(), poolCase.UntilPainted) << "not painted yet";
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.repaint();  // painted by now at the latest
        QCoreApplication::processEvents();
        EXPECT_EQ(pool->maxThreadCount(), poolCase.Before);
        // Later paints leave the count alone.
        pool->setMaxThreadCount(poolCase.Before + 1);
        window.repaint();
        QCoreApplication::processEvents();
        EXPECT_EQ(pool->maxThreadCount(), poolCase.Before + 1);
    }
    pool->setMaxThreadCount(ownCount);
}

}  // namespace
}  // namespace qortest::app
