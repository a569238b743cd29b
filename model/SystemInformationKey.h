#pragma once
// The caption of the program's message boxes in the text table.

namespace qor {

// Message 0 "System information".
inline constexpr int kSystemInformationKey = 0;

}  // namespace qor
