/*
 * Asks for a text and looks for it in the node texts of the signal tree. Showing the dialog first
 * expands the connections under the root, because the search can only meet nodes that are already
 * in the tree. Enter and the find button both lead to Button1Click, which stores the trimmed text
 * in the global FindText, searches in the direction given by the global FindMode and moves the
 * selection to the hit. The same method runs while the dialog is hidden; visibility then decides
 * whether a message appears and which window owns it.
 */
#include "signals/search/FindDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DialogKeys.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeView.h"
#include "signals/search/TreeSearch.h"

namespace qor {

int16_t FindMode = 0;
std::string FindText;

namespace {

constexpr int kFindButtonKey = 123;    // Label 123 "&Find"
constexpr int kExitButtonKey = 21;     // File 21 "E&xit"
constexpr int kFirstCaptionKey = 124;  // Label 124..127: the caption per direction
constexpr int kNotFoundKey = 14;       // Message 14 "Cannot find string"
constexpr int kNoTextKey = 1263;       // Label 1263: no text to find

QString findText(int language, LangSection section, int key) {
    return toQString(LangText(language, section, key), language, UiCharset);
}

// Only blanks and tabs are stripped; a text made of nothing else becomes empty, which Button1Click
// takes as no text. For "  ab " the first kept byte is 2 and the last is 3, so 3 - 2 + 1 = 2 bytes
// are copied.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Expands the node itself before the loop, so that the loop walks the children as they stand after
// the expansion. The recursion ends at children that have none of their own.
void expandWithChildren(TSignalTree& tree, TTreeNode* node) {
    ExpandChannelNode(&tree, node, tree.GroupFlag, tree.GroupKind);
    tree.SetExpanded(node, true);
    for (const auto& child : node->Children)
        if (child->HasChildren()) expandWithChildren(tree, child.get());
}

}  // namespace

TForm6::TForm6(TSignalTreeView* tree, QWidget* parent) : QDialog(parent), tree_(tree) {
    setObjectName("Form6");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFont(QFont("Arial", 9));
    edit_ = new QLineEdit(this);
    edit_->setObjectName("Edit1");
    find_ = new QPushButton(this);
    find_->setObjectName("Button1");
    close_ = new QPushButton(this);
    close_->setObjectName("Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(find_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    SetDefaultButton(find_);
    connect(find_, &QPushButton::clicked, this, &TForm6::Button1Click);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // Key events go to the control that has the focus, so each control needs the filter for Escape
    // and Enter to be seen here first.
    for (QWidget* control :
         {static_cast<QWidget*>(edit_), static_cast<QWidget*>(find_), static_cast<QWidget*>(close_)})
        control->installEventFilter(this);
}

void TForm6::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QFont font = this->font();
    // Size and captions are set at every showing rather than in the constructor, so they follow
    // the language and character set in force at that moment.
    font.setPointSize(UiCharset == 1 ? 9 : 10);
    setFont(font);
    find_->setText(findText(CurrentLang, LangSection::Label, kFindButtonKey));
    close_->setText(findText(CurrentLang, LangSection::File, kExitButtonKey));
    // The clamp keeps the caption key within 124..127 whatever FindMode holds: mode 2 gives 124 +
    // 2 = 126, and a mode of 7 is shown as 3.
    const int mode = std::clamp<int>(FindMode, 0, 3);
    setWindowTitle(findText(CurrentLang, LangSection::Label, kFirstCaptionKey + mode));
    // Every channel of the first root becomes findable.
    if (tree_ != nullptr && tree_->Tree().Root() != nullptr) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        TSignalTree& tree = tree_->Tree();
        auto& connections = tree.Root()->Children;
        // The test comes before the decrement, so the unsigned index never wraps: three
        // connections are visited as 2, 1, 0, and an empty list is not entered.
        for (size_t k = connections.size(); k-- > 0;)
            ExpandConnectionNode(&tree, connections[k].get(), tree.GroupFlag, tree.GroupKind);
        QGuiApplication::restoreOverrideCursor();
    }
    edit_->selectAll();
    edit_->setFocus();
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            // Set before the dialog closes, so a caller can read it afterwards. The close button
            // rejects without setting it, and it stays set until ClearFindCancelled.
            findCancelled_ = true;
            reject();
            return true;
        }
        // Enter in the text or on the find button searches.
        if ((watched == edit_ || watched == find_) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Returning true consumes the key; otherwise it would travel on and could press the
            // default button for a second search.
            Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm6::Button1Click() {
    FindText = trimmed(fromQString(edit_->text(), CurrentLang, UiCharset));
    if (FindText.empty()) {
        // Nothing to look for: said, and the dialog stays for the text.
        if (isVisible()) {
            ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), MessageBoxText(LangSection::Message, 0),
                           MessageBoxText(LangSection::Label, kNoTextKey));
            edit_->setFocus();
        }
        return;
    }
    // FindText is already replaced at this point, even when there is no tree to search.
    if (tree_ == nullptr) return;
    TSignalTree& tree = tree_->Tree();
    // Serves twice: as the starting point for next and previous, and as the selection to restore
    // when nothing is found.
    TTreeNode* previous = tree.Selected();
    TTreeNode* hit = FindNodeByText(tree, FindText, FindMode, previous);
    if (hit != nullptr) {
        const int state = hit->StateIndex;
        if (state == kStateNumberChannel || state == kStateBitChannel || state == kStatePropertyLine)
            expandWithChildren(tree, hit);
        if (FindMode == kFindNext || FindMode == kFindPrevious) tree.Select(nullptr);
        tree.Select(hit);
        tree_->setFocus();
        if (isVisible()) accept();
        return;
    }
    const std::string text = MessageBoxText(LangSection::Message, kNotFoundKey) + " \"" + FindText + "\"";
    // A hidden dialog cannot own the box, so the tree's window does; when neither dialog nor tree
    // is visible, the miss stays silent.
    QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : tree_->window();
    if (isVisible() || tree_->isVisible())
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(owner), MessageBoxText(LangSection::Message, 0), text);
    if (isVisible()) edit_->setFocus();
    tree.Select(previous);
    tree_->setFocus();
}

}  // namespace qor
