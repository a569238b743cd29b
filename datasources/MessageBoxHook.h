#pragma once
// Message boxes raised by the data layer (a data file that cannot be opened, a damaged header, a newer
// format). The data layer has no windows: it hands each box to a sink that the application installs at
// start-up and that shows it owned by the given window. Tests install a sink that records the boxes.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "model/UnitLang.h"

namespace qor {

// The window that owns a box, as the application knows it (for example a QWidget pointer); 0 = no owner.
// Routines that take an owner report to the user when they get one and only log otherwise.
using TOwnerWindow = std::uintptr_t;

enum class TMessageIcon : uint8_t { Information, Warning, Error };

// A question of two answers (Yes, No) or three (Yes, No, Cancel). Each answer's button text is the caller's,
// in the language of the moment; an empty Yes or No text shows the system's own word. A question keeps the
// answer that keeps everything as it is (the server recording, the file, the work going on, the user's
// edits): Escape gives it, and so does every road with nobody at the screen.
enum class TAnswer : uint8_t { Yes, No, Cancel };
struct TQuestion {
    std::string Caption;
    std::string Text;
    std::string YesText;
    std::string NoText;
    std::string CancelText;  // empty: a question of Yes and No
    TAnswer Default = TAnswer::Yes;  // the button Enter presses
    TAnswer Safe = TAnswer::Cancel;  // the answer that keeps everything (No where there is no Cancel)
    bool Warns = false;              // shown with the warning sign instead of the question mark

    bool HasCancel() const { return !CancelText.empty(); }
    // Safe, as an answer the question offers.
    TAnswer SafeAnswer() const { return Safe == TAnswer::Cancel && !HasCancel() ? TAnswer::No : Safe; }
};

class MessageBoxSink {
public:
    virtual ~MessageBoxSink() = default;
    // Shows the box and returns when the user has closed it. May be called from a worker thread (the
    // report jobs open data files there); the sink brings the box to the GUI thread itself.
    virtual void showMessageBox(TOwnerWindow owner, const std::string& caption, const std::string& text,
                                TMessageIcon icon) = 0;
    // Asks and returns one of the question's answers. GUI thread. A sink that cannot ask gives the safe
    // answer, which keeps everything as it is.
    virtual TAnswer askQuestion(TOwnerWindow owner, const TQuestion& question);
};

// The sink in use; nullptr (the start value) writes the box to the standard error output instead.
void SetMessageBoxSink(MessageBoxSink* sink);
MessageBoxSink* CurrentMessageBoxSink();

// Every box of the program. A write failure held for the next box of this thread (below) is told in it, after
// its own text, so that one command that fails gives one box.
void ShowMessageBox(TOwnerWindow owner, const std::string& caption, const std::string& text,
                    TMessageIcon icon = TMessageIcon::Information);

// Every question of the program. With nobody at the screen (below) or no sink, the question is logged like a
// box and given its safe answer: unattended work never stalls on it, never ends a server and never drops
// what the user made.
TAnswer AskQuestion(TOwnerWindow owner, const TQuestion& question);

// The first failure of a file that grows (the daily log, an alarm file) met by a command: held for the box
// that command shows next on this thread (a failed save's own), which tells it too. Returns a ticket; the
// teller calls TakeHeldFailure(ticket) once the command is over (the window's next turn) and shows the text
// in a box of its own only when no box took it. Any thread.
uint64_t HoldFailureForNextBox(const std::string& text);
bool TakeHeldFailure(uint64_t ticket);

// Work that runs with nobody at the screen (a report job's step, a command of another program): while one
// of these lives, every box and question, from any thread, goes to the log under `logTag` and into this list
// instead of the sink (a question given its safe answer), and the work goes on. The newest living one takes the boxes. The windows' own boxes are taken
// the same way by the application (app/shell/UnattendedRun.h).
class TUnattendedBoxes {
public:
    explicit TUnattendedBoxes(std::string logTag);
    ~TUnattendedBoxes();
    TUnattendedBoxes(const TUnattendedBoxes&) = delete;
    TUnattendedBoxes& operator=(const TUnattendedBoxes&) = delete;

    // Any thread: a box's caption and text, logged and kept.
    void Add(const std::string& caption, const std::string& text);
    // The texts kept until now ("caption: text"), oldest first; the list is emptied.
    std::vector<std::string> Take();

private:
    std::string logTag_;
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

// The newest living TUnattendedBoxes, else nullptr. Any thread.
TUnattendedBoxes* CurrentUnattendedBoxes();

// The system's default language identifier (2052 Simplified Chinese, 1028 Traditional Chinese, 1033
// English, ...). The application sets it at start-up from the user's locale; 1033 until then. Only the
// character set a language item of the Help menu brings depends on it: the texts follow the chosen
// language whatever the system's own.
extern int32_t SystemDefaultLanguageId;

// A text of the data layer's message boxes, in the chosen language.
const std::string& MessageBoxText(LangSection section, int key);

}  // namespace qor
