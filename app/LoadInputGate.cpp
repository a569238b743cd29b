#include "app/LoadInputGate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

#include "app/LoadProgressView.h"
#include "app/MainWindow.h"
#include "app/shell/DataTransaction.h"
#include "curves/PanelState.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/LoadProgress.h"
#include "datasources/MessageBoxHook.h"
#include "model/SystemInformationKey.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kCloseDuringLoadKey =
    892;  // Label 892 "Curves are being loaded. Cancel the load and close ...?"

bool isInputHeldDuringLoad(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
    }
}

bool isMenu(const QWidget* widget) {
    return qobject_cast<const QMenu*>(widget) != nullptr || qobject_cast<const QMenuBar*>(widget) != nullptr;
}

void closeMenus() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// Escape, pressed or let go (its repeats too).
bool isEscape(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
        event->type() != QEvent::ShortcutOverride)
        return false;
    return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

// The input that is refused and told: a press, a double click, a turn of the wheel, a pop-up's request.
bool isRefusedGesture(const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

bool loadRunning() {
    return CurveLoadBusy || ViewResetBusy;
}

// The event again, as if given now: a shortcut to its action while that lives, a key to the control that
// has the focus then (the window's key map takes it there), else to the control it was given to.
std::function<void()> replayed(QObject* receiver, const QEvent* event) {
    std::shared_ptr<QEvent> copy(event->clone());
    return [given = QPointer<QObject>(receiver), copy] {
        QObject* target = given.data();
        if (copy->type() == QEvent::KeyPress || copy->type() == QEvent::KeyRelease) {
            if (QWidget* focus = QApplication::focusWidget())
                target = focus;
            else if (QWidget* active = QApplication::activeWindow())
                target = active;
        }
        if (target != nullptr) QCoreApplication::sendEvent(target, copy.get());
    };
}

// The button the event releases the left mouse button over, when it is enabled.
QAbstractButton* releasedButton(QObject* receiver, const QEvent* event) {
    auto* button = qobject_cast<QAbstractButton*>(receiver);
    if (button == nullptr || event->type() != QEvent::MouseButtonRelease || !button->isEnabled())
        return nullptr;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !button->rect().contains(mouse->position().toPoint()))
        return nullptr;
    return button;
}

}  // namespace

TLoadInputGate::TLoadInputGate(QWidget* cancelButton, QObject* parent, std::function<void()> refused)
    : QObject(parent), cancelButton_(cancelButton), refused_(std::move(refused)) {}

QAction* TLoadInputGate::pickedCommand(const QObject* receiver, const QEvent* event) {
    const auto* menu = qobject_cast<const QMenu*>(receiver);
    if (menu == nullptr) return nullptr;
    QAction* action = nullptr;
    if (event->type() == QEvent::MouseButtonRelease) {
        action = menu->actionAt(static_cast<const QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) action = menu->activeAction();
    }
    if (action == nullptr || !action->isEnabled() || action->isSeparator() || action->menu() != nullptr)
        return nullptr;
    return action;
}

std::function<void()> TLoadInputGate::heldCommand(QObject* receiver, const QEvent* event) {
    if (QAction* picked = pickedCommand(receiver, event))
        return [action = QPointer<QAction>(picked)] {
            if (action != nullptr && action->isEnabled()) action->trigger();
        };
    if (QAbstractButton* button = releasedButton(receiver, event))
        return [pressed = QPointer<QAbstractButton>(button)] {
            if (pressed != nullptr && pressed->isEnabled()) pressed->click();
        };
    // A key's press and release are held together, so that a button that has the focus is let go and
    // clicks; the repeats of a key held down are not input of their own.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (static_cast<const QKeyEvent*>(event)->isAutoRepeat()) return [] {};
        return replayed(receiver, event);
    }
    if (event->type() == QEvent::Shortcut) return replayed(receiver, event);
    return {};
}

bool TLoadInputGate::admits(const QObject* receiver, const QEvent* event) const {
    if (event->type() == QEvent::Shortcut) return false;  // to an action, not a widget
    // The main window stays open until the load is over (or the user has cancelled it to close).
    if (event->type() == QEvent::Close) return Form1 == nullptr || receiver != Form1;
    if (!isInputHeldDuringLoad(event->type())) return true;
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    // The window system's events reach the windows first and are handed on to their widgets here.
    if (widget == nullptr) return true;
    if (isMenu(widget)) return pickedCommand(receiver, event) == nullptr;
    if (cancelButton_ != nullptr && widget == cancelButton_.data()) return true;
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == windowOfLoad_.data()) return false;
    return widget == modal || modal->isAncestorOf(widget);
}

bool TLoadInputGate::eventFilter(QObject* receiver, QEvent* event) {
    if (admits(receiver, event)) return false;
    // Not taken: a drag is shown as refused, the window stays open, and what the user gives is not handed
    // on to the parents of its receiver. Taken: an event that is held or refused with a beep, once.
    event->ignore();
    if (event->type() == QEvent::Close) {
        askToCloseDuringLoad();
        return true;
    }
    if (isEscape(event)) {
        // The load stops as with its cancel button; the key is spent on that and never given again.
        event->accept();
        if (event->type() == QEvent::KeyPress && loadRunning()) CancelLoad();
        return true;
    }
    if (std::function<void()> command = heldCommand(receiver, event)) {
        event->accept();
        if (qobject_cast<QMenu*>(receiver) != nullptr) closeMenus();
        hold(std::move(command));
    } else if (isRefusedGesture(event) && qobject_cast<QAbstractButton*>(receiver) == nullptr) {
        // A press, a turn of the wheel or a pop-up that would start something on the panel or the tree:
        // refused, and the user hears and sees it. A press that begins the click of a button is held when
        // the button is let go over it.
        event->accept();
        QApplication::beep();
        if (refused_) refused_();
    } else if (event->type() == QEvent::MouseButtonPress) {
        event->accept();
    }
    return true;
}

void TLoadInputGate::hold(std::function<void()> command) {
    held_.push_back(std::move(command));
    if (held_.size() > 1) return;
    modalWhenHeld_ = QApplication::activeModalWidget();
    RunWhenNoLoad(this, [this] { runHeld(); });
}

void TLoadInputGate::runHeld() {
    // A box that came up after the input was given (what the end of the load tells) is answered first:
    // the input was not meant for it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != modalWhenHeld_) {
        constexpr int kRetryMs = 50;
        QTimer::singleShot(kRetryMs, this, [this] { RunWhenNoLoad(this, [this] { runHeld(); }); });
        return;
    }
    // In the order given; a command that starts a load of its own holds what comes meanwhile anew.
    std::vector<std::function<void()>> commands = std::move(held_);
    held_.clear();
    for (const std::function<void()>& command : commands) command();
}

void TLoadInputGate::askToCloseDuringLoad() {
    // During a job nobody watches the screen, and a question there would be answered for the user: the
    // close waits for the job (a load of one of its steps too), and the window closes once it is over.
    if (DataTransactionOpen()) {
        if (closeHeld_ || Form1 == nullptr) return;
        closeHeld_ = true;
        hold([this, window = QPointer<QWidget>(Form1)] {
            closeHeld_ = false;
            if (window != nullptr) window->close();
        });
        return;
    }
    if (asking_ || Form1 == nullptr) return;
    asking_ = true;
    QPointer<QWidget> window = Form1;
    TQuestion question;
    question.Caption = MessageBoxText(LangSection::Message, kSystemInformationKey);
    question.Text = MessageBoxText(LangSection::Label, kCloseDuringLoadKey);
    question.Default = TAnswer::No;
    question.Safe = TAnswer::No;  // the load goes on, the window stays
    const TAnswer answer = AskQuestion(reinterpret_cast<TOwnerWindow>(window.data()), question);
    asking_ = false;
    if (answer != TAnswer::Yes || window == nullptr) return;
    // The load stops at its next part; the window closes once it has stopped.
    if (loadRunning()) CancelLoad();
    hold([window] {
        if (window != nullptr) window->close();
    });
}

}  // namespace qor
