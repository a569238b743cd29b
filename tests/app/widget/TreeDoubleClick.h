#pragma once
// Signals put on the panel as a user puts them there: the first connection of the main signal tree is
// opened and a channel node double-clicked, which adds the channel as the first curve of a new area.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <initializer_list>

#include "app/MainWindow.h"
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

// Double-clicks the text of the node in the main tree.
inline void DoubleClickNode(qor::TForm1& window, qor::TTreeNode* node) {
    qor::TSignalTreeView* view = window.SignalTreeWindow()->TreeView1();
    const QModelIndex index = view->Model().IndexOf(node);
    view->scrollTo(index);
    const QPoint at = view->TextRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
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

}  // namespace qortest::app
