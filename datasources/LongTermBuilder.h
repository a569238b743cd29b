#pragma once
// The long-term data file builder: turns whole days of per-second snapshot files (the recording system's
// "BigData" folder) into one data file of format 80 with a coarse time base of 1 to 60 seconds. For every
// step it reads the snapshot of that second and hands one frame per connection to the data-file writer;
// at the end the finished file is named after the date range and put into the snapshot folder.
//
// Snapshot folder F (ends with a separator): one file per second, F + "yyyy-mm-dd\hh\hhmmss.dat". A snapshot
// counts when it can be read whole and holds at least AllFramesSize bytes: the combined frame of the current
// configuration, connection i's values being the RingFrameBytes - 14 bytes 14 bytes after its FrameOffset.
// A missing or short snapshot repeats the previous step's values (zeros before the first one), and the
// result tells how many steps were so filled; without a single snapshot nothing is written.
//
// What the window of the builder decides (the span limit and its texts, the range of the two calendar days)
// is here too, so that tests reach it without a window.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datasources/WorkProgress.h"

namespace qor {

inline constexpr int kLongTermMinStepSeconds = 1;
inline constexpr int kLongTermMaxStepSeconds = 60;
// The range may span 31 days for every second of the time base.
inline constexpr int kLongTermDaysPerStepSecond = 31;

// The three read-only limit fields: days, months and years that a time base of `stepSeconds` allows
// ("31", "1.000", "0.085" for 1 s).
struct TLongTermLimitTexts {
    std::string Days;
    std::string Months;
    std::string Years;
};
TLongTermLimitTexts LongTermLimitTexts(int stepSeconds);

// Whole days from the one calendar day to the other, either order, counting both.
int32_t LongTermSpanDays(double day1, double day2);
bool LongTermSpanAllowed(int32_t days, int stepSeconds);

// The earlier day at 00:00:00.000 to the later one at 23:59:59.999.
struct TLongTermRange {
    double Start = 0;
    double End = 0;
};
TLongTermRange LongTermRange(double day1, double day2);

// Calls step(t) for every step of the range: t starts at Start and grows by stepSeconds / 86400 from step
// to step (accumulated, never recomputed from the step number) while it is not later than End + 3 ms.
// Returns the number of steps.
int64_t ForEachLongTermStep(const TLongTermRange& range, int stepSeconds,
                            const std::function<bool(double)>& step);

// The snapshot of second t: folder + "yyyy-mm-dd/hh/hhmmss.dat" (t taken to the nearest millisecond), as
// a path of this machine.
std::string LongTermSnapshotName(const std::string& folder, double t);
// The finished file: folder + prefix " yyyymmdd~yyyymmdd " suffix (trimmed) + ".dat".
std::string LongTermFileName(const std::string& folder, const std::string& prefix, const std::string& suffix,
                             const TLongTermRange& range);

struct TLongTermRequest {
    std::string Folder;  // the snapshot folder F
    double Day1 = 0;     // the two calendar days, either order
    double Day2 = 0;
    int StepSeconds = 1;
};

struct TLongTermResult {
    bool Ok = false;
    bool Cancelled = false;
    std::string Error;
    std::vector<std::string>
        FileNames;  // the finished files (more than one only beyond the writer's size limit)
    int64_t Steps = 0;
    int64_t SnapshotsUsed = 0;
    // Steps without a whole snapshot were filled: how many, to be told once the file is written. A build
    // that found no snapshot at all writes nothing (Error says so).
    std::string Notice;
};

// Runs `work` off the GUI thread and returns when it has ended (the window shows its progress meanwhile).
using TBackgroundRunner = std::function<void(const std::function<void()>& work)>;

// The build, called on the GUI thread. The time base of every connection and the base period become the
// step, the writer writes into a work folder inside F with the recording trigger off; all of that is put
// back afterwards, also when the build fails or is cancelled. The frames are written by `runInBackground`'s
// thread; the progress counts steps. A cancelled or failed build leaves no data file behind.
TLongTermResult RunLongTermBuild(const TLongTermRequest& request, TWorkProgress& progress,
                                 const TBackgroundRunner& runInBackground);

}  // namespace qor
