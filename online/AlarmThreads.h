#pragma once
// The alarm window's worker threads. The sound thread plays one wave file per pending alarm kind every
// 100 ms while the sound is on; the log thread appends the queued log entries every 3 s. Both are started
// by the window's first showing and run until StopAlarmThreads (program end), which also logs the alarms
// still in the live list. A history thread loads chosen log files into the history list, one per request.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/AlarmGrid.h"
#include "online/AlarmHistory.h"

namespace qor {

// A thread that runs a step, then waits a period or until it is stopped.
class TAlarmPeriodicThread {
public:
    TAlarmPeriodicThread(std::chrono::milliseconds period, std::function<void()> step);
    ~TAlarmPeriodicThread();
    TAlarmPeriodicThread(const TAlarmPeriodicThread&) = delete;
    TAlarmPeriodicThread& operator=(const TAlarmPeriodicThread&) = delete;

    void Start();  // once; later calls do nothing
    void Stop();   // ends the wait at once and joins
    bool Running() const { return thread_.joinable(); }

private:
    void Execute();

    std::chrono::milliseconds period_;
    std::function<void()> step_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// The sound file of a kind ("alarmHH.wav" ...), looked up in the program folder, then the current folder.
std::string AlarmSoundFile(int kind);
// Plays one alarm sound to its end. A machine without a sound player, and a player that fails, are each
// written to the log once per run.
void PlayAlarmWave(const std::string& fileName);
// One round of the sound thread: while AlarmSoundOn, each pending kind in the order HH, HI, LO, LL plays
// its sound through `play` and is cleared.
void PlayPendingAlarmSounds(const std::function<void(const std::string&)>& play);

// Starts the sound and log threads when they do not run yet.
void StartAlarmThreads();
// Ends both; the rows of the live list join the queue, and everything queued is appended to the logs.
void StopAlarmThreads();
bool AlarmThreadsRunning();

// One history request: loads the files into the list on its own thread, then calls done (on that thread)
// with what was loaded and refused. The object joins the thread when it ends.
class TAlarmFileOpenThread {
public:
    TAlarmFileOpenThread(std::vector<std::string> fileNames, TAlarmGrid& grid,
                         std::function<void(TAlarmHistoryLoad)> done);
    ~TAlarmFileOpenThread();
    TAlarmFileOpenThread(const TAlarmFileOpenThread&) = delete;
    TAlarmFileOpenThread& operator=(const TAlarmFileOpenThread&) = delete;

private:
    std::thread thread_;
};

}  // namespace qor
