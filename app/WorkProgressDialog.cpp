/*
 * Keeps the window alive during long work by running a local event loop while a second thread does
 * the job. Only the calling thread touches the dialog: a timer there reads the progress and the
 * finished flag.
 */
#include "app/WorkProgressDialog.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

#include "curves/PanelState.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kProgressPollMs = 50;
constexpr int kProgressShowAfterMs = 400;

}  // namespace

std::string RunWithProgressDialog(QWidget* parent, const QString& title, TWorkProgress& progress,
                                  const std::function<void()>& work) {
    QProgressDialog dialog(title, toQString(LangText(LangSection::Cancel), CurrentLang, UiCharset), 0, 100,
                           parent);
    dialog.setObjectName("WorkProgressDialog");
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(kProgressShowAfterMs);
    // With automatic closing and resetting off, reaching 100 percent does not end the dialog while
    // the work is still running.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&progress] { progress.cancel(); });

    std::atomic<bool> finished{false};
    std::string failure;
    std::thread worker([&] {
        try {
            work();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // Set last, after any failure text is stored, because it lets the loop end.
        finished = true;
    });
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kProgressPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Cancelling stops the bar updates but not the wait, which lasts until the work itself
        // returns.
        if (!dialog.wasCanceled()) dialog.setValue(progress.percent());
        if (finished) loop.quit();
    });
    poll.start();
    loop.exec();
    worker.join();
    return failure;
}

}  // namespace qor
