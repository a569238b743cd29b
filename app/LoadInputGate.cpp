#include "app/LoadInputGate.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>

#include "app/LoadProgressView.h"
#include "app/MainWindow.h"

namespace qor {

namespace {

bool isUserInput(QEvent::Type type) {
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

}  // namespace

TLoadInputGate::TLoadInputGate(QWidget* cancelButton, QObject* parent)
    : QObject(parent), cancelButton_(cancelButton) {}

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

bool TLoadInputGate::admits(const QObject* receiver, const QEvent* event) const {
    if (event->type() == QEvent::Shortcut) return false;  // to an action, not a widget
    // The main window stays open until the load is over.
    if (event->type() == QEvent::Close) return Form1 == nullptr || receiver != Form1;
    if (!isUserInput(event->type())) return true;
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    // The window system's events reach the windows first and are handed on to their widgets here.
    if (widget == nullptr) return true;
    if (isMenu(widget)) return pickedCommand(receiver, event) == nullptr;
    if (cancelButton_ != nullptr && widget == cancelButton_.data()) return true;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && (widget == modal || modal->isAncestorOf(widget));
}

bool TLoadInputGate::eventFilter(QObject* receiver, QEvent* event) {
    if (admits(receiver, event)) return false;
    if (QAction* command = pickedCommand(receiver, event)) {
        closeMenus();
        QPointer<QAction> picked(command);
        RunWhenNoLoad(Form1 != nullptr ? static_cast<QObject*>(Form1) : command, [picked] {
            if (picked != nullptr) picked->trigger();
        });
    }
    event->ignore();
    return true;
}

}  // namespace qor
