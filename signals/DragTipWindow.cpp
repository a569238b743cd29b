/*
 * Shows a small translucent window that follows a signal drag. The timer set up in the constructor
 * runs for the whole life of the window, hidden or not, and each tick hands the window and the
 * cursor position to EndSignalDrag through the TDragTipView interface of showTip and hideTip. The
 * row list is separate: it changes only when RefreshRows copies DragTipRows into it.
 */
#include "signals/DragTipWindow.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "curves/PanelState.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeModel.h"
#include "signals/TreeSelection.h"

namespace qor {

namespace {

constexpr int kTickMs = 100;
constexpr int kRowHeight = 18;
// Limits the height of the list only; rows beyond it are still added as items.
constexpr size_t kMaxShownRows = 40;
constexpr int kHiddenLeft = -300;
constexpr double kOpacity = 120.0 / 255.0;
// Indexed by image number minus 1: image 1 is the number mark, 2 the bit mark, 3 the text mark.
constexpr int kImageStates[3] = {kStateNumberChannel, kStateBitChannel, kStateTextChannel};

}  // namespace

TfrmDragTipAI::TfrmDragTipAI(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName("frmDragTipAI");
    // Showing the tip must not take the activation from the window in which the drag goes on.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowOpacity(kOpacity);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFont(QFont("Arial"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(1);
    auto* head = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        // The window is the parent of its labels, list and timer, so Qt deletes them with it and
        // the destructor has nothing to do.
        images_[i] = new QLabel(this);  // its mark is drawn when first shown (showTip)
        images_[i]->hide();
        head->addWidget(images_[i]);
    }
    label_ = new QLabel(this);
    QPalette fuchsia = label_->palette();
    fuchsia.setColor(QPalette::WindowText, QColor(255, 0, 255));
    label_->setPalette(fuchsia);
    head->addWidget(label_, 1);
    column->addLayout(head);
    list_ = new QListWidget(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(list_);

    timer_ = new QTimer(this);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &TfrmDragTipAI::Timer1Timer);
    timer_->start();
    move(kHiddenLeft, 0);
}

TfrmDragTipAI::~TfrmDragTipAI() = default;

void TfrmDragTipAI::Timer1Timer() {
    EndSignalDrag(*this, QCursor::pos());
}

void TfrmDragTipAI::RefreshRows() {
    list_->clear();
    for (const TDragTipRow& row : DragTipRows) {
        // The item adds itself to the list given as its parent, which then owns it.
        auto* item = new QListWidgetItem(toQString(row.Caption, CurrentLang, UiCharset), list_);
        // Rows with any other StateImage, 3 included, show their caption without an icon.
        if (row.StateImage == 1 || row.StateImage == 2)
            item->setIcon(TSignalTreeModel::StateIcon(kImageStates[row.StateImage - 1]));
    }
    // 18 pixels a row, but never taller than a screen: a range of thousands of signals shows its first rows.
    list_->setFixedHeight(kRowHeight * static_cast<int>(std::min<size_t>(DragTipRows.size(), kMaxShownRows)));
    adjustSize();
}

void TfrmDragTipAI::showTip(int image, const std::string& label, QPoint topLeft) {
    for (int i = 0; i < 3; ++i) {
        // The tip is never shown at start, where drawing the three marks cost as much as the rest of it.
        if (i + 1 == image && images_[i]->pixmap().isNull())
            images_[i]->setPixmap(TSignalTreeModel::StateIcon(kImageStates[i]).pixmap(16, 16));
        images_[i]->setVisible(i + 1 == image);
    }
    // Remembered for hideTip; with an image of 0 no mark is shown, but the label and window still
    // are.
    shownImage_ = image;
    label_->setText(toQString(label, CurrentLang, UiCharset));
    label_->show();
    adjustSize();
    move(topLeft);
    if (!isVisible()) show();
}

void TfrmDragTipAI::hideTip() {
    // Repeated calls while hidden end here. Both tests are needed, because a tip shown with image
    // 0 is visible although shownImage_ is 0.
    if (shownImage_ == 0 && !isVisible()) return;
    shownImage_ = 0;
    for (QLabel* image : images_) image->hide();
    label_->hide();
    hide();
    move(kHiddenLeft, y());
}

}  // namespace qor
