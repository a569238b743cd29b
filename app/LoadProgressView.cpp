#include "app/LoadProgressView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/MainWindow.h"
#include "curves/PanelState.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/LoadProgress.h"

namespace qor {

namespace {

constexpr int kBarSteps = 1000;
constexpr int kBarWidth = 320;
constexpr int kBarHeight = 20;
constexpr int kBarMargin = 12;
constexpr double kShownStep = 0.05;

struct TProgressView {
    TLoadProgressTimes Times;
    QElapsedTimer SinceStart;
    QElapsedTimer SinceAnswer;
    double Shown = 0;  // the progress the bar shows
    QPointer<QProgressBar> Bar;
};

TProgressView& view() {
    static TProgressView state;
    return state;
}

bool onWindowThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

// The bar over the foot of the central frame, made on first use and kept (hidden) for the next load.
void showBar(double done) {
    TProgressView& v = view();
    if (v.Bar == nullptr) {
        v.Bar = new QProgressBar(Form1);
        v.Bar->setObjectName("LoadProgressBar");
        v.Bar->setRange(0, kBarSteps);
        v.Bar->setFormat(QStringLiteral("%p%"));
    }
    const QWidget* centre = Form1->centralWidget();
    const QRect frame = centre != nullptr ? centre->geometry() : Form1->rect();
    const int width = std::min(kBarWidth, frame.width());
    v.Bar->setGeometry(frame.left() + (frame.width() - width) / 2, frame.bottom() - kBarHeight - kBarMargin,
                       width, kBarHeight);
    v.Bar->setValue(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * kBarSteps)));
    v.Bar->raise();
    v.Bar->show();
}

void started() {
    if (!onWindowThread()) return;
    view().SinceStart.start();
    view().SinceAnswer.invalidate();
    view().Shown = 0;
}

void progressed(double done) {
    TProgressView& v = view();
    if (!onWindowThread() || Form1 == nullptr || !v.SinceStart.isValid()) return;
    if (v.SinceStart.elapsed() < v.Times.ShowAfterMs) return;
    // A step of a twentieth is shown at once: the bar then stands where a long last step (the drawing
    // after the samples) begins.
    const bool bigStep = done - v.Shown >= kShownStep;
    if (v.SinceAnswer.isValid() && v.SinceAnswer.elapsed() < v.Times.AnswerEveryMs && !bigStep) return;
    v.Shown = done;
    showBar(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    v.SinceAnswer.start();
}

void finished() {
    if (!onWindowThread()) return;
    TProgressView& v = view();
    v.SinceStart.invalidate();
    if (v.Bar != nullptr) v.Bar->hide();
}

}  // namespace

void InstallLoadProgressView(TLoadProgressTimes times) {
    view().Times = times;
    SetLoadProgressHook({started, progressed, finished});
}

void RunWhenNoLoad(QObject* context, std::function<void()> call) {
    constexpr int kRetryMs = 50;
    if (!CurveLoadBusy && !ViewResetBusy) {
        call();
        return;
    }
    QTimer::singleShot(kRetryMs, context, [context, call = std::move(call)]() mutable {
        RunWhenNoLoad(context, std::move(call));
    });
}

QProgressBar* LoadProgressBar() {
    const TProgressView& v = view();
    return v.Bar != nullptr && v.Bar->isVisible() ? v.Bar.data() : nullptr;
}

}  // namespace qor
