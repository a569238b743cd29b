/*
 * Samples the requested channels out of recorded frames and turns them into scrambled blocks that
 * a worker thread writes to disk. On the feeding thread a frame may first end the running round,
 * whose samples become blocks while the worker is woken; the frame itself is then sampled into the
 * emptied buffers. The worker rescans the request files, rebuilds the sampling plans, takes the
 * fresh blocks under mutex_ and writes them after releasing it. Until a scan has made plans,
 * nothing is sampled and no block is built. Where both locks are held, writeMutex_ is taken before
 * mutex_, an order that new code has to keep.
 */
#include "online/MonitorFeeder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "model/ConfigurationSnapshot.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "online/OnlineKeystream.h"
#include "platform/ByteLayout.h"
#include "platform/FileWriter.h"
#include "platform/PlatformPaths.h"
#include "platform/ReadOpening.h"

namespace qor {

namespace {

constexpr size_t kFrameTimeOffset = 6;
constexpr size_t kFrameTimeBytes = 8;

// An empty folder stays empty, and a slash of either kind at the end is kept, so no second
// separator is added.
std::string JoinFolder(const std::string& folder) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
    return folder + "\\";
}

// Changes A to Z alone and does not depend on the locale, so ABC.MON and abc.mon lead to the same
// monitor name.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The connection test of every item: its index within the table, its number that connection's, its
// channel within that connection's channels.
const TChannelRecord* ServedChannel(const TConfiguration& configuration, const TMonItem& item) {
    const TChannelRecord* channel = ConfiguredChannel(configuration, item.tag, item.No);
    // After a configuration change the index may belong to another connection; comparing the
    // number keeps that one's channel from being served for the old request.
    if (channel == nullptr || configuration.Connections[item.tag].Number != item.port) return nullptr;
    return channel;
}

// The flag is left out of the comparison: it tells whether an entry is still requested, not which
// channel it means.
bool SameEntry(const TMonItem& a, const TMonItem& b) {
    return a.port == b.port && a.tag == b.tag && a.AI_DI == b.AI_DI && a.No == b.No;
}

// One decoded request file on its way from the folder scan to the merge; its items are never
// empty.
struct TRequest {
    std::string name;
    std::vector<TMonItem> items;
};

}  // namespace

// Destroying a std::thread that is still joinable would terminate the program, so the worker is
// joined first.
TMonitorFeeder::~TMonitorFeeder() {
    Stop();
}

void TMonitorFeeder::SetServerFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    folder_ = folder;
    // Keeps StartWorker from putting ServerDir in its place, even when the folder set here is
    // empty.
    folderSet_ = true;
}

// Returns a copy, because the scan goes on using the folder after the lock is released.
std::string TMonitorFeeder::Folder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return folder_;
}

// The copy lets a caller walk the list while the worker changes the original.
std::vector<TMon> TMonitorFeeder::Monitors() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return monitors_;
}

// A failure on this path ends as a log line and does not travel on into the code that passes the
// frame.
void TMonitorFeeder::FeedMonitors(int32_t connectionIndex, const uint8_t* frame, int32_t length) {
    try {
        const bool first = connectionIndex == 1;
        // With a single connection there is never a change from another one, so each of its frames
        // counts as the start of a step.
        if (ConnectionCount == 1) previousFromFirst_ = false;
        const auto now = std::chrono::steady_clock::now();
        // A round ends where connection 1 follows another connection, so a block is not cut
        // between the rows of one step. With frames from 1, 2, 3, 1 the last one qualifies; with
        // 1, 1 and several connections the second does not.
        if (first && !previousFromFirst_ && now - lastBuild_ > kMonitorBuildInterval) {
            BuildMonitorData();
            lastBuild_ = now;
            // Does nothing while the worker runs; after a Stop the next build starts it again.
            StartWorker();
            {
                // The flag is set under the lock, or the worker could test it, miss the change and
                // then sleep through the wake.
                std::lock_guard<std::mutex> lock(mutex_);
                requested_ = true;
            }
            wake_.notify_one();
        }
        previousFromFirst_ = first;
        // Comes after the build, so the frame that opens a step goes into the next block.
        CollectMonitorSamples(connectionIndex, frame, length);
    } catch (const std::exception& error) {
        WriteLogLine(true, "sData", 2100, error.what());
    }
}

void TMonitorFeeder::CollectMonitorSamples(int32_t r, const uint8_t* frame, int32_t length) {
    // A frame shorter than 6 + 8 = 14 bytes holds no complete time stamp and is left out.
    if (frame == nullptr || length < static_cast<int32_t>(kFrameTimeOffset + kFrameTimeBytes)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const TConnection* fed = configuration_ ? ConfiguredConnection(*configuration_, r) : nullptr;
    if (fed == nullptr || static_cast<size_t>(r) >= plans_.size()) return;
    const TConnection& connection = *fed;
    const uint8_t* time = frame + kFrameTimeOffset;
    for (const TPlanned& planned : plans_[r]) {
        if (static_cast<size_t>(planned.channel) >= buffers_[r].size() ||
            static_cast<size_t>(planned.channel) >= connection.Channels.size())
            continue;
        const TChannelRecord& channel = connection.Channels[planned.channel];
        const size_t width = planned.kind == kValueKindText ? channel.Len : 4;
        // A bit occupies one byte of the frame but four in the block. In a frame of 100 bytes a
        // bit at position 99 is therefore taken, while a four-byte value there is skipped.
        const size_t readBytes = planned.kind == kValueKindBit ? 1 : width;
        // A value is only read where it lies inside the frame.
        if (channel.FramePosition < 0 ||
            static_cast<size_t>(channel.FramePosition) + readBytes > static_cast<size_t>(length))
            continue;
        TVarBuffer& buffer = buffers_[r][planned.channel];
        // Set anew with every sample, so the head follows the connection number and kind of the
        // plan in force.
        buffer.head = {connection.Number, static_cast<int16_t>(r), planned.kind, planned.channel};
        const uint8_t* source = frame + channel.FramePosition;
        if (planned.kind == kValueKindBit) {
            uint8_t value[4];
            // Bits are stored as the float 1.0 or 0.0. The low three bits of BitNumber choose the
            // place within the byte: 11 & 7 is 3, which tests the mask 8.
            putLE<float>(value, 0, (*source & (1u << (channel.BitNumber & 7))) != 0 ? 1.0f : 0.0f);
            buffer.values.insert(buffer.values.end(), value, value + 4);
        } else {
            buffer.values.insert(buffer.values.end(), source, source + width);
        }
        // Each sample adds exactly one time stamp, so times holds 8 * count bytes and both lists
        // keep the same order.
        buffer.times.insert(buffer.times.end(), time, time + kFrameTimeBytes);
        ++buffer.count;
    }
}

// A block that the worker has not taken yet is overwritten by the newer one, so blocks do not pile
// up behind a slow disk.
void TMonitorFeeder::BuildMonitorData() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (TMon& monitor : monitors_) {
        if (!monitor.active || monitor.name.empty()) continue;
        // The items are appended behind room for the file's head, and the whole is scrambled in place.
        std::vector<uint8_t>& image = blocks_[monitor.name].bytes;
        image.assign(kMonitorDataHeadBytes, 0);
        for (const TMonItem& item : monitor.items) {
            if (item.flag == 0 || !configuration_ || ServedChannel(*configuration_, item) == nullptr)
                continue;
            if (static_cast<size_t>(item.tag) >= buffers_.size() ||
                static_cast<size_t>(item.No) >= buffers_[item.tag].size())
                continue;
            const TVarBuffer& buffer = buffers_[item.tag][item.No];
            // A served channel without samples still gets an item with a count of 0. Its key comes
            // from the request, because the buffer's head is not filled before the first sample.
            if (buffer.count == 0) {
                AppendOnlineItem(image, {item.port, item.tag, item.AI_DI, item.No}, 0, nullptr, 0, nullptr,
                                 0);
                continue;
            }
            AppendOnlineItem(image, buffer.head, buffer.count, buffer.values.data(), buffer.values.size(),
                             buffer.times.data(), buffer.times.size());
        }
        // A counter equal to the last one would make the client take the block for the old one.
        uint32_t counter = NewOnlineKeyCounter();
        if (counter == monitor.lastCounter) ++counter;
        monitor.lastCounter = counter;
        const size_t payload = image.size() - kMonitorDataHeadBytes;
        putLE<uint32_t>(image.data(), 0, counter);
        // The length counts the bytes behind the head only. The head itself stays unscrambled,
        // since a reader needs the counter in it to undo the rest.
        putLE<uint32_t>(image.data(), 4, static_cast<uint32_t>(payload) ^ kMonitorLengthMask);
        ScrambleOnline(image.data() + kMonitorDataHeadBytes, payload, counter);
        blocks_[monitor.name].fresh = true;
    }
    // The buffers are emptied only after all monitors are done, as several of them may take their
    // samples from the same one.
    for (std::vector<TVarBuffer>& connection : buffers_) {
        for (TVarBuffer& buffer : connection) {
            buffer.count = 0;
            buffer.values.clear();  // the capacity is kept for the next round
            buffer.times.clear();
        }
    }
}

// Needs mutex_ held by the caller, since the feeding thread reads the plans, buffers and
// configuration under it.
void TMonitorFeeder::RebuildPlansLocked() {
    // The plans are made for the configuration published now, which the samples are then taken with.
    configuration_ = PublishedConfiguration();
    const TConfiguration& configuration = *configuration_;
    // Row 0 stays unused, so 3 connections need 4 rows. The buffers are resized rather than made
    // anew, which keeps the samples taken since the last build; the plans are built from nothing.
    buffers_.resize(static_cast<size_t>(std::max(configuration.ConnectionCount, 0)) + 1);
    plans_.assign(buffers_.size(), {});
    for (size_t r = 1; r < buffers_.size() && r < configuration.Connections.size(); ++r)
        buffers_[r].resize(configuration.Connections[r].Channels.size());
    for (const TMon& monitor : monitors_) {
        if (!monitor.active) continue;
        for (const TMonItem& item : monitor.items) {
            if (item.flag == 0 || ServedChannel(configuration, item) == nullptr) continue;
            std::vector<TPlanned>& plan = plans_[item.tag];
            // Each channel is sampled once per frame however many clients ask for it.
            if (std::none_of(plan.begin(), plan.end(),
                             [&](const TPlanned& p) { return p.channel == item.No; }))
                plan.push_back({item.No, item.AI_DI});
        }
    }
}

// Reads the folder, merges what it found into the monitor list and then drops the monitors whose
// file is gone. A file that is there but does not decode leaves its monitor inactive, with its
// items kept for a later scan.
void TMonitorFeeder::ScanMonitorFiles() {
    // The request files are read without the lock; only the merge below takes it.
    const std::filesystem::path folder = mapWindowsPath(JoinFolder(Folder()) + kMonitorRequestFolder);
    std::vector<TRequest> requests;
    std::set<std::string> present;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error) || LowerAscii(it->path().extension().string()) != ".mon") continue;
        const std::string fileName = it->path().filename().string();
        // The name ends at the first dot: a.b.mon gives a.
        const std::string name = LowerAscii(fileName.substr(0, fileName.find('.')));
        // Noted before the file is opened, so one that cannot be read at this moment still counts
        // as present and its monitor is not dropped.
        present.insert(name);
        std::vector<uint8_t> bytes;
        const TReadOpening request = OpenForReading(it->path().string(), {.MayBeEmpty = true});
        if (!request.opened()) continue;
        bytes.resize(static_cast<size_t>(std::min<uint64_t>(request.Size, kMaxMonitorRequestBytes)));
        int readError = 0;
        // Cut to the number of bytes really read, which may be less than the size told at the
        // opening.
        bytes.resize(ReadOpenedAt(request.Handle, 0, bytes.data(), bytes.size(), readError));
        auto items = DecodeMonitorRequest(bytes.data(), bytes.size());
        if (!items || items->empty()) continue;  // empty, a count of 0 or less, or shorter than its count
        requests.push_back({name, std::move(*items)});
    }

    std::lock_guard<std::mutex> lock(mutex_);
    for (TMon& monitor : monitors_) monitor.active = false;
    for (TRequest& request : requests) {
        auto found = std::find_if(monitors_.begin(), monitors_.end(),
                                  [&](const TMon& m) { return m.name == request.name; });
        if (found == monitors_.end()) {
            // An entry freed by an earlier scan is used again before the list grows.
            found = std::find_if(monitors_.begin(), monitors_.end(),
                                 [](const TMon& m) { return m.name.empty(); });
            if (found == monitors_.end()) found = monitors_.insert(monitors_.end(), TMon{});
            *found = TMon{request.name, false, {}, 0};
        }
        TMon& monitor = *found;
        monitor.active = true;
        // All flags are cleared first and then set for the entries still requested. Items A and B
        // with a request for B and C end as A 0, B 1, C 1; A stays in the list but is no longer
        // served.
        for (TMonItem& item : monitor.items) item.flag = 0;
        for (TMonItem entry : request.items) {
            // Entries without a connection index or channel are not served.
            if (entry.tag <= 0 || entry.No <= 0) continue;
            auto same = std::find_if(monitor.items.begin(), monitor.items.end(),
                                     [&](const TMonItem& item) { return SameEntry(item, entry); });
            if (same != monitor.items.end()) {
                same->flag = 1;
            } else {
                entry.flag = 1;
                monitor.items.push_back(entry);
            }
        }
    }
    for (TMon& monitor : monitors_) {
        if (monitor.name.empty() || present.count(monitor.name) != 0) continue;
        blocks_.erase(monitor.name);
        // The entry is emptied and stays in the list for a later client. WriteMonitorFiles then
        // misses the name and closes the data file.
        monitor = TMon{};
    }
    // Done under the same lock as the merge, so samples are never taken by plans that belong to an
    // older list.
    RebuildPlansLocked();
}

void TMonitorFeeder::WriteMonitorFiles() {
    std::lock_guard<std::mutex> writing(writeMutex_);
    ScanMonitorFiles();
    std::vector<std::pair<std::string, bool>> work;  // every named monitor; whether a new block came
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folder = folder_;
        for (const TMon& monitor : monitors_) {
            if (monitor.name.empty()) continue;
            auto block = blocks_.find(monitor.name);
            const bool fresh = block != blocks_.end() && block->second.fresh;
            if (fresh) {
                // Only this exchange of memory happens under mutex_, so the feeding thread does
                // not wait for the disk.
                std::swap(block->second.bytes, written_[monitor.name]);
                block->second.fresh = false;
            }
            // Monitors without a fresh block are listed as well, or the loop below would close
            // their data files.
            work.emplace_back(monitor.name, fresh);
        }
    }
    // Data files of monitors whose request file vanished are closed.
    const auto listed = [&](const std::string& name) {
        return std::any_of(work.begin(), work.end(), [&](const auto& w) { return w.first == name; });
    };
    for (auto it = dataFiles_.begin(); it != dataFiles_.end();) {
        if (listed(it->first)) {
            ++it;
            continue;
        }
        // Only the handle and the memory are given up; the data file stays in the folder.
        if (it->second >= 0) ::close(it->second);
        written_.erase(it->first);
        it = dataFiles_.erase(it);
    }
    for (const auto& [name, fresh] : work) {
        // Rewritten in place and never truncated, so that readers that keep it open see each block. A
        // failure is told by the writer; a file that could not be opened is tried again with the next block.
        const std::string path = mapWindowsPath(JoinFolder(folder) + name + ".dat");
        // A new name starts with -1, which means not open; a known one yields its handle.
        int& fd = dataFiles_.try_emplace(name, -1).first->second;
        if (fd < 0) fd = OpenFileInPlace(path, TInPlaceOpening::Kept);
        const std::vector<uint8_t>& block = written_[name];
        if (fresh && !block.empty() && fd >= 0) WriteFileAt(fd, path, block.data(), block.size(), 0);
    }
}

void TMonitorFeeder::StartWorker() {
    if (worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!folderSet_) folder_ = ServerDir;
        folderSet_ = true;
        // Cleared here so that a worker started after a Stop does not end at once.
        stopping_ = false;
    }
    worker_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            // The condition is tested before sleeping too, so a request made before the thread got
            // here is not lost.
            wake_.wait(lock, [this] { return requested_ || stopping_; });
            if (stopping_) break;
            // Cleared before the writing, so a build that finishes meanwhile leads to another
            // pass.
            requested_ = false;
            // WriteMonitorFiles locks mutex_ itself, and a std::mutex must not be locked twice by
            // one thread.
            lock.unlock();
            WriteMonitorFiles();
            lock.lock();
        }
    });
}

// The worker is joined before the handles are closed, as it may still be writing to them. A
// pending request is dropped. A second call finds no thread and no files and does nothing.
void TMonitorFeeder::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> writing(writeMutex_);
    for (auto& [name, fd] : dataFiles_)
        if (fd >= 0) ::close(fd);
    dataFiles_.clear();
}

TMonitorFeeder& MonitorFeeder() {
    // Built at the first call, and destroyed at program end, which stops the worker.
    static TMonitorFeeder feeder;
    return feeder;
}

void FeedMonitors(int32_t connectionIndex, const uint8_t* frame, int32_t length) {
    MonitorFeeder().FeedMonitors(connectionIndex, frame, length);
}

}  // namespace qor
