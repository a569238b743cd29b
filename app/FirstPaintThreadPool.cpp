#include "app/FirstPaintThreadPool.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>

namespace qor {

namespace {

// Gives the pool its count back once the window's first paint and the flush that follows it are done:
// the call is queued from the paint event.
class TPoolCountRestore : public QObject {
public:
    TPoolCountRestore(QWidget& window, int threadCount) : QObject(&window), threadCount_(threadCount) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            const int threadCount = threadCount_;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [threadCount] { QThreadPool::globalInstance()->setMaxThreadCount(threadCount); },
                Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    int threadCount_;
};

}  // namespace

void LimitPoolThreadsUntilFirstPaint(QWidget& window) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threadCount = pool->maxThreadCount();
    pool->setMaxThreadCount(std::min(threadCount, kFirstPaintPoolThreads));
    new TPoolCountRestore(window, threadCount);
}

}  // namespace qor
