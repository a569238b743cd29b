/*
 * Runs the alarm work that must not block the caller: playing sounds, writing logs and reading
 * history files. A periodic thread object repeats one step until stopped, and a single pair of
 * them, created on first start and guarded by one mutex, serves the whole program. The sound step
 * turns pending flags set elsewhere into wave playback, while the log step flushes what has been
 * queued. Stopping destroys the pair first and then does a last flush on the calling thread.
 */
#include "online/AlarmThreads.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <utility>

#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "online/AlarmDetection.h"
#include "online/AlarmHistory.h"
#include "online/AlarmLog.h"
#include "platform/PlayWave.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr std::chrono::milliseconds kSoundPeriod{100};
constexpr std::chrono::milliseconds kFlushPeriod{3000};

struct TAlarmThreads {
    std::mutex Mutex;
    std::unique_ptr<TAlarmPeriodicThread> Sound;
    std::unique_ptr<TAlarmPeriodicThread> Log;
};

TAlarmThreads& Threads() {
    static TAlarmThreads threads;
    return threads;
}

}  // namespace

TAlarmPeriodicThread::TAlarmPeriodicThread(std::chrono::milliseconds period, std::function<void()> step)
    : period_(period), step_(std::move(step)) {}

TAlarmPeriodicThread::~TAlarmPeriodicThread() {
    Stop();
}

void TAlarmPeriodicThread::Start() {
    // A thread that has been joined is no longer joinable, so Start works again after Stop;
    // clearing the flag below is what lets the new loop run.
    if (thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { Execute(); });
}

void TAlarmPeriodicThread::Stop() {
    {
        // Setting the flag under the mutex keeps the change from falling between the loop's check
        // and its wait, where the notification would be lost and the stop delayed by up to a
        // period.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Waits for a step in progress to finish, so Stop must not be called from within the step.
    if (thread_.joinable()) thread_.join();
}

void TAlarmPeriodicThread::Execute() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The step runs unlocked so that Stop can set the flag meanwhile. The first step comes at
        // once, and the period counts from the end of a step, not from its start.
        lock.unlock();
        step_();
        lock.lock();
        wake_.wait_for(lock, period_, [this] { return stopping_; });
    }
}

void PlayAlarmWave(const std::string& fileName) {
    static std::atomic<bool> reportedSilence{false};
    static std::atomic<bool> reportedFailure{false};
    switch (PlayWave(fileName)) {
        case TPlayWaveResult::NoPlayer:
            // exchange returns the former value, so only the first caller sees false and writes
            // the line.
            if (!reportedSilence.exchange(true))
                WriteLogLine(true, "Alarm", 1001,
                             "No sound player (paplay, pw-play or aplay) found: alarms stay silent");
            break;
        case TPlayWaveResult::Failed:
            if (!reportedFailure.exchange(true))
                WriteLogLine(true, "Alarm", 1002,
                             "The sound player " + WavePlayerProgram() + " could not play " + ShownFileName(fileName) +
                                 ": alarms may stay silent");
            break;
        default:
            break;
    }
}

std::string AlarmSoundFile(int kind) {
    static constexpr const char* kFiles[kAlarmKindCount] = {"alarmHH.wav", "alarmHI.wav", "alarmLO.wav",
                                                            "alarmLL.wav"};
    // The kind is used as an index unchecked and must lie in 0 to kAlarmKindCount - 1.
    const std::string name = kFiles[kind];
    std::error_code error;
    if (!ExeDir.empty() && std::filesystem::exists(ExeDir + "/" + name, error)) return ExeDir + "/" + name;
    return name;
}

void PlayPendingAlarmSounds(const std::function<void(const std::string&)>& play) {
    for (int kind = 0; kind < kAlarmKindCount; ++kind) {
        // Checked again before each kind, so switching the sound off during a round takes effect
        // after the current wave; kinds not yet played stay pending.
        if (!AlarmSoundOn) return;
        if (!AlarmSoundPending[static_cast<size_t>(kind)]) continue;
        play(AlarmSoundFile(kind));
        AlarmSoundPending[static_cast<size_t>(kind)] = false;
    }
}

void StartAlarmThreads() {
    TAlarmThreads& threads = Threads();
    std::lock_guard lock(threads.Mutex);
    if (!threads.Sound)
        threads.Sound = std::make_unique<TAlarmPeriodicThread>(kSoundPeriod,
                                                               [] { PlayPendingAlarmSounds(PlayAlarmWave); });
    if (!threads.Log) threads.Log = std::make_unique<TAlarmPeriodicThread>(kFlushPeriod, FlushAlarmBuffers);
    threads.Sound->Start();
    threads.Log->Start();
}

void StopAlarmThreads() {
    TAlarmThreads& threads = Threads();
    std::lock_guard lock(threads.Mutex);
    // Destroying the objects joins their threads, so the final flush below cannot overlap one made
    // by the log thread.
    threads.Sound.reset();
    threads.Log.reset();
    // The alarms still in the live list would otherwise never reach a log.
    BufferAlarmRows(AlarmGrid().TakeAlarmRows(), kAlarmFolder);
    FlushAlarmBuffers();
}

bool AlarmThreadsRunning() {
    TAlarmThreads& threads = Threads();
    std::lock_guard lock(threads.Mutex);
    return threads.Sound && threads.Sound->Running() && threads.Log && threads.Log->Running();
}

// The file names move into the thread's closure, but the grid is held by reference and must
// outlive the thread. The callback must not destroy this object, since the thread would then join
// itself.
TAlarmFileOpenThread::TAlarmFileOpenThread(std::vector<std::string> fileNames, TAlarmGrid& grid,
                                           std::function<void(TAlarmHistoryLoad)> done)
    : thread_([fileNames = std::move(fileNames), &grid, done = std::move(done)] {
          TAlarmHistoryLoad load = LoadAlarmHistoryFiles(fileNames, grid);
          if (done) done(std::move(load));
      }) {}

TAlarmFileOpenThread::~TAlarmFileOpenThread() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace qor
