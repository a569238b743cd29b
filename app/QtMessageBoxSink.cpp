#include "app/QtMessageBoxSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include "curves/PanelState.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

QMessageBox::Icon QtIcon(TMessageIcon icon) {
    switch (icon) {
        case TMessageIcon::Warning:
            return QMessageBox::Warning;
        case TMessageIcon::Error:
            return QMessageBox::Critical;
        default:
            return QMessageBox::Information;
    }
}

void ShowOnGuiThread(TOwnerWindow owner, const QString& caption, const QString& text, TMessageIcon icon) {
    QMessageBox box(QtIcon(icon), caption, text, QMessageBox::Ok, reinterpret_cast<QWidget*>(owner));
    box.exec();
}

}  // namespace

void TQtMessageBoxSink::showMessageBox(TOwnerWindow owner, const std::string& caption,
                                       const std::string& text, TMessageIcon icon) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return;
    const QString qtCaption = toQString(caption, CurrentLang, UiCharset);
    const QString qtText = toQString(text, CurrentLang, UiCharset);
    if (QThread::currentThread() == application->thread()) {
        ShowOnGuiThread(owner, qtCaption, qtText, icon);
        return;
    }
    QMetaObject::invokeMethod(
        application, [=] { ShowOnGuiThread(owner, qtCaption, qtText, icon); }, Qt::BlockingQueuedConnection);
}

TAnswer TQtMessageBoxSink::askQuestion(TOwnerWindow owner, const TQuestion& question) {
    const auto text = [](const std::string& held) { return toQString(held, CurrentLang, UiCharset); };
    QMessageBox box(QMessageBox::Question, text(question.Caption), text(question.Text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, reinterpret_cast<QWidget*>(owner));
    box.button(QMessageBox::Yes)->setText(text(question.YesText));
    box.button(QMessageBox::No)->setText(text(question.NoText));
    box.button(QMessageBox::Cancel)->setText(text(question.CancelText));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return TAnswer::Yes;
        case QMessageBox::No:
            return TAnswer::No;
        default:
            return TAnswer::Cancel;
    }
}

}  // namespace qor
