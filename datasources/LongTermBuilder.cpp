/*
 * Builds one long-term data file from the snapshot files of a range of days, taking one snapshot
 * per time step. RunLongTermBuild checks the request, makes a work folder and switches the
 * program's recording settings over for the run; WriteLongTermFile then walks the steps, feeds a
 * frame per connection to the ordinary data file writer and moves the finished files to their
 * final names. The writer is steered through shared globals, so these are set before the first
 * frame and put back by TLongTermSettingsScope after the last. The range, span and name functions
 * are pure calculations that callers can use on their own.
 */
#include "datasources/LongTermBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "datasources/DataFileWriter.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/RecordingTrigger.h"
#include "model/DateTime.h"
#include "model/FileRoadTexts.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"
#include "platform/FileWriter.h"
#include "platform/PlatformPaths.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

// Three milliseconds, as a fraction of a day.
constexpr double kLongTermMarginDays = 3.0 / kMsPerDay;
constexpr double kSecondsPerDay = 86400.0;
constexpr int kDaysPerMonth = 31;
constexpr int kDaysPerYear = 365;
constexpr size_t kLongTermFrameSpare = 100;
constexpr uint8_t kLongTermFrameMarker = 254;
constexpr uint8_t kLongTermFrameTag = 253;
// Lies inside the snapshot folder, so that finished files can be moved out by a plain rename,
// which does not work across file systems.
constexpr const char* kLongTermWorkFolder = ".longterm-work";

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string DateDigits(const TDateTimeParts& t, const char* separator) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%s%02d%s%02d", t.year, separator, t.month, separator, t.day);
    return text;
}

// The folder as a path of this machine, ending with "/".
std::string FolderPath(const std::string& folder) {
    std::string path = mapWindowsPath(folder);
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The whole snapshot, when it can be read whole and holds at least `minimum` bytes.
bool ReadSnapshot(const std::string& name, std::vector<uint8_t>& buffer, size_t& size, size_t minimum) {
    // An empty file may be opened, so it is the size check that turns it down when a minimum is
    // set.
    const TReadOpening snapshot = OpenForReading(name, {.MayBeEmpty = true});
    if (!snapshot.opened() || snapshot.Size < minimum) return false;
    size = static_cast<size_t>(snapshot.Size);
    // The buffer is reused from step to step and only grows; its length says nothing about the
    // snapshot, only `size` does. After a failed read neither may be used.
    if (buffer.size() < size + kLongTermFrameSpare) buffer.resize(size + kLongTermFrameSpare);
    int error = 0;
    return ReadOpenedAt(snapshot.Handle, 0, buffer.data(), size, error) == size;
}

// What the build changes for its run, put back however the build ends.
class TLongTermSettingsScope {
public:
    // The old values are saved in the initialiser list, before the body changes the first of them.
    // FileStartTime is saved here too, although it is PrepareLongTermWriter that changes it.
    TLongTermSettingsScope(int stepSeconds, const std::string& workFolder)
        : basePeriodMs_(BasePeriodMs),
          dataDir_(DataDir),
          triggerMode_(TriggerMode),
          triggerConnectionIndex_(TriggerConnectionIndex),
          fileStartTime_(FileStartTime) {
        const double periodMs = stepSeconds * 1000.0;
        BasePeriodMs = periodMs;
        // Connections count from 1 and periods_ from 0: periods_[0] belongs to Connections[1], and
        // the destructor shifts the index back the same way.
        for (int32_t i = 1; i <= ConnectionCount && static_cast<size_t>(i) < Connections.size(); ++i) {
            periods_.push_back(Connections[i].PeriodMs);
            Connections[i].PeriodMs = periodMs;
        }
        FinishConnectionEdit();
        DataDir = workFolder;
        // One file for the whole range: the recording trigger must not start another in its middle.
        TriggerMode = kTriggerNone;
        TriggerConnectionIndex = 0;
        ResetTriggerState();
    }
    ~TLongTermSettingsScope() {
        BasePeriodMs = basePeriodMs_;
        for (size_t i = 0; i < periods_.size() && i + 1 < Connections.size(); ++i)
            Connections[i + 1].PeriodMs = periods_[i];
        FinishConnectionEdit();
        DataDir = dataDir_;
        TriggerMode = triggerMode_;
        TriggerConnectionIndex = triggerConnectionIndex_;
        ResetTriggerState();
        FileStartTime = fileStartTime_;
        // These two are switched on by PrepareLongTermWriter; clearing them here as well covers a
        // build that ends early.
        MonitorFeedOff = false;
        UseGivenStartTime = false;
    }
    TLongTermSettingsScope(const TLongTermSettingsScope&) = delete;
    TLongTermSettingsScope& operator=(const TLongTermSettingsScope&) = delete;

private:
    double basePeriodMs_;
    std::vector<double> periods_;
    std::string dataDir_;
    int16_t triggerMode_;
    int16_t triggerConnectionIndex_;
    double fileStartTime_;
};

// Puts the writer into a fresh state whose file begins at `start` instead of at the present time.
// It has to run after the settings scope is set up and before the first WriteFrame.
void PrepareLongTermWriter(double start) {
    ResetWriteBuffers();
    FileStartTime = NullTime;
    GivenStartTime = start;
    UseGivenStartTime = true;
    DataFileCreating = 0;
    NewDataFileRequest = -1;
    MonitorFeedOff = true;
    // One zeroed frame per connection, counted from 0 here while Connections counts from 1.
    LastConnectionFrames.assign(static_cast<size_t>(std::max(ConnectionCount, 0)), {});
    for (int32_t i = 1; i <= ConnectionCount; ++i)
        LastConnectionFrames[static_cast<size_t>(i) - 1].assign(Connections[i].RingFrameBytes, 0);
    WriterCommonTimes[static_cast<size_t>(ActiveBufferSet)].clear();
}

// A name beside the wanted one when that is taken: "_2", "_3", ... before ".dat".
std::string FreeName(const std::string& wanted) {
    std::error_code error;
    if (!std::filesystem::exists(wanted, error)) return wanted;
    const std::string stem = wanted.substr(0, wanted.size() - 4);
    for (int n = 2;; ++n) {
        const std::string name = stem + "_" + std::to_string(n) + ".dat";
        if (!std::filesystem::exists(name, error)) return name;
    }
}

// Files go before their folders, because a folder that still holds something is not removed;
// whatever else lies there stays.
void RemoveWorkFiles(const std::vector<std::string>& files, const std::string& workFolder) {
    std::error_code ignored;
    for (const std::string& file : files) {
        std::filesystem::remove(file, ignored);
        std::filesystem::remove(std::filesystem::path(file).parent_path(), ignored);  // only when empty
    }
    std::filesystem::remove(workFolder, ignored);  // only when empty
}

// The merge's one message for a file it could not write: the file it was making and the true reason, told
// in place of the writer's own telling of each failed file.
std::string WriteFailureText(TWriteFailuresTaken& failures, const std::string& target) {
    // Without a recorded failure there is no system reason to give, so the plain message is used.
    // Otherwise the first failure is told, as later ones may only follow from it.
    if (failures.failures().empty()) return FileRoadText(kLongTermNotWrittenKey, {ShownFileName(target)});
    failures.claim();
    return FileRoadText(kLongTermWriteFailedKey,
                        {ShownFileName(target), SystemReason(failures.failures().front().Error)});
}

// Runs the whole build inside the settings scope of RunLongTermBuild. Cancelling, a failed write
// and a range without any usable snapshot all end the same way: the work files are removed and no
// file name is returned.
TLongTermResult WriteLongTermFile(const TLongTermRequest& request, const TLongTermRange& range,
                                  const std::string& folder, const std::string& workFolder,
                                  const std::string& target, TWorkProgress& progress) {
    TLongTermResult result;
    TWriteFailuresTaken failures;
    // A first walk that only counts. It makes the same additions as the writing walk below, so the
    // total agrees with the steps really made.
    progress.setTotal(
        static_cast<uint64_t>(ForEachLongTermStep(range, request.StepSeconds, [](double) { return true; })));
    PrepareLongTermWriter(range.Start);
    // Indexed like Connections, entry 0 unused. The frames outlive the single step: where a
    // snapshot is missing, the values of the step before are written again, or zeros when there
    // was none yet. The spare bytes leave room for the header fields even in a very short frame.
    std::vector<std::vector<uint8_t>> frames(static_cast<size_t>(ConnectionCount) + 1);
    for (int32_t i = 1; i <= ConnectionCount; ++i)
        frames[static_cast<size_t>(i)].assign(Connections[i].RingFrameBytes + kLongTermFrameSpare, 0);
    std::vector<uint8_t> snapshot;
    const size_t minimum = static_cast<size_t>(std::max(AllFramesSize, 0));
    bool written = true;
    result.Steps = ForEachLongTermStep(range, request.StepSeconds, [&](double t) {
        if (progress.cancelled()) return false;
        size_t size = 0;
        const bool valid = ReadSnapshot(LongTermSnapshotName(folder, t), snapshot, size, minimum);
        if (valid) ++result.SnapshotsUsed;
        // One time per step, shared by all connections and entered before their frames are
        // written.
        WriterCommonTimes[static_cast<size_t>(ActiveBufferSet)].push_back(t);
        for (int32_t i = 1; i <= ConnectionCount && written; ++i) {
            const TConnection& connection = Connections[i];
            std::vector<uint8_t>& frame = frames[static_cast<size_t>(i)];
            // The header is made anew for each step, also when the values are old ones: two mark
            // bytes, the connection's number at bytes 2 to 5 and the step's time at 6 to 13.
            frame[0] = kLongTermFrameMarker;
            frame[1] = kLongTermFrameTag;
            putLE<int32_t>(frame.data(), 2, connection.Number);
            putLE<double>(frame.data(), 6, t);
            // Both sizes are compared first, since a frame shorter than its header would otherwise
            // give a huge unsigned count.
            const size_t values = connection.RingFrameBytes > kFrameHeaderBytes
                                      ? static_cast<size_t>(connection.RingFrameBytes - kFrameHeaderBytes)
                                      : 0;
            // The snapshot keeps the connection's frame at FrameOffset with a header of its own;
            // that header is skipped, as the step's time stands in the new one.
            const size_t from = static_cast<size_t>(std::max(connection.FrameOffset, 0)) + kFrameHeaderBytes;
            // Checked for each connection: if the snapshot ends before this one's values, it keeps
            // its old ones while the others move on.
            if (valid && from + values <= size)
                std::memcpy(frame.data() + kFrameHeaderBytes, snapshot.data() + from, values);
            // A failed write skips the remaining connections and, through the return value below,
            // ends the walk.
            written = WriteFrame(i, kDataFrameKind, frame.data(), connection.RingFrameBytes);
        }
        // The writer picks the file names itself, so each new one is noted as it appears, in the
        // order of writing.
        if (!CurrentDataFileName.empty() &&
            (result.FileNames.empty() || result.FileNames.back() != CurrentDataFileName))
            result.FileNames.push_back(CurrentDataFileName);
        progress.advance();
        return written;
    });
    MonitorFeedOff = false;
    // The last frames may still be in the buffer, so a failed flush counts like a failed write.
    // The given start time stays in force until it is done.
    const bool flushed = FlushDataFile(ActiveBufferSet);
    UseGivenStartTime = false;
    // Such a file would hold nothing but the initial zeros. This reason is told ahead of a write
    // failure.
    const bool ofNothing = result.SnapshotsUsed == 0;
    if (progress.cancelled() || !written || !flushed || ofNothing) {
        result.Cancelled = progress.cancelled();
        if (!result.Cancelled)
            result.Error = ofNothing ? FileRoadText(kNoSnapshotKey, {ShownFileName(folder)})
                                     : WriteFailureText(failures, target);
        RemoveWorkFiles(result.FileNames, workFolder);
        result.FileNames.clear();
        return result;
    }
    // With 1440 steps and 1400 snapshots read, the notice tells of 40 filled steps out of 1440.
    if (result.SnapshotsUsed < result.Steps)
        result.Notice = FileRoadText(kFilledStepsKey, {std::to_string(result.Steps - result.SnapshotsUsed),
                                                       std::to_string(result.Steps)});
    // The finished files take the name of the range in the snapshot folder.
    std::vector<std::string> finished;
    // The first file takes the target name and the second adds "_2". If "X_2.dat" is taken
    // already, FreeName makes it "X_2_2.dat".
    for (size_t n = 0; n < result.FileNames.size(); ++n) {
        const std::string wanted =
            n == 0 ? target : target.substr(0, target.size() - 4) + "_" + std::to_string(n + 1) + ".dat";
        const std::string name = FreeName(wanted);
        std::error_code error;
        std::filesystem::rename(result.FileNames[n], name, error);
        if (error) {
            result.Error = FileRoadText(kLongTermNotRenamedKey, {ShownFileName(result.FileNames[n]),
                                                                 ShownFileName(name), SystemReason(error)});
            // A file that could not be renamed stays where it is and is returned under its work
            // name, so the data can still be found. The others are still moved, but the result is
            // not Ok.
            finished.push_back(result.FileNames[n]);
        } else {
            finished.push_back(name);
            std::filesystem::remove(std::filesystem::path(result.FileNames[n]).parent_path(), error);
        }
    }
    std::error_code ignored;
    // Fails without notice while an unmoved file is still inside, which keeps that file.
    std::filesystem::remove(workFolder, ignored);
    result.FileNames = finished;
    result.Ok = result.Error.empty();
    return result;
}

}  // namespace

// Months count as 31 days and years as 365: a limit of 62 days reads "2.000" months and "0.170"
// years.
TLongTermLimitTexts LongTermLimitTexts(int stepSeconds) {
    const int days = kLongTermDaysPerStepSecond * stepSeconds;
    char months[32];
    char years[32];
    std::snprintf(months, sizeof months, "%.3f", static_cast<double>(days) / kDaysPerMonth);
    std::snprintf(years, sizeof years, "%.3f", static_cast<double>(days) / kDaysPerYear);
    return {std::to_string(days), months, years};
}

// Counts calendar days with both ends included and in either order; the time of day is dropped.
// 45000.9 and 45002.1 give 3, the same day twice gives 1.
int32_t LongTermSpanDays(double day1, double day2) {
    return static_cast<int32_t>(std::abs(std::trunc(day2) - std::trunc(day1))) + 1;
}

bool LongTermSpanAllowed(int32_t days, int stepSeconds) {
    return days <= kLongTermDaysPerStepSecond * stepSeconds;
}

// The days may come in either order. The range runs from the first day's midnight to the last
// millisecond of the last day.
TLongTermRange LongTermRange(double day1, double day2) {
    const TDateTimeParts first = DecodeDateTime(std::min(day1, day2));
    const TDateTimeParts last = DecodeDateTime(std::max(day1, day2));
    TLongTermRange range;
    range.Start = EncodeDateTime(first.year, first.month, first.day);
    range.End = EncodeDateTime(last.year, last.month, last.day, 23, 59, 59, 999);
    return range;
}

// Calls `step` with each time of the range and returns the number of calls, including the one that
// returned false and ended the walk. `stepSeconds` has to be positive, or the time would never
// reach the limit.
int64_t ForEachLongTermStep(const TLongTermRange& range, int stepSeconds,
                            const std::function<bool(double)>& step) {
    // The end and its margin are compared at a precision above that of the date-time itself.
    const long double limit =
        static_cast<long double>(range.End) + static_cast<long double>(kLongTermMarginDays);
    const double increment = static_cast<double>(stepSeconds) / kSecondsPerDay;
    int64_t steps = 0;
    // The limit lies 2 ms past the midnight after the last day (23:59:59.999 plus 3 ms), so a step
    // that falls on that midnight is still taken unless rounding has carried it further.
    for (double t = range.Start; static_cast<long double>(t) <= limit; t = t + increment) {
        ++steps;
        if (!step(t)) break;
    }
    return steps;
}

// For 14:05:09 on 2 March 2021 this gives "2021-03-02/14/140509.dat" below the folder.
std::string LongTermSnapshotName(const std::string& folder, double t) {
    const TDateTimeParts parts = DecodeDateTime(t);
    const std::string hour = TwoDigits(parts.hour);
    return FolderPath(folder) + DateDigits(parts, "-") + "/" + hour + "/" + hour + TwoDigits(parts.minute) +
           TwoDigits(parts.second) + ".dat";
}

std::string LongTermFileName(const std::string& folder, const std::string& prefix, const std::string& suffix,
                             const TLongTermRange& range) {
    // The outer trim removes the blank left by an empty prefix or suffix; with both empty the name
    // is just "20210302~20210304".
    const std::string name = TrimText(TrimText(prefix) + " " + DateDigits(DecodeDateTime(range.Start), "") +
                                      "~" + DateDigits(DecodeDateTime(range.End), "") + " " + suffix);
    return FolderPath(folder) + name + ".dat";
}

// Checks come first, so a refused request leaves settings and folders untouched.
TLongTermResult RunLongTermBuild(const TLongTermRequest& request, TWorkProgress& progress,
                                 const TBackgroundRunner& runInBackground) {
    TLongTermResult result;
    if (request.StepSeconds < kLongTermMinStepSeconds || request.StepSeconds > kLongTermMaxStepSeconds) {
        result.Error = FileRoadText(kLongTermStepKey);
        return result;
    }
    if (ConnectionCount < 1) {
        result.Error = FileRoadText(kLongTermNoConfigurationKey);
        return result;
    }
    const TLongTermRange range = LongTermRange(request.Day1, request.Day2);
    const std::string folder = FolderPath(request.Folder);
    const std::string workFolder = folder + kLongTermWorkFolder;
    std::string prefix;
    std::string suffix;
    {
        // Copied under the lock, so that the name is put together without holding it.
        std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
        prefix = DataFilePrefix;
        suffix = DataFileSuffix;
    }
    const std::string target = LongTermFileName(folder, prefix, suffix, range);
    std::error_code error;
    std::filesystem::create_directories(workFolder, error);
    if (error) {
        result.Error = FileRoadText(kLongTermNoFolderKey, {ShownFileName(workFolder), SystemReason(error)});
        return result;
    }
    // Made only once the work folder exists, as DataDir points there from now on. Its destructor
    // restores the settings on return.
    const TLongTermSettingsScope scope(request.StepSeconds, workFolder);
    // The work uses this function's locals by reference and relies on the changed settings, so the
    // runner may return only when the work has ended.
    runInBackground(
        [&] { result = WriteLongTermFile(request, range, folder, workFolder, target, progress); });
    return result;
}

}  // namespace qor
