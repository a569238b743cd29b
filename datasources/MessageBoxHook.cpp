/*
 * Routes boxes and questions to one of three places: the newest living TUnattendedBoxes, else the
 * installed sink, else the standard error output. Write failures wait in a list under the thread
 * that met them until a box of that thread takes them into its text or their ticket is redeemed.
 * The sink is an atomic pointer, while the list of unattended objects, the held failures and each
 * object's texts have a mutex of their own.
 */
#include "datasources/MessageBoxHook.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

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

// Holds plain pointers without owning them: the constructor adds an object and the destructor
// removes it, both under unattendedMutex.
std::vector<TUnattendedBoxes*>& unattendedStack() {
    static std::vector<TUnattendedBoxes*> living;
    return living;
}

struct THeldFailure {
    uint64_t Ticket = 0;
    std::thread::id Thread;
    std::string Text;
};

std::mutex& heldFailuresMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<THeldFailure>& heldFailures() {
    static std::vector<THeldFailure> held;
    return held;
}

// The box's text followed by the failures held on this thread, which it takes.
std::string WithHeldFailures(const std::string& text) {
    std::string told = text;
    const std::lock_guard lock(heldFailuresMutex());
    // The predicate does two jobs: it appends the text of each failure of this thread and has it
    // erased, so a failure is told once. Box text "A" with a held "B" becomes "A", an empty line,
    // "B"; an empty box text gets no leading gap.
    std::erase_if(heldFailures(), [&told](const THeldFailure& failure) {
        if (failure.Thread != std::this_thread::get_id()) return false;
        told += (told.empty() ? "" : "\n\n") + failure.Text;
        return true;
    });
    return told;
}

}  // namespace

uint64_t HoldFailureForNextBox(const std::string& text) {
    static std::atomic<uint64_t> tickets{0};
    // Counting up before use makes the first ticket 1.
    const uint64_t ticket = ++tickets;
    const std::lock_guard lock(heldFailuresMutex());
    heldFailures().push_back({ticket, std::this_thread::get_id(), text});
    return ticket;
}

bool TakeHeldFailure(uint64_t ticket) {
    const std::lock_guard lock(heldFailuresMutex());
    // False means that a box has already told the failure, so the caller need not show it again.
    return std::erase_if(heldFailures(), [ticket](const THeldFailure& failure) { return failure.Ticket == ticket; }) > 0;
}

TUnattendedBoxes::TUnattendedBoxes(std::string logTag) : logTag_(std::move(logTag)) {
    const std::lock_guard lock(unattendedMutex());
    unattendedStack().push_back(this);
}

TUnattendedBoxes::~TUnattendedBoxes() {
    const std::lock_guard lock(unattendedMutex());
    std::vector<TUnattendedBoxes*>& living = unattendedStack();
    // Removes by value instead of popping the last, so objects may end in any order and the newest
    // one left takes over.
    living.erase(std::remove(living.begin(), living.end(), this), living.end());
}

void TUnattendedBoxes::Add(const std::string& caption, const std::string& text) {
    const std::string line = caption.empty() ? text : caption + ": " + text;
    WriteLogLine(true, logTag_, kUnattendedBoxLogCode, "message: " + line);
    // The box is its log line here: a failure of that line (a full disk) is told in the box it belongs to.
    const std::string told = WithHeldFailures(line);
    const std::lock_guard lock(mutex_);
    texts_.push_back(told);
}

std::vector<std::string> TUnattendedBoxes::Take() {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> taken;
    // Swapping under the lock empties the list in the same step, so a text added meanwhile lands
    // in this result or the next one, never in both or neither.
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

void ShowMessageBox(TOwnerWindow owner, const std::string& caption, const std::string& shownText,
                    TMessageIcon icon) {
    // Gathered before the road is chosen, so the failures are told whichever way the box goes.
    const std::string text = WithHeldFailures(shownText);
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

TAnswer MessageBoxSink::askQuestion(TOwnerWindow, const TQuestion& question) {
    return question.SafeAnswer();
}

// Unlike ShowMessageBox, this gathers no held failures for the sink or the standard error output;
// they stay held for a later box.
TAnswer AskQuestion(TOwnerWindow owner, const TQuestion& question) {
    if (TUnattendedBoxes* unattended = CurrentUnattendedBoxes()) {
        unattended->Add(question.Caption, question.Text);
        return question.SafeAnswer();
    }
    if (MessageBoxSink* sink = CurrentMessageBoxSink()) {
        const TAnswer answer = sink->askQuestion(owner, question);
        // A two-answer question has no Cancel: a sink that gives it anyway (closed unanswered) gave the safe one.
        return answer == TAnswer::Cancel && !question.HasCancel() ? question.SafeAnswer() : answer;
    }
    std::fprintf(stderr, "%s: %s (answered: %s)\n", question.Caption.c_str(), question.Text.c_str(),
                 question.SafeAnswer() == TAnswer::Yes ? "yes" : question.SafeAnswer() == TAnswer::No ? "no" : "cancel");
    return question.SafeAnswer();
}

const std::string& MessageBoxText(LangSection section, int key) {
    return LangText(CurrentLang, section, key);
}

}  // namespace qor
