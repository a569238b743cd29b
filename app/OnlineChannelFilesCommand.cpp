/*
 * Connects the per-channel file switch to the user: the menu command flips it, and the installer
 * routes the writer's notices to a message box and registers the switch-off for shutdown.
 */
#include "app/OnlineChannelFilesCommand.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <string>

#include "app/MainWindowGlobals.h"
#include "app/ProgramShutdown.h"
#include "datasources/MessageBoxHook.h"
#include "online/OnlineChannelFiles.h"

namespace qor {

void ToggleOnlineChannelFiles() {
    std::string problem;
    // The new state is the opposite of the current flag; a box appears only on failure.
    if (!SwitchOnlineChannelFiles(!OnlineChannelFilesOn, &problem))
        ShowMessageBox(MainWindowHandle, MessageBoxText(LangSection::Message, 0), problem,
                       TMessageIcon::Warning);
}

void InstallOnlineChannelFiles() {
    SetOnlineChannelFilesNotice([](const std::string& text) {
        QCoreApplication* application = QCoreApplication::instance();
        // Without an application object there is no event loop to post to, so the notice is
        // dropped.
        if (application == nullptr) return;
        QMetaObject::invokeMethod(
            application,
            [text] {
                ShowMessageBox(MainWindowHandle, MessageBoxText(LangSection::Message, 0), text,
                               TMessageIcon::Warning);
            },
            Qt::QueuedConnection);
    });
    // The program's end switches the files off: every file closed and the item as the start finds it.
    RegisterWorkerStop([] { SwitchOnlineChannelFiles(false); });
}

}  // namespace qor
