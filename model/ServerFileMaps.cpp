#include "model/ServerFileMaps.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "model/ConditionLog.h"
#include "model/ConfigurationSnapshot.h"
#include "model/LogWriter.h"
#include "model/Systems.h"
#include "platform/SharedMemory.h"

namespace qor {

namespace {

constexpr const char* kMapsLogTag = "ServerFileMaps";
constexpr int32_t kCodeStatusMap = 1;
constexpr int32_t kCodeRing = 2;
constexpr int32_t kCodeRingSize = 3;
constexpr int32_t kCodeMadeAnew = 4;

TConditionLog& MapLog() {
    static TConditionLog log(kMapsLogTag);
    return log;
}

std::shared_mutex statusMutex;
std::unique_ptr<TSharedMemory> statusMap;
std::atomic<bool> statusOpen{false};

// One ring view and what it was mapped for.
struct TRingMap {
    std::unique_ptr<TSharedMemory> Map;
    int32_t Number = 0;
    size_t FrameBytes = 0;  // RingFrameBytes of the configuration it was mapped for
    size_t Bytes = 0;       // RingFrameBytes x SamplesPerMap of that configuration
    bool Readable = false;  // the object has that size: its frames have the configuration's layout
};
std::shared_mutex ringMutex;
std::array<TRingMap, kMaxMappedConnections + 1> ringMaps;

std::mutex handlerMutex;
std::function<void()> changeHandler;
std::function<void()> refusalHandler;

// The objects refused, by name, with the reason of each; the refusal shown is the first one's.
std::mutex refusalMutex;
std::vector<std::pair<std::string, TServerMapRefusal>> refusals;

TServerMapRefusal RefusalOf(const std::string& error) {
    TServerMapRefusal refusal;
    if (error.find(kSharedMemoryNotTrusted) != std::string::npos) {
        refusal.Kind = TMapRefusal::Untrusted;
    } else {
        refusal.Kind = TMapRefusal::Failed;
        const size_t colon = error.rfind(": ");
        refusal.Detail = colon == std::string::npos ? error : error.substr(colon + 2);
    }
    return refusal;
}

TServerMapRefusal FirstRefusal() {
    return refusals.empty() ? TServerMapRefusal{} : refusals.front().second;
}

void NotifyRefusalChange() {
    std::function<void()> handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = refusalHandler;
    }
    if (handler) handler();
}

// The object could not be mapped (error from TSharedMemory), or it maps again (empty error).
void NoteMapOutcome(const std::string& name, const std::string& error) {
    bool changed = false;
    {
        std::lock_guard lock(refusalMutex);
        const TServerMapRefusal before = FirstRefusal();
        const auto found = std::find_if(refusals.begin(), refusals.end(),
                                        [&](const auto& refused) { return refused.first == name; });
        if (error.empty()) {
            if (found != refusals.end()) refusals.erase(found);
        } else if (found == refusals.end()) {
            refusals.emplace_back(name, RefusalOf(error));
        } else {
            found->second = RefusalOf(error);
        }
        changed = !(FirstRefusal() == before);
    }
    if (changed) NotifyRefusalChange();
}

// Lets a map go. The client never writes into the server's maps: one that it made itself and that now
// holds a byte other than zero was taken over by a server (which need not take our lock), and stays for it.
void LetGo(std::unique_ptr<TSharedMemory>& map) {
    if (map && map->created()) {
        const uint8_t* bytes = map->data();
        const size_t size = map->size();
        bool written = false;
        if (!ReadMapped(
                [&] { written = std::any_of(bytes, bytes + size, [](uint8_t b) { return b != 0; }); }))
            written = true;  // cut under us: someone else works with it
        if (written) map->keepName();
    }
    map.reset();
}

void LetGo(TRingMap& ring) {
    LetGo(ring.Map);
    ring = TRingMap{};
}

// The bytes of a connection's ring in a configuration: RingFrameBytes x SamplesPerMap.
size_t RingBytesOf(const TConfiguration& configuration, const TConnection& connection) {
    return static_cast<size_t>(connection.RingFrameBytes) *
           static_cast<size_t>(std::max(configuration.SamplesPerMap, 0));
}

// Whether the status map mapped is no longer the one its name stands for: a server that ended or was killed
// and started anew made its objects anew, and the watch has not followed it yet (FollowServerFileMap).
bool StatusMapLeftBehind() {
    std::shared_lock lock(statusMutex);
    return statusMap && statusMap->check().Name != TSharedMemory::TCheck::TName::Same;
}

// Whether the ring's object, now `objectBytes` long, holds frames of the layout the view was mapped for: a
// ring of that layout is RingFrameBytes x SamplesPerMap bytes long, and an object of another size holds the
// frames of another layout (a run's before, left by a killed server or kept by a server started anew that has
// not resized it yet, or one a server resized it for). The view is read only while the sizes agree; the
// condition is logged once, when it begins. True when it was logged now.
bool NoteRingSize(TRingMap& ring, const std::string& name, size_t objectBytes) {
    ring.Readable = objectBytes == ring.Bytes;
    if (ring.Readable) {
        MapLog().clear(name);
        return false;
    }
    return MapLog().report(name, kCodeRingSize,
                           name + " holds " + std::to_string(objectBytes) + " bytes, " +
                               std::to_string(ring.Bytes) +
                               " in the layout of the configuration; not read until its size or the "
                               "configuration fits again");
}

// Checks an existing view against its object; true when the server changed something worth telling.
// A ring made anew is mapped again only once the status map of its run is: until then the announcements read
// are those of the run before, whose frames the view of its ring holds.
bool RecheckRing(TRingMap& ring, const std::string& name) {
    bool changed = false;
    TSharedMemory::TCheck check = ring.Map->check();
    if (check.Name == TSharedMemory::TCheck::TName::Replaced && !StatusMapLeftBehind()) {
        std::string error;
        std::unique_ptr<TSharedMemory> fresh = TSharedMemory::openExisting(name, ring.Bytes, &error);
        NoteMapOutcome(name, error);
        if (!fresh) {
            ring.Readable = false;
            return MapLog().report(name, kCodeRing, error);
        }
        WriteLogLine(true, kMapsLogTag, kCodeMadeAnew, name + " was made anew by the server; mapped again");
        ring.Map = std::move(fresh);
        check = ring.Map->check();
        changed = true;
    }
    changed |= NoteRingSize(ring, name, check.Readable ? check.Bytes : 0);
    return changed;
}

}  // namespace

void NotifyServerMapChange() {
    std::function<void()> handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = changeHandler;
    }
    if (handler) handler();
}

std::string ConnectionMapName(int32_t connectionNumber) {
    return kConnectionMapPrefix + std::to_string(connectionNumber);
}

bool OpenServerFileMap() {
    std::unique_lock lock(statusMutex);
    if (statusMap) return true;
    std::string error;
    statusMap = TSharedMemory::createOrOpen(kServerStatusMapName, kServerStatusMapBytes, &error);
    NoteMapOutcome(kServerStatusMapName, error);
    if (!statusMap) {
        MapLog().report(kServerStatusMapName, kCodeStatusMap, error);
        return false;
    }
    MapLog().clear(kServerStatusMapName);
    statusOpen = true;
    return true;
}

bool ServerFileMapOpen() {
    return statusOpen.load();
}

bool ReadServerRingStatus(TServerRingStatus& status) {
    std::shared_lock lock(statusMutex);
    if (!statusMap) return false;
    const uint8_t* view = statusMap->data();
    int32_t index = 0;
    uint32_t info = 0;
    // The server writes both words while we read: each is taken in one aligned access, the pair may come
    // from two publications.
    const bool read = ReadMapped([&] {
        index = std::atomic_ref<const int32_t>(*reinterpret_cast<const int32_t*>(view))
                    .load(std::memory_order_acquire);
        info = std::atomic_ref<const uint32_t>(*reinterpret_cast<const uint32_t*>(view + 4))
                   .load(std::memory_order_acquire);
    });
    if (!read) return false;
    status.Index = index;
    status.Info = info;
    return true;
}

bool ServerFileMapMadeAnew() {
    std::shared_lock lock(statusMutex);
    return statusMap && statusMap->check().Name == TSharedMemory::TCheck::TName::Replaced;
}

bool FollowServerFileMap() {
    {
        std::shared_lock lock(statusMutex);
        if (!statusMap) return false;
        const TSharedMemory::TCheck check = statusMap->check();
        if (!check.Readable)
            MapLog().report(kServerStatusMapName, kCodeStatusMap,
                            std::string(kServerStatusMapName) + " holds " + std::to_string(check.Bytes) +
                                " bytes; its announcements are not read");
        else if (check.Name != TSharedMemory::TCheck::TName::Replaced)
            MapLog().clear(kServerStatusMapName);
        if (check.Name != TSharedMemory::TCheck::TName::Replaced) return false;
    }
    std::string error;
    std::unique_ptr<TSharedMemory> fresh =
        TSharedMemory::openExisting(kServerStatusMapName, kServerStatusMapBytes, &error);
    NoteMapOutcome(kServerStatusMapName, error);
    if (!fresh) {
        MapLog().report(kServerStatusMapName, kCodeStatusMap, error);
        return false;
    }
    {
        std::unique_lock lock(statusMutex);
        if (!statusMap) return false;  // closed meanwhile
        statusMap = std::move(fresh);
    }
    MapLog().clear(kServerStatusMapName);
    WriteLogLine(true, kMapsLogTag, kCodeMadeAnew,
                 std::string(kServerStatusMapName) + " was made anew by the server; mapped again");
    NotifyServerMapChange();
    return true;
}

void CloseServerFileMap() {
    std::unique_lock lock(statusMutex);
    statusOpen = false;
    LetGo(statusMap);
}

bool OpenConnectionFileMap(int32_t connectionIndex) {
    if (connectionIndex < 1 || connectionIndex > kMaxMappedConnections) return false;
    const TConfigurationRound configuration;
    const TConnection* configured = ConfiguredConnection(*configuration, connectionIndex);
    if (configured == nullptr) return false;
    const TConnection& connection = *configured;
    const size_t frameBytes = static_cast<size_t>(connection.RingFrameBytes);
    const size_t bytes = RingBytesOf(*configuration, connection);
    if (bytes == 0) return false;
    const std::string name = ConnectionMapName(connection.Number);
    bool changed = false;
    bool readable = false;
    {
        std::unique_lock lock(ringMutex);
        TRingMap& ring = ringMaps[connectionIndex];
        // A view made for another configuration is let go: the new one is mapped with the new layout.
        if (ring.Map &&
            (ring.Number != connection.Number || ring.FrameBytes != frameBytes || ring.Bytes != bytes))
            LetGo(ring);
        if (ring.Map) {
            changed = RecheckRing(ring, name);
        } else if (StatusMapLeftBehind()) {
            // The name stands for the ring of a run whose status map is not followed yet: the announcements
            // read are those of the run before, which name no frame of that ring.
            return false;
        } else {
            std::string error;
            std::unique_ptr<TSharedMemory> map = TSharedMemory::createOrOpen(name, bytes, &error);
            NoteMapOutcome(name, error);
            if (!map) {
                MapLog().report(name, kCodeRing, error);
                return false;
            }
            MapLog().clear(name);
            const size_t objectBytes = map->objectBytes();
            ring.Map = std::move(map);
            ring.Number = connection.Number;
            ring.FrameBytes = frameBytes;
            ring.Bytes = bytes;
            // A configuration loaded anew is mapped on an object that may still have another layout's size:
            // read once the server sized it for this one (a server that will not, one started anew without
            // shared memory over a killed run's objects, leaves them unread).
            NoteRingSize(ring, name, objectBytes);
        }
        readable = ring.Readable;
    }
    if (changed) NotifyServerMapChange();
    return readable;
}

void ReleaseConnectionFileMaps() {
    std::unique_lock lock(ringMutex);
    for (TRingMap& ring : ringMaps) LetGo(ring);
    MapLog().clearAll();  // what the next configuration finds is logged afresh
    bool changed = false;
    {
        std::lock_guard refusalLock(refusalMutex);
        const TServerMapRefusal before = FirstRefusal();
        std::erase_if(refusals, [](const auto& refused) { return refused.first != kServerStatusMapName; });
        changed = !(FirstRefusal() == before);
    }
    if (changed) NotifyRefusalChange();
}

TServerMapRefusal ServerMapRefusal() {
    std::lock_guard lock(refusalMutex);
    return FirstRefusal();
}

void SetServerMapRefusalHandler(std::function<void()> handler) {
    std::lock_guard lock(handlerMutex);
    refusalHandler = std::move(handler);
}

void SetServerMapChangeHandler(std::function<void()> handler) {
    std::lock_guard lock(handlerMutex);
    changeHandler = std::move(handler);
}

std::shared_lock<std::shared_mutex> LockConnectionMaps() {
    return std::shared_lock(ringMutex);
}

TRingView RingViewFor(const TConfiguration& configuration, int32_t connectionIndex) {
    if (connectionIndex < 1 || connectionIndex > kMaxMappedConnections) return {};
    const TConnection* connection = ConfiguredConnection(configuration, connectionIndex);
    if (connection == nullptr) return {};
    const TRingMap& ring = ringMaps[connectionIndex];
    if (!ring.Map || !ring.Readable || ring.Number != connection->Number ||
        ring.FrameBytes != static_cast<size_t>(connection->RingFrameBytes) ||
        ring.Bytes != RingBytesOf(configuration, *connection))
        return {};
    return {ring.Map->data(), ring.Map->size(), ring.Number};
}

}  // namespace qor
