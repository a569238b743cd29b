#pragma once
// The recording side of the monitor files: the feeder reads every monitor request file in the server folder,
// samples the requested channels from the frames that a data-file writer records, and writes, about every
// 1.3 s, one monitor data file per requesting client (online/MonitorFiles.h has both layouts).
//
// Two threads share it. The thread that feeds frames to the writer calls FeedMonitors for every data frame
// (DataFileWriter's FeedMonitorsHook); it collects the samples and, at the first frame of a new time step
// once 1.296 s have passed, builds one output block per active monitor. A worker thread, woken after each
// build, scans the request files and writes the blocks. The monitor list, the sample buffers, the output
// blocks and the configuration the plans were made with (the one published at the scan) are guarded by one
// lock; the worker reads the request files and writes the data files outside it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/ConfigurationSnapshot.h"
#include "online/MonitorFiles.h"
#include "online/OnlineBlock.h"

namespace qor {

// One monitor subscription: a request file's entries; an empty name marks a free entry.
struct TMon {
    std::string name;             // the request file's name before the first ".", lower-case
    bool active = false;          // its request file was read successfully in the last scan
    std::vector<TMonItem> items;  // flag: still requested
    uint32_t lastCounter = 0;     // block counter of its last block
};

// One channel's samples collected since the last block.
struct TVarBuffer {
    TOnlineItemKey head;
    int32_t count = 0;
    std::vector<uint8_t> values;
    std::vector<uint8_t> times;
};

class TMonitorFeeder {
public:
    ~TMonitorFeeder();

    // The folder whose request files are served and whose monitor data files are written (a Windows text);
    // ServerDir when none was set before the first build.
    void SetServerFolder(const std::string& folder);

    // One data frame of connection row connectionIndex (a ring frame: time stamp at byte 6, values at the
    // channels' frame positions).
    void FeedMonitors(int32_t connectionIndex, const uint8_t* frame, int32_t length);
    void CollectMonitorSamples(int32_t connectionIndex, const uint8_t* frame, int32_t length);
    // One output block per active monitor from the samples collected; the collection starts again.
    void BuildMonitorData();
    // Reads every request file into the monitor list.
    void ScanMonitorFiles();
    // Scans, then writes every monitor's newest block to its data file (rewritten in place from offset 0).
    void WriteMonitorFiles();

    // Ends the worker thread and closes the data files (program end).
    void Stop();

    std::vector<TMon> Monitors() const;

private:
    struct TPlanned {
        int16_t channel = 0;
        uint8_t kind = 0;
    };
    void StartWorker();
    void RebuildPlansLocked();
    std::string Folder() const;

    mutable std::mutex mutex_;
    std::string folder_;
    bool folderSet_ = false;
    std::vector<TMon> monitors_;
    std::vector<std::vector<TVarBuffer>> buffers_;  // [connection index][channel]
    std::vector<std::vector<TPlanned>> plans_;      // per connection index: each requested channel once
    TConfigurationSnapshot configuration_;          // the configuration the plans were made with
    // Output blocks by monitor name. A block handed to the worker is swapped with the worker's last written
    // one, so both keep their memory from block to block (large blocks are not allocated anew each time).
    struct TOutputBlock {
        std::vector<uint8_t> bytes;
        bool fresh = false;  // built and not yet handed to the worker
    };
    std::map<std::string, TOutputBlock> blocks_;

    // Frame timing of the feeding thread.
    bool previousFromFirst_ = false;
    std::chrono::steady_clock::time_point lastBuild_{};

    // Worker.
    std::thread worker_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    std::mutex writeMutex_;                 // one WriteMonitorFiles at a time
    std::map<std::string, int> dataFiles_;  // monitor name -> open data file (under writeMutex_)
    std::map<std::string, std::vector<uint8_t>> written_;  // monitor name -> block being written (same)
};

// The feeder of this process and the function for DataFileWriter's FeedMonitorsHook.
TMonitorFeeder& MonitorFeeder();
void FeedMonitors(int32_t connectionIndex, const uint8_t* frame, int32_t length);

}  // namespace qor
