#pragma once
// The operator's values: what the operator elements write into their connection's output frame. The frames
// are laid out by the table the user edits (the raw layout of its connections) and written on the GUI
// thread; nothing in the client sends them anywhere.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// Raw output frames of connections 1..100 as last written by the operator elements; element 0 unused.
// They only grow.
constexpr int kOutputFrameCount = 100;
extern std::array<std::vector<uint8_t>, kOutputFrameCount + 1> OutputFrames;

// Writes the value text into the channel's place of its connection's output frame, at the width of the
// channel's type (raw layout). Invalid indices change nothing.
void WriteChannelValueToFrame(int16_t connectionIndex, int16_t channel, const std::string& text);

}  // namespace qor
