/*
 * Reads single channel values out of a ring frame, as text for the parts of data file names or as
 * a number for the recording trigger. EvaluateTriggerAndNames refreshes the name parts of the
 * frame's connection first and then, for a data frame of the trigger's connection, updates the
 * global trigger state. Both paths look the channel up with FrameChannel and check its bounds with
 * ValueInFrame before they touch its bytes. The state carries over from one evaluation to the
 * next, so frames have to come in recording order.
 */
#include "datasources/RecordingTrigger.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "datasources/DataFileWriter.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace qor {

bool TriggerNewFile = false;
bool TriggerHold = false;
bool TriggerLastState = false;
double TriggerLastTrueTime = 0;
double (*RecordingClock)() = &NowDateTime;

namespace {

// The channel record when row and channel name a channel of the recorded table whose connection has a
// frame.
const TChannelRecord* FrameChannel(int32_t connectionIndex, int32_t channel) {
    const TConfiguration& recorded = RecordedConfiguration();
    const TChannelRecord* record = ConfiguredChannel(recorded, connectionIndex, channel);
    // Connections is indexed only once the lookup has found a record, so the order of these two
    // tests matters.
    if (record == nullptr || recorded.Connections[connectionIndex].FrameLayoutRefused) return nullptr;
    return record;
}

// Where the channel's value starts in the frame and how many bytes it takes; false when it lies beyond.
bool ValueInFrame(const TChannelRecord& record, int32_t length, int32_t& position, int32_t& width) {
    position = kFrameHeaderBytes + record.RingOffset;
    width = record.IsString ? std::min<int32_t>(record.Len, kFrameTextLength) : record.IsBit ? 1 : 4;
    // A number at RingOffset 8 starts at byte 14 + 8 = 22 and needs a frame of at least 26 bytes.
    return record.RingOffset >= 0 && position + width <= length;
}

std::string FormatFixed(double value, int decimals) {
    // A double has at most 309 digits before the point, which leaves ample room for the sign, the
    // point and the two decimals used here.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return {};
    return std::string(buffer.data(), result.ptr);
}

std::string FormatNumber(float value, int32_t mode) {
    if (mode == 0) {
        std::string text = FormatFixed(value, 0);
        // Only short texts are padded; 123456 keeps its six digits.
        if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
        std::replace(text.begin(), text.end(), ' ', '0');
        return text;
    }
    std::string text = FormatFixed(value, 2);
    // With two decimals the pattern can occur only once, at the end: 1000.004 becomes "1000.00"
    // and then "1000".
    for (size_t at = text.find(".00"); at != std::string::npos; at = text.find(".00", at)) text.erase(at, 3);
    return text;
}

void RefreshNameParts(int32_t connectionIndex, const uint8_t* frame, int32_t length) {
    for (TQDR_Var& part : DOVFilename.ProductIdParts) {
        if (part.ConnectionIndex == connectionIndex && part.Channel > 0) {
            // A value that cannot be read from this frame gives an empty text, which replaces the
            // former one.
            part.CurrentValue = FormatChannelValue(connectionIndex, part.Channel, 0, frame, length);
        }
    }
    for (TQDR_Var& part : DOVFilename.SpecParts) {
        if (part.ConnectionIndex == connectionIndex && part.Channel > 0) {
            part.CurrentValue = FormatChannelValue(connectionIndex, part.Channel, 2, frame, length);
        }
    }
}

void EvaluateTrigger(const uint8_t* frame, int32_t length) {
    const TChannelRecord* record = FrameChannel(TriggerConnectionIndex, TriggerChannel);
    int32_t position = 0;
    int32_t width = 0;
    // An unreadable value or a text channel leaves the trigger state untouched.
    if (record == nullptr || record->IsString || !ValueInFrame(*record, length, position, width)) return;
    const float value = record->IsBit ? static_cast<float>(frame[position] & (1u << (record->BitNumber & 7)))
                                      : getLE<float>(frame, static_cast<size_t>(position));
    TriggerHold = true;
    bool holds = false;
    // A NaN value fails all three comparisons and so counts as a condition that does not hold.
    switch (TriggerMode) {
        case kTriggerGreater:
            holds = value > TriggerValue;
            break;
        case kTriggerEqual:
            holds = value == TriggerValue;
            break;
        case kTriggerLess:
            holds = value < TriggerValue;
            break;
        default:
            return;  // no trigger: the hold stays set, nothing else changes
    }
    TriggerHold = !holds;
    // Only the change from false to true asks for a new file, so TriggerLastState must be updated
    // after this test.
    if (holds && !TriggerLastState) TriggerNewFile = true;
    TriggerLastState = holds;
    const double now = RecordingClock();
    // With a duration of one hour and the condition last true at 10:00, the hold is still set at
    // 10:59 and cleared at 11:01. While TriggerLastTrueTime is 0 the elapsed time is the whole
    // date-time, so the hold clears unless the duration is longer still.
    if (!TriggerHold) {
        TriggerLastTrueTime = now;
    } else if ((now - TriggerLastTrueTime) * kMsPerDay >= DataFileDurationMs) {
        TriggerHold = false;
    }
}

}  // namespace

std::string FormatChannelValue(int32_t connectionIndex, int32_t channel, int32_t mode, const uint8_t* frame,
                               int32_t length) {
    const TChannelRecord* record = FrameChannel(connectionIndex, channel);
    int32_t position = 0;
    int32_t width = 0;
    if (record == nullptr || frame == nullptr || !ValueInFrame(*record, length, position, width)) return {};
    if (record->IsString) {
        std::string text(reinterpret_cast<const char*>(frame + position), static_cast<size_t>(width));
        // The text is cut at the NUL before it is trimmed, so blanks in front of the NUL go too.
        const size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) return {};
        return text.substr(first, text.find_last_not_of(' ') - first + 1);
    }
    if (record->IsBit) return (frame[position] & (1u << (record->BitNumber & 7))) != 0 ? "1" : "0";
    return FormatNumber(getLE<float>(frame, static_cast<size_t>(position)), mode);
}

void EvaluateTriggerAndNames(int32_t connectionIndex, int32_t frameKind, const uint8_t* frame,
                             int32_t length) {
    if (frame == nullptr) return;
    // Runs for every frame kind; the kind test below guards only the trigger.
    RefreshNameParts(connectionIndex, frame, length);
    if (connectionIndex == TriggerConnectionIndex && frameKind != kTimeStampFrameKind && TriggerChannel > 0) {
        EvaluateTrigger(frame, length);
    }
}

void ResetTriggerState() {
    TriggerNewFile = false;
    TriggerHold = false;
    TriggerLastState = false;
    TriggerLastTrueTime = 0;
}

}  // namespace qor
