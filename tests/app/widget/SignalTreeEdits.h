#pragma once
// The signal tree's connection commands as the operator gives them in the main window's tree: a connection
// node picked, and "Insert Connection before" with the connection window's proposal confirmed.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "signals/SignalTreeNode.h"
#include "signals/SignalTreeWindow.h"
#include "signals/config/ConnectionEditor.h"

namespace qortest::app {

// The k-th connection node (0 the first) of the main tree; null when it has fewer.
inline qor::TTreeNode* ConnectionNode(qor::TForm5& tree, int k) {
    for (const auto& node : tree.TreeOfPage(0).Root()->Children)
        if (node->Level() == 1 && k-- == 0) return node.get();
    return nullptr;
}

// "Insert Connection before" on the node selected, the connection window's proposal taken with its Ok
// button; whether the window took it.
inline bool InsertConnectionBeforeTheSelected(qor::TForm5& tree) {
    bool confirmed = false;
    QTimer::singleShot(0, [&confirmed] {
        auto* dialog = qobject_cast<qor::TfmConnection*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->findChild<QPushButton*>("BitBtn1")->click();
        confirmed = !dialog->isVisible();
        if (!confirmed) dialog->reject();
    });
    tree.MenuItem("InsertConnection1")->trigger();
    return confirmed;
}

}  // namespace qortest::app
