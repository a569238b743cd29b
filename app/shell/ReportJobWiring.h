#pragma once
// The report jobs' steps on the main window: each is handed to the GUI thread, which owns the view and the
// menus, and the job thread waits for its result (giving up when it is stopped). A step runs only while
// nothing could read the data it would replace or show (curves/DataReaders.h); until then the main window
// says what the job waits for.
#include <atomic>
#include <memory>

class QMainWindow;

namespace qor {

class TAnalysisMenus;
class TPanelA;
class TReportJobThread;
struct TReportJobSteps;

// The job steps on the main window's GUI thread; a step waiting for the GUI gives up when `stop` is set.
TReportJobSteps MainWindowReportJobSteps(QMainWindow& window, TAnalysisMenus& menus, TPanelA& panel,
                                         const std::atomic<bool>& stop);

// The running job thread, stopped with the program's close or when this goes away, whichever is first.
class TReportJobs {
public:
    explicit TReportJobs(std::unique_ptr<TReportJobThread> thread);
    ~TReportJobs();
    TReportJobs(const TReportJobs&) = delete;
    TReportJobs& operator=(const TReportJobs&) = delete;

private:
    std::unique_ptr<TReportJobThread> thread_;
    int stopId_ = -1;
};

// The job thread of the window, started. It takes jobs when the Analysis menu has the "Time" and "Len"
// template menus; without them it tells, for each job file dropped, which folder is missing.
std::unique_ptr<TReportJobs> StartReportJobs(QMainWindow& window, TAnalysisMenus& menus, TPanelA& panel);

}  // namespace qor
