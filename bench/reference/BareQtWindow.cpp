// The yardstick of the start-up benchmark: a bare Qt window, shown maximized as the client's main window
// is, that ends the program right after its first paint.
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

class TBareWindow : public QWidget {
protected:
    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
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
