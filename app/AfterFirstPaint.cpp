#include "app/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace qor {

namespace {

// The events by which a user acts on the program: each could open a menu or run a command (or show a
// hint).
bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::ToolTip:
            return true;
        default:
            return false;
    }
}

// Queues the run at the widget's first paint event: the paint event is one of several of the window's
// paint, which is flushed after them. A filter of the widget's own, not of the application's: the
// application's filters see an event before the widget's, and the work queues behind whatever else waits
// for that paint (the end of a timed start, say).
class TFirstPaintWatch : public QObject {
public:
    TFirstPaintWatch(QWidget* painted, TAfterFirstPaint& run) : QObject(&run), run_(run) {
        painted->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(&run_, &TAfterFirstPaint::RunPending, Qt::QueuedConnection);
        }
        return false;
    }

private:
    TAfterFirstPaint& run_;
};

}  // namespace

TAfterFirstPaint::TAfterFirstPaint(QWidget* painted, QObject* parent) : QObject(parent) {
    if (painted != nullptr) paintWatch_ = new TFirstPaintWatch(painted, *this);
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

TAfterFirstPaint::~TAfterFirstPaint() {
    stopWatching();
}

void TAfterFirstPaint::Add(std::function<void()> step) {
    if (done_) {
        step();
        return;
    }
    steps_.push_back(std::move(step));
}

void TAfterFirstPaint::RunPending() {
    if (done_ || running_) return;
    running_ = true;
    stopWatching();
    // A step may add another one; it runs in this same pass.
    for (size_t next = 0; next < steps_.size(); ++next) {
        std::function<void()> step = std::move(steps_[next]);
        step();
    }
    steps_.clear();
    running_ = false;
    done_ = true;
}

void TAfterFirstPaint::RunAfterAtLatest(int milliseconds) {
    if (!done_) QTimer::singleShot(milliseconds, this, &TAfterFirstPaint::RunPending);
}

void TAfterFirstPaint::DropPending() {
    if (running_) return;
    stopWatching();
    steps_.clear();
    done_ = true;
}

bool TAfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (isUserInput(event->type())) RunPending();
    return QObject::eventFilter(watched, event);
}

void TAfterFirstPaint::stopWatching() {
    delete paintWatch_;
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

}  // namespace qor
