#pragma once
// What the user may do while curves load on the window's thread: open the menus and look through them,
// answer a box the load shows, and cancel the load. Every other input (the panel, the tree, the tool bars,
// the keys and shortcuts, closing the window) waits: nothing starts another load or changes the curves
// under the one running. A command picked from a menu meanwhile runs once the load is over.
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace qor {

class TLoadInputGate : public QObject {
public:
    // The cancel button of the load's progress is let through too (null: none).
    explicit TLoadInputGate(QWidget* cancelButton, QObject* parent = nullptr);

    bool eventFilter(QObject* receiver, QEvent* event) override;

    // Whether the event reaches its receiver while a load runs.
    bool admits(const QObject* receiver, const QEvent* event) const;
    // The action a menu would trigger with this event (a release or Enter over an enabled command), or null.
    static QAction* pickedCommand(const QObject* receiver, const QEvent* event);

private:
    QPointer<QWidget> cancelButton_;
};

}  // namespace qor
