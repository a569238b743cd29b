#pragma once
// The main window's commands that open the shell's own windows or start another program: "Expertise" and
// "3D Analysis" (with its tool button) in the Control menu, "About QORClient..." in the Help menu and the
// quality search program's tool button. Each window is made on first use and kept; every item carries its
// component name, so that the language switch finds it.
#include <QObject>
#include <QPointer>

#include <string>

class QMainWindow;
class QMenu;

namespace qor {

class TForm10;
class TMainCommandMenus;
class TfrmAbout;

inline constexpr const char* kQualitySearchWindowClass = "TFormQualitySearch";
inline constexpr const char* kQualitySearchProgram = "Lintrop.exe";

class TShellCommands : public QObject {
    Q_OBJECT

public:
    // Adds the items; call before the tool bar is laid out.
    TShellCommands(QMainWindow& window, TMainCommandMenus& menus);

    void ShowExpertise();
    void ShowAbout();
    void Show3DAnalysis();
    // The quality search program: its window brought up, else the program started, else a message.
    void ToolButton62Click();

private:
    QMainWindow& window_;
    TMainCommandMenus& menus_;
    QPointer<TForm10> expertise_;
    QPointer<TfrmAbout> about_;
};

}  // namespace qor
