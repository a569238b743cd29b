/*
 * Asks for a width and a height and resizes the screen window to them. The constructor builds the
 * fields and fixes their limits from the desktop, showFor() fills in the current size and runs the
 * dialog, and apply() checks both numbers before it touches the window. In the member names 2
 * stands for the width and 1 for the height, although the width comes first on the dialog.
 */
#include "mimic/editor/ScreenSizeDialog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "mimic/MimicCaption.h"
#include "model/ClientSettings.h"

namespace qor {

// Measures the whole virtual desktop, so two monitors of 1920 side by side allow a width of up to
// 3840. Neither side falls below the smallest, which keeps the range of ScreenSideRule() from
// turning upside down.
QSize LargestScreenSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return QSize(kSmallestScreenSide, kSmallestScreenSide);
    const QSize desktop = screen->availableVirtualGeometry().size();
    return QSize(std::max(desktop.width(), kSmallestScreenSide),
                 std::max(desktop.height(), kSmallestScreenSide));
}

TNumberRule ScreenSideRule(int largest) {
    return WholeRule(kSmallestScreenSide, largest);
}

TfrmHeghtWidth::TfrmHeghtWidth(QWidget* screen) : QDialog(screen), screen_(screen) {
    setObjectName("frmHeghtWidth");
    setWindowTitle("Set width and height");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(278, 125);
    QFont rowFont("Arial");
    rowFont.setPixelSize(13);
    const auto row = [&](const char* name, int line, const char* caption, const char* editName, int top,
                         QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(this);
        // The capture copies the pointer out of the reference parameter, so the callback stays
        // valid after the helper returns.
        captions_.add([label](const QString& text) { label->setText(text); }, kScreenSizeCaptions, line, caption);
        label->setObjectName(name);
        label->setFont(rowFont);
        label->setGeometry(24, top + 3, 90, 16);
        // The name serves as a first text only; showFor() replaces it.
        edit = new QLineEdit(editName, this);
        edit->setObjectName(editName);
        edit->setFont(rowFont);
        edit->setGeometry(120, top, 130, 22);
        edit->installEventFilter(this);
        label->setBuddy(edit);
    };
    row("Label2", 0, "ClientWidth", "Edit2", 14, label2_, edit2_);
    row("Label1", 1, "ClientHeight", "Edit1", 46, label1_, edit1_);
    button_ = new QPushButton("Ok", this);
    button_->setObjectName("BitBtn1");
    button_->setGeometry((278 - 90) / 2, 84, 90, 28);
    button_->setAutoDefault(true);
    connect(button_, &QPushButton::clicked, this, &TfrmHeghtWidth::apply);
    // Read once, at construction: a later change of the desktop does not move the limits of an
    // existing dialog.
    const QSize largest = LargestScreenSize();
    numbers_.add(edit2_, ScreenSideRule(largest.width()));
    numbers_.add(edit1_, ScreenSideRule(largest.height()));
}

int TfrmHeghtWidth::showFor(const QSize& clientSize) {
    edit1_->setText(QString::number(clientSize.height()));
    edit2_->setText(QString::number(clientSize.width()));
    // Must follow both setText() calls, since apply() tells an untouched side by the text marked
    // here.
    numbers_.markShown();
    return exec();
}

void TfrmHeghtWidth::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QFont shown = font();
    // The rows set their own font in pixels, so this size does not alter them.
    shown.setPointSize(ClientSettings.UiCharset == 1 ? 9 : 10);
    setFont(shown);
    applyCaptions();
    edit2_->setFocus();
}

void TfrmHeghtWidth::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) applyCaptions();
}

void TfrmHeghtWidth::applyCaptions() {
    setWindowTitle(MimicCaption(1331, "Set width and height of view"));
    button_->setText(MimicCaption(1366, "Ok"));
    captions_.apply();
}

bool TfrmHeghtWidth::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edit2_) edit1_->setFocus();
            if (watched == edit1_) button_->setFocus();
            // Consuming the key keeps QDialog from pressing the Ok button while the user is still
            // moving through the fields.
            if (watched == edit1_ || watched == edit2_) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmHeghtWidth::apply() {
    // A size the rule refuses is named and the dialog stays; the screen keeps its size.
    if (!numbers_.accepted(this)) return;
    // A side left as shown keeps the screen's side, which may lie beyond this desktop (a screen file made
    // on a larger one).
    const auto side = [this](const QLineEdit* edit, int shown) {
        // With a screen 4000 wide on a desktop of 1920, an untouched width stays 4000 while a new
        // height is applied.
        return static_cast<int>(numbers_.keptValue(edit, shown));
    };
    // Both sides are worked out before the one resize, so the window never takes a half-changed
    // size.
    screen_->resize(side(edit2_, screen_->width()), side(edit1_, screen_->height()));
    accept();
}

}  // namespace qor
