/*
 * Turns one configured channel of the combined-frame image into display text and a number. The
 * connection number and channel lead to a record, the record to a byte position, and its type
 * decides how the bytes are decoded.
 */
#include "mimic/FrameValues.h"

#include "model/ConfigurationSnapshot.h"
#include "model/FormatNumber.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace qor {

namespace {

constexpr float kMagnitudeLimit = 1e12f;

// The casts matter where char is signed: bytes from 128 up would otherwise compare as negative and
// be trimmed. Text made up solely of such low bytes becomes empty.
std::string TrimControl(std::string text) {
    size_t first = 0;
    while (first < text.size() && static_cast<uint8_t>(text[first]) <= 32) ++first;
    size_t last = text.size();
    while (last > first && static_cast<uint8_t>(text[last - 1]) <= 32) --last;
    return text.substr(first, last - first);
}

}  // namespace

std::string FormatChannelValueFromFrame(const uint8_t* image, size_t imageLength, int32_t connectionNumber,
                                        int16_t channel, uint8_t decimals, float& value) {
    // Set before the early returns, so each of them leaves 0; string channels leave it at 0 too.
    value = 0;
    const TConfigurationRound configuration;
    const int16_t connectionIndex = FindConnectionIndex(*configuration, connectionNumber);
    const TChannelRecord* record = ConfiguredChannel(*configuration, connectionIndex, channel);
    if (!record || !image) return {};
    const TConnection& connection = configuration->Connections[connectionIndex];
    if (connection.FrameOffset == 0 || connection.FrameLayoutRefused || record->RingOffset < 0) return {};
    // The bytes actually read: a number is read as a 4-byte single whatever its Len.
    const size_t bytes = record->IsBit ? 1 : record->IsString ? record->Len : 4;
    const size_t position =
        static_cast<size_t>(connection.FrameOffset) + record->RingOffset + kFrameHeaderBytes;
    if (position + bytes > imageLength) return {};
    const uint8_t* at = image + position;
    std::string text;
    if (record->IsBit) {
        // The mask keeps the shift within the byte: BitNumber 10 tests bit 2, which is set in a
        // byte of 4.
        const bool set = (at[0] >> (record->BitNumber & 7)) & 1;
        value = set ? 1.0f : 0.0f;
        text = set ? "True" : "False";
    } else if (record->IsString) {
        text.assign(reinterpret_cast<const char*>(at), bytes);
    } else {
        const float raw = getLE<float>(at, 0);
        // Offset is subtracted before scaling: raw 10 with Offset 2 and Gain 0.5 gives 4.
        value = static_cast<float>((static_cast<double>(raw) - record->Offset) * record->Gain);
        text = FormatSingleByMagnitude(value, kMagnitudeLimit, decimals);
    }
    return TrimControl(std::move(text));
}

}  // namespace qor
