#include "app/FirstPaintExit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "app/MainWindow.h"
#include "curves/panel/PanelA.h"

namespace qor {

namespace {

constexpr int kFirstPaintTimeoutMs = 60000;
constexpr int kNoPaintExitCode = 3;

// Ends the process at once: what a normal end does (stopping the workers, saving the settings) is not
// part of the start-up, and a timing run must leave the user's settings as they were.
void EndProcess(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

// Sees the widget's next paint event; the end is queued, so that the paint and its flush finish first.
class TNextPaintWatch : public QObject {
public:
    explicit TNextPaintWatch(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { EndProcess(0); }, Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace

void EndAfterNextPaint(QWidget* widget, int timeoutMs) {
    new TNextPaintWatch(widget);
    QTimer::singleShot(timeoutMs, QCoreApplication::instance(), [] { EndProcess(kNoPaintExitCode); });
}

void EndAfterFirstPaintWhenAsked(TForm1& mainWindow) {
    if (!qEnvironmentVariableIsSet(kExitAfterFirstPaintVariable)) return;
    QObject::connect(&mainWindow, &TForm1::firstPaintFinished, &mainWindow,
                     [&mainWindow] { EndAfterNextPaint(mainWindow.Panel1(), kFirstPaintTimeoutMs); });
}

}  // namespace qor
