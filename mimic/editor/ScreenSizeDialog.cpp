#include "mimic/editor/ScreenSizeDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "mimic/MimicCaption.h"
#include "model/ClientSettings.h"
#include "model/SafeParse.h"

namespace qor {

QSize ScreenSizeFromTexts(const QSize& current, const std::string& heightText, const std::string& widthText) {
    const int height = SafeStrToInt(heightText);
    const int width = SafeStrToInt(widthText);
    return QSize(width > 0 ? width : current.width(), height > 0 ? height : current.height());
}

TfrmHeghtWidth::TfrmHeghtWidth(QWidget* screen) : QDialog(screen), screen_(screen) {
    setObjectName("frmHeghtWidth");
    setWindowTitle("Set width and height");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(278, 125);
    QFont rowFont("Arial");
    rowFont.setPixelSize(13);
    const auto row = [&](const char* name, const char* caption, const char* editName, int top, QLabel*& label,
                         QLineEdit*& edit) {
        label = new QLabel(caption, this);
        label->setObjectName(name);
        label->setFont(rowFont);
        label->setGeometry(24, top + 3, 90, 16);
        edit = new QLineEdit(editName, this);
        edit->setObjectName(editName);
        edit->setFont(rowFont);
        edit->setGeometry(120, top, 130, 22);
        edit->installEventFilter(this);
    };
    row("Label2", "ClientWidth", "Edit2", 14, label2_, edit2_);
    row("Label1", "ClientHeight", "Edit1", 46, label1_, edit1_);
    button_ = new QPushButton("Ok", this);
    button_->setObjectName("BitBtn1");
    button_->setGeometry((278 - 90) / 2, 84, 90, 28);
    button_->setAutoDefault(true);
    connect(button_, &QPushButton::clicked, this, &TfrmHeghtWidth::apply);
}

int TfrmHeghtWidth::showFor(const QSize& clientSize) {
    edit1_->setText(QString::number(clientSize.height()));
    edit2_->setText(QString::number(clientSize.width()));
    return exec();
}

void TfrmHeghtWidth::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QFont shown = font();
    shown.setPointSize(ClientSettings.UiCharset == 1 ? 9 : 10);
    setFont(shown);
    setWindowTitle(MimicCaption(1331, "Set width and height of view"));
    button_->setText(MimicCaption(1366, "Ok"));
    edit2_->setFocus();
}

bool TfrmHeghtWidth::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edit2_) edit1_->setFocus();
            if (watched == edit1_) button_->setFocus();
            if (watched == edit1_ || watched == edit2_) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmHeghtWidth::apply() {
    screen_->resize(
        ScreenSizeFromTexts(screen_->size(), edit1_->text().toStdString(), edit2_->text().toStdString()));
    accept();
}

}  // namespace qor
