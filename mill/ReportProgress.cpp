/*
 * Gives visible feedback while a report runs. RunReportWithProgress swaps its own AskSaveName into
 * the global WordReportHooks, which tells it the moment the document has a name; the progress
 * window opens then and closes when the function returns. The busy cursor is independent of this
 * and pushes and pops one entry of Qt's override cursor stack, so instances may nest.
 */
#include "mill/ReportProgress.h"

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>
#include <QWidget>

#include <memory>

#include "model/ClientSettings.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kReportWritingReportKey = 978;  // Label: "Writing the report ..."

}  // namespace

TReportBusyCursor::TReportBusyCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TReportBusyCursor::~TReportBusyCursor() {
    QApplication::restoreOverrideCursor();
}

TReportOutcome RunReportWithProgress(const TWordReport& report, std::string* savedPath) {
    // The lambda must ask this copy: the global hook is by then the lambda itself and would
    // recurse endlessly.
    const TWordReportHooks saved = WordReportHooks;
    std::unique_ptr<QProgressDialog> progress;
    WordReportHooks.AskSaveName = [&](const std::string& title, const std::string& filter,
                                      const std::string& defaultName) {
        std::string name = saved.AskSaveName ? saved.AskSaveName(title, filter, defaultName)
                                             : AskReportSaveName(title, filter, defaultName);
        // An empty name means cancelled, so no window appears.
        if (name.empty()) return name;
        QWidget* owner = ReportOwnerWindow.widget();
        // The null button text leaves out the cancel button, and the range 0 to 0 shows activity
        // without a percentage.
        progress =
            std::make_unique<QProgressDialog>(toQString(LangText(LangSection::Label, kReportWritingReportKey),
                                                        CurrentLang, ClientSettings.UiCharset),
                                              QString(), 0, 0, owner);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->show();
        // Lets the window paint before the blocking work, while clicks and keys stay queued.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return name;
    };
    TReportOutcome outcome = TReportOutcome::Failed;
    try {
        outcome = RunWordReport(report, savedPath);
    } catch (...) {
        // The hooks are global, so they are put back on this path too; otherwise they would keep
        // references to dead locals.
        WordReportHooks = saved;
        throw;
    }
    WordReportHooks = saved;
    return outcome;
}

}  // namespace qor
