/*
 * Packs the time of cursor x1 into two 32-bit parameters and hands them to the SendPlayerSync
 * hook. BroadcastCursorTime silently sends nothing when the cursors are hidden, the hook is empty
 * or the time cannot be packed.
 */
#include "curves/statistics/CursorBroadcast.h"

#include <cmath>

#include "curves/PanelState.h"
#include "curves/statistics/Cursors.h"
#include "model/DateTime.h"

namespace qor {

std::function<void(const std::string& messageName, const TPlayerSyncParams& params)> SendPlayerSync;

bool PackCursorTime(double dateTime, TPlayerSyncParams& params) {
    if (!std::isfinite(dateTime)) return false;
    const TDateTimeParts p = DecodeDateTime(dateTime);
    if (p.year < 1) return false;
    // For 2024-03-15 14:30:05.250 the year byte is 2072 mod 256 = 24, so WParam is 0x0E0F0318 and
    // LParam is 0x00FA051E. Years 2000 to 2255 give bytes 0 to 255.
    params.WParam = static_cast<uint32_t>((p.year + 48) % 256) | static_cast<uint32_t>(p.month) << 8 |
                    static_cast<uint32_t>(p.day) << 16 | static_cast<uint32_t>(p.hour) << 24;
    params.LParam = static_cast<uint32_t>(p.minute) | static_cast<uint32_t>(p.second) << 8 |
                    static_cast<uint32_t>(p.millisecond) << 16;
    return true;
}

QByteArray PlayerSyncPayload(const TPlayerSyncParams& params) {
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
        // Shifting fixes the byte order whatever the machine's own.
        bytes[i] = static_cast<char>(params.WParam >> (8 * i) & 0xFF);
        bytes[4 + i] = static_cast<char>(params.LParam >> (8 * i) & 0xFF);
    }
    return bytes;
}

void BroadcastCursorTime() {
    if (!ShowX1X2 || !SendPlayerSync) return;
    TPlayerSyncParams params;
    if (!PackCursorTime(CursorX1Time, params)) return;
    try {
        SendPlayerSync(kPlayerSyncMessageName, params);
    } catch (...) {
        // Another program that cannot be reached is no concern of the panel.
    }
}

}  // namespace qor
