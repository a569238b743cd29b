// The channel commands of the signal tree window that add curves or copy a channel's identity, and the
// find commands.
#include <QClipboard>
#include <QGuiApplication>

#include "model/CurveModel.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"
#include "signals/search/FindDialog.h"
#include "signals/search/TreeSearch.h"

namespace qor {

namespace {

// Without a text the clipboard keeps its content. The bytes are read in the system's local 8-bit
// encoding, so umlauts and the like depend on it.
void putOnClipboard(const std::optional<std::string>& text) {
    if (text.has_value()) QGuiApplication::clipboard()->setText(QString::fromLocal8Bit(text->c_str()));
}

}  // namespace

// Common ending of the commands that add curves. The AreaAdded callback is optional and is called
// only if set.
void TForm5::refreshAfterAdded() {
    RefreshAfterAddedCurves(panel_);
    if (views_[0]->AreaAdded) views_[0]->AreaAdded();
}

// Adds the negated form of the selected channel to the area numbered one above the count of used
// ones. ActivePage can lie outside the tree pages, so it is checked before it indexes trees_.
void TForm5::Showreverse1Click() {
    const int page = ActivePage();
    if (page >= 0 && page < kTreePageCount)
        AddNodeLogicals(owner(), *trees_[page], trees_[page]->Selected(), TNodeLogicalForm::Negated, {},
                        CountUsedAreas() + 1);
    refreshAfterAdded();
}

void TForm5::Integral1Click() {
    const int page = ActivePage();
    if (page >= 0 && page < kTreePageCount)
        AddNodeLogicals(owner(), *trees_[page], trees_[page]->Selected(), TNodeLogicalForm::Integral, {},
                        CountUsedAreas() + 1);
    refreshAfterAdded();
}

// Covers 16 bits in a row from firstBit: 16 gives bits 16 to 31, all handed over in one call with
// one area number.
void TForm5::ShowBitsClick(int firstBit) {
    std::vector<int> bits;
    for (int bit = firstBit; bit < firstBit + 16; ++bit) bits.push_back(bit);
    const int page = ActivePage();
    if (page >= 0 && page < kTreePageCount)
        AddNodeLogicals(owner(), *trees_[page], trees_[page]->Selected(), TNodeLogicalForm::Bit, bits,
                        CountUsedAreas() + 1);
    refreshAfterAdded();
}

void TForm5::BitClick(int bit) {
    const int page = ActivePage();
    if (page >= 0 && page < kTreePageCount)
        AddNodeLogicals(owner(), *trees_[page], trees_[page]->Selected(), TNodeLogicalForm::Bit, {bit},
                        CountUsedAreas() + 1);
    refreshAfterAdded();
}

// Works on PressedSignal instead of the selected node, so no page check is needed.
void TForm5::MultiCoilClick(TMultiCoilLayout layout) {
    AddMultiCoilComparison(owner(), PressedSignal, layout);
    refreshAfterAdded();
    if (TSignalTreeView* view = ActiveView()) view->setFocus();
}

void TForm5::Copytext1Click() {
    putOnClipboard(ChannelCopyText(channelCommandTree().Selected()));
}

void TForm5::Copyportandname1Click() {
    putOnClipboard(ChannelPortNameText(channelCommandTree().Selected(), false));
}

void TForm5::Copyportnumberandname1Click() {
    putOnClipboard(ChannelPortNameText(channelCommandTree().Selected(), true));
}

// Made on first use and then kept; as a child of this window it is deleted by Qt together with it.
TForm6* TForm5::FindDialog() {
    if (findDialog_ == nullptr) findDialog_ = new TForm6(views_[0], this);
    return findDialog_;
}

void TForm5::OpenFind(int mode) {
    FindMode = static_cast<int16_t>(mode);
    TForm6* dialog = FindDialog();
    dialog->exec();
    // Cleared after every run, so a cancelled search does not carry over into the next one.
    dialog->ClearFindCancelled();
    treeFocusAfterFind();
}

// The tree has the keys again once the dialog is gone: next and previous go on from the hit at once.
void TForm5::treeFocusAfterFind() {
    QWidget* tree = views_[0];
    // A hidden tree must not pull the focus away from the window in use.
    if (tree == nullptr || !tree->isVisible()) return;
    tree->activateWindow();
    tree->setFocus(Qt::OtherFocusReason);
}

// Repeats the last search without showing the dialog. It opens only for a search from the top or
// while there is no search text yet.
void TForm5::KeyFind(int mode) {
    FindMode = static_cast<int16_t>(mode);
    TForm6* dialog = FindDialog();
    // The dialog searches by itself when confirmed; a second search after it would skip a hit.
    if (mode != kFindFromTop && !FindText.empty()) {
        dialog->Button1Click();
    } else {
        dialog->exec();
        treeFocusAfterFind();
    }
    dialog->ClearFindCancelled();
}

}  // namespace qor
