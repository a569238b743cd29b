#include "model/ServerFileMaps.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "model/ConfigurationSnapshot.h"
#include "model/LogWriter.h"
#include "platform/SharedMemory.h"

namespace qor {

namespace {

constexpr const char* kMapsLogTag = "ServerFileMaps";

std::mutex statusMutex;
std::unique_ptr<TSharedMemory> statusMap;
std::atomic<const uint8_t*> statusView{nullptr};

std::shared_mutex ringMutex;
std::array<std::unique_ptr<TSharedMemory>, kMaxMappedConnections + 1> ringMaps;
std::array<int32_t, kMaxMappedConnections + 1> ringNumbers{};  // the connection each ring was mapped for

}  // namespace

std::string ConnectionMapName(int32_t connectionNumber) {
    return kConnectionMapPrefix + std::to_string(connectionNumber);
}

bool OpenServerFileMap() {
    std::lock_guard lock(statusMutex);
    if (statusMap) return true;
    std::string error;
    statusMap = TSharedMemory::createOrOpen(kServerStatusMapName, kServerStatusMapBytes, &error);
    if (!statusMap) {
        WriteLogLine(true, kMapsLogTag, 1, error);
        return false;
    }
    statusView = statusMap->data();
    return true;
}

bool ServerFileMapOpen() {
    return statusView.load() != nullptr;
}

bool ReadServerRingStatus(TServerRingStatus& status) {
    const uint8_t* view = statusView.load();
    if (view == nullptr) return false;
    // The server writes both words while we read: each is taken in one aligned access, the pair may come
    // from two publications.
    status.Index = std::atomic_ref<const int32_t>(*reinterpret_cast<const int32_t*>(view))
                       .load(std::memory_order_acquire);
    status.Info = std::atomic_ref<const uint32_t>(*reinterpret_cast<const uint32_t*>(view + 4))
                      .load(std::memory_order_acquire);
    return true;
}

void CloseServerFileMap() {
    std::lock_guard lock(statusMutex);
    statusView = nullptr;
    statusMap.reset();
}

bool OpenConnectionFileMap(int32_t connectionIndex) {
    if (connectionIndex < 1 || connectionIndex > kMaxMappedConnections) return false;
    const TConfigurationRound configuration;
    const TConnection* connection = ConfiguredConnection(*configuration, connectionIndex);
    if (connection == nullptr) return false;
    const std::string name = ConnectionMapName(connection->Number);
    const size_t bytes = static_cast<size_t>(connection->RingFrameBytes) *
                         static_cast<size_t>(std::max(configuration->SamplesPerMap, 0));
    // A view stays while it is the ring this configuration asks for at that index; one made for another
    // configuration (another connection there, another ring size) is replaced.
    const auto wanted = [&](const std::unique_ptr<TSharedMemory>& map) {
        return map && map->name() == name && map->size() == bytes;
    };
    {
        std::shared_lock lock(ringMutex);
        if (wanted(ringMaps[connectionIndex])) return true;
    }
    if (bytes == 0) return false;
    std::unique_lock lock(ringMutex);
    if (wanted(ringMaps[connectionIndex])) return true;
    ringMaps[connectionIndex].reset();
    std::string error;
    ringMaps[connectionIndex] = TSharedMemory::createOrOpen(name, bytes, &error);
    ringNumbers[connectionIndex] = connection->Number;
    if (!ringMaps[connectionIndex]) {
        WriteLogLine(true, kMapsLogTag, 2, error);
        return false;
    }
    return true;
}

void ReleaseConnectionFileMaps() {
    std::unique_lock lock(ringMutex);
    for (auto& map : ringMaps) map.reset();
}

std::shared_lock<std::shared_mutex> LockConnectionMaps() {
    return std::shared_lock(ringMutex);
}

TRingView ConnectionMapView(int32_t connectionIndex) {
    if (connectionIndex < 1 || connectionIndex > kMaxMappedConnections || !ringMaps[connectionIndex])
        return {};
    return {ringMaps[connectionIndex]->data(), ringMaps[connectionIndex]->size(),
            ringNumbers[connectionIndex]};
}

}  // namespace qor
