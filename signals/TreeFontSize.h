#pragma once
// The signal tree's font size as the client settings keep it: a whole point size in one byte.
#include <string>

namespace qor {

inline constexpr int kMaxTreeFontSize = 255;

// Empty when the tree keeps `pointSize` as it is; otherwise the message that refuses it, naming the size
// field and the sizes the tree can keep, in the language of the moment.
std::string TreeFontSizeRefusal(int pointSize);

}  // namespace qor
