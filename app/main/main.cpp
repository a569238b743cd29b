// The program block: the font configuration and the built-in texts read ahead on workers, the application
// object with its title, the message boxes of the lower layers wired to Qt, the tool-button pictures drawn
// ahead on a worker, the main window, the message loop (which ends after the first paint when start-up is
// timed), and at the end the windows left beside the main window freed.
#include <QApplication>
#include <QScreen>

#include "app/AppStartup.h"
#include "app/CrashLog.h"
#include "app/FirstPaintExit.h"
#include "app/MainWindow.h"
#include "app/QtMessageBoxSink.h"
#include "app/ReadAhead.h"
#include "app/ToolButtonIcons.h"
#include "app/WindowsAtExit.h"

int main(int argc, char** argv) {
    qor::StartReadingAhead();
    QApplication application(argc, argv);
    QApplication::setApplicationName("QORClient");
    qor::TQtMessageBoxSink messageBoxes;
    qor::SetMessageBoxSink(&messageBoxes);
    qor::WireApplicationHooks();
    qor::StartDrawingToolButtonPictures();
    int result = 0;
    {
        qor::WaitForFontConfiguration();
        qor::TForm1 mainWindow(qor::StartupOptionsFromApplication());
        // A fatal signal from here on leaves the state in the log (the window has set the log folder).
        qor::InstallCrashHandler();
        qor::EndAfterFirstPaintWhenAsked(mainWindow);
        // The window starts maximized; without a window manager that does it, it takes the screen's size.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            mainWindow.resize(screen->availableGeometry().size());
        mainWindow.showMaximized();
        result = QApplication::exec();
    }
    qor::FreeWindowsLeftAtExit();
    qor::SetMessageBoxSink(nullptr);
    return result;
}
