#pragma once
// The bound the configuration reader puts on a connection number (an Ethernet port).
#include <cstdint>

namespace qor {

// The largest connection number a configuration file may hold; -1 marks "no channel".
inline constexpr int32_t kMaxConnectionNumber = 2048000000;

}  // namespace qor
