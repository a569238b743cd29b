#include "app/shell/ReportJobs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/TemplateFolders.h"
#include "app/shell/JpegFile.h"
#include "model/LogWriter.h"
#include "model/TextInput.h"
#include "platform/PlatformPaths.h"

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

}  // namespace

std::string ReportPictureName(const std::string& base, const std::string& templatePath, bool lengthBased) {
    return base + (lengthBased ? ".Len." : ".") + withoutQor(fileNameOf(templatePath)) + ".jpg";
}

std::optional<std::vector<std::string>> TakeReportJobFile(const std::string& programFolder) {
    const std::string job = GetOneFile(programFolder + "\\", kJobExtension);
    if (job.empty()) return std::nullopt;
    TTextInput input;
    const TTextInputStatus status = ReadTextInput(job, input);
    if (status != TTextInputStatus::Read && status != TTextInputStatus::Empty) {
        WriteLogLine(true, kJobLogTag, 2, TextInputRefusal(status, job, input));
        if (status == TTextInputStatus::Unreadable) return std::nullopt;
    }
    std::vector<std::string> lines;
    if (status == TTextInputStatus::Read)
        for (std::string_view line : SplitTextLines(input.Text)) {
            while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
            if (!line.empty()) lines.emplace_back(line);
        }
    // The job is consumed before any work: one that fails later is not run again.
    std::error_code error;
    std::filesystem::remove(job, error);
    return lines;
}

int RunReportJob(const std::vector<std::string>& lines, const TReportJobSteps& steps,
                 const std::atomic<bool>& stop) {
    int written = 0;
    waitWhileBusy(steps, stop);
    if (stop || !steps.NewAnalysis()) return 0;
    for (const bool lengthBased : {false, true}) {
        const std::vector<std::string> templates = steps.Templates(lengthBased);
        for (const std::string& base : lines) {
            if (stop) return written;
            const std::string dataFile = mapWindowsPath(base + (lengthBased ? ".Len.dat" : ".dat"));
            if (!exists(dataFile)) {
                if (!lengthBased) WriteLogLine(true, kJobLogTag, 1, "data file missing: " + dataFile);
                continue;
            }
            waitWhileBusy(steps, stop);
            if (!steps.OpenDataFile(dataFile)) {
                WriteLogLine(true, kJobLogTag, 2, "data file not opened: " + dataFile);
                continue;
            }
            for (const std::string& templatePath : templates) {
                if (stop) return written;
                // The template replaces the view only once the running load or drawing has ended.
                waitWhileBusy(steps, stop);
                if (!steps.ApplyTemplate(templatePath)) continue;
                std::this_thread::sleep_for(kSettlePause);
                waitWhileBusy(steps, stop);
                const std::string picture =
                    mapWindowsPath(ReportPictureName(base, templatePath, lengthBased));
                if (exists(picture)) continue;
                if (WriteJpegFileOnce(steps.Picture(), picture, kReportJpegQuality)) ++written;
            }
        }
    }
    return written;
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

void TReportJobThread::run() {
    while (!stop_) {
        if (std::optional<std::vector<std::string>> lines = TakeReportJobFile(programFolder_)) {
            const int written = RunReportJob(*lines, steps_, stop_);
            WriteLogLine(true, kJobLogTag, 3, "job done, pictures written: " + std::to_string(written));
        }
        std::unique_lock<std::mutex> lock(gate_);
        wake_.wait_for(lock, cycle_, [this] { return stop_.load(); });
    }
}

}  // namespace qor
