#pragma once
// SendKeyString: a key name or a text turned into key events posted to the program's own focused widget
// (there is no input injection into other programs here). Named keys ("FK_F5", "FK_ENTER", ...; the case
// of a name does not matter) are pressed and released once; "FK_Shift", "FK_Ctrl", "FK_Alt" and
// "FK_CAPSLOCK" toggle a latch that holds the key down from one call to the next; any other text is typed
// character by character with the shift state its key needs on a US keyboard.
#include <QString>

#include <cstdint>
#include <functional>

namespace qor {

// One key event as the sender produces it.
struct TKeyStroke {
    bool Press = true;  // false: release
    int Key = 0;        // Qt::Key
    Qt::KeyboardModifiers Modifiers;
    QString Text;  // the character a press types; empty for keys that type nothing
    bool operator==(const TKeyStroke&) const = default;
};

class TKeySender {
public:
    TKeySender();

    // Sends the text; true only when it was typed character by character. With wait, the events already
    // posted are delivered before the next one is posted.
    bool SendKeyString(const QString& text, bool wait);

    // Where the events go; the default posts them as key events to the focused widget (the active window
    // when none has the focus), and delivers pending key events first when asked to wait.
    std::function<void(const TKeyStroke& stroke, bool wait)> Deliver;
    // A character no key types: the default shows the box "Invalid KeyName" captioned "SendKeys".
    std::function<void()> ReportInvalidKey;

    // The latches and the toggle states, as the calls left them.
    bool ShiftLatched() const { return shiftLatch_; }
    bool CapsLockOn() const { return capsLockOn_; }
    bool NumLockOn() const { return numLockOn_; }
    // The input method named by the last "FK_IME".
    const QString& CurrentImeName() const { return currentImeName_; }

private:
    void press(int key);
    void release(int key);
    void tap(int key);
    bool toggleLatch(int key, bool& latch);
    Qt::KeyboardModifiers latchedModifiers() const;

    bool shiftLatch_ = false;
    bool ctrlLatch_ = false;
    bool altLatch_ = false;
    bool capsLatch_ = false;
    bool capsLockOn_ = false;
    bool numLockOn_ = false;
    bool wait_ = false;
    QString currentImeName_;
};

// The program's one key sender (its latches persist between calls).
TKeySender& KeySender();
bool SendKeyString(const QString& text, bool wait);

}  // namespace qor
