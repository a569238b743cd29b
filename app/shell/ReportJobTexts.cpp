#include "app/shell/ReportJobTexts.h"

#include "model/UnitLang.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr int kDataFileMissingMessage = 26;  // Message 26 "The data file is not existing!"
constexpr int kCannotBeReadKey = 879;        // Label 879 "cannot be read (%1)."

// One pass over the text, so that an argument holding "%2" is not replaced again.
std::string withArguments(const std::string& text, const std::vector<std::string>& arguments) {
    std::string filled;
    for (size_t at = 0; at < text.size(); ++at) {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (text[at] == '%' && next >= '1' && next <= '9' &&
            static_cast<size_t>(next - '1') < arguments.size()) {
            filled += arguments[static_cast<size_t>(next - '1')];
            ++at;
            continue;
        }
        filled += text[at];
    }
    return filled;
}

}  // namespace

std::string ReportJobText(int key, const std::vector<std::string>& arguments) {
    return withArguments(LangText(CurrentLang, LangSection::Label, key), arguments);
}

std::string ReportJobMissingFileText() {
    return LangText(CurrentLang, LangSection::Message, kDataFileMissingMessage);
}

std::string ReportJobUnreadableText(int error) {
    return ReportJobText(kCannotBeReadKey, {SystemReason(error)});
}

}  // namespace qor
