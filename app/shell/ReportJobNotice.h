#pragma once
// What a waiting report job tells the user: a line over the top of the main window's curve frame that
// names what the job waits for (the open window by its title, an open menu, an operation still under way).
// It shows from the first step that waits until a step runs again, and goes into the log once per change.
#include <QString>

#include <string>
#include <vector>

class QLabel;
class QMainWindow;

namespace qor {

struct TDataReader;
struct TReportJobTelling;

// The line for what holds the job back, in the chosen language.
QString ReportJobWaitText(const TDataReader& reader);

// Shows the line for the reader over the window; a reader of the kind None takes it away.
void ShowReportJobWait(QMainWindow& window, const TDataReader& reader);

// While a job runs (a non-empty name) the line names it when nothing holds the job, and says so when the
// job has switched monitoring off (it comes back after the job); an empty name ends that.
void ShowReportJobRunning(QMainWindow& window, const QString& jobName, bool monitoringSwitchedOff = false);

// What unattended work (a command of another program, a job) met in boxes that nobody saw ("caption:
// text", as the log has them): the line shows it whenever nothing else is to be said, until the user clicks
// it away.
void ShowUnattendedMessages(QMainWindow& window, const std::vector<std::string>& texts);

// What the job thread tells (a failed job, a job file it does not take), worded on the line in the shown
// language and again at each switch; the line shows it as it shows what a box told.
void ShowReportJobTellings(QMainWindow& window, const std::vector<TReportJobTelling>& tellings);

// Takes the told line away when it is this telling alone (what it said no longer holds); the told line it
// covered, if still about what the window shows, comes back. Another line stays.
void WithdrawReportJobTelling(QMainWindow& window, const TReportJobTelling& telling);

// A paused live view whose window lies before the history kept (PausedWindowBeforeHistory, looked at by
// the window's timer as `beforeHistory`) shows its areas empty: the line says why whenever nothing else is
// to be said, until the view is in the history again or follows the plant, or the user clicks it away.
void ShowPausedViewNotice(QMainWindow& window, bool beforeHistory);

// The line while it is shown, else nullptr.
QLabel* ReportJobWaitNotice(const QMainWindow& window);

}  // namespace qor
