#pragma once
// Work that worker threads hand to the GUI thread. The work itself passes through a queue under a mutex of
// our own, and only a bare slot call goes through Qt's event queue: the hand-over of the work is then
// ordered by a lock that ThreadSanitizer sees, not only by Qt's own (which it cannot see into).
#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

namespace qor {

class TGuiWorkQueue : public QObject {
    Q_OBJECT

public:
    // Lives on the thread that makes it (the GUI thread).
    explicit TGuiWorkQueue(QObject* parent = nullptr) : QObject(parent) {}

    // Any thread: the work runs on the queue's thread, in the order posted.
    void Post(std::function<void()> work);

private Q_SLOTS:
    void runPending();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace qor
