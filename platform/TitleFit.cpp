#include "platform/TitleFit.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMargins>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace qor {

namespace {

constexpr int kTitleBarButtons = 4;   // the window icon and the minimise, maximise and close buttons
constexpr int kButtonGap = 4;         // between the buttons, and between them and the title
constexpr int kTitlePadding = 16;     // around the title text, both sides together
constexpr int kUnmeasuredBorder = 4;  // the frame's side before one was measured

TTitleFrame& measured() {
    static TTitleFrame frame;
    return frame;
}

QFont titleFont() {
    // The larger of the program's font and the title-bar font Qt knows, in bold as managers draw titles.
    QFont font = QApplication::font();
    const QFont bar = QApplication::font("QMdiSubWindowTitleBar");
    if (QFontMetrics(bar).height() > QFontMetrics(font).height()) font = bar;
    font.setBold(true);
    return font;
}

bool isDialog(const QObject* object) {
    if (!object->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget->isWindow() && widget->windowType() == Qt::Dialog;
}

// A message box sets a fixed size of its own (its texts, and its title as it measures it).
bool fixesItsSize(const QWidget& dialog) {
    return qobject_cast<const QMessageBox*>(&dialog) != nullptr;
}

// Watches the application's dialogs: their show, their title, and the frame the manager gives them.
class TTitleWatch : public QObject {
public:
    explicit TTitleWatch(QObject* owner) : QObject(owner) { qApp->installEventFilter(this); }
    ~TTitleWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::WindowTitleChange && type != QEvent::Move &&
            type != QEvent::Resize)
            return false;
        if (!isDialog(watched)) return false;
        auto* dialog = static_cast<QWidget*>(watched);
        if (type == QEvent::Move || type == QEvent::Resize) {
            // The manager framed it: a new measure sizes this dialog and the later ones. A message box
            // fixes its own size when it shows and whenever its texts change, to its title in a plain font:
            // it is widened again after each.
            const bool measured = dialog->isVisible() && MeasureTitleFrame(*dialog);
            if (measured || (type == QEvent::Resize && dialog->isVisible() && fixesItsSize(*dialog)))
                WidenToTitle(*dialog);
            return false;
        }
        if (type == QEvent::Show || dialog->isVisible()) WidenToTitle(*dialog);
        return false;
    }
};

}  // namespace

TTitleFrame MeasuredTitleFrame() {
    return measured();
}

void SetMeasuredTitleFrame(TTitleFrame frame) {
    measured() = frame;
}

bool MeasureTitleFrame(const QWidget& window) {
    // The manager's frame as the platform reports it for the window; none before the manager framed it.
    // A frame no title bar can have (lower than the bold title, as the offscreen platform's, or taller than
    // four lines of it, as a window being moved may report for a moment) is no measure.
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || !window.isVisible()) return false;
    const QMargins frame = handle->frameMargins();
    const int bar = frame.top();
    const int line = QFontMetrics(titleFont()).height();
    if (bar < line || bar > 4 * line || frame.left() < 0 || frame.left() > bar) return false;
    const TTitleFrame measure{bar, frame.left()};
    if (measure.BarHeight == measured().BarHeight && measure.Border == measured().Border) return false;
    measured() = measure;
    return true;
}

int TitleWidth(const QWidget& window) {
    const QFontMetrics title(titleFont());
    const TTitleFrame frame = measured();
    // Before a frame was measured: a bar with room above and below the bold title.
    const int bar = frame.BarHeight > 0 ? std::max(frame.BarHeight, title.height()) : title.height() + 10;
    const int border = frame.BarHeight > 0 ? frame.Border : kUnmeasuredBorder;
    const int controls = kTitleBarButtons * (bar + kButtonGap) + kTitlePadding;
    // The window's own width excludes the frame's sides, which the bar spans.
    return title.horizontalAdvance(window.windowTitle()) + controls - 2 * border;
}

void WidenToTitle(QWidget& window) {
    // Resized only: a minimum width of its own would keep the window's layout from widening it to the
    // texts it writes later.
    if (window.windowTitle().isEmpty()) return;
    if (fixesItsSize(window)) {
        // Its fixed width made as wide as the title, within the screen.
        const QScreen* screen = window.screen();
        const int room = screen != nullptr ? screen->availableGeometry().width() : TitleWidth(window);
        const int needed = std::min(TitleWidth(window), room);
        if (window.width() < needed) window.setFixedWidth(needed);
        return;
    }
    const int needed = std::min(TitleWidth(window), window.maximumWidth());
    if (window.width() < needed) window.resize(needed, window.height());
}

void FitDialogTitles(QObject* owner) {
    new TTitleWatch(owner);
}

}  // namespace qor
