/*
 * Keeps PanelReadingWindows equal to the number of marks whose window is visible. Each mark
 * belongs to its window, filters its show and hide events and remembers whether it is counted, so
 * a repeated event changes nothing.
 */
#include "curves/PanelReadingWindow.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "datasources/CoordinationFlags.h"

namespace qor {

namespace {

// Follows the window's showing and hiding; a minimised window stays visible and keeps counting.
class TPanelReadingMark final : public QObject {
public:
    explicit TPanelReadingMark(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        follow();
    }
    // Runs when the window deletes its children, so a window destroyed while still counted gives
    // its count back.
    ~TPanelReadingMark() override { setCounted(false); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) follow();
        return false;
    }

private:
    void follow() { setCounted(window_->isVisible()); }
    void setCounted(bool counted) {
        if (counted == counted_) return;
        counted_ = counted;
        PanelReadingWindows += counted ? 1 : -1;
    }

    QWidget* window_;
    bool counted_ = false;
};

}  // namespace

void MarkPanelReadingWindow(QWidget* window) {
    if (window != nullptr) new TPanelReadingMark(window);
}

}  // namespace qor
