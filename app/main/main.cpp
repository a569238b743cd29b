// The program block: one QApplication, the main window, the event loop.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("QORClient");
    QMainWindow mainWindow;
    mainWindow.setWindowTitle("QORClient");
    mainWindow.resize(1280, 800);
    mainWindow.show();
    return QApplication::exec();
}
