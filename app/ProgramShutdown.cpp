/*
 * Keeps a list of worker stops under a mutex and runs the closing sequence over it. The close
 * first raises the stop flags, then polls the busy flags up to a limit, and only then runs the
 * stops, so that work under way gets a chance to finish first. Saving the server folder is a
 * separate step that finds its ini file by a case-blind search.
 */
#include "app/ProgramShutdown.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "curves/PanelState.h"
#include "curves/statistics/StatGridRows.h"
#include "datasources/CoordinationFlags.h"
#include "model/ClientSettings.h"
#include "model/ProgramFolders.h"
#include "platform/IniFile.h"

namespace qor {

namespace {

struct TWorkerEntry {
    int Id = 0;
    TWorkerStop Stop;
};

std::mutex& workersMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<TWorkerEntry>& workers() {
    static std::vector<TWorkerEntry> list;
    return list;
}

bool AnyCloseBusyFlag() {
    return OnlineReadBusy || RealtimeDrawBusy || ComposeBusy || StatGridFilling;
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

int RegisterWorkerStop(TWorkerStop stop) {
    // Ids start at 1, so 0 can stand for "not registered" and matches no entry.
    static int lastId = 0;
    std::lock_guard<std::mutex> lock(workersMutex());
    workers().push_back({++lastId, std::move(stop)});
    return lastId;
}

void UnregisterWorkerStop(int id) {
    std::lock_guard<std::mutex> lock(workersMutex());
    std::erase_if(workers(), [id](const TWorkerEntry& entry) { return entry.Id == id; });
}

void StopAndJoinWorkers() {
    // The list is moved out under the lock and run without it: a stop may itself register or
    // unregister, which would deadlock on this mutex. A second call finds the list empty.
    std::vector<TWorkerEntry> stopping;
    {
        std::lock_guard<std::mutex> lock(workersMutex());
        stopping.swap(workers());
    }
    for (auto it = stopping.rbegin(); it != stopping.rend(); ++it) {
        if (it->Stop) it->Stop();
    }
}

bool BeginProgramClose(std::chrono::milliseconds limit) {
    ProgramClosing = true;
    StopOnlinePoll = true;
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    bool idle = !AnyCloseBusyFlag();
    while (!idle && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(kCloseWaitStep);
        idle = !AnyCloseBusyFlag();
    }
    // Runs even when the wait gave up; with a limit of 0 the flags are tested just once.
    StopAndJoinWorkers();
    return idle;
}

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
    std::error_code error;
    const std::string wanted = LowerCase(name);
    // A folder that cannot be read sets the error code instead of throwing, and the search ends
    // empty.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) && LowerCase(it->path().filename().string()) == wanted)
            return it->path().string();
    }
    return {};
}

bool SaveSelectedServerFolder() {
    const std::string file = FindFileNoCase(ProgramFolder(), "QORServer.ini");
    if (file.empty()) return false;
    return writePrivateProfileString(file, "Path", "Selected", ServerDir);
}

}  // namespace qor
