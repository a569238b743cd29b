/*
 * Installs itself as an event filter on the application object, so that showing a message box is
 * noticed whichever window opened it. The box's title and text go to boxes_, and its rejection is
 * queued. The destructor removes the filter, which ends the effect.
 */
#include "app/shell/UnattendedRun.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>

#include "curves/PanelState.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

TUnattendedRun::TUnattendedRun(const std::string& logTag) : boxes_(logTag) {
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

TUnattendedRun::~TUnattendedRun() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

bool TUnattendedRun::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show) return false;
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box == nullptr || !box->isWindow()) return false;
    QString text = box->text();
    // The informative text is joined on with a space, so that one entry holds both texts.
    if (!box->informativeText().isEmpty()) text += ' ' + box->informativeText();
    boxes_.Add(fromQString(box->windowTitle(), CurrentLang, UiCharset),
               fromQString(text, CurrentLang, UiCharset));
    // Closed from its own loop, which starts right after the showing.
    QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
    return false;
}

}  // namespace qor
