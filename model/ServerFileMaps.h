#pragma once
// The recording server's named shared memory as the client maps it: the 200-byte status map that announces
// the newest block of ring frames, and one ring of frames per connection ("ConnectionFileMapStr" + number).
// The live copy of the online cycle and the mimic screens read them.
//
// The ring views are kept per connection index 1..100. Mapping, reading and releasing happen on different
// threads (the copy thread and the mimic readers map and read, the GUI thread releases them when the
// configuration changes), so the table is guarded: readers hold LockConnectionMaps() for as long as they
// use a view, and ReleaseConnectionFileMaps() waits for them.
//
// The server may stop, restart or change its configuration while the client runs: it may give a name to a
// new object or change an object's size. Every open below looks at the object again: an object made anew is
// mapped again, and a ring whose object's size is not the one the current configuration gives it
// (RingFrameBytes x SamplesPerMap) is not read (its frames have another layout than the configuration
// describes: a run's before, or one the server resized it for) until its size or the configuration fits
// again. Each such change is logged once, and the change handler learns of it, so that the program can load
// the server's configuration again. Objects are only ever read through
// checked copies (platform/SharedMemory.h): an object that shrinks between the check and the copy costs a
// copy, never the program.
//
// The client removes only objects that it made itself (when it started before the server), and of those
// only the ones into which nobody has written: the client never writes into these maps, so one that holds
// data was taken over by a server and stays for it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <string>

namespace qor {

struct TConfiguration;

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
// Reads the first two double words, each with one aligned 4-byte access; false when the map is not open or
// no longer holds them.
bool ReadServerRingStatus(TServerRingStatus& status);
// Whether the status map's name now stands for another object (a server that started anew).
bool ServerFileMapMadeAnew();
// Looks whether the status map's name now stands for another object (a server that started anew) and maps
// that one instead; true when it did. Called before every reading round of the watch thread, once the copy
// went by every announcement read from the map it leaves. Until then a ring made anew keeps its view too:
// the rings are those of the run whose announcements are read.
bool FollowServerFileMap();
// Releases the status map (program end).
void CloseServerFileMap();

// Creates or opens the ring of connection index 1..100 of the round's configuration with RingFrameBytes x
// SamplesPerMap bytes; true when a readable view exists afterwards. A view that exists is checked (its
// object's identity and size), mapped again when the configuration or the object changed, and kept otherwise.
// No ring is mapped by its name while the status map mapped is not the one its name stands for (a server that
// started anew, not followed yet): the announcements read are the run's before, and the object of that name
// is the new run's. A view made for another configuration is let go then, and the ring has none until the
// status map is followed.
bool OpenConnectionFileMap(int32_t connectionIndex);
// Unmaps every ring view (configuration switch, program end); the conditions logged about them are over.
void ReleaseConnectionFileMaps();

// The handler of the server's changes (an object made anew or resized): runs on the thread that noticed,
// which may hold the curve data lock, so it must only hand the work on. Empty: nothing is called.
void SetServerMapChangeHandler(std::function<void()> handler);
// Calls that handler (the ring watch for objects made anew, the poll thread for a configuration written anew).
void NotifyServerMapChange();

// Why this client cannot use the server's shared memory (the status map or a ring could not be mapped), so
// that the monitoring road's change to the slower monitor file is shown to the user, not only logged: the
// object belongs to another user or others may write it (Untrusted), or another failure (its system text
// in Detail). None once every object tried since maps again.
enum class TMapRefusal : uint8_t { None, Untrusted, Failed };
struct TServerMapRefusal {
    TMapRefusal Kind = TMapRefusal::None;
    std::string Detail;
    bool operator==(const TServerMapRefusal&) const = default;
};
TServerMapRefusal ServerMapRefusal();
// Called, on the thread that noticed, whenever the refusal changes (it must only hand the work on).
void SetServerMapRefusalHandler(std::function<void()> handler);

// A read lock on the ring table: views handed out below stay valid while it is held.
std::shared_lock<std::shared_mutex> LockConnectionMaps();

// The readable ring view of connection index `connectionIndex` of `configuration`, its size and the number of
// the connection it was mapped for; nullptr / 0 when not mapped, not readable, or mapped for another
// connection or another layout of its frames (RingFrameBytes x SamplesPerMap) than the configuration's. Call
// under the lock, and copy its bytes only with ReadMapped / CopyMappedBytes. Threads may map an index for
// different configurations (each its round's), and a configuration loaded anew (a server started anew writes
// its configuration files before its objects) names another layout before the ring is mapped for it: read in
// the layout of a configuration it was not mapped for, a ring's bytes are parts of other frames.
struct TRingView {
    const uint8_t* Data = nullptr;
    size_t Bytes = 0;
    int32_t ConnectionNumber = 0;
};
TRingView RingViewFor(const TConfiguration& configuration, int32_t connectionIndex);

}  // namespace qor
