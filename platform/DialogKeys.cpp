/*
 * Marks a dialog's default button, and filters a line edit's key presses so that Enter moves the
 * focus on.
 */
#include "platform/DialogKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace qor {

namespace {

class TEnterStep : public QObject {
public:
    TEnterStep(QLineEdit* edit, QWidget* next, std::function<void()> before)
        : QObject(edit), next_(next), before_(std::move(before)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (before_) before_();
        if (next_ != nullptr) next_->setFocus();
        // The edit never sees the key, so it emits no returnPressed.
        return true;
    }

private:
    // Not owned or tracked: it must outlive the edit's last Enter; null leaves the focus in place.
    QWidget* next_;
    std::function<void()> before_;
};

}  // namespace

void SetDefaultButton(QPushButton* button) {
    button->setAutoDefault(true);
    button->setDefault(true);
}

void StepOnEnter(QLineEdit* edit, QWidget* next, std::function<void()> before) {
    // The edit, as parent, deletes the filter. After a second call only the newer filter acts, as
    // it runs first and swallows Enter.
    edit->installEventFilter(new TEnterStep(edit, next, std::move(before)));
}

}  // namespace qor
