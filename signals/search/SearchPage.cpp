/*
 * Lays out two keyword fields, an and/or box and a search button above a result tree, and turns
 * clicks and Enter into a search. The button's signal and the event filter all end in Image2Click,
 * which passes the field texts to SearchSignals, and that refills the tree. The tree view is
 * handed in from outside and must not be null, since the constructor uses it unchecked. Label text
 * is not set during construction, so ApplyCaptions has to be called for it to appear.
 */
#include "signals/search/SearchPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "curves/PanelState.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "signals/SignalTreeView.h"
#include "signals/search/TreeSearch.h"

namespace qor {

namespace {

constexpr int kLookForSignalKey = 419;  // Label 419 "Look for signal"

}  // namespace

TSearchPage::TSearchPage(TSignalTreeView* results, QWidget* parent) : QWidget(parent), results_(results) {
    setObjectName("TabSheet2");
    label_ = new QLabel(this);
    label_->setObjectName("Label1");
    label_->setCursor(Qt::PointingHandCursor);
    keyword1_ = new QLineEdit(this);
    keyword1_->setObjectName("Edit2");
    andOr_ = new QComboBox(this);
    andOr_->setObjectName("AndOr");
    // The order matters: Image2Click takes index 0 as "and" and anything else as "or".
    andOr_->addItems({"and", "or"});
    andOr_->setCurrentIndex(0);
    keyword2_ = new QLineEdit(this);
    keyword2_->setObjectName("Edit3");
    searchButton_ = new QToolButton(this);
    searchButton_->setObjectName("Image2");
    searchButton_->setAutoRaise(true);  // plain, raised under the mouse, sunken while pressed
    searchButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(searchButton_, &QToolButton::clicked, this, &TSearchPage::Image2Click);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(2);
    keys->addWidget(keyword1_, 1);
    keys->addWidget(andOr_);
    keys->addWidget(keyword2_, 1);
    keys->addWidget(searchButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    layout->addWidget(label_);
    layout->addLayout(keys);
    layout->addWidget(results_, 1);
    // As a child of the page, the result view is destroyed together with it, so whoever passed it
    // in must not delete it afterwards.
    results_->setParent(this);
    // A QLabel has no clicked signal, so its mouse release is caught by the filter; the two fields
    // are watched for Enter.
    for (QObject* watched :
         {static_cast<QObject*>(label_), static_cast<QObject*>(keyword1_), static_cast<QObject*>(keyword2_)})
        watched->installEventFilter(this);
    // Gives the root a neutral text until a search renames it; a tree without a root is left as it
    // is.
    if (results_->Tree().Root() != nullptr) {
        results_->Tree().Root()->Text = "QOR Search";
        results_->Tree().Root()->StateIndex = 0;
        results_->Tree().Root()->ImageIndex = 0;
    }
}

void TSearchPage::ApplyCaptions() {
    label_->setText(toQString(LangText(LangSection::Label, kLookForSignalKey), CurrentLang, UiCharset));
}

void TSearchPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keyword1_->setFocus();
}

bool TSearchPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
        Image2Click();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the first field moves the focus and still searches at once, with whatever
            // the second field holds.
            if (watched == keyword1_) keyword2_->setFocus();
            Image2Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSearchPage::Image2Click() {
    // The texts are passed on as typed, converted to the 8-bit code page of the node and channel
    // texts; trimming and case folding happen in SearchSignals.
    const std::string key1 = fromQString(keyword1_->text(), CurrentLang, UiCharset);
    const std::string key2 = fromQString(keyword2_->text(), CurrentLang, UiCharset);
    SearchSignals(results_->Tree(), key1, key2, andOr_->currentIndex() == 0);
}

}  // namespace qor
