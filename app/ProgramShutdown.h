#pragma once
// The steps of closing the main window that need no window: the stop flags, the bounded wait for the busy
// flags, the stopping and joining of the worker threads (before anything they use is freed), and the
// chosen server folder written back into QORServer.ini.
#include <chrono>
#include <functional>
#include <string>

namespace qor {

// A worker thread of the application registers how it is stopped and joined; the close runs every
// registered stop once, the newest first. Returns an id for UnregisterWorkerStop (a worker that ended by
// itself).
using TWorkerStop = std::function<void()>;
int RegisterWorkerStop(TWorkerStop stop);
void UnregisterWorkerStop(int id);
void StopAndJoinWorkers();

inline constexpr std::chrono::milliseconds kCloseWaitLimit{1000};
inline constexpr std::chrono::milliseconds kCloseWaitStep{10};

// Sets ProgramClosing and StopOnlinePoll, waits (10 ms steps, at most `limit`) while an online read, a
// time-stamped drawing or a composition runs, then stops and joins the worker threads. Returns false when
// the wait gave up.
bool BeginProgramClose(std::chrono::milliseconds limit = kCloseWaitLimit);

// Writes ServerDir into the section "Path", key "Selected" of QORServer.ini in the program folder, only when
// that file exists (its name matched without regard to letter case). False when there is none or the write
// failed.
bool SaveSelectedServerFolder();

// The file of that name in the folder, whatever the letter case of its name; empty when there is none.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

}  // namespace qor
