/*
 * Turns the data layer's box requests into modal Qt boxes. Texts are converted from 8-bit form on
 * the calling thread; a plain message then goes straight to the screen or across to the GUI
 * thread. A question is built button by button, and the button pressed is mapped back to an
 * answer.
 */
#include "app/QtMessageBoxSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include <iterator>
#include <utility>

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
    // Without an application object the message is dropped.
    if (application == nullptr) return;
    const QString qtCaption = toQString(caption, CurrentLang, UiCharset);
    const QString qtText = toQString(text, CurrentLang, UiCharset);
    // A blocking queued call to the caller's own thread would deadlock, so the GUI thread shows
    // the box directly.
    if (QThread::currentThread() == application->thread()) {
        ShowOnGuiThread(owner, qtCaption, qtText, icon);
        return;
    }
    QMetaObject::invokeMethod(
        application, [=] { ShowOnGuiThread(owner, qtCaption, qtText, icon); }, Qt::BlockingQueuedConnection);
}

TAnswer TQtMessageBoxSink::askQuestion(TOwnerWindow owner, const TQuestion& question) {
    const auto text = [](const std::string& held) { return toQString(held, CurrentLang, UiCharset); };
    QMessageBox box(question.Warns ? QMessageBox::Warning : QMessageBox::Question, text(question.Caption),
                    text(question.Text), QMessageBox::NoButton, reinterpret_cast<QWidget*>(owner));
    const std::pair<TAnswer, QMessageBox::StandardButton> buttons[] = {
        {TAnswer::Yes, QMessageBox::Yes}, {TAnswer::No, QMessageBox::No}, {TAnswer::Cancel, QMessageBox::Cancel}};
    // Runs parallel to the buttons above: Yes, No, Cancel must keep the same order in both.
    const std::string* captions[] = {&question.YesText, &question.NoText, &question.CancelText};
    for (size_t which = 0; which < std::size(buttons); ++which) {
        const auto [answer, standard] = buttons[which];
        if (answer == TAnswer::Cancel && !question.HasCancel()) continue;
        QAbstractButton* button = box.addButton(standard);
        // An empty caption leaves Qt's own text on the button.
        if (!captions[which]->empty()) button->setText(text(*captions[which]));
        if (answer == question.Default) box.setDefaultButton(standard);
        // Escape and the title bar act as this button, so closing the box comes back from exec as
        // the safe answer.
        if (answer == question.SafeAnswer()) box.setEscapeButton(button);
    }
    const int chosen = box.exec();
    for (const auto& [answer, standard] : buttons)
        if (chosen == standard) return answer;
    // Reached only when exec returns none of the three standard buttons.
    return question.SafeAnswer();
}

}  // namespace qor
