/*
 * Draws the about box's picture and lays the box out beside it. The constructor makes the widgets
 * and fixes the picture, but the labels and the button have no text or place until FormShow has
 * run. A showing, or a language change while the box is visible, calls FormShow, which reads the
 * texts, measures them in the current font and sets the geometry from those widths. The picture's
 * width drives both the start of the label column and the background colour.
 */
#include "app/shell/AboutWindow.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "curves/PanelState.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kPictureWidth = 282;
constexpr int kPictureHeight = 200;
constexpr int kLabelGap = 10;
constexpr int kLineStep = 24;
constexpr int kTopMargin = 16;

QString single(LangSection section) {
    return toQString(LangText(section), CurrentLang, UiCharset);
}

}  // namespace

QColor AboutBackground(int pictureWidth) {
    // The width alone picks the colour: 282 gives the first, 281 the second, and 280 or 283 the
    // last.
    if (pictureWidth == kPictureWidth) return {250, 215, 187};
    if (pictureWidth == kPictureWidth - 1) return {226, 229, 236};
    return {236, 233, 216};
}

QImage AboutPicture() {
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    picture.fill(AboutBackground(kPictureWidth));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colors[] = {{40, 90, 200}, {200, 40, 40}, {46, 139, 58}};
    for (int curve = 0; curve < 3; ++curve) {
        QPainterPath path;
        for (int x = 10; x <= kPictureWidth - 10; x += 2) {
            // Curve 0 swings 30 pixels about the middle line at y 100 and curve 2 swings 54, so
            // even that one stays between 46 and 154, inside the 200 rows.
            const double y =
                kPictureHeight / 2.0 + (30 + 12 * curve) * std::sin((x + 40 * curve) / (22.0 + 6 * curve));
            // A new path stands at the origin, so a lineTo for the first point would draw a stray
            // line from the corner.
            if (x == 10)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        painter.setPen(QPen(colors[curve], 2));
        painter.drawPath(path);
    }
    // A pen set from a colour alone is 1 pixel wide again, after the curves' 2.
    painter.setPen(QColor(60, 60, 60));
    painter.drawRect(0, 0, kPictureWidth - 1, kPictureHeight - 1);
    return picture;
}

TfrmAbout::TfrmAbout(QWidget* parent, QImage picture) : QDialog(parent), picture_(std::move(picture)) {
    setObjectName("frmAbout");
    image_ = new QLabel(this);
    image_->setObjectName("Image1");
    image_->setScaledContents(true);
    image_->setPixmap(QPixmap::fromImage(picture_));
    image_->setGeometry(0, 0, picture_.width(), picture_.height());
    auto label = [this](const char* name) {
        auto* made = new QLabel(this);
        made->setObjectName(name);
        return made;
    };
    version_ = label("LabelVer");
    family_ = label("Label1");
    rights_ = label("Label3");
    maker_ = label("Label4");
    address_ = label("Label2");
    ok_ = new QPushButton(this);
    ok_->setObjectName("Button1");
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmAbout::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && isVisible()) FormShow();
}

void TfrmAbout::FormShow() {
    QFont font = this->font();
    // The size must be set before the metrics are taken, as the widths and the line height below
    // come from this font.
    font.setPointSize(UiCharset == 1 ? 9 : 10);
    setFont(font);
    setWindowTitle(single(LangSection::About) + QLatin1Char(' ') + single(LangSection::SoftName));
    version_->setText(single(LangSection::SoftName) + QLatin1Char(' ') +
                      QString::fromLatin1(kProgramVersion));
    ok_->setText(single(LangSection::Confirm));
    family_->setText(single(LangSection::Comment));
    rights_->setText(single(LangSection::Copyright));
    maker_->setText(single(LangSection::Corporation));
    address_->setText(single(LangSection::Contact));

    const QFontMetrics metrics(font);
    int widest = 0;
    // The address is left out: this width centres the button, and a long address would push it to
    // the right.
    for (const QLabel* shown : {version_, family_, rights_, maker_})
        widest = std::max(widest, metrics.horizontalAdvance(shown->text()));
    const int pictureWidth = picture_.width();
    const int left = pictureWidth + kLabelGap;
    int y = kTopMargin;
    for (QLabel* shown : {version_, family_, rights_, maker_, address_}) {
        shown->setGeometry(left, y, std::max(widest, metrics.horizontalAdvance(shown->text())),
                           metrics.height());
        y += kLineStep;
    }
    // The button's size follows its text, so it is taken only after setText.
    ok_->adjustSize();
    const int buttonWidth = ok_->width();
    // Five lines of 24 from 16 leave y at 136, which puts the button's top at 148.
    ok_->move(pictureWidth + widest / 2 - buttonWidth / 2, y + kLineStep / 2);
    // A button 30 high ends at 178, and with the margin 194, so a picture of 200 still sets the
    // height; a taller button stretches the box.
    const int height = std::max(picture_.height(), ok_->y() + ok_->height() + kTopMargin);
    // The address line counts for the window's width too, so that no text is cut off at the right.
    const int textWidth = std::max(widest, metrics.horizontalAdvance(address_->text()));
    // Of the 20 pixels, 10 are the gap before the labels and 10 stay free to the right of the
    // widest text.
    setFixedSize(textWidth + pictureWidth + 20, height);
    QPalette background = palette();
    background.setColor(QPalette::Window, AboutBackground(pictureWidth));
    setPalette(background);
    setAutoFillBackground(true);
}

}  // namespace qor
