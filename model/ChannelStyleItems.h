#pragma once
// The data types a channel can be given, in the order the channel dialogs list them (the list index is what
// the dialogs store).
#include <array>

namespace qor {

inline constexpr std::array<const char*, 13> kChannelStyleItems = {
    "SINT",   "INT",      "DINT", "BYTE",   "WORD",    "DWORD", "REAL",
    "DOUBLE", "DATETIME", "CHAR", "STRING", "LSTRING", "BIT"};

}  // namespace qor
