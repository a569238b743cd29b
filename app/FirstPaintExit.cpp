#include "app/FirstPaintExit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "app/MainWindow.h"
#include "curves/PanelA.h"

namespace qor {

namespace {

constexpr int kFirstPaintTimeoutMs = 60000;
constexpr int kNoPaintExitCode = 3;

// Sees the widget's next paint event; the quit is queued, so that the paint and its flush finish first.
class TNextPaintWatch : public QObject {
public:
    explicit TNextPaintWatch(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace

void QuitAfterNextPaint(QWidget* widget, int timeoutMs) {
    new TNextPaintWatch(widget);
    QTimer::singleShot(timeoutMs, QCoreApplication::instance(),
                       [] { QCoreApplication::exit(kNoPaintExitCode); });
}

void QuitAfterFirstPaintWhenAsked(TForm1& mainWindow) {
    if (!qEnvironmentVariableIsSet(kExitAfterFirstPaintVariable)) return;
    QObject::connect(&mainWindow, &TForm1::firstPaintFinished, &mainWindow,
                     [&mainWindow] { QuitAfterNextPaint(mainWindow.Panel1(), kFirstPaintTimeoutMs); });
}

}  // namespace qor
