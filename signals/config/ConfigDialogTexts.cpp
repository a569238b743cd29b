#include "signals/config/ConfigDialogTexts.h"

namespace qor {

std::string ConfigDialogText(LangSection section, int key) {
    return LangText(CurrentLang, section, key);
}

std::string FillTextArgs(std::string text, std::initializer_list<std::string> args) {
    // One pass, so that an argument that itself holds "%1" is left as it stands.
    std::string filled;
    for (size_t at = 0; at < text.size(); ++at) {
        const bool digit = at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9';
        const size_t k = digit ? static_cast<size_t>(text[at + 1] - '1') : args.size();
        if (text[at] == '%' && k < args.size()) {
            filled += *(args.begin() + k);
            ++at;
        } else {
            filled += text[at];
        }
    }
    return filled;
}

}  // namespace qor
