#pragma once
// Report jobs: another program drops a ".dov" file into the program folder, one data file per line (its
// path without extension). Every ten seconds the job thread takes one such file, deletes it at once, and for
// every line opens B.dat with each template of the "Time" folder, then B.Len.dat with each template of the
// "Len" folder, writing the composed view of each as a JPEG beside the data file. The thread only decides
// and encodes; opening files, applying templates and copying the view run on the GUI thread (the steps).
#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qor {

inline constexpr std::chrono::milliseconds kReportJobCycle{10000};
inline constexpr int kReportJpegQuality = 100;

// The picture of a template for the entry B: B "." T ".jpg" (B ".Len." T ".jpg" for the length-based data
// file), T being the template's file name with every ".qor" removed.
std::string ReportPictureName(const std::string& base, const std::string& templatePath, bool lengthBased);

// Takes the first job file of the folder (name order): its lines (blank ones and line ends dropped) and the
// file deleted. None when there is no job file, or when it cannot be read (it stays for the next cycle).
std::optional<std::vector<std::string>> TakeReportJobFile(const std::string& programFolder);

// What a job does to the view. Each returns false when it could not be done.
struct TReportJobSteps {
    std::function<bool()> NewAnalysis;
    std::function<bool(const std::string& dataFile)> OpenDataFile;
    std::function<bool(const std::string& templatePath)> ApplyTemplate;
    // Curves are being loaded or drawn: the job waits before every step that changes the view. (The steps
    // themselves wait as well while a window, a menu or a dialog's loop could read the data.)
    std::function<bool()> Busy;
    std::function<QImage()> Picture;
    // The template files of the "Time" (false) or "Len" (true) menu, in menu order.
    std::function<std::vector<std::string>(bool lengthBased)> Templates;
};

// Runs one job's lines; returns the pictures written. A missing data file, or one that cannot be opened,
// is logged and its line skipped. Stops between steps when `stop` is set.
int RunReportJob(const std::vector<std::string>& lines, const TReportJobSteps& steps,
                 const std::atomic<bool>& stop);

// The job thread: a cycle of at most one job every kReportJobCycle until stopped.
class TReportJobThread {
public:
    TReportJobThread(std::string programFolder, TReportJobSteps steps,
                     std::chrono::milliseconds cycle = kReportJobCycle);
    ~TReportJobThread();
    TReportJobThread(const TReportJobThread&) = delete;
    TReportJobThread& operator=(const TReportJobThread&) = delete;

    // The steps, set before Start (they may wait on Stopping()).
    void SetSteps(TReportJobSteps steps) { steps_ = std::move(steps); }
    void Start();
    // Sets the stop flag, wakes the cycle and joins.
    void Stop();
    const std::atomic<bool>& Stopping() const { return stop_; }

private:
    void run();

    std::string programFolder_;
    TReportJobSteps steps_;
    std::chrono::milliseconds cycle_;
    std::atomic<bool> stop_{false};
    std::mutex gate_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace qor
