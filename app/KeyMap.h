#pragma once
// The main window's keys. Two routes, both through one application-wide event filter that never swallows a
// key:
// - the arrow hook: Up zooms forward and Down zooms back while the main window is active and no tree, search
//   edit or statistics-grid control has the focus, at most once per 200 ms (presses and releases both
//   count, so a key held longer acts again on its release);
// - the key map: function keys and shortcuts pressed anywhere in the main window, looked at before the
//   focused control gets them. Several rows may fire for one key, in table order.
// Every row calls the command of a menu item or tool button through its action, so that a key and the
// menu run the same code and the check marks follow.
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QMainWindow;
class QWidget;

namespace qor {

class TLanguageSwitch;
class TMainCommandMenus;
class TPanelA;

// ---- The arrow hook ----

// The hook's 200 ms debounce: a key event acts only when more than 200 ms have passed since the last one
// that acted.
class THookDebounce {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{200};
    bool Accept(TClock::time_point now);

private:
    std::optional<TClock::time_point> last_;  // LastHookKeyTime
};

// True when the focused widget is one the hook leaves the arrows to: a tree view or search edit of the
// signal tree window, or the statistics grid window's grid and panels.
bool HookBlockedByFocus(const QWidget* focus);

// ---- The key map ----

enum class TShiftRule : uint8_t {
    None,       // no Shift, Ctrl or Alt
    Ctrl,       // Ctrl alone
    CtrlShift,  // Ctrl and Shift, nothing else
    Any,        // any shift state
};

// What a row does besides pressing a tool button.
enum class TKeySpecial : uint8_t {
    Button,          // the tool button (BackwardButton while playing backwards)
    Find,            // the data find dialog with FindMode = Argument
    Language,        // CurrentLang := Argument, texts switched (character set kept)
    ExportLanguage,  // the English template into language.ini
    Quit,            // close the main window and end the program
    Pause,           // pause or play (Space, Pause)
    Escape,          // cancel the drag, read-outs and cursors off
};

struct TKeyRow {
    int Key;  // Qt::Key
    TShiftRule Shift;
    bool NeedsPlay;  // acts only while "Go begin" (ToolButton19) is enabled
    TKeySpecial Special;
    const char* Button = nullptr;          // tool button pressed
    const char* BackwardButton = nullptr;  // instead while playing backwards
    bool FocusPanel = false;               // the curve panel gets the focus first
    int Argument = 0;
};

const std::vector<TKeyRow>& KeyMapRows();
bool ShiftRuleMatches(TShiftRule rule, Qt::KeyboardModifiers modifiers);
// The rows that fire for a key press, in table order.
std::vector<const TKeyRow*> MatchingKeyRows(int key, Qt::KeyboardModifiers modifiers, bool playEnabled);

// Space and Pause: the view pauses or plays; unless monitoring, playing the whole range first narrows the
// time base (ApplyPlayTimeBaseRule) and the play timer follows the paused state.
void TogglePauseKey();

class TMainWindowKeys : public QObject {
    Q_OBJECT

public:
    struct TContext {
        QMainWindow* Window = nullptr;
        TMainCommandMenus* Menus = nullptr;
        TPanelA* Panel = nullptr;
        TLanguageSwitch* Languages = nullptr;
    };
    // Installs itself as the application's event filter; removed with the object.
    explicit TMainWindowKeys(TContext context);
    ~TMainWindowKeys() override;

    // The data find dialog with its mode (0 from home, 1 next, 2 previous, 3 from end); empty until the
    // dialog exists.
    std::function<void(int mode)> FindData;
    // The clock of the hook's debounce (tests set their own).
    std::function<THookDebounce::TClock::time_point()> Now = [] { return THookDebounce::TClock::now(); };

    // The two routes, for a key event that reached its first receiver.
    void HookKey(int key);
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(const TKeyRow& row);
    void pressButton(const char* name);
    void escape();

    TContext context_;
    THookDebounce debounce_;
};

}  // namespace qor
