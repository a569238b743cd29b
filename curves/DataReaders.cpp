#include "curves/DataReaders.h"

#include <QApplication>
#include <QDockWidget>
#include <QThread>

#include <climits>

#include "datasources/CoordinationFlags.h"

namespace qor {

namespace {

// The event-loop level of the program's own loop: the lowest seen with nothing open. A deeper level means
// that a dialog's or a drag's loop is still running, even where its window has just been hidden (its
// caller then goes on with what the user chose, over the data it was opened on).
int ProgramLoopLevel = INT_MAX;

// Windows nobody reads in: tips, splash pictures, the desktop, pop-ups (asked for on their own).
bool readsNothing(const QWidget& window) {
    switch (window.windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            return true;
        default:
            return window.testAttribute(Qt::WA_DontShowOnScreen);
    }
}

bool followsShownData(const QWidget& window) {
    return window.property(kFollowsShownDataProperty).toBool();
}

}  // namespace

TDataReader OpenDataReader(const QWidget* workWindow) {
    TDataReader reader;
    if (QApplication::activePopupWidget() != nullptr) {
        reader.Kind = TDataReaderKind::Menu;
        return reader;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && !followsShownData(*modal)) {
        reader.Kind = TDataReaderKind::Window;
        reader.Window = modal;
        return reader;
    }
    // The loops of the modal windows that read nothing run inside the program's own.
    int followingLoops = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == workWindow || !window->isVisible() || readsNothing(*window)) continue;
        // A dock window is a part of the window it belongs to, also while it floats.
        if (qobject_cast<QDockWidget*>(window) != nullptr) continue;
        if (followsShownData(*window)) {
            if (window->isModal()) ++followingLoops;
            continue;
        }
        reader.Kind = TDataReaderKind::Window;
        reader.Window = window;
        return reader;
    }
    const int level = QThread::currentThread()->loopLevel() - followingLoops;
    if (level > ProgramLoopLevel) {
        reader.Kind = TDataReaderKind::Nested;
        return reader;
    }
    ProgramLoopLevel = level;
    return reader;
}

}  // namespace qor
