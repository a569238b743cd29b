#include "datasources/MessageBoxHook.h"

#include <atomic>
#include <cstdio>

namespace qor {

int32_t SystemDefaultLanguageId = 1033;

namespace {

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

const std::string& MessageBoxText(LangSection section, int key) {
    return LangText(CurrentLang, section, key);
}

}  // namespace qor
