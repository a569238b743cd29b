#pragma once
// The recording server's named shared memory as the client maps it: the 200-byte status map that announces
// the newest block of ring frames, and one ring of frames per connection ("ConnectionFileMapStr" + number).
// The live copy of the online cycle and the mimic screens read them.
//
// The ring views are kept per connection index 1..100. Mapping, reading and releasing happen on different
// threads (the copy thread and the mimic readers map and read, the GUI thread releases them when the
// configuration changes), so the table is guarded: readers hold LockConnectionMaps() for as long as they
// use a view, and ReleaseConnectionFileMaps() waits for them.
#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>

namespace qor {

inline constexpr const char* kServerStatusMapName = "Relvex_qorServer_QORClient_Zentorq_FileMap";
inline constexpr const char* kConnectionMapPrefix = "ConnectionFileMapStr";
inline constexpr size_t kServerStatusMapBytes = 200;
inline constexpr int kMaxMappedConnections = 100;

// "ConnectionFileMapStr" followed by the decimal number.
std::string ConnectionMapName(int32_t connectionNumber);

// The newest announced block: the ring index of its first frame and the second double word, whose high
// 16 bits are the block's frame count.
struct TServerRingStatus {
    int32_t Index = 0;
    uint32_t Info = 0;
    // The frame count of the block (a stored count below 1 counts as 1).
    int32_t frameCount() const { return (Info >> 16) == 0 ? 1 : static_cast<int32_t>(Info >> 16); }
};

// Creates or opens the status map; true when it is mapped (also when it was mapped before).
bool OpenServerFileMap();
bool ServerFileMapOpen();
// Reads the first two double words, each with one aligned 4-byte access; false when the map is not open.
bool ReadServerRingStatus(TServerRingStatus& status);
// Releases the status map (program end).
void CloseServerFileMap();

// Creates or opens the ring of connection index 1..100 of the round's configuration with RingFrameBytes x
// SamplesPerMap bytes; true when a view exists afterwards. Does nothing for an index whose view is that
// ring; a view made for another connection or size at the index is replaced.
bool OpenConnectionFileMap(int32_t connectionIndex);
// Unmaps every ring view (configuration switch, program end).
void ReleaseConnectionFileMaps();

// A read lock on the ring table: views handed out below stay valid while it is held.
std::shared_lock<std::shared_mutex> LockConnectionMaps();

// The ring view of a connection index, its size and the number of the connection it was mapped for;
// nullptr / 0 when not mapped. Call under the lock. Threads may map an index for different configurations
// (each its round's), so a reader takes a view only when it is the ring of its own connection.
struct TRingView {
    const uint8_t* Data = nullptr;
    size_t Bytes = 0;
    int32_t ConnectionNumber = 0;
};
TRingView ConnectionMapView(int32_t connectionIndex);

}  // namespace qor
