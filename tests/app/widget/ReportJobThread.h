#pragma once
// A report job on a thread of its own while the test's GUI thread runs the window, as the job folder's
// thread runs it. The steps and the stop flag must outlive the job.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/ReportJobs.h"
#include "main/WaitFor.h"

namespace qortest::app {

struct TRunningReportJob {
    std::atomic<bool> Done{false};
    qor::TReportJobResult Result;
    std::thread Thread;
};

inline std::unique_ptr<TRunningReportJob> StartReportJob(const qor::TReportJobSteps& steps,
                                                         std::vector<std::string> lines,
                                                         const std::atomic<bool>& stop,
                                                         std::string jobFile = "job.dov") {
    auto running = std::make_unique<TRunningReportJob>();
    running->Thread = std::thread([&steps, &stop, lines = std::move(lines), jobFile, job = running.get()] {
        job->Result = qor::RunReportJob(lines, steps, stop, jobFile);
        job->Done = true;
    });
    return running;
}

// Waits for the job while the window's events run; a job that does not end is stopped. Its result.
inline qor::TReportJobResult FinishReportJob(TRunningReportJob& job, std::atomic<bool>& stop) {
    WaitFor([&] { return job.Done.load(); });
    stop = !job.Done;
    job.Thread.join();
    stop = false;
    return job.Result;
}

}  // namespace qortest::app
