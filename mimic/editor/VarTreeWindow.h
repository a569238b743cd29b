#pragma once
// The variable tree of the screen editor: the acquisition configuration as a signal tree, whose menu adds
// elements bound to the chosen channel (a double-click on a channel adds a labelled field), and the
// element menu every element pops up: the property editor, copy and paste format, the target rectangle
// and the align commands, and removal.
#include <QWidget>

#include "mimic/editor/ElementCommands.h"
#include "model/TableCaptions.h"
#include "signals/SignalTreeNode.h"

class QMenu;
class QTreeView;

namespace qor {

class TScreenEditorHost;
class TSignalTreeModel;

class TFrmVarTree : public QWidget {
    Q_OBJECT
public:
    explicit TFrmVarTree(TScreenEditorHost& host, QWidget* parent = nullptr);
    ~TFrmVarTree() override;

    TSignalTree& tree() { return tree_; }
    QTreeView* view() const { return view_; }
    QMenu* treeMenu() const { return treeMenu_; }
    QMenu* elementMenu() const { return elementMenu_; }

    // The add commands (tree menu and double-click) on the selected node.
    TMimicElement* addElement(AddCommand command);
    void remove();
    void takeTarget();
    void alignToTarget(AlignCommand command);
    void copyFormat();
    void pasteFormat();

    TTargetRect Target;
    TCompFormat CopiedFormat;
    int SavedTreeWidth = 0;

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void syncExpansion();

    TScreenEditorHost& host_;
    TSignalTree tree_;
    QTreeView* view_ = nullptr;
    TSignalTreeModel* model_ = nullptr;
    QMenu* treeMenu_ = nullptr;
    QMenu* elementMenu_ = nullptr;
    TTableCaptions captions_;
};

}  // namespace qor
