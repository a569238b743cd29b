/*
 * Shows the pixel width of the mark at PopupMarkIndex and writes the entered one back. Filling and
 * applying each look the mark up anew, so a mark that no longer exists shows 0 and applying does
 * nothing.
 */
#include "curves/panel/MarkWidthDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "curves/dialogs/AreaDialogValues.h"
#include "curves/dialogs/DialogSupport.h"
#include "curves/panel/MemoMark.h"

namespace qor {

namespace {

// Entry 0 holds no mark, so index 0 gives null.
TMark* popupMark() {
    return PopupMarkIndex >= 1 && PopupMarkIndex < Marks.size() ? Marks[PopupMarkIndex].data() : nullptr;
}

}  // namespace

TForm7::TForm7(QWidget* parent) : TValueDialog(parent, "Form7") {
    fontFollowsCharset_ = false;
    MaskEdit1 = addEdit("MaskEdit1", label_);
    addButtons(true);
    checkNumber(MaskEdit1, MarkWidthRule());
    ChainEnter(MaskEdit1, OkButton(), [this] { ReformatNumberEdit(MaskEdit1, "%.0f", MarkWidthRule()); });
}

void TForm7::fillValues() {
    setWindowTitle(TableText(LangSection::Label, 154, "Set mark width"));
    label_->setText(TableText(LangSection::Label, 155, "Mark width"));
    const TMark* mark = popupMark();
    MaskEdit1->setText(QString::number(mark != nullptr ? mark->width() : 0));
    MaskEdit1->selectAll();
    MaskEdit1->setFocus();
}

bool TForm7::applyValues() {
    TMark* mark = popupMark();
    if (mark == nullptr) return true;
    // Limited while still a double, since a huge entry would not fit the int.
    mark->setFixedWidth(static_cast<int>(std::min<double>(numberValue(MaskEdit1), QWIDGETSIZE_MAX)));
    mark->setFixedHeight(MarkHeightForLines(mark->document()->blockCount()));
    return true;
}

}  // namespace qor
