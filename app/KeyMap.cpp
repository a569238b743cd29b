/*
 * Turns keys into commands of the main window. An event filter on the whole application picks the
 * first receiver of each key event and passes the key along two roads: HookKey steps with the up
 * and down arrows behind a focus check and a debounce, and KeyDown looks the key up in a table and
 * runs the matching rows. Button rows trigger a menu action by its name, so a key and its tool
 * button share one handler. The filter does not consume the key.
 */
#include "app/KeyMap.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QWidget>

#include "app/LanguageSwitch.h"
#include "app/MainCommandMenus.h"
#include "curves/PanelCommandHooks.h"
#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/panel/PanelA.h"
#include "curves/panel/PanelDrop.h"
#include "datasources/CoordinationFlags.h"
#include "model/LanguageIni.h"

namespace qor {

namespace {

// Controls of the signal tree window and the statistics grid window that keep the arrows for themselves.
struct TBlockingControls {
    // Object name of a window that must enclose the control; the control names alone are too
    // common to decide by.
    const char* Window;
    std::vector<const char*> Controls;
};

const TBlockingControls kBlockingControls[] = {
    {"Form5",
     {"TreeView1", "TreeView2", "TreeView_Group0", "TreeView_Group1", "TreeView_Group2", "TreeView_Group3",
      "TreeView_Group4", "TreeView_Group5", "TreeView_Group6", "TreeView_Group13", "TreeView_Group15",
      "Edit2", "Edit3", "AndOr"}},
    {"frmSingalGrid", {"StringGrid1", "Panel1", "Panel2"}},
};

bool nameIn(const QObject* object, const std::vector<const char*>& names) {
    const QString name = object->objectName();
    for (const char* candidate : names)
        if (name == QLatin1String(candidate)) return true;
    return false;
}

}  // namespace

// A refused call leaves last_ alone, so the interval counts from the last accepted key. A held
// arrow thus keeps stepping at a limited rate, and a release that closely follows its press is
// dropped.
bool THookDebounce::Accept(TClock::time_point now) {
    if (last_ && now - *last_ <= kInterval) return false;
    last_ = now;
    return true;
}

// Climbs from the focused widget, so focus on a child inside a listed control counts too. An
// "Edit2" blocks only when some ancestor is named "Form5"; in another window it does not. Without
// a focused widget nothing is blocked.
bool HookBlockedByFocus(const QWidget* focus) {
    for (const QWidget* widget = focus; widget != nullptr; widget = widget->parentWidget()) {
        for (const TBlockingControls& blocking : kBlockingControls) {
            if (!nameIn(widget, blocking.Controls)) continue;
            for (const QWidget* owner = widget->parentWidget(); owner != nullptr;
                 owner = owner->parentWidget())
                if (owner->objectName() == QLatin1String(blocking.Window)) return true;
        }
    }
    return false;
}

// The fields of a row are key, shift rule, needs play, special, button, backward button, panel
// focus and argument; those left out take their defaults. The table is built on the first call and
// not changed afterwards, so pointers to its rows stay valid.
const std::vector<TKeyRow>& KeyMapRows() {
    using R = TShiftRule;
    using K = TKeySpecial;
    static const std::vector<TKeyRow> rows = {
        {Qt::Key_F, R::Ctrl, false, K::Find, nullptr, nullptr, false, 0},
        {Qt::Key_N, R::Ctrl, false, K::Find, nullptr, nullptr, false, 1},
        {Qt::Key_P, R::Ctrl, false, K::Find, nullptr, nullptr, false, 2},
        {Qt::Key_E, R::Ctrl, false, K::Find, nullptr, nullptr, false, 3},
        {Qt::Key_E, R::CtrlShift, false, K::Language, nullptr, nullptr, false, 0},
        {Qt::Key_C, R::CtrlShift, false, K::Language, nullptr, nullptr, false, 1},
        {Qt::Key_F, R::CtrlShift, false, K::Language, nullptr, nullptr, false, 2},
        {Qt::Key_D, R::CtrlShift, false, K::Language, nullptr, nullptr, false, 3},
        {Qt::Key_L, R::CtrlShift, false, K::ExportLanguage},
        {Qt::Key_Q, R::CtrlShift, false, K::Quit},
        {Qt::Key_Pause, R::Any, false, K::Pause},
        {Qt::Key_Space, R::Any, false, K::Pause},
        {Qt::Key_F1, R::None, true, K::Button, "ToolButton5"},
        {Qt::Key_F2, R::None, true, K::Button, "ToolButton3"},
        {Qt::Key_F3, R::None, true, K::Button, "ToolButton7", "ToolButton4"},
        {Qt::Key_F4, R::None, true, K::Button, "ToolButton5", "ToolButton3"},
        {Qt::Key_F5, R::None, false, K::Button, "ToolButton30"},
        {Qt::Key_A, R::Ctrl, false, K::Button, "ToolButton30"},
        {Qt::Key_F6, R::None, true, K::Button, "ToolButton29"},
        {Qt::Key_Z, R::Ctrl, true, K::Button, "ToolButton29"},
        {Qt::Key_F7, R::None, true, K::Button, "ToolButton31"},
        {Qt::Key_F8, R::None, false, K::Button, "ToolButton12"},
        {Qt::Key_F9, R::None, false, K::Button, "ToolButton10"},
        {Qt::Key_F10, R::None, false, K::Button, "ToolButton2"},
        {Qt::Key_F11, R::None, false, K::Button, "ToolButton6"},
        {Qt::Key_F12, R::None, false, K::Button, "ToolButton53"},
        {Qt::Key_Home, R::None, true, K::Button, "ToolButton19"},
        {Qt::Key_End, R::None, true, K::Button, "ToolButton13"},
        {Qt::Key_PageUp, R::None, true, K::Button, "ToolButton17", nullptr, true},
        {Qt::Key_PageDown, R::None, true, K::Button, "ToolButton20", nullptr, true},
        {Qt::Key_Escape, R::None, false, K::Escape},
    };
    return rows;
}

bool ShiftRuleMatches(TShiftRule rule, Qt::KeyboardModifiers modifiers) {
    // Other modifier bits are masked out, so Home on the keypad still matches a rule of None. The
    // match is exact: Ctrl+Shift+F fails the Ctrl rule and therefore switches the language without
    // also starting a find.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (rule) {
        case TShiftRule::None:
            return held == Qt::NoModifier;
        case TShiftRule::Ctrl:
            return held == Qt::ControlModifier;
        case TShiftRule::CtrlShift:
            return held == (Qt::ControlModifier | Qt::ShiftModifier);
        case TShiftRule::Any:
            return true;
    }
    return false;
}

// Collects every row that fits, in table order. With playing disabled F6 gives no row, while F5,
// which does not need it, still gives one.
std::vector<const TKeyRow*> MatchingKeyRows(int key, Qt::KeyboardModifiers modifiers, bool playEnabled) {
    std::vector<const TKeyRow*> rows;
    for (const TKeyRow& row : KeyMapRows())
        if (row.Key == key && ShiftRuleMatches(row.Shift, modifiers) && (playEnabled || !row.NeedsPlay))
            rows.push_back(&row);
    return rows;
}

void TogglePauseKey() {
    ViewPaused = !ViewPaused;
    // While monitoring is on only the pause flag changes, and the play timer is left alone.
    if (MonitoringOn) return;
    // On resuming, the time base rule is applied before the timer is started again.
    if (!ViewPaused) ApplyPlayTimeBaseRule();
    SetPlayTimerEnabled(!ViewPaused);
}

// Installed on the application because the keys go to whichever control has the focus; the
// destructor takes the filter off again.
TMainWindowKeys::TMainWindowKeys(TContext context) : QObject(context.Window), context_(context) {
    qApp->installEventFilter(this);
}

TMainWindowKeys::~TMainWindowKeys() {
    qApp->removeEventFilter(this);
}

bool TMainWindowKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    // A key event travels from the focused widget up to its window; only its first receiver counts.
    QWidget* first = QApplication::focusWidget();
    if (first == nullptr) first = QApplication::activeWindow();
    // With no focused widget and no active window first is null. The watched object never is, so
    // this return also keeps the window() call below from a null pointer.
    if (watched != first) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The arrows are handled on press and release and rely on the debounce, whereas the table is
    // consulted only on a press inside the main window.
    HookKey(key->key());
    if (type == QEvent::KeyPress && first->window() == context_.Window) KeyDown(key->key(), key->modifiers());
    return false;  // the focused control still gets the key
}

void TMainWindowKeys::HookKey(int key) {
    if (key != Qt::Key_Up && key != Qt::Key_Down) return;
    if (QApplication::activeWindow() != context_.Window) return;
    if (HookBlockedByFocus(QApplication::focusWidget())) return;
    // The debounce is asked last, because accepting a key starts a new interval; a key refused by
    // the window or focus check must not use it up.
    if (!debounce_.Accept(Now())) return;
    // The same buttons as F7 for up and F6 for down.
    pressButton(key == Qt::Key_Up ? "ToolButton31" : "ToolButton29");
}

void TMainWindowKeys::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    QAction* goBegin = context_.Menus->Action("ToolButton19");
    // The state of one action stands for whether playing is possible, and a missing action counts
    // as disabled.
    const bool playEnabled = goBegin != nullptr && goBegin->isEnabled();
    const std::vector<const TKeyRow*> rows = MatchingKeyRows(key, modifiers, playEnabled);
    // The rows were all chosen before the first one runs, so a command that changes the play state
    // cannot alter which of them run.
    for (const TKeyRow* row : rows) run(*row);
    if (!rows.empty()) context_.Menus->SyncChecks();
}

void TMainWindowKeys::pressButton(const char* name) {
    // An unknown name is ignored, and Qt does not trigger a disabled action, so a key cannot do
    // what its button refuses.
    if (QAction* action = context_.Menus->Action(name)) action->trigger();
}

void TMainWindowKeys::run(const TKeyRow& row) {
    switch (row.Special) {
        case TKeySpecial::Button:
            // The panel gets the focus before the button's command runs.
            if (row.FocusPanel && context_.Panel != nullptr) context_.Panel->setFocus();
            // F3 presses ToolButton7 when playing forward and ToolButton4 when playing backward.
            // F1 has no backward button and presses ToolButton5 both ways.
            pressButton(PlayBackward && row.BackwardButton != nullptr ? row.BackwardButton : row.Button);
            return;
        case TKeySpecial::Find:
            // The hook may be unset, and then the find keys do nothing.
            if (FindData) FindData(row.Argument);
            return;
        case TKeySpecial::Language:
            if (context_.Languages != nullptr)
                context_.Languages->SetLanguageKeepingCharset(static_cast<int16_t>(row.Argument));
            return;
        case TKeySpecial::ExportLanguage:
            ExportLanguageIni();
            return;
        case TKeySpecial::Quit:
            // A close the user refused (unsaved screen edits, Cancel) keeps the program running.
            if (context_.Window->close()) QCoreApplication::quit();
            return;
        case TKeySpecial::Pause:
            TogglePauseKey();
            return;
        case TKeySpecial::Escape:
            escape();
            return;
    }
}

// Esc ends whatever the pointer was doing: a signal drag, the value read-out and Y mark, both cursor pairs.
void TMainWindowKeys::escape() {
    if (context_.Panel != nullptr) CancelSignalDrag(*context_.Panel);
    ValueDisplayOn = 0;
    YMarkOn = 0;
    // The statistics are refreshed only if this cursor pair was showing; the other flags are
    // cleared without a test.
    if (ShowX1X2) {
        ShowX1X2 = 0;
        StatGridDirty = 1;  // the grid's cursor columns empty with the cursors
        RefreshCursorStatistics();
    }
    ShowY1Y2 = 0;
    // Requested last, when all flags are cleared, so that the new view shows none of the marks.
    RequestComposeView(true);
}

}  // namespace qor
