/*
 * Builds and runs the frame that the value dialogs derive from. A derived dialog adds its rows and
 * then the buttons; each showing rewrites the captions, lets fillValues load the edits and fits
 * the size, and a click on OK checks the numbers before it applies them. addButtons has to run
 * before chainEdits and before the first showing, as both use ok_.
 */
#include "curves/dialogs/ValueDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "curves/DialogTexts.h"
#include "curves/dialogs/DialogSupport.h"
#include "platform/DialogKeys.h"
#include "platform/TitleFit.h"

namespace qor {

TValueDialog::TValueDialog(QWidget* parent, const char* objectName) : QDialog(parent) {
    setObjectName(objectName);
    auto* outer = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    outer->addLayout(grid_);
}

QLineEdit* TValueDialog::addEdit(const char* name, QLabel*& label, QLabel** hint) {
    // Read once, before anything is added: the label would already raise the count and push the
    // edit a row down.
    const int row = grid_->rowCount();
    label = new QLabel(this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    label->setBuddy(edit);
    grid_->addWidget(label, row, 0);
    grid_->addWidget(edit, row, 1);
    if (hint != nullptr) {
        *hint = new QLabel(this);
        grid_->addWidget(*hint, row, 2);
    }
    return edit;
}

QLabel* TValueDialog::addLabel(const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    grid_->addWidget(label, grid_->rowCount(), 0, 1, 3);
    return label;
}

void TValueDialog::addButtons(bool withCancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok_ = new QPushButton(this);
    ok_->setObjectName("BitBtn1");
    SetDefaultButton(ok_);
    row->addWidget(ok_);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // applyValues runs only once the checked numbers are accepted; a false from either leaves
        // the dialog open.
        if (numbersAccepted() && applyValues()) accept();
    });
    if (withCancel) {
        cancel_ = new QPushButton(this);
        cancel_->setObjectName("BitBtn2");
        row->addWidget(cancel_);
        connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void TValueDialog::setButtonTexts() {
    ok_->setText(TableText(LangSection::Confirm, 0, "Ok"));
    if (cancel_ != nullptr) cancel_->setText(TableText(LangSection::Cancel, 0, "&Cancel"));
}

void TValueDialog::chainEdits(const std::vector<QLineEdit*>& edits) {
    for (size_t i = 0; i < edits.size(); ++i)
        ChainEnter(edits[i], i + 1 < edits.size() ? static_cast<QWidget*>(edits[i + 1]) : ok_);
}

void TValueDialog::showEvent(QShowEvent* event) {
    if (fontFollowsCharset_) ApplyDialogFont(*this);
    setButtonTexts();
    fillValues();
    // Called after fillValues, so the edits already hold the texts of this showing.
    numbers_.markShown();
    // Sized to the texts just written: every label whole in every language, the title too.
    layout()->activate();
    // Only grows: 300x120 with a hint of 340x100 becomes 340x120.
    resize(size().expandedTo(minimumSizeHint()));
    WidenToTitle(*this);
    QDialog::showEvent(event);
}

}  // namespace qor
