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
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/shell/ReportJobTexts.h"
#include "model/TextInput.h"

namespace qor {

inline constexpr std::chrono::milliseconds kReportJobCycle{10000};
inline constexpr int kReportJpegQuality = 100;

// The picture of a template for the entry B: B "." T ".jpg" (B ".Len." T ".jpg" for the length-based data
// file), T being the template's file name with every ".qor" removed.
std::string ReportPictureName(const std::string& base, const std::string& templatePath, bool lengthBased);

// What the last look saw of each job file of the folder: a file is taken only when its writer is done. A
// file that holds nothing, or only a byte-order mark, is empty: it waits for its writer.
class TReportJobFileLooks {
public:
    // The first job file (name order) that holds something and whose size and time are what the last look
    // saw; empty when none. Every job file's size and time are kept for the next look.
    // A job file that could not be removed is not taken again while its size and time stay as they are
    // (its writer writing it anew makes it a new job).
    std::string SettledFile(const std::string& programFolder);
    void Refuse(const std::string& jobFile);
    // The job file is there as it was when it could not be read or removed.
    bool StillRefused(const std::string& jobFile) const;
    // The job files that the last look found empty and the look before did not (new or emptied): each is
    // told once, however long it stays empty.
    std::vector<std::string> TakeNewlyEmpty();

    // How a taken job file is removed (tests put a file system that refuses in its place).
    using TRemover = bool (*)(const std::string& jobFile, std::error_code& error);
    TRemover Remove = RemoveJobFile;
    static bool RemoveJobFile(const std::string& jobFile, std::error_code& error);
    // How a settled job file is read, its lines being file names (tests put a file system that refuses in its
    // place).
    using TReader = TTextInputStatus (*)(const std::string& jobFile, TTextInput& input, int lang);
    TReader Read = ReadTextInputAsFileNames;

private:
    struct TLook {
        std::uintmax_t Size = 0;
        std::filesystem::file_time_type Time;
        bool Empty = false;  // no byte, or a byte-order mark alone
        bool operator==(const TLook&) const = default;
    };
    // The file's look now; none when its size or time cannot be read.
    static std::optional<TLook> lookAt(const std::string& jobFile);
    std::map<std::string, TLook> last_;
    std::map<std::string, TLook> refused_;
    std::vector<std::string> newlyEmpty_;
};

struct TReportJobResult;

// Takes the first settled job file of the folder (name order, see TReportJobFileLooks): its lines (blank
// ones, line ends and the blanks, tabs and end mark after a name dropped) and the file deleted; `jobName`
// gets its file name. None when there is no settled job file, or when it cannot be read or removed (told
// once; it is not run, so that it is not run again and again, nor told at every look; it is taken again when
// it is written anew). What to tell of a job file that cannot be read or removed goes to `notTaken` when
// given, for the caller to tell; else to the log. A job file that is not text is deleted as any job file;
// when `notText` is given, none is returned and `notText` gets the failed job (its failure logged), else
// the refusal is logged and the job has no lines.
std::optional<std::vector<std::string>> TakeReportJobFile(const std::string& programFolder,
                                                          TReportJobFileLooks& looks,
                                                          std::string* jobName = nullptr,
                                                          TReportJobTelling* notTaken = nullptr,
                                                          TReportJobResult* notText = nullptr);

// What a job does to the view. Each returns false when it could not be done. A job is one transaction:
// Begin opens it once the job has found its files and nothing holds it, End closes it after the last
// picture; in between nothing but the job changes the view. The steps without a function are left out.
struct TReportJobSteps {
    // Why the data file cannot be reported (missing, empty, not a data file this program reads), or empty
    // when it can; asked before anything of the view changes.
    std::function<std::string(const std::string& dataFile)> FindFile;
    std::function<bool(const std::string& jobName)> Begin;
    // Inside the transaction, before the view changes: why each data file cannot be opened or holds no
    // sample (empty for one that can be pictured); the user's view is kept when none can.
    std::function<std::vector<std::string>(const std::vector<std::string>& dataFiles)> CheckFiles;
    std::function<void()> End;
    std::function<bool()> NewAnalysis;
    std::function<bool(const std::string& dataFile)> OpenDataFile;
    std::function<bool(const std::string& templatePath)> ApplyTemplate;
    // Curves are being loaded or drawn: the job waits before every step that changes the view. (The steps
    // themselves wait as well while a window, a menu or a dialog's loop could read the data.)
    std::function<bool()> Busy;
    // Why the opened data file holds no sample, judged by the file alone, or empty when it does: after its
    // opening.
    std::function<std::string(const std::string& dataFile)> OpenedFile;
    // Why the view does not show samples of the opened data file, or empty when it does: before each
    // picture, the job's template applied.
    std::function<std::string(const std::string& dataFile)> ShowsFile;
    // The boxes the steps met since the last call (nobody closes them: they went to the log).
    std::function<std::vector<std::string>()> TakeMessages;
    std::function<QImage()> Picture;
    // The template files of the "Time" (false) or "Len" (true) menu, in menu order.
    std::function<std::vector<std::string>(bool lengthBased)> Templates;
    // The template folder ("Time" or "Len") that the program folder lacked at the start, or empty: jobs
    // run only when it held both; a job file is then told about and left where it is.
    std::function<std::string()> MissingTemplateFolder;
    // Shows on the notice line what the thread tells (and logs itself): a job file it does not take, a job
    // that failed. Withdraw takes such a line away once it no longer holds (the empty file filled or gone).
    // Both hand over entries and their arguments, worded on the window's side.
    std::function<void(const std::vector<TReportJobTelling>& tellings)> Tell;
    std::function<void(const TReportJobTelling& telling)> Withdraw;
};

// What a job did: the pictures written (each of the job's own file) and a "<file>: <reason>" for every
// file, template or picture that failed.
struct TReportJobResult {
    int Written = 0;
    std::vector<std::string> Failures;
    std::vector<TReportJobTelling> FailureTellings;  // each failure's log line as a telling
};

// Runs one job's lines. A data file that is missing, cannot be opened or holds no sample gets no picture
// and a failure; so does a template that cannot be applied. Stops between steps when `stop` is set. Each
// failure is logged ("failed: <file>: <reason>") as it happens.
TReportJobResult RunReportJob(const std::vector<std::string>& lines, const TReportJobSteps& steps,
                              const std::atomic<bool>& stop, const std::string& jobName = "report job");

// The job's last log line: "job done, pictures written: N" or, with failures, "job failed, ...".
std::string ReportJobResultLine(const TReportJobResult& result);
TReportJobTelling ReportJobResultTelling(const TReportJobResult& result);

// The job thread: a cycle of at most one job every kReportJobCycle until stopped. A job file is taken at the
// first cycle that finds it as the cycle before found it (size and time), so one written at once waits one to
// two cycles. What keeps a job file from being taken (it is empty; a template folder is missing) or from
// being run (it cannot be read or removed) is told once per file, in the log and through the Tell step (the
// empty file's and the unread or unremovable file's telling taken back once it no longer holds); so is a job
// that failed (its result and failures).
class TReportJobThread {
public:
    TReportJobThread(std::string programFolder, TReportJobSteps steps,
                     std::chrono::milliseconds cycle = kReportJobCycle);
    ~TReportJobThread();
    TReportJobThread(const TReportJobThread&) = delete;
    TReportJobThread& operator=(const TReportJobThread&) = delete;

    // The steps, set before Start (they may wait on Stopping()).
    void SetSteps(TReportJobSteps steps) { steps_ = std::move(steps); }
    // How a taken job file is removed, set before Start (tests put a file system that refuses in its place).
    void SetJobFileRemover(TReportJobFileLooks::TRemover remove) { looks_.Remove = remove; }
    // How a settled job file is read, set before Start (tests put a file system that refuses in its place).
    void SetJobFileReader(TReportJobFileLooks::TReader read) { looks_.Read = read; }
    void Start();
    // Sets the stop flag, wakes the cycle and joins.
    void Stop();
    const std::atomic<bool>& Stopping() const { return stop_; }

private:
    void run();
    void tell(const TReportJobTelling& telling);
    // Without both template folders nothing is taken: each job file found is told about once.
    void tellUntaken(const std::string& missingFolder);
    // The job's last log line, and a failed job on the notice line (its result, then its failures).
    void tellResult(const TReportJobResult& result);

    std::string programFolder_;
    TReportJobSteps steps_;
    std::chrono::milliseconds cycle_;
    std::atomic<bool> stop_{false};
    TReportJobFileLooks looks_;
    std::set<std::string> toldUntaken_;
    std::map<std::string, TReportJobTelling> toldEmpty_;  // job file -> what was told about it
    std::map<std::string, TReportJobTelling> toldNotTaken_;
    std::mutex gate_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace qor
