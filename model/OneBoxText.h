#pragma once
// Several messages of one command in the one box it shows: the first few, each apart, and "..." when more
// were left out, so that a file full of faults gives one box and not one for each line.
#include <string>
#include <vector>

namespace qor {

inline constexpr size_t kMessagesInOneBox = 5;

inline std::string OneBoxText(const std::vector<std::string>& messages) {
    std::string text;
    for (size_t k = 0; k < messages.size() && k < kMessagesInOneBox; ++k)
        text += (k > 0 ? "\r\r" : "") + messages[k];
    if (messages.size() > kMessagesInOneBox) text += "\r\r...";
    return text;
}

}  // namespace qor
