#include "datasources/MessageBoxHook.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "model/LogWriter.h"

namespace qor {

int32_t SystemDefaultLanguageId = 1033;

namespace {

std::atomic<MessageBoxSink*>& sinkSetting() {
    static std::atomic<MessageBoxSink*> sink{nullptr};
    return sink;
}

constexpr int32_t kUnattendedBoxLogCode = 1;

std::mutex& unattendedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<TUnattendedBoxes*>& unattendedStack() {
    static std::vector<TUnattendedBoxes*> living;
    return living;
}

}  // namespace

TUnattendedBoxes::TUnattendedBoxes(std::string logTag) : logTag_(std::move(logTag)) {
    const std::lock_guard lock(unattendedMutex());
    unattendedStack().push_back(this);
}

TUnattendedBoxes::~TUnattendedBoxes() {
    const std::lock_guard lock(unattendedMutex());
    std::vector<TUnattendedBoxes*>& living = unattendedStack();
    living.erase(std::remove(living.begin(), living.end(), this), living.end());
}

void TUnattendedBoxes::Add(const std::string& caption, const std::string& text) {
    const std::string line = caption.empty() ? text : caption + ": " + text;
    WriteLogLine(true, logTag_, kUnattendedBoxLogCode, "message: " + line);
    const std::lock_guard lock(mutex_);
    texts_.push_back(line);
}

std::vector<std::string> TUnattendedBoxes::Take() {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> taken;
    taken.swap(texts_);
    return taken;
}

TUnattendedBoxes* CurrentUnattendedBoxes() {
    const std::lock_guard lock(unattendedMutex());
    return unattendedStack().empty() ? nullptr : unattendedStack().back();
}

void SetMessageBoxSink(MessageBoxSink* sink) {
    sinkSetting().store(sink);
}

MessageBoxSink* CurrentMessageBoxSink() {
    return sinkSetting().load();
}

void ShowMessageBox(TOwnerWindow owner, const std::string& caption, const std::string& text,
                    TMessageIcon icon) {
    if (TUnattendedBoxes* unattended = CurrentUnattendedBoxes()) {
        unattended->Add(caption, text);
        return;
    }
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
