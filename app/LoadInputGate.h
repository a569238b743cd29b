#pragma once
// What the user may do while curves load on the window's thread. Let through: the menus (to open and look
// through), a box the load shows (not the window the load was started from), and the load's cancel. Held, and
// run in the order given once the load and the view's reset after it are over and a box shown after them is
// answered: every command the user gives meanwhile, whatever its road - an item picked from a menu, a click
// on a tool button or any other button, a shortcut, a key press (the window's key map then takes it as
// usual). Closing the main window asks whether to cancel the load and close; Yes cancels the load and the
// window closes once it has stopped. While a report job runs nobody is asked: the close waits for the job
// and the window closes once it is over. Escape cancels the load, as the cancel button does, and is not held.
// Every other input (presses on the panel or the tree, the wheel, drags, pop-ups) is refused, so that nothing
// starts another load or changes the curves under the one running; a refused press, wheel turn or pop-up is
// told on screen by the load's progress (a desktop without a bell never gives the beep).
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace qor {

class TLoadInputGate : public QObject {
public:
    // The cancel button of the load's progress is let through too (null: none). `refused` tells the user
    // that a press was not taken (null: only the beep).
    explicit TLoadInputGate(QWidget* cancelButton, QObject* parent = nullptr,
                            std::function<void()> refused = {});

    bool eventFilter(QObject* receiver, QEvent* event) override;

    // Whether the event reaches its receiver while a load runs.
    bool admits(const QObject* receiver, const QEvent* event) const;
    // The action a menu would trigger with this event (a release or Enter over an enabled command), or null.
    static QAction* pickedCommand(const QObject* receiver, const QEvent* event);
    // The command the event gives that waits for the end of the load (a picked menu item, a button
    // released over, a shortcut, a key press), or an empty function when the event gives none.
    static std::function<void()> heldCommand(QObject* receiver, const QEvent* event);

    // Commands held and not yet run.
    size_t heldCount() const { return held_.size(); }

    // The modal window in front when the load began (null: none): the load was started from it, so it is
    // no box of the load's, and its input is held or refused as the main window's.
    void setWindowOfLoad(QWidget* window) { windowOfLoad_ = window; }

private:
    void hold(std::function<void()> command);
    void runHeld();
    // The main window's close during a load: the question, and with Yes the cancel and the close held.
    void askToCloseDuringLoad();

    QPointer<QWidget> cancelButton_;
    std::function<void()> refused_;
    std::vector<std::function<void()>> held_;
    QPointer<QWidget> modalWhenHeld_;  // the box in front when the first of them was held
    QPointer<QWidget> windowOfLoad_;
    bool asking_ = false;
    bool closeHeld_ = false;
};

}  // namespace qor
