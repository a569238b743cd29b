#pragma once
// Every command the user can reach in the main window: the menu bar's menus and submenus, the tool bar and
// the pop-ups the panel opens, without separators, each once.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <set>
#include <utility>
#include <vector>

#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "signals/SignalTreeWindow.h"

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

// The commands of the signal tree's pop-ups with the number of the pop-up that shows each (1 root, 2
// connection, 3 channel, 4 other node, 5 search tree), their submenus' commands included, each once.
inline std::vector<std::pair<QAction*, int>> TreePopupActions(qor::TForm1& window) {
    std::vector<std::pair<QAction*, int>> actions;
    std::set<QAction*> seen;
    for (int number = 1; number <= 5; ++number) {
        std::vector<QMenu*> menus = {window.SignalTreeWindow()->PopupMenu(number)};
        while (!menus.empty()) {
            QMenu* menu = menus.back();
            menus.pop_back();
            if (menu == nullptr) continue;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !seen.insert(action).second) continue;
                if (action->menu() != nullptr)
                    menus.push_back(action->menu());
                else
                    actions.emplace_back(action, number);
            }
        }
    }
    return actions;
}

}  // namespace qortest::app
