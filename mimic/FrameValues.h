#pragma once
// Single channel values between the mimic screen and frame images: reading one value of the live
// combined-frame image for display, and writing an operator's value into the connection's output frame.
// Both run on the GUI thread and read its working configuration.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// Text and number of one channel in a combined-frame image (ring layout). Gives "" and 0 when the
// connection or channel is not configured, the connection has no frame offset, or the value's bytes do
// not lie wholly inside the image.
std::string FormatChannelValueFromFrame(const uint8_t* image, size_t imageLength, int16_t connectionIndex,
                                        int16_t channel, uint8_t decimals, float& value);

// Raw output frames of connections 1..100 as last written by the operator elements; element 0 unused.
// They only grow; nothing in the client sends them anywhere.
constexpr int kOutputFrameCount = 100;
extern std::array<std::vector<uint8_t>, kOutputFrameCount + 1> OutputFrames;

// Writes the value text into the channel's place of its connection's output frame, at the width of the
// channel's type (raw layout). Invalid indices change nothing.
void WriteChannelValueToFrame(int16_t connectionIndex, int16_t channel, const std::string& text);

// Bytes a value of the type code occupies in a raw output frame (0 for types that store nothing).
size_t RawValueBytes(uint8_t typeCode, uint16_t len);

}  // namespace qor
