#pragma once
// The 41 property lines a channel node shows when it is opened: "label" + value, each cut to the capacity
// of its text field where it has one.
#include <string>
#include <vector>

#include "model/Systems.h"

namespace qor {

inline constexpr int kChannelPropertyLineCount = 41;

std::vector<std::string> ChannelPropertyLines(const TChannelRecord& channel);

}  // namespace qor
