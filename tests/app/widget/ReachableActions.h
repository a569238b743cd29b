#pragma once
// Every command the user can reach in the main window: the menu bar's menus and submenus, the tool bar and
// the pop-ups the panel opens, without separators, each once.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <set>
#include <vector>

#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"

namespace qortest::app {

inline std::vector<QAction*> ReachableActions(qor::TForm1& window) {
    std::vector<QAction*> actions;
    std::vector<QMenu*> menus;
    for (QAction* action : window.menuBar()->actions())
        if (action->menu() != nullptr) menus.push_back(action->menu());
    qor::TMainCommandMenus& commands = *window.CommandMenus();
    menus.insert(menus.end(), {commands.CurvePopup(), commands.AreaPopup(), commands.MarkPopup()});
    std::set<QAction*> seen;
    auto take = [&](QAction* action) {
        if (action->isSeparator() || !seen.insert(action).second) return;
        actions.push_back(action);
        if (action->menu() != nullptr) menus.push_back(action->menu());
    };
    for (QAction* action : window.menuBar()->actions()) take(action);
    for (QAction* action : commands.ToolBar1()->actions()) take(action);
    while (!menus.empty()) {
        QMenu* menu = menus.back();
        menus.pop_back();
        for (QAction* action : menu->actions()) take(action);
    }
    return actions;
}

}  // namespace qortest::app
