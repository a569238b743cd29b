#pragma once
// Signals put on the panel as a user puts them there, from the main signal tree: a channel node
// double-clicked (the channel becomes the first curve of a new area), or channel nodes marked with clicks
// and dropped on the widget under a point of the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <initializer_list>
#include <vector>

#include "app/MainWindow.h"
#include "curves/panel/PanelDrop.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeModel.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"

namespace qortest::app {

// The first connection node under the main tree's root, opened; null when there is none.
inline qor::TTreeNode* OpenFirstConnection(qor::TForm1& window) {
    qor::TSignalTreeView* view = window.SignalTreeWindow()->TreeView1();
    for (const auto& child : view->Tree().Root()->Children) {
        if (child->StateIndex != qor::kStateConnection) continue;
        view->expand(view->Model().IndexOf(child.get()));
        QCoreApplication::processEvents();
        return child.get();
    }
    return nullptr;
}

// The centre of the node's text in the main tree's viewport, scrolled into view.
inline QPoint NodeTextCentre(qor::TForm1& window, qor::TTreeNode* node) {
    qor::TSignalTreeView* view = window.SignalTreeWindow()->TreeView1();
    const QModelIndex index = view->Model().IndexOf(node);
    view->scrollTo(index);
    return view->TextRect(index).center();
}

// A left click on the tree's viewport, its second press a double-click when asked. The events carry their
// own button states (QTest keeps the buttons of earlier tests' presses that had no release).
inline void ClickTree(qor::TForm1& window, QPoint at, Qt::KeyboardModifiers modifiers, bool twice = false) {
    QWidget* viewport = window.SignalTreeWindow()->TreeView1()->viewport();
    const QPoint global = viewport->mapToGlobal(at);
    std::vector<QEvent::Type> types = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
    if (twice) types.insert(types.end(), {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
    for (const QEvent::Type type : types) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    QCoreApplication::processEvents();
}

// A user's double-click on the node's text.
inline void DoubleClickNode(qor::TForm1& window, qor::TTreeNode* node) {
    ClickTree(window, NodeTextCentre(window, node), Qt::NoModifier, true);
}

// Each channel (1-based) of the first connection into a new area, in the order given.
inline void DoubleClickChannels(qor::TForm1& window, std::initializer_list<int> channels) {
    qor::TTreeNode* connection = OpenFirstConnection(window);
    ASSERT_NE(connection, nullptr);
    for (const int channel : channels) {
        ASSERT_LE(static_cast<size_t>(channel), connection->Children.size());
        DoubleClickNode(window, connection->Children[static_cast<size_t>(channel) - 1].get());
    }
}

// Channels first..last of the first connection marked: a click on the first, a Shift-click on the last.
inline void MarkChannels(qor::TForm1& window, int first, int last) {
    qor::TTreeNode* connection = OpenFirstConnection(window);
    ASSERT_NE(connection, nullptr);
    ASSERT_LE(static_cast<size_t>(last), connection->Children.size());
    ClickTree(window, NodeTextCentre(window, connection->Children[static_cast<size_t>(first) - 1].get()),
              Qt::NoModifier);
    if (last != first)
        ClickTree(window, NodeTextCentre(window, connection->Children[static_cast<size_t>(last) - 1].get()),
                  Qt::ShiftModifier);
}

// The marked signals dragged to the point of the main window and dropped on the widget there, as Qt
// hands a drop: only to a widget that accepted the drag's entry. False when none accepted it.
inline bool DropMarkedAt(qor::TForm1& window, QPoint inWindow) {
    QWidget* target = window.childAt(inWindow);
    QMimeData drag;
    drag.setData(qor::kSignalDragMimeType, QByteArray());
    for (QWidget* w = target; w != nullptr && w != &window; w = w->parentWidget()) {
        if (!w->acceptDrops()) continue;
        const QPoint at = w->mapFrom(&window, inWindow);
        QDragEnterEvent enter(at, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &drag, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
        QCoreApplication::processEvents();
        return true;
    }
    return false;
}

}  // namespace qortest::app
