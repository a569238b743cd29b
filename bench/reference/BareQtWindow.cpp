// The yardstick of the start-up benchmark: a bare Qt window, shown maximized as the client's main window
// is, that ends the process right after its first paint, as the timed client does.
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace {

class TBareWindow : public QWidget {
protected:
    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { std::_Exit(0); }, Qt::QueuedConnection);
        return handled;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TBareWindow window;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(screen->availableGeometry().size());
    window.showMaximized();
    return QApplication::exec();
}
