#include "app/shell/ReportJobs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/TemplateFolders.h"
#include "app/shell/JpegFile.h"
#include "app/shell/ReportJobTexts.h"
#include "model/LogWriter.h"
#include "model/TextInput.h"
#include "model/UnitLang.h"
#include "platform/PlatformPaths.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr const char* kJobLogTag = "ReportJobThread";
constexpr const char* kJobExtension = ".dov";
constexpr std::chrono::milliseconds kSettlePause{20};
constexpr std::chrono::milliseconds kBusyStep{10};

std::string withoutQor(std::string name) {
    for (size_t at = name.find(".qor"); at != std::string::npos; at = name.find(".qor")) name.erase(at, 4);
    return name;
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool exists(const std::string& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

void waitWhileBusy(const TReportJobSteps& steps, const std::atomic<bool>& stop) {
    while (!stop && steps.Busy && steps.Busy()) std::this_thread::sleep_for(kBusyStep);
}

// A job file that holds only a byte-order mark is as empty as one without a byte: its writer has begun it
// and not yet written a line.
bool holdsNoText(const std::string& file, std::uintmax_t size) {
    if (size == 0) return true;
    constexpr std::uintmax_t kLongestMark = 3;
    if (size > kLongestMark) return false;
    std::string bytes;
    TTextInput input;
    if (ReadTextInputBytes(file, bytes, input) != TTextInputStatus::Read) return false;
    return bytes == "\xEF\xBB\xBF" || bytes == "\xFF\xFE" || bytes == "\xFE\xFF";
}

// `file` is a name as the system spells it; it is told through the one conversion of a shown name.
void fail(TReportJobResult& result, const std::string& file, const TReportJobTelling& reason) {
    result.Failures.push_back(ShownFileName(file) + ": " + ReportJobTellingText(reason));
    result.FailureTellings.push_back(JobTelling(ReportJobTextKey::Failed, {JobFileName(file), reason}));
    WriteLogLine(true, kJobLogTag, 2, ReportJobTellingText(result.FailureTellings.back()));
}

}  // namespace

std::string ReportPictureName(const std::string& base, const std::string& templatePath, bool lengthBased) {
    return base + (lengthBased ? ".Len." : ".") + withoutQor(fileNameOf(templatePath)) + ".jpg";
}

std::string TReportJobFileLooks::SettledFile(const std::string& programFolder) {
    std::map<std::string, TLook> seen;
    std::string settled;
    for (const std::string& file : FilesEndingWith(programFolder + "\\", kJobExtension)) {
        const std::optional<TLook> looked = lookAt(file);
        if (!looked) continue;
        const TLook& look = *looked;
        seen[file] = look;
        if (const auto before = last_.find(file); look.Empty && (before == last_.end() || !before->second.Empty))
            newlyEmpty_.push_back(file);
        const auto refused = refused_.find(file);
        if (refused != refused_.end() && refused->second == look) continue;
        // An empty file is still being written (or never will be): it waits.
        const auto before = last_.find(file);
        if (settled.empty() && !look.Empty && before != last_.end() && before->second == look)
            settled = file;
    }
    for (auto refused = refused_.begin(); refused != refused_.end();)
        refused = seen.count(refused->first) != 0 ? std::next(refused) : refused_.erase(refused);
    last_.swap(seen);
    if (!settled.empty()) last_.erase(settled);
    return settled;
}

std::vector<std::string> TReportJobFileLooks::TakeNewlyEmpty() {
    std::vector<std::string> taken;
    taken.swap(newlyEmpty_);
    return taken;
}

std::optional<TReportJobFileLooks::TLook> TReportJobFileLooks::lookAt(const std::string& jobFile) {
    std::error_code sizeError, timeError;
    TLook look{std::filesystem::file_size(jobFile, sizeError), std::filesystem::last_write_time(jobFile, timeError)};
    if (sizeError || timeError) return std::nullopt;
    look.Empty = holdsNoText(jobFile, look.Size);
    return look;
}

void TReportJobFileLooks::Refuse(const std::string& jobFile) {
    if (const std::optional<TLook> look = lookAt(jobFile)) refused_[jobFile] = *look;
}

bool TReportJobFileLooks::StillRefused(const std::string& jobFile) const {
    const auto refused = refused_.find(jobFile);
    return refused != refused_.end() && lookAt(jobFile) == refused->second;
}

bool TReportJobFileLooks::RemoveJobFile(const std::string& jobFile, std::error_code& error) {
    return std::filesystem::remove(jobFile, error);
}

std::optional<std::vector<std::string>> TakeReportJobFile(const std::string& programFolder,
                                                          TReportJobFileLooks& looks, std::string* jobName,
                                                          TReportJobTelling* notTaken,
                                                          TReportJobResult* notText) {
    const std::string job = looks.SettledFile(programFolder);
    if (job.empty()) return std::nullopt;
    if (jobName != nullptr) *jobName = fileNameOf(job);
    TTextInput input;
    // The lines are file names: kept as the system spells them, whatever the shown language.
    const TTextInputStatus status = looks.Read(job, input, CurrentLang);
    // Told once, not at every look: the file stays and is taken again once it is written anew.
    const auto leaveUntaken = [&](const TReportJobTelling& refusal) {
        if (notTaken != nullptr)
            *notTaken = refusal;
        else
            WriteLogLine(true, kJobLogTag, 2, ReportJobTellingText(refusal));
        looks.Refuse(job);
    };
    if (status == TTextInputStatus::Unreadable) {
        leaveUntaken(JobTelling(ReportJobTextKey::NotReadable,
                                {JobFileName(job), JobWordedText(TextInputRefusal(status, job, input))}));
        return std::nullopt;
    }
    const bool failsAsNotText = status == TTextInputStatus::NotText && notText != nullptr;
    if (status != TTextInputStatus::Read && status != TTextInputStatus::Empty && !failsAsNotText)
        WriteLogLine(true, kJobLogTag, 2, TextInputRefusal(status, job, input));
    std::vector<std::string> lines;
    if (status == TTextInputStatus::Read)
        for (std::string_view line : SplitTextLines(input.Text)) {
            // Blanks and tabs after a name are no part of it (no file name ends with them), nor is the end
            // mark an old editor writes after the last line.
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\x1A'))
                line.remove_suffix(1);
            if (!line.empty()) lines.emplace_back(line);
        }
    // The job is consumed before any work: one that fails later is not run again. One that cannot be
    // consumed (a drop folder this program may not delete in) is not run at all: it would be run again at
    // every other look, the user's view replaced each time.
    std::error_code error;
    if (!looks.Remove(job, error) && error && exists(job)) {
        leaveUntaken(
            JobTelling(ReportJobTextKey::NotRemovable, {JobFileName(job), JobWordedText(SystemReason(error))}));
        return std::nullopt;
    }
    if (failsAsNotText) {
        *notText = TReportJobResult{};
        fail(*notText, job, JobTelling(ReportJobTextKey::NotText, {}));
        return std::nullopt;
    }
    return lines;
}

namespace {

// A reason worded elsewhere (a step's, the data layer's).
void fail(TReportJobResult& result, const std::string& file, const std::string& reason) {
    fail(result, file, JobWordedText(reason));
}

// The boxes the last step met say best why it failed; else the reason given. Either way they are taken,
// so that the next step's are its own.
TReportJobTelling reasonOf(const TReportJobSteps& steps, const TReportJobTelling& otherwise) {
    std::vector<std::string> texts = steps.TakeMessages ? steps.TakeMessages() : std::vector<std::string>{};
    std::string reason;
    for (const std::string& text : texts) reason += (reason.empty() ? "" : "; ") + text;
    return reason.empty() ? otherwise : JobWordedText(reason);
}

TReportJobTelling reasonOf(const TReportJobSteps& steps, const std::string& otherwise) {
    return reasonOf(steps, JobWordedText(otherwise));
}

std::string viewProblem(const TReportJobSteps& steps, const std::string& dataFile) {
    return steps.ShowsFile ? steps.ShowsFile(dataFile) : std::string();
}

struct TFoundDataFile {
    std::string Base;
    std::string DataFile;
};

// Leaves in `found` the files the data layer opens with samples; false when none is left.
bool checkFiles(const TReportJobSteps& steps, std::vector<TFoundDataFile> (&found)[2],
                TReportJobResult& result) {
    std::vector<std::string> files;
    for (const std::vector<TFoundDataFile>& kind : found)
        for (const TFoundDataFile& file : kind) files.push_back(file.DataFile);
    const std::vector<std::string> problems = steps.CheckFiles(files);
    std::vector<std::string> reasons = steps.TakeMessages ? steps.TakeMessages() : std::vector<std::string>{};
    size_t at = 0;
    bool anyLeft = false;
    for (std::vector<TFoundDataFile>& kind : found) {
        std::vector<TFoundDataFile> kept;
        for (const TFoundDataFile& file : kind) {
            const bool told = at < problems.size();
            const std::string problem = told ? problems[at] : std::string();
            ++at;
            if (told && problem.empty()) {
                kept.push_back(file);
                continue;
            }
            // The boxes of the opening name the reason best.
            std::string reason;
            for (const std::string& text : reasons)
                if (text.find(fileNameOf(file.DataFile)) != std::string::npos)
                    reason += (reason.empty() ? "" : "; ") + text;
            if (!reason.empty())
                fail(result, file.DataFile, reason);
            else
                fail(result, file.DataFile,
                     told ? JobWordedText(problem) : JobTelling(ReportJobTextKey::NotOpened));
        }
        anyLeft = anyLeft || !kept.empty();
        kind.swap(kept);
    }
    return anyLeft;
}

}  // namespace

TReportJobResult RunReportJob(const std::vector<std::string>& lines, const TReportJobSteps& steps,
                              const std::atomic<bool>& stop, const std::string& jobName) {
    TReportJobResult result;
    // The files first: a job that finds none changes nothing of the user's view.
    std::vector<TFoundDataFile> found[2];
    for (const bool lengthBased : {false, true}) {
        for (const std::string& base : lines) {
            const std::string dataFile = mapWindowsPath(base + (lengthBased ? ".Len.dat" : ".dat"));
            // A line need not have a length-based file.
            if (!exists(dataFile)) {
                if (!lengthBased)
                    fail(result, dataFile, JobMessageTelling(ReportJobMessageKey::DataFileMissing));
                continue;
            }
            const std::string problem = steps.FindFile ? steps.FindFile(dataFile) : std::string();
            if (!problem.empty()) {
                fail(result, dataFile, problem);
                continue;
            }
            found[lengthBased ? 1 : 0].push_back({base, dataFile});
        }
    }
    if (found[0].empty() && found[1].empty()) return result;
    waitWhileBusy(steps, stop);
    if (stop || (steps.Begin && !steps.Begin(jobName))) return result;
    // From here to the last picture nothing else replaces the view; the transaction ends on every way out.
    struct TTransactionEnd {
        const TReportJobSteps& Steps;
        ~TTransactionEnd() {
            if (Steps.End) Steps.End();
        }
    } transactionEnd{steps};
    if (steps.CheckFiles && !checkFiles(steps, found, result)) return result;
    if (!steps.NewAnalysis()) {
        fail(result, jobName, reasonOf(steps, JobTelling(ReportJobTextKey::ViewNotEmptied)));
        return result;
    }
    for (const bool lengthBased : {false, true}) {
        const std::vector<TFoundDataFile>& files = found[lengthBased ? 1 : 0];
        if (files.empty()) continue;
        const std::vector<std::string> templates = steps.Templates(lengthBased);
        for (const TFoundDataFile& file : files) {
            if (stop) return result;
            waitWhileBusy(steps, stop);
            if (!steps.OpenDataFile(file.DataFile)) {
                fail(result, file.DataFile, reasonOf(steps, JobTelling(ReportJobTextKey::NotOpened)));
                continue;
            }
            if (const std::string problem =
                    steps.OpenedFile ? steps.OpenedFile(file.DataFile) : std::string();
                !problem.empty()) {
                fail(result, file.DataFile, reasonOf(steps, problem));
                continue;
            }
            reasonOf(steps, std::string());  // what the opening told and went on with is in the log
            for (const std::string& templatePath : templates) {
                if (stop) return result;
                // The template replaces the view only once the running load or drawing has ended.
                waitWhileBusy(steps, stop);
                const std::string picture =
                    mapWindowsPath(ReportPictureName(file.Base, templatePath, lengthBased));
                if (!steps.ApplyTemplate(templatePath)) {
                    fail(result, picture,
                         reasonOf(steps, JobTelling(ReportJobTextKey::TemplateNotApplied,
                                                    {JobFileName(templatePath)})));
                    continue;
                }
                std::this_thread::sleep_for(kSettlePause);
                waitWhileBusy(steps, stop);
                // A picture only of the job's own file, with its samples.
                if (const std::string problem = viewProblem(steps, file.DataFile); !problem.empty()) {
                    fail(result, picture, reasonOf(steps, problem));
                    continue;
                }
                reasonOf(steps, std::string());
                // A picture is never written over: one already there is not this job's report.
                if (exists(picture)) {
                    fail(result, picture, JobTelling(ReportJobTextKey::PictureThere));
                    continue;
                }
                if (WriteJpegFileOnce(steps.Picture(), picture, kReportJpegQuality))
                    ++result.Written;
                else
                    fail(result, picture, JobTelling(ReportJobTextKey::PictureNotWritten));
            }
        }
    }
    return result;
}

TReportJobTelling ReportJobResultTelling(const TReportJobResult& result) {
    const TReportJobTelling written = JobPlainText(std::to_string(result.Written));
    if (result.Failures.empty()) return JobTelling(ReportJobTextKey::Done, {written});
    return JobTelling(ReportJobTextKey::DoneWithFailures,
                      {written, JobPlainText(std::to_string(result.Failures.size()))});
}

std::string ReportJobResultLine(const TReportJobResult& result) {
    return ReportJobTellingText(ReportJobResultTelling(result));
}

TReportJobThread::TReportJobThread(std::string programFolder, TReportJobSteps steps,
                                   std::chrono::milliseconds cycle)
    : programFolder_(std::move(programFolder)), steps_(std::move(steps)), cycle_(cycle) {}

TReportJobThread::~TReportJobThread() {
    Stop();
}

void TReportJobThread::Start() {
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { run(); });
}

void TReportJobThread::Stop() {
    {
        std::lock_guard<std::mutex> lock(gate_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TReportJobThread::tell(const TReportJobTelling& telling) {
    WriteLogLine(true, kJobLogTag, 2, ReportJobTellingText(telling));
    if (steps_.Tell) steps_.Tell({telling});
}

void TReportJobThread::tellResult(const TReportJobResult& result) {
    WriteLogLine(true, kJobLogTag, 3, ReportJobResultLine(result));
    // Nobody saw the job's boxes: a failed job is told on the notice line as well (the log has each line
    // already): the result first, so that a line too narrow for the failures still says it.
    if (!result.FailureTellings.empty() && steps_.Tell) {
        std::vector<TReportJobTelling> told{ReportJobResultTelling(result)};
        told.insert(told.end(), result.FailureTellings.begin(), result.FailureTellings.end());
        steps_.Tell(told);
    }
}

void TReportJobThread::tellUntaken(const std::string& missingFolder) {
    std::set<std::string> seen;
    for (const std::string& file : FilesEndingWith(programFolder_ + "\\", kJobExtension)) {
        seen.insert(file);
        if (toldUntaken_.count(file) == 0)
            tell(JobTelling(ReportJobTextKey::NoTemplateFolder,
                            {JobFileName(fileNameOf(file)), JobPlainText(missingFolder)}));
    }
    toldUntaken_.swap(seen);
}

void TReportJobThread::run() {
    while (!stop_) {
        std::string jobName;
        TReportJobTelling notTaken;
        TReportJobResult notText;
        const std::string missingFolder = steps_.MissingTemplateFolder ? steps_.MissingTemplateFolder() : "";
        if (!missingFolder.empty()) {
            tellUntaken(missingFolder);
        } else if (std::optional<std::vector<std::string>> lines =
                       TakeReportJobFile(programFolder_, looks_, &jobName, &notTaken, &notText)) {
            tellResult(RunReportJob(*lines, steps_, stop_, jobName));
        } else if (!notText.FailureTellings.empty()) {
            // Consumed, but no line of it could be read: a job that failed, not one that had nothing to do.
            tellResult(notText);
        } else if (notTaken != TReportJobTelling{}) {
            // A job file left where it is: nobody is at the screen for a box, the notice line tells it as well
            // as the log.
            toldNotTaken_[notTaken.Arguments.front().Text] = notTaken;  // by the file it names
            tell(notTaken);
        }
        for (const std::string& empty : looks_.TakeNewlyEmpty()) {
            toldEmpty_[empty] = JobTelling(ReportJobTextKey::EmptyJobFile, {JobFileName(fileNameOf(empty))});
            tell(toldEmpty_[empty]);
        }
        // A job file told not readable or not removable that is gone or written anew (taken again) is no longer
        // worth a word.
        for (auto told = toldNotTaken_.begin(); told != toldNotTaken_.end();) {
            if (looks_.StillRefused(told->first)) {
                ++told;
                continue;
            }
            if (steps_.Withdraw) steps_.Withdraw(told->second);
            told = toldNotTaken_.erase(told);
        }
        // A file told empty that its writer has filled (or that is gone) is no longer worth a word.
        for (auto told = toldEmpty_.begin(); told != toldEmpty_.end();) {
            std::error_code error;
            const auto size = std::filesystem::file_size(told->first, error);
            if (!error && holdsNoText(told->first, size)) {
                ++told;
                continue;
            }
            if (steps_.Withdraw) steps_.Withdraw(told->second);
            told = toldEmpty_.erase(told);
        }
        std::unique_lock<std::mutex> lock(gate_);
        wake_.wait_for(lock, cycle_, [this] { return stop_.load(); });
    }
}

}  // namespace qor
