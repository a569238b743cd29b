/*
 * Shows a signal tree and turns double-clicks and menu picks into changes of the mimic that the
 * host is editing. The nodes in tree_ hold the selection and the open branches. The view's signals
 * write into them, and syncExpansion carries the open branches back to the view. The constructor
 * connects those signals before it registers and fills tree_. The element commands work on the
 * host's edited model and selection, and those that change an element then tell the host, so that
 * its display follows.
 */
#include "mimic/editor/VarTreeWindow.h"

#include <QEvent>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>

#include "datasources/MessageBoxHook.h"
#include "mimic/editor/ScreenEditorHost.h"
#include "model/TextFields.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeModel.h"
#include "signals/TreeMouse.h"

namespace qor {
namespace {

// The tree menu: the items in their order (nullptr caption: a separator) and the add command of each.
struct TAddItem {
    const char* Name;
    const char* Caption;
    // Not read for a separator, because buildMenus skips an entry without a caption before it uses
    // the command.
    AddCommand Command;
};
constexpr TAddItem kAddItems[] = {
    {"Addlabel1", "Add Label", AddCommand::Label},
    {"AddBevel1", "Add Bevel", AddCommand::Bevel},
    {"N4", nullptr, AddCommand::Label},
    {"Addedit1", "Add Field for analog or string", AddCommand::Edit},
    {"AddRectangleforstringswitch1", "Add Field for string switch", AddCommand::SwitchField},
    {"N6", nullptr, AddCommand::Label},
    {"Addrectangle1", "Add Field for bool", AddCommand::BoolField},
    {"AddRectanglewithcaption1", "Add Field with caption for bool", AddCommand::BoolCaption},
    {"AddShape1", "Add Shape for bool", AddCommand::Shape},
    {"AddButton1", "Add Button for bool", AddCommand::Button},
    {"N7", nullptr, AddCommand::Label},
    {"AddCheckBox1", "Add CheckBox for bool", AddCommand::CheckBox},
    {"AddRadioButton1", "Add RadioButton for analog", AddCommand::Radio},
    {"AddLineforbool1", "Add Line for bool", AddCommand::Line},
};

struct TAlignItem {
    const char* Name;
    const char* Caption;
    AlignCommand Command;
};
constexpr TAlignItem kAlignItems[] = {
    {"Totargettop1", "To target top", AlignCommand::Top},
    {"Totargetleft1", "To target left", AlignCommand::Left},
    {"Totargetleftwidth1", "To target left width", AlignCommand::LeftWidth},
    {"Totargetleftwidthheight1", "To target left width height", AlignCommand::LeftWidthHeight},
    {"Totargetwidth1", "To target width", AlignCommand::Width},
    {"Totargetheight1", "To target height", AlignCommand::Height},
    {"Totargetwidthheight1", "To target width height", AlignCommand::WidthHeight},
};

// The action starts without text, which the caller supplies through captions_. The receiver is the
// context of the connection, so Qt drops the connection when the receiver is destroyed.
QAction* AddItem(QMenu* menu, const char* name, QObject* receiver, std::function<void()> run) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, receiver, std::move(run));
    return action;
}

}  // namespace

TFrmVarTree::TFrmVarTree(TScreenEditorHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("FrmVarTree");
    captions_.add([this](const QString& title) { setWindowTitle(title); }, kVarTreeTitle, 0, "Variable view");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QTreeView(this);
    view_->setObjectName("TreeView1");
    model_ = new TSignalTreeModel(tree_, view_);
    view_->setModel(model_);
    view_->setHeaderHidden(true);
    // A double-click adds an element here, so it must not also open or close the branch.
    view_->setExpandsOnDoubleClick(false);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(view_);
    buildMenus();

    // Qt sends pressed before clicked, so tree_ already has its selection when ClickTree runs.
    connect(view_, &QTreeView::pressed, this,
            [this](const QModelIndex& index) { tree_.Select(model_->NodeOf(index)); });
    connect(view_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (TTreeNode* node = model_->NodeOf(index)) ClickTree(&tree_, node);
    });
    connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (TTreeNode* node = model_->NodeOf(index)) {
            // The node keeps the state because syncExpansion sets the view from this flag. A
            // branch opened only in the view would close at the next sync.
            node->Expanded = true;
            ClickTree(&tree_, node);
        }
    });
    connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (TTreeNode* node = model_->NodeOf(index)) node->Expanded = false;
    });
    // After a rebuild the view's branches are set again from the flags in the nodes.
    connect(model_, &TSignalTreeModel::treeRebuilt, this, [this] { syncExpansion(); });
    connect(view_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        TTreeNode* node = model_->NodeOf(index);
        if (!node) return;
        // addElement takes its channel and caption from the selected node, so the selection has to
        // be set before it is called.
        tree_.Select(node);
        ExpandConnectionNode(&tree_, node, false, 0);
        addElement(AddCommand::LabeledEdit);
    });
    connect(view_, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        // A press on empty space leaves no node selected: "Add Label" then adds an empty caption.
        tree_.Select(model_->NodeOf(view_->indexAt(p)));
        treeMenu_->popup(view_->viewport()->mapToGlobal(p));
    });

    tree_.TreeKind = 1;
    // The slot is shared outside this window and holds a plain pointer into it, which the
    // destructor has to take back.
    SignalTreeViews[kMimicTreeSlot] = &tree_;
    RefreshSignalTreeView(&tree_, true, false, 0);
    syncExpansion();
}

TFrmVarTree::~TFrmVarTree() {
    // Clears the slot only while it still points to this tree. If another window has registered
    // its own tree since, that entry stays.
    if (SignalTreeViews[kMimicTreeSlot] == &tree_) SignalTreeViews[kMimicTreeSlot] = nullptr;
    // The view is a child widget, deleted by the QWidget destructor after the member tree_ is
    // gone. Detaching the model now keeps the view from asking for nodes that no longer exist.
    view_->setModel(nullptr);
}

void TFrmVarTree::syncExpansion() {
    // Where this changes a branch, the view sends expanded or collapsed, and the handlers write
    // the same flag back into the node.
    tree_.ForEach([this](TTreeNode* node) { view_->setExpanded(model_->IndexOf(node), node->Expanded); });
}

void TFrmVarTree::buildMenus() {
    // Each item's caption is a line of its pop-up's table entry, in the order the items are shown.
    const auto captioned = [this](QAction* action, int labelKey, int line, const char* english,
                                  const char* appended = "") {
        // captions_ keeps this setter so that changeEvent can set the text again in another
        // language. The action belongs to a menu that is a child of this window, so it outlives
        // captions_.
        captions_.add([action](const QString& caption) { action->setText(caption); }, labelKey, line, english,
                      appended);
    };
    treeMenu_ = new QMenu(this);
    treeMenu_->setObjectName("PopupMenu3");
    int line = 0;
    captioned(AddItem(treeMenu_, "Collapsetree1", this,
                      [this] {
                          CollapseToConnectionNode(&tree_);
                          // The collapse works on the nodes of tree_ only, so the view has to be
                          // brought in line afterwards.
                          syncExpansion();
                      }),
              kTreeMenuCaptions, line++, "Collapse tree");
    treeMenu_->addSeparator();
    for (const TAddItem& item : kAddItems) {
        if (!item.Caption) {
            treeMenu_->addSeparator();
            continue;
        }
        captioned(AddItem(treeMenu_, item.Name, this, [this, command = item.Command] { addElement(command); }),
                  kTreeMenuCaptions, line++, item.Caption);
    }

    elementMenu_ = new QMenu(this);
    elementMenu_->setObjectName("PopupMenu1");
    // This caption comes from a table entry of its own, so it does not count in the lines of the
    // element menu.
    captioned(AddItem(elementMenu_, "Property1", this, [this] { host_.showPropertyEditor(); }), kPropertyTitle, 0,
              "Property", "...");
    line = 0;
    captioned(AddItem(elementMenu_, "Copyformat1", this, [this] { copyFormat(); }), kElementMenuCaptions, line++,
              "Copy format");
    captioned(AddItem(elementMenu_, "Pasteformat1", this, [this] { pasteFormat(); }), kElementMenuCaptions, line++,
              "Paste format");
    elementMenu_->addSeparator();
    captioned(AddItem(elementMenu_, "Astarget1", this, [this] { takeTarget(); }), kElementMenuCaptions, line++,
              "Top left width height as target");
    elementMenu_->addSeparator();
    for (const TAlignItem& item : kAlignItems)
        captioned(AddItem(elementMenu_, item.Name, this,
                          [this, command = item.Command] { alignToTarget(command); }),
                  kElementMenuCaptions, line++, item.Caption);
    elementMenu_->addSeparator();
    captioned(AddItem(elementMenu_, "Remove1", this, [this] { remove(); }), kElementMenuCaptions, line++,
              "&Remove");
}

void TFrmVarTree::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) captions_.apply();
}

// Returns the new element, or null if none was added. Without a selected node the caption is empty
// and ChannelOfNode receives null.
TMimicElement* TFrmVarTree::addElement(AddCommand command) {
    const TTreeNode* node = tree_.Selected();
    const std::string caption = node ? GetDelimitedField(node->Text, 2, ":") : std::string();
    const QSize client = host_.screenClientSize();
    TMimicElement* added = AddElement(host_.editedModel(), command, ChannelOfNode(node), caption,
                                      client.width(), client.height());
    if (added) {
        host_.elementsChanged();
    } else if (const std::string refusal = AddRefusal(command, node); !refusal.empty()) {
        // Reached only when nothing was added and AddRefusal gives a reason. An empty reason
        // leaves the command without a message.
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), MessageBoxText(LangSection::Message, 0), refusal,
                       TMessageIcon::Warning);
    }
    return added;
}

void TFrmVarTree::remove() {
    TMimicElement* e = RemovableElement(host_.editedModel(), host_.editedSelection());
    // With no removable element selected, neither the host nor the model is touched.
    if (!e) return;
    // The control that shows the element goes first: it holds a reference to it.
    host_.elementRemoving(*e);
    RemoveSelected(host_.editedModel(), host_.editedSelection());
    host_.elementsChanged();
}

void TFrmVarTree::takeTarget() {
    // Target keeps the rectangle between commands, so one target can serve several alignments.
    TakeTarget(host_.editedModel(), host_.editedSelection(), Target);
}

void TFrmVarTree::alignToTarget(AlignCommand command) {
    if (AlignToTarget(host_.editedModel(), host_.editedSelection(), Target, command)) {
        // The host hears of the change only if AlignToTarget reports one. The dereference relies
        // on that result implying a selected element.
        host_.elementEdited(*SelectedElement(host_.editedModel(), host_.editedSelection()));
        host_.selectedElementChanged();
    }
}

void TFrmVarTree::copyFormat() {
    CopyFormat(host_.editedModel(), host_.editedSelection(), CopiedFormat);
}

void TFrmVarTree::pasteFormat() {
    // Follows the same pattern as alignToTarget, with the format that copyFormat left in
    // CopiedFormat.
    if (PasteFormat(host_.editedModel(), host_.editedSelection(), CopiedFormat)) {
        host_.elementEdited(*SelectedElement(host_.editedModel(), host_.editedSelection()));
        host_.selectedElementChanged();
    }
}

}  // namespace qor
