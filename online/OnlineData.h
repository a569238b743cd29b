#pragma once
// The state that the online read cycle and the shared-memory copy share: the current online data block
// (items of a 13-byte head, the values, the time stamps) and the announcement of the newest ring block.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qor {

// Entry 0: the current online data block; it grows on demand and never shrinks.
extern std::vector<std::vector<uint8_t>> OnlineDataBuffer;
extern uint32_t OnlineDataLength;  // valid bytes of entry 0
// Per connection number, the frames the road lost right before that connection's first frame in the block:
// written over in the ring before they could be read (a connection written a lap less a block ahead of the
// last one writes over the announced block's first places). The shared-memory copy fills it for the read
// cycle of its block and empties it after; the monitor data file loses none.
extern std::vector<std::pair<int32_t, uint32_t>> OnlineFramesLostBeforeBlock;
uint32_t FramesLostBeforeBlock(int32_t connectionNumber);
// The connection numbers whose first frames in the block begin a run that the server started anew after the
// newest frame the road handed out before (its ring written from its first place again): the time line that
// frame ended was the old run's. The shared-memory copy fills it for the read cycle of its block and empties it
// after.
extern std::vector<int32_t> OnlineRunsStartedAnew;
bool RunStartedAnewBeforeBlock(int32_t connectionNumber);
// When the block was known written (on the clock of the live time lines, PassedTimeNow): the moment the
// shared-memory copy read the announcement its block ends with, however long the copy waited for the curve
// data after that. The copy sets it for the read cycle of its block and empties it after; none when the block
// was read as it was packed.
extern std::optional<std::chrono::steady_clock::time_point> OnlineBlockAnnouncedAt;

// The newest announced block of ring frames (from the status map or the server's window message).
extern std::atomic<int32_t> ServerRingIndex;
extern std::atomic<uint32_t> ServerRingInfo;
// When they were known: the moment the ring watch began the reading of the status map it set them from (once a
// round), or the server's window message came; the clock's epoch where nothing told it (a test that sets them).
// A look at them knows what the server announced up to then, not up to the look: a block announced since is
// not seen.
extern std::atomic<std::chrono::steady_clock::time_point> ServerRingReadAt;
// Blocks packed by the shared-memory copy; the read cycle takes a block when this changed.
extern std::atomic<uint32_t> RamOnlineBlockCounter;
// When the copy's latest round looked at the announcement (a round held by a drawing, or skipped while one
// draws, looks at nothing): the rings' silence counts only up to it (online/RingSilence.h).
extern std::atomic<std::chrono::steady_clock::time_point> RamOnlineLookedAt;
// Area transforms are being computed (TransformBusy, datasources/CoordinationFlags.h): the copy waits for
// the next round.

// Size of the head of one item of an online data block: connection number (i32), connection index (i16),
// value kind (u8), channel number (i16), sample count N (i32).
inline constexpr uint32_t kOnlineItemHeadBytes = 13;

// The read cycle and the view refresh that the shared-memory copy runs after packing a block. The online
// cycle installs them; until then the copy only packs.
struct TOnlineCycleCalls {
    std::function<bool()> ReadOnlineData;
    std::function<void()> RefreshOnlineView;
};
void SetOnlineCycleCalls(TOnlineCycleCalls calls);
bool OnlineCycleCallsInstalled();
bool CallReadOnlineData();
void CallRefreshOnlineView();

}  // namespace qor
