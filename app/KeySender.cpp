/*
 * Turns a key name or a text into key strokes and hands each one to the Deliver callback, which by
 * default posts it as a Qt key event to the focused widget. SendKeyString tests the text against
 * the latch names, the named keys and the two commands, and types it character by character only
 * when none of them matches. The latches outlive the call and add their modifiers to the strokes
 * that follow, until the same name is sent again. The wait flag of the current call is kept in the
 * object, where press and release read it.
 */
#include "app/KeySender.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <optional>

#include "datasources/MessageBoxHook.h"

namespace qor {

namespace {

// Several names may give the same key; namedKey takes the first row whose name matches.
struct TNamedKey {
    const char* Name;
    int Key;
};

// The names that press and release one key.
constexpr TNamedKey kNamedKeys[] = {
    {"FK_BACKSPACE", Qt::Key_Backspace},
    {"FK_BKSP", Qt::Key_Backspace},
    {"FK_BS", Qt::Key_Backspace},
    {"FK_BREAK", Qt::Key_Cancel},
    {"FK_CLEAR", Qt::Key_Clear},
    {"FK_DEL", Qt::Key_Delete},
    {"FK_DELETE", Qt::Key_Delete},
    {"FK_DOWN", Qt::Key_Down},
    {"FK_UP", Qt::Key_Up},
    {"FK_LEFT", Qt::Key_Left},
    {"FK_RIGHT", Qt::Key_Right},
    {"FK_END", Qt::Key_End},
    {"FK_HOME", Qt::Key_Home},
    {"FK_PGDN", Qt::Key_PageDown},
    {"FK_PGUP", Qt::Key_PageUp},
    {"FK_INS", Qt::Key_Insert},
    {"FK_ENTER", Qt::Key_Return},
    {"FK_ESC", Qt::Key_Escape},
    {"FK_ESCAPE", Qt::Key_Escape},
    {"FK_HELP", Qt::Key_Help},
    {"FK_NUMLOCK", Qt::Key_NumLock},
    {"FK_PRTSC", Qt::Key_Print},
    {"FK_SCROLLLOCK", Qt::Key_ScrollLock},
    {"FK_TAB", Qt::Key_Tab},
};

// The number is appended to the prefix and also used as an offset, which relies on Qt numbering
// its function keys without gaps: "FK_F5" gives Key_F1 + 4, that is Key_F5.
constexpr int kFunctionKeyCount = 16;  // "FK_F1" .. "FK_F16"

bool sameName(const QString& text, const char* name) {
    return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Empty when the text names no single key, which lets SendKeyString go on to its other cases. The
// whole text must match, so "FK_F1" does not catch "FK_F12".
std::optional<int> namedKey(const QString& text) {
    for (const TNamedKey& named : kNamedKeys)
        if (sameName(text, named.Name)) return named.Key;
    for (int n = 1; n <= kFunctionKeyCount; ++n)
        if (sameName(text, ("FK_F" + std::to_string(n)).c_str())) return Qt::Key_F1 + (n - 1);
    return std::nullopt;
}

// The key and shift of a character on a US keyboard.
struct TCharKey {
    int Key = 0;
    bool Shift = false;
    bool Ctrl = false;
};

// Letters and digits are computed from their distance to the first of their range, as 'c' gives
// Key_A + 2; other characters come from the table. Both cases of a letter share one key and differ
// only in Shift. Empty for a character outside these, such as an accented letter.
std::optional<TCharKey> keyOfCharacter(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z') return TCharKey{Qt::Key_A + (u - 'a')};
    if (u >= 'A' && u <= 'Z') return TCharKey{Qt::Key_A + (u - 'A'), true};
    if (u >= '0' && u <= '9') return TCharKey{Qt::Key_0 + (u - '0')};
    static const struct {
        char16_t Char;
        int Key;
        bool Shift;
        bool Ctrl;
    } others[] = {
        {' ', Qt::Key_Space, false, false},
        {'\r', Qt::Key_Return, false, false},
        {'\n', Qt::Key_Return, false, true},
        {'\t', Qt::Key_Tab, false, false},
        {'\b', Qt::Key_Backspace, false, false},
        {0x1B, Qt::Key_Escape, false, false},
        {'-', Qt::Key_Minus, false, false},
        {'_', Qt::Key_Minus, true, false},
        {'=', Qt::Key_Equal, false, false},
        {'+', Qt::Key_Equal, true, false},
        {'[', Qt::Key_BracketLeft, false, false},
        {'{', Qt::Key_BracketLeft, true, false},
        {']', Qt::Key_BracketRight, false, false},
        {'}', Qt::Key_BracketRight, true, false},
        {'\\', Qt::Key_Backslash, false, false},
        {'|', Qt::Key_Backslash, true, false},
        {';', Qt::Key_Semicolon, false, false},
        {':', Qt::Key_Semicolon, true, false},
        {'\'', Qt::Key_Apostrophe, false, false},
        {'"', Qt::Key_Apostrophe, true, false},
        {',', Qt::Key_Comma, false, false},
        {'<', Qt::Key_Comma, true, false},
        {'.', Qt::Key_Period, false, false},
        {'>', Qt::Key_Period, true, false},
        {'/', Qt::Key_Slash, false, false},
        {'?', Qt::Key_Slash, true, false},
        {'`', Qt::Key_QuoteLeft, false, false},
        {'~', Qt::Key_QuoteLeft, true, false},
        {'!', Qt::Key_1, true, false},
        {'@', Qt::Key_2, true, false},
        {'#', Qt::Key_3, true, false},
        {'$', Qt::Key_4, true, false},
        {'%', Qt::Key_5, true, false},
        {'^', Qt::Key_6, true, false},
        {'&', Qt::Key_7, true, false},
        {'*', Qt::Key_8, true, false},
        {'(', Qt::Key_9, true, false},
        {')', Qt::Key_0, true, false},
    };
    for (const auto& other : others)
        if (other.Char == u) return TCharKey{other.Key, other.Shift, other.Ctrl};
    return std::nullopt;
}

// Null when the program has neither a focused widget nor an active window; postKeyEvent then drops
// the stroke silently.
QWidget* keyTarget() {
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    return QApplication::activeWindow();
}

// The target is looked up again for each stroke. With wait, a handler that moves the focus
// therefore sends the next stroke to the new widget; without it, the handlers run only after
// control is back in the event loop.
void postKeyEvent(const TKeyStroke& stroke, bool wait) {
    const QPointer<QWidget> target = keyTarget();
    if (target == nullptr) return;
    // The event queue takes ownership of the event, so it must come from new and must not be
    // deleted here.
    QCoreApplication::postEvent(target, new QKeyEvent(stroke.Press ? QEvent::KeyPress : QEvent::KeyRelease,
                                                      stroke.Key, stroke.Modifiers, stroke.Text));
    if (wait && target != nullptr) QCoreApplication::sendPostedEvents(target);
}

// Acts on the edit directly and not through Deliver, so key events still waiting in the queue
// reach the edit after it was cleared. Without a focused widget all three casts give null and
// nothing happens.
void clearFocusedEdit() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) line->clear();
    if (auto* text = qobject_cast<QTextEdit*>(focus)) text->clear();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) plain->clear();
}

QString inputMethodName() {
    // The input method belongs to the GUI application, so it is asked only when one exists;
    // otherwise the name stays empty and the fixed label is returned.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    const QString name = gui ? QGuiApplication::inputMethod()->locale().name() : QString();
    const QString firstWord = name.section(QChar(' '), 0, 0);
    return firstWord.isEmpty() ? QStringLiteral("切换输入法") : firstWord;
}

Qt::KeyboardModifiers modifierOfKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
            return Qt::ShiftModifier;
        case Qt::Key_Control:
            return Qt::ControlModifier;
        case Qt::Key_Alt:
            return Qt::AltModifier;
        // NoModifier lets press and release combine this result for any key without a test.
        default:
            return Qt::NoModifier;
    }
}

}  // namespace

TKeySender::TKeySender() {
    // Deliver is called without a check, so whoever replaces it must set a callable;
    // ReportInvalidKey may be left empty.
    Deliver = postKeyEvent;
    ReportInvalidKey = [] { ShowMessageBox(0, "SendKeys", "Invalid KeyName", TMessageIcon::Error); };
}

// The CapsLock latch adds nothing here, as Qt has no keyboard modifier for it.
Qt::KeyboardModifiers TKeySender::latchedModifiers() const {
    Qt::KeyboardModifiers modifiers;
    if (shiftLatch_) modifiers |= Qt::ShiftModifier;
    if (ctrlLatch_) modifiers |= Qt::ControlModifier;
    if (altLatch_) modifiers |= Qt::AltModifier;
    return modifiers;
}

// NumLock and CapsLock only change their toggle state; every other key sends its event. A modifier key
// holds its own modifier while it is down, as the keyboard reports it.
void TKeySender::press(int key) {
    if (key == Qt::Key_NumLock || key == Qt::Key_CapsLock) {
        bool& on = key == Qt::Key_NumLock ? numLockOn_ : capsLockOn_;
        on = !on;
        return;
    }
    Deliver(TKeyStroke{true, key, latchedModifiers() | modifierOfKey(key), {}}, wait_);
}

void TKeySender::release(int key) {
    if (key == Qt::Key_NumLock || key == Qt::Key_CapsLock) {
        bool& on = key == Qt::Key_NumLock ? numLockOn_ : capsLockOn_;
        on = !on;
        return;
    }
    // The key's own modifier is taken out because its latch is still set when toggleLatch releases
    // it. Other latches stay in: with Shift latched, "FK_LEFT" is sent as Shift+Left.
    Deliver(TKeyStroke{false, key, latchedModifiers() & ~modifierOfKey(key), {}}, wait_);
}

void TKeySender::tap(int key) {
    press(key);
    release(key);
}

// A latched key is released, an unlatched one pressed and held.
bool TKeySender::toggleLatch(int key, bool& latch) {
    if (latch) {
        release(key);
        latch = false;
    } else {
        press(key);
        latch = true;
    }
    // The result is passed on by SendKeyString, where false means that no text was typed.
    return false;
}

bool TKeySender::SendKeyString(const QString& text, bool wait) {
    if (text.isEmpty()) return false;
    wait_ = wait;
    // Names are tested before typing, so a text equal to one is never typed. An unknown name falls
    // through to the loop: "FK_X" is typed as its four characters.
    if (sameName(text, "FK_Shift")) return toggleLatch(Qt::Key_Shift, shiftLatch_);
    if (sameName(text, "FK_Ctrl")) return toggleLatch(Qt::Key_Control, ctrlLatch_);
    if (sameName(text, "FK_Alt")) return toggleLatch(Qt::Key_Alt, altLatch_);
    if (sameName(text, "FK_CAPSLOCK")) return toggleLatch(Qt::Key_CapsLock, capsLatch_);
    if (const std::optional<int> key = namedKey(text)) {
        tap(*key);
        return false;
    }
    if (sameName(text, "FK_IME")) {
        currentImeName_ = inputMethodName();
        return false;
    }
    if (sameName(text, "FK_ClearText")) {
        clearFocusedEdit();
        return false;
    }
    // Runs over UTF-16 units, so a character stored as a surrogate pair is reported twice.
    for (const QChar c : text) {
        const std::optional<TCharKey> key = keyOfCharacter(c);
        if (!key) {
            if (ReportInvalidKey) ReportInvalidKey();
            // The rest of the text is still typed, and the result is true even if no character had
            // a key.
            continue;
        }
        // Shift, Ctrl as the character needs them, then its key, then the same ones released.
        if (key->Shift) press(Qt::Key_Shift);
        if (key->Ctrl) press(Qt::Key_Control);
        // press does not set a latch, so the character's own modifiers are added here. 'A' gives
        // Shift down, Key_A down with text "A", Key_A up, Shift up; with Ctrl latched, all four
        // also carry Ctrl.
        Qt::KeyboardModifiers modifiers = latchedModifiers();
        if (key->Shift) modifiers |= Qt::ShiftModifier;
        if (key->Ctrl) modifiers |= Qt::ControlModifier;
        Deliver(TKeyStroke{true, key->Key, modifiers, QString(c)}, wait_);
        Deliver(TKeyStroke{false, key->Key, modifiers, {}}, wait_);
        if (key->Shift) release(Qt::Key_Shift);
        if (key->Ctrl) release(Qt::Key_Control);
    }
    return true;
}

TKeySender& KeySender() {
    // Built on the first call, so it does not depend on the order in which other static objects
    // are set up.
    static TKeySender sender;
    return sender;
}

bool SendKeyString(const QString& text, bool wait) {
    // Uses the shared sender, so a Deliver or ReportInvalidKey replaced on KeySender() applies
    // here too.
    return KeySender().SendKeyString(text, wait);
}

}  // namespace qor
