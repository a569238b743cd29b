/*
 * Adds entries to the Control and Help menus and creates two tool button items, each wired to a
 * method that opens a window or brings up a separate program. The constructor does all the wiring;
 * the methods run later, when an item is triggered. Both dialogs are children of the main window,
 * held in guarded pointers and run with exec(). The separate program is first sought among the
 * open windows and is started from the program folder only when no window is found or the one
 * found has ended.
 */
#include "app/shell/ShellCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>

#include <functional>

#include "app/MainCommandMenus.h"
#include "app/WindowModule.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/ExpertiseWindow.h"
#include "datasources/MessageBoxHook.h"
#include "model/ProgramFolders.h"
#include "model/SystemInformationKey.h"
#include "online/ServerCommands.h"
#include "platform/PlatformPaths.h"
#include "platform/WindowMessages.h"

namespace qor {

namespace {

constexpr int kNotExistentLabel = 661;    // Label 661 "The file is not existent"
constexpr int64_t kSysCommandRestore = 0xF120;

// The item of that component name in the menu, or null.
QAction* itemIn(QMenu* menu, const char* name) {
    if (menu == nullptr) return nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(name)) return action;
    return nullptr;
}

QMenu* menuOf(TMainCommandMenus& menus, const char* name) {
    // Null covers two cases: no action of that name, and an action that carries no submenu.
    QAction* action = menus.Action(name);
    return action != nullptr ? action->menu() : nullptr;
}

std::string programFolderOfCommandLine() {
    return QCoreApplication::applicationDirPath().toLocal8Bit().toStdString();
}

}  // namespace

TShellCommands::TShellCommands(QMainWindow& window, TMainCommandMenus& menus)
    : QObject(&window), window_(window), menus_(menus) {
    if (QMenu* control = menuOf(menus, "Control2")) {
        // If "Curvefit2" is not in the menu, before is null and insertAction appends instead.
        // Inserting both items before the same action keeps "3D Analysis" above "Expertise".
        QAction* before = itemIn(control, "Curvefit2");
        control->insertAction(before,
                              menus.NewItem("N3DAnalysis1", "3D Analysis", [this] { Show3DAnalysis(); }));
        control->insertAction(before, menus.NewItem("Expertise1", "Expertise", [this] { ShowExpertise(); }));
    }
    QMenu* help = menus.HelpMenu();
    help->addSeparator();
    help->addAction(menus.NewItem("AboutQORClient1", "About QORClient...", [this] { ShowAbout(); }));
    // The tool buttons join the tool bar by their names when it is laid out.
    menus.NewItem("ToolButton52", "3D Analysis", [this] { Show3DAnalysis(); })->setToolTip("3D Analysis");
    menus.NewItem("ToolButton62", "Quality search", [this] { ToolButton62Click(); })
        ->setToolTip("Quality search");
}

void TShellCommands::ShowExpertise() {
    // The pointer is a QPointer, so it turns null if the dialog is destroyed, and the next call
    // builds a new one. The program folder is handed over only at creation.
    if (expertise_ == nullptr) expertise_ = new TForm10(&window_, programFolderOfCommandLine());
    expertise_->exec();
}

void TShellCommands::ShowAbout() {
    if (about_ == nullptr) about_ = new TfrmAbout(&window_);  // kept for the next opening, freed with the window
    about_->exec();
}

void TShellCommands::Show3DAnalysis() {
    // Without a module for this window the command does nothing.
    if (const TWindowModule* module = WindowModule(&window_)) module->ShowView3D(&window_);
}

void TShellCommands::ToolButton62Click() {
    const std::vector<std::string> running = FindWindows(kQualitySearchWindowClass);
    if (!running.empty()) {
        TWindowMessage restore;
        restore.kind = TWindowMessage::SysCommand;
        restore.wParam = kSysCommandRestore;
        // The running program must take the request at once; one that does not answer is named to the user,
        // one that has ended meanwhile is started anew below.
        if (SendWindowMessage(running.front(), restore, TSendMode::MustArrive)) return;
        // Separates a window that is gone from one that is merely not answering. Without this test
        // a hung program would get a second instance beside it.
        if (!WindowEnded(running.front())) {
            ShowMessageBox(reinterpret_cast<TOwnerWindow>(&window_),
                           MessageBoxText(LangSection::Message, kSystemInformationKey),
                           RequestNotTakenText(kQualitySearchProgram));
            return;
        }
    }
    const QString folder = QString::fromLocal8Bit(mapWindowsPath(ExeDir));
    const QString program = folder + QLatin1Char('/') + QLatin1String(kQualitySearchProgram);
    if (QFileInfo::exists(program)) {
        // The last argument makes the program folder the working directory of the new process,
        // which runs on independently of this one.
        QProcess::startDetached(program, {}, folder);
        return;
    }
    ShowMessageBox(reinterpret_cast<TOwnerWindow>(&window_),
                   MessageBoxText(LangSection::Message, kSystemInformationKey),
                   std::string(kQualitySearchProgram) + " " +
                       MessageBoxText(LangSection::Label, kNotExistentLabel) + " !");
}

}  // namespace qor
