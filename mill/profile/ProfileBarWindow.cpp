/*
 * Shows the strip profile of a flatness or crown area as bars in two small windows, one per kind,
 * kept in a pair of guarded pointers. The refresh functions compute a picture and hand it to
 * ShowProfile, which stores it for the next paint; they fill a visible window but never create
 * one. Creation goes through the window getters, whose constructor places and shows the window,
 * and that show runs FormShow to lay out lines and labels. The window position lives in the shared
 * client settings rather than in the window.
 */
#include "mill/profile/ProfileBarWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "datasources/CoordinationFlags.h"
#include "mill/profile/ProfileViewSettings.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kBarClientWidth = 292;
constexpr int kBarClientHeight = 93;
constexpr int kLabel1Width = 65;
constexpr int kLabel1Height = 17;
constexpr int kCrownProfileText = 616;
constexpr int kFlatnessProfileText = 617;

// Returned by reference so that windowOf can store a new window in the slot. The guarded pointer
// turns null if Qt deletes the window, so a later request creates another one instead of using a
// dangling pointer.
QPointer<TfrmProfileBar>& barWindowSlot(TProfileBarKind kind) {
    static QPointer<TfrmProfileBar> windows[2];
    return windows[static_cast<size_t>(kind)];
}

TfrmProfileBar* windowOf(TProfileBarKind kind) {
    QPointer<TfrmProfileBar>& window = barWindowSlot(kind);
    if (window == nullptr) window = new TfrmProfileBar(kind);
    return window;
}

// Reads the slot directly rather than through windowOf, because a data refresh must not make a bar
// window appear.
void refresh(TProfileBarKind kind) {
    TfrmProfileBar* window = barWindowSlot(kind);
    if (!ShowX1X2 || window == nullptr || !window->isVisible()) return;
    TProfileBarPicture picture;
    const bool shown = kind == TProfileBarKind::Flatness
                           ? FlatnessBarPicture(kBarClientWidth, kBarClientHeight, picture)
                           : CrownBarPicture(kBarClientWidth, kBarClientHeight, picture);
    // When no area shows this view the picture is dropped and the window keeps the bars and texts
    // it had.
    if (shown) window->ShowProfile(picture);
}

}  // namespace

// Has no parent and shows itself at the end. The labels must exist before show(), since the show
// event runs FormShow, which uses all five.
TfrmProfileBar::TfrmProfileBar(TProfileBarKind kind)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      kind_(kind) {
    setObjectName(kind == TProfileBarKind::Flatness ? "frmFlatnessBar" : "frmCrownBar");
    // The bars are written by every fill of the statistics grid: they follow whatever data are shown.
    setProperty(kFollowsShownDataProperty, true);
    setFixedSize(kBarClientWidth, kBarClientHeight);
    setAutoFillBackground(true);
    QPalette shades = palette();
    shades.setColor(QPalette::Window, shades.color(QPalette::Light));
    setPalette(shades);
    for (size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        labels_[i]->setAttribute(Qt::WA_TranslucentBackground);
    }
    if (kind == TProfileBarKind::Crown) {
        QFont arial(QStringLiteral("Arial"));
        arial.setPixelSize(12);
        for (QLabel* label : labels_) label->setFont(arial);
    }
    const TWindowPos& position = savedPosition();
    move(position.Left, position.Top);
    show();
}

// Gives a reference into the client settings, so assigning to the result changes the stored
// position at once.
TWindowPos& TfrmProfileBar::savedPosition() const {
    return kind_ == TProfileBarKind::Flatness ? ClientSettings.FlatnessBarPos : ClientSettings.CrownBarPos;
}

void TfrmProfileBar::StorePosition() {
    // For a window, x() and y() include the frame, just as move() does in the constructor, so a
    // stored position returns the window to the same place.
    savedPosition() = {x(), y()};
}

void TfrmProfileBar::FormShow() {
    ApplyDialogFont(*this);
    const int caption = kind_ == TProfileBarKind::Flatness ? kFlatnessProfileText : kCrownProfileText;
    setWindowTitle(toQString(LangText(CurrentLang, LangSection::Label, caption), CurrentLang, UiCharset));
    // With the 292 by 93 client area the middle lines fall at x = 146 and y = 46, the labels start
    // at x = 148 and Label1's top is 38.
    frame_ = ProfileBarFrame(width(), height(), kLabel1Height);
    const int labelWidth = width() - frame_.LabelLeft;
    labels_[0]->setGeometry(frame_.LabelLeft, frame_.Label1Top, kLabel1Width, kLabel1Height);
    labels_[3]->setGeometry(frame_.LabelLeft, 0, labelWidth, kLabel1Height);
    labels_[4]->setGeometry(frame_.LabelLeft, height() - kLabel1Height, labelWidth, kLabel1Height);
    labels_[1]->setGeometry(0, height() - kLabel1Height, frame_.Shape2Left, kLabel1Height);
    labels_[2]->setGeometry(frame_.Shape2Left, height() - kLabel1Height, width() - frame_.Shape2Left,
                            kLabel1Height);
    // Label3 shares the bottom strip with Label5, which starts at almost the same x; aligning it
    // right keeps the two texts at opposite ends.
    labels_[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : labels_) label->clear();
    update();
}

void TfrmProfileBar::ShowProfile(const TProfileBarPicture& picture) {
    picture_ = picture;
    for (size_t i = 0; i < labels_.size(); ++i)
        labels_[i]->setText(toQString(picture.Labels[i], CurrentLang, UiCharset));
    update();
}

// Bars are filled first so that the dotted lines stay visible across them. In the flatness window
// the quarter-height lines have the same shade as the background, so they show just where they
// cross a bar.
void TfrmProfileBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const TProfileBar& bar : picture_.Bars) painter.fillRect(bar.Rect, QColor(bar.Color));
    const QColor grey(Qt::gray);
    const QColor border = palette().color(QPalette::Mid);
    const QColor quarters = kind_ == TProfileBarKind::Flatness ? palette().color(QPalette::Light) : border;
    auto level = [&](int y, const QColor& color) {
        painter.setPen(QPen(color, 1, Qt::DotLine));
        painter.drawLine(0, y, width(), y);
    };
    auto upright = [&](int x, const QColor& color) {
        painter.setPen(QPen(color, 1, Qt::DotLine));
        painter.drawLine(x, 0, x, height());
    };
    level(frame_.Shape1Top, grey);
    level(frame_.Shape3Top, quarters);
    level(frame_.Shape4Top, quarters);
    upright(frame_.Shape2Left, grey);
    upright(frame_.Shape5Left, border);
    upright(frame_.Shape6Left, border);
}

void TfrmProfileBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TfrmProfileBar::closeEvent(QCloseEvent* event) {
    StorePosition();
    QWidget::closeEvent(event);
}

// Handles losing the activation, not gaining it, so a window the user has dragged is stored when
// another window is activated.
void TfrmProfileBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) StorePosition();
}

TfrmProfileBar* FlatnessBarWindow() {
    return windowOf(TProfileBarKind::Flatness);
}
TfrmProfileBar* CrownBarWindow() {
    return windowOf(TProfileBarKind::Crown);
}
TfrmProfileBar* ExistingFlatnessBarWindow() {
    return barWindowSlot(TProfileBarKind::Flatness);
}
TfrmProfileBar* ExistingCrownBarWindow() {
    return barWindowSlot(TProfileBarKind::Crown);
}

// The row count is ignored: the picture is computed from the cursor values, not from the grid's
// rows.
void RefreshFlatnessBar(int) {
    refresh(TProfileBarKind::Flatness);
}
void RefreshCrownBar(int) {
    refresh(TProfileBarKind::Crown);
}

void CloseProfileBarWindows() {
    for (TProfileBarKind kind : {TProfileBarKind::Crown, TProfileBarKind::Flatness}) {
        // Uses the slot, so a window that was never opened is not created just to be closed.
        TfrmProfileBar* window = barWindowSlot(kind);
        if (window == nullptr) continue;
        window->StorePosition();
        window->close();
    }
}

}  // namespace qor
