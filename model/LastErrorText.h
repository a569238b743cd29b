#pragma once
// The text of the last configuration or file load that failed, kept until the caller has shown it.
#include <string>

namespace qor {

extern std::string LastErrorText;

}  // namespace qor
