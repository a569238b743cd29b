#pragma once
// Start-up work that the first window does not show (texts of items inside closed menus, the skin of menus
// not yet opened, the server's endpoints, ...) runs right after the window's first paint, so that the
// window appears sooner. A user's key press, click, wheel turn, context-menu request or tool tip that
// reaches the program before then runs the pending work first, so every command finds the window complete.
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace qor {

class TAfterFirstPaint : public QObject {
public:
    // Watches the painted widget (a part of the window that the first paint always draws); the steps run
    // after its first paint event, once the paint has been flushed.
    explicit TAfterFirstPaint(QWidget* painted, QObject* parent = nullptr);
    ~TAfterFirstPaint() override;

    // Queues a step behind the earlier ones; after the run, a step runs at once.
    void Add(std::function<void()> step);
    // Runs the pending steps in the order they were added (the paint or the first input does this).
    void RunPending();
    bool Done() const { return done_; }
    // Runs the pending steps after the time at the latest, for a window that is not painted (minimized at
    // once, say).
    void RunAfterAtLatest(int milliseconds);
    // Forgets the pending steps (a window closed before its first paint starts no more work).
    void DropPending();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopWatching();

    QPointer<QObject> paintWatch_;  // sees the painted widget's paint events
    std::vector<std::function<void()>> steps_;
    bool running_ = false;
    bool done_ = false;
};

}  // namespace qor
