/*
 * Stores a value text as raw bytes at a channel's place in its connection's output frame.
 * WriteChannelValueToFrame looks the channel up in WorkingConfiguration, grows the frame if needed
 * and then stores a bit, a text or a number by the record's type.
 */
#include "mimic/OutputFrames.h"

#include <algorithm>
#include <cstring>

#include "model/SafeParse.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace qor {

std::array<std::vector<uint8_t>, kOutputFrameCount + 1> OutputFrames;

namespace {

// Text that the strict 64-bit parse refuses gets whatever SafeStrToInt makes of it.
int64_t ParseInt64(const std::string& text) {
    int64_t value = 0;
    if (StrictStrToInt64(text, value)) return value;
    return SafeStrToInt(text);
}

double ParseDouble(const std::string& text) {
    double value = 0;
    if (StrictStrToDouble(text, value)) return value;
    return SafeStrToFloat(text);
}

}  // namespace

void WriteChannelValueToFrame(int16_t connectionIndex, int16_t channel, const std::string& text) {
    if (connectionIndex > kOutputFrameCount) return;
    const TChannelRecord* record = ConfiguredChannel(WorkingConfiguration, connectionIndex, channel);
    if (!record || record->RawOffset < 0) return;
    std::vector<uint8_t>& frame = OutputFrames[connectionIndex];
    const size_t offset = static_cast<size_t>(record->RawOffset);
    // Grow by the bytes the store moves, so that an 8-byte value never lands past the frame's end.
    const size_t needed =
        offset + std::max<size_t>(record->Len, RawValueBytes(record->TypeCode, record->Len));
    // An offset of 10 with 8 bytes needs 18, so a frame of 12 bytes gains 6 zero bytes and keeps
    // its first 12.
    if (frame.size() < needed) frame.resize(needed, 0);
    // Must be taken after the resize, which may move the buffer.
    uint8_t* target = frame.data() + offset;
    if (record->IsBit) {
        // BitNumber 3 gives mask 0x08; the other seven bits of the byte keep their values.
        const uint8_t mask = static_cast<uint8_t>(1u << (record->BitNumber & 7));
        if (SafeStrToFloat(text) > 0)
            target[0] |= mask;
        else
            target[0] &= static_cast<uint8_t>(~mask);
        return;
    }
    if (record->IsString) {
        // Longer text is cut and shorter text padded with zero bytes, so no rest of an earlier
        // value stays behind. Text that fills Len has no terminator.
        std::string cut = text.substr(0, record->Len);
        cut.resize(record->Len, '\0');
        std::memcpy(target, cut.data(), record->Len);
        return;
    }
    switch (record->TypeCode) {
        case 0:
        case 11:
            target[0] = static_cast<uint8_t>(SafeStrToInt(text));
            break;
        case 1:
        case 3:
            putLE<uint16_t>(target, 0, static_cast<uint16_t>(SafeStrToInt(text)));
            break;
        case 2:
        case 4:
            putLE<int32_t>(target, 0, SafeStrToInt(text));
            break;
        case 5:
            putLE<float>(target, 0, SafeStrToFloat(text));
            break;
        case 6:
        case 10:
            putLE<double>(target, 0, ParseDouble(text));
            break;
        case 18:
        case 19:
            putLE<int64_t>(target, 0, ParseInt64(text));
            break;
        default:
            break;  // CHAR, LSTRING and unknown codes store nothing
    }
}

}  // namespace qor
