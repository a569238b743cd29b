/*
 * Gives one report job at a time sole use of the panel's data and queues the calls that have to
 * wait. Opening the transaction starts the unattended run, puts the gate's event filter on the
 * application and shows the notice; closing undoes this and then works through the queue.
 * RunWhenDataFree runs a call at once if the queue is empty and its conditions hold, else it
 * appends it. During a transaction its end drives the queue, outside one a short timer does. The
 * shared state has no lock.
 */
#include "app/shell/DataTransaction.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <memory>
#include <utility>

#include "app/LoadInputGate.h"
#include "app/shell/ReportJobNotice.h"
#include "app/shell/UnattendedRun.h"
#include "curves/DataReaders.h"
#include "curves/PanelState.h"
#include "datasources/CoordinationFlags.h"

namespace qor {

namespace {

constexpr int kWaitingRetryMs = 20;
constexpr const char* kTransactionLogTag = "ReportJobThread";

struct TWaitingCall {
    // Turns null when the context is destroyed, which is how runWaiting knows that the call is to
    // be dropped.
    QPointer<QObject> Context;
    std::function<void()> Call;
    bool NeedsFreeData = false;
    std::function<bool()> Ready;
};

struct TTransaction {
    // The window may be destroyed while the transaction is open; closing then finds null and skips
    // the notice.
    QPointer<QMainWindow> Window;
    QString Name;
    QPointer<TLoadInputGate> Gate;
    std::unique_ptr<TUnattendedRun> Unattended;
    bool Open = false;
};

TTransaction& transaction() {
    static TTransaction running;
    return running;
}

std::deque<TWaitingCall>& waiting() {
    static std::deque<TWaitingCall> calls;
    return calls;
}

// Keeps a single retry timer pending, however many calls are queued.
bool retryScheduled = false;

// The context need not be a widget: the nearest widget among it and its parents gives the window,
// and null comes back when there is none.
QWidget* windowOf(QObject* context) {
    for (QObject* object = context; object != nullptr; object = object->parent())
        if (auto* widget = qobject_cast<QWidget*>(object)) return widget->window();
    return nullptr;
}

bool mayRun(const TWaitingCall& waiting) {
    if (transaction().Open || CurveLoadBusy || ViewResetBusy) return false;
    if (waiting.NeedsFreeData && OpenDataReader(windowOf(waiting.Context))) return false;
    // Asked last, once the data are free; a call without a condition counts as ready.
    return !waiting.Ready || waiting.Ready();
}

void runWaiting();

void retryLater() {
    if (retryScheduled) return;
    retryScheduled = true;
    QTimer::singleShot(kWaitingRetryMs, QCoreApplication::instance(), [] {
        // Cleared before the queue runs, so that runWaiting can set the next timer if the front
        // call still has to wait.
        retryScheduled = false;
        runWaiting();
    });
}

// Tests only the front call: one that must wait holds back those behind it even if they could run,
// which keeps the order of arrival.
void runWaiting() {
    std::deque<TWaitingCall>& calls = waiting();
    while (!calls.empty()) {
        if (calls.front().Context == nullptr) {
            calls.pop_front();
            continue;
        }
        if (!mayRun(calls.front())) {
            // The transaction's end runs them; everything else is looked at again shortly.
            if (!transaction().Open) retryLater();
            return;
        }
        // Taken off the queue before it runs, because the call may itself queue work or open a
        // transaction; the loop then tests the new front afresh.
        const std::function<void()> call = std::move(calls.front().Call);
        calls.pop_front();
        call();
    }
}

}  // namespace

bool OpenDataTransaction(QMainWindow& window, const QString& name) {
    TTransaction& running = transaction();
    if (running.Open) return false;
    running.Open = true;
    running.Unattended = std::make_unique<TUnattendedRun>(kTransactionLogTag);
    running.Window = &window;
    running.Name = name;
    // One gate per window, kept: the commands it holds run from it after the transaction.
    if (running.Gate == nullptr || running.Gate->parent() != &window)
        running.Gate = new TLoadInputGate(nullptr, &window);
    QCoreApplication::instance()->installEventFilter(running.Gate);
    ShowReportJobRunning(window, name);
    return true;
}

void CloseDataTransaction() {
    TTransaction& running = transaction();
    if (!running.Open) return;
    // Must be off before runWaiting, as mayRun refuses every call while it is set.
    running.Open = false;
    running.Unattended.reset();
    if (running.Gate != nullptr) QCoreApplication::instance()->removeEventFilter(running.Gate);
    if (running.Window != nullptr) ShowReportJobRunning(*running.Window, QString());
    running.Name.clear();
    runWaiting();
}

bool DataTransactionOpen() {
    return transaction().Open;
}

QString DataTransactionName() {
    return transaction().Open ? transaction().Name : QString();
}

std::vector<std::string> TakeDataTransactionMessages() {
    TTransaction& running = transaction();
    // The messages go with the unattended run when the transaction closes, so they have to be
    // taken before that.
    return running.Unattended != nullptr ? running.Unattended->Take() : std::vector<std::string>{};
}

void RunWhenDataFree(QObject* context, std::function<void()> call, bool needsFreeData,
                     std::function<bool()> ready) {
    TWaitingCall entry{context, std::move(call), needsFreeData, std::move(ready)};
    if (waiting().empty() && mayRun(entry)) {
        entry.Call();
        return;
    }
    waiting().push_back(std::move(entry));
    if (!transaction().Open) retryLater();
}

bool DataWorkWaiting() {
    return !waiting().empty();
}

}  // namespace qor
