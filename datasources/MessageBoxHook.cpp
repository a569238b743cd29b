#include "datasources/MessageBoxHook.h"

#include <atomic>
#include <cstdio>

namespace qor {

int32_t SystemDefaultLanguageId = 1033;

namespace {

constexpr int32_t kSimplifiedChineseLanguageId = 2052;

std::atomic<MessageBoxSink*>& sinkSetting() {
    static std::atomic<MessageBoxSink*> sink{nullptr};
    return sink;
}

}  // namespace

void SetMessageBoxSink(MessageBoxSink* sink) {
    sinkSetting().store(sink);
}

MessageBoxSink* CurrentMessageBoxSink() {
    return sinkSetting().load();
}

void ShowMessageBox(TOwnerWindow owner, const std::string& caption, const std::string& text,
                    TMessageIcon icon) {
    if (MessageBoxSink* sink = CurrentMessageBoxSink()) {
        sink->showMessageBox(owner, caption, text, icon);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

int MessageBoxLanguage() {
    return SystemDefaultLanguageId == kSimplifiedChineseLanguageId ? CurrentLang : 0;
}

const std::string& MessageBoxText(LangSection section, int key) {
    return LangText(MessageBoxLanguage(), section, key);
}

}  // namespace qor
