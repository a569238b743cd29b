#include "app/LoadProgressView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/LoadInputGate.h"
#include "app/MainWindow.h"
#include "app/shell/DataTransaction.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaPictureCache.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/LoadProgress.h"
#include "datasources/PanelHooks.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kBarSteps = 1000;
constexpr int kBarWidth = 420;
constexpr int kBarHeight = 30;
constexpr int kBarMargin = 12;
constexpr double kShownStep = 0.05;
constexpr int kRefusedInputKey = 1164;  // Label: "Curves are being loaded: this input was not taken. ..."

struct TProgressView {
    TLoadProgressTimes Times;
    QElapsedTimer SinceStart;
    QElapsedTimer SinceAnswer;
    double Shown = 0;        // the progress the bar shows
    QPointer<QFrame> Panel;  // the bar and the cancel button
    QPointer<QProgressBar> Bar;
    QPointer<QPushButton> Cancel;
    QPointer<QLabel> Note;          // above the bar once an input was refused, until the load is over
    QPointer<TLoadInputGate> Gate;  // installed while a load runs on the window's thread
    // The modal window in front when the load began (the logical editor that adds a curve), or null; the
    // bar shows over its foot, where the user looks, else over the main window's.
    QPointer<QWidget> ModalAtStart;
};

TProgressView& view() {
    static TProgressView state;
    return state;
}

// The window the bar of the running load shows in.
QWidget* barHost() {
    const QPointer<QWidget>& modal = view().ModalAtStart;
    return modal != nullptr && modal->isVisible() ? modal.data() : Form1;
}

bool onWindowThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

// The bar with its cancel button over the foot of the central frame, made on first use and kept (hidden)
// for the next load.
void showBar(double done);

// An input refused during the load: the note above the bar says why and how to stop the load.
void noteRefusedInput() {
    TProgressView& v = view();
    if (v.Note == nullptr || v.Panel == nullptr) return;
    v.Note->setText(toQString(LangText(LangSection::Label, kRefusedInputKey), CurrentLang, UiCharset));
    if (v.Note->isVisible()) return;
    v.Note->show();
    showBar(v.Shown);
}

void showBar(double done) {
    TProgressView& v = view();
    QWidget* host = barHost();
    if (v.Panel == nullptr) {
        v.Panel = new QFrame(host);
        v.Panel->setObjectName("LoadProgressPanel");
        v.Panel->setFrameShape(QFrame::StyledPanel);
        v.Panel->setAutoFillBackground(true);
        auto* rows = new QVBoxLayout(v.Panel);
        rows->setContentsMargins(2, 2, 2, 2);
        v.Note = new QLabel(v.Panel);
        v.Note->setObjectName("LoadRefusedInputNote");
        v.Note->setWordWrap(true);
        v.Note->hide();
        rows->addWidget(v.Note);
        auto* layout = new QHBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        rows->addLayout(layout);
        v.Bar = new QProgressBar(v.Panel);
        v.Bar->setObjectName("LoadProgressBar");
        v.Bar->setRange(0, kBarSteps);
        v.Bar->setFormat(QStringLiteral("%p%"));
        v.Cancel = new QPushButton(v.Panel);
        v.Cancel->setObjectName("LoadCancelButton");
        QObject::connect(v.Cancel, &QPushButton::clicked, [] { CancelLoad(); });
        layout->addWidget(v.Bar, 1);
        layout->addWidget(v.Cancel);
        v.Gate = new TLoadInputGate(v.Cancel, v.Panel, noteRefusedInput);
    } else if (v.Panel->parentWidget() != host) {
        v.Panel->setParent(host);
    }
    v.Cancel->setText(toQString(LangText(LangSection::Cancel), CurrentLang, UiCharset));
    v.Cancel->setEnabled(!LoadCancelled());
    const QWidget* centre = host == Form1 ? Form1->centralWidget() : nullptr;
    const QRect frame = centre != nullptr ? centre->geometry() : host->rect();
    const int width = std::min(std::max(kBarWidth, v.Panel->sizeHint().width()), frame.width());
    const int height = v.Note->isVisible() ? kBarHeight + v.Note->heightForWidth(width - 4) + 4 : kBarHeight;
    v.Panel->setGeometry(frame.left() + (frame.width() - width) / 2, frame.bottom() - height - kBarMargin,
                         width, height);
    v.Bar->setValue(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * kBarSteps)));
    v.Panel->raise();
    v.Panel->show();
}

void started() {
    if (!onWindowThread()) return;
    view().SinceStart.start();
    view().SinceAnswer.invalidate();
    view().Shown = 0;
    QWidget* modal = QApplication::activeModalWidget();
    view().ModalAtStart = modal != Form1 ? modal : nullptr;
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
    // The user's input passes the gate only where it cannot touch the curves (the menus, the cancel, a box
    // the load shows).
    if (v.Gate != nullptr) {
        v.Gate->setWindowOfLoad(v.ModalAtStart);
        QCoreApplication::instance()->installEventFilter(v.Gate);
    }
    // Messages of other programs wait in the window's socket until the load ends: their commands (open a
    // file, apply a template, monitoring off) would replace the buffers being filled. Their senders do not
    // wait on this: a cursor time is dropped when the queue is full, a command waits a short bound at most.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    v.SinceAnswer.start();
}

void finished() {
    if (!onWindowThread()) return;
    TProgressView& v = view();
    v.SinceStart.invalidate();
    if (v.Gate != nullptr) QCoreApplication::instance()->removeEventFilter(v.Gate);
    if (v.Note != nullptr) v.Note->hide();
    if (v.Panel != nullptr) v.Panel->hide();
    // Back to the main window, which outlives every window a load may start from (the gate in the panel
    // holds the commands given during the load until they have run).
    if (v.Panel != nullptr && Form1 != nullptr && v.Panel->parentWidget() != Form1) v.Panel->setParent(Form1);
    v.ModalAtStart = nullptr;
}

// A part of the curves has arrived: the panel shows it over the data window loaded so far.
void drawArrived() {
    if (!onWindowThread() || Form1 == nullptr) return;
    for (int area = 1; area <= std::min(AreaCount, kAreaCount); ++area) {
        CurvePanelHooksInUse().computeAreaTransforms(area);
        AreaCacheInvalid[area] = 1;
    }
    CurvePanelHooksInUse().allRefresh();
}

}  // namespace

void InstallLoadProgressView(TLoadProgressTimes times) {
    view().Times = times;
    SetLoadProgressHook({started, progressed, finished});
    SetArrivedCurvesHook(drawArrived);
}

void RunWhenNoLoad(QObject* context, std::function<void()> call) {
    // One queue with the calls that wait for a report job, so that they keep the order they came in.
    RunWhenDataFree(context, std::move(call), false);
}

QProgressBar* LoadProgressBar() {
    const TProgressView& v = view();
    return v.Bar != nullptr && v.Bar->isVisible() ? v.Bar.data() : nullptr;
}

QLabel* LoadRefusedInputNote() {
    const TProgressView& v = view();
    return v.Note != nullptr && v.Note->isVisible() ? v.Note.data() : nullptr;
}

QPushButton* LoadCancelButton() {
    const TProgressView& v = view();
    return v.Cancel != nullptr && v.Cancel->isVisible() ? v.Cancel.data() : nullptr;
}

}  // namespace qor
