#pragma once
// The date-time of cursor x1 told to other programs on the machine through the registered message
// "qorPlayer_synchronization_datetime". The two message parameters carry the date-time in bytes; the
// sending goes through a hook that the application wires to the platform's message layer.
#include <QByteArray>

#include <cstdint>
#include <functional>
#include <string>

namespace qor {

inline constexpr char kPlayerSyncMessageName[] = "qorPlayer_synchronization_datetime";

// wParam bytes, lowest first: (year + 48) mod 256, month, day, hour; lParam: minute, second, and the
// milliseconds as a 16-bit value in the upper half.
struct TPlayerSyncParams {
    uint32_t WParam = 0;
    uint32_t LParam = 0;
};
// False for a value that forms no date-time (nothing is sent then).
bool PackCursorTime(double dateTime, TPlayerSyncParams& params);
// The 8 bytes that travel: wParam then lParam, each little-endian.
QByteArray PlayerSyncPayload(const TPlayerSyncParams& params);

// Posts the registered message with its two parameters to every top-level window of every program; empty
// until the application wires it to the platform's message layer.
extern std::function<void(const std::string& messageName, const TPlayerSyncParams& params)> SendPlayerSync;

// Sends CursorX1Time while the cursors are shown; errors are swallowed.
void BroadcastCursorTime();

}  // namespace qor
