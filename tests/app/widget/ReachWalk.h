#pragma once
// The reach walk: every window a user can open, and the windows those open. It starts from the main
// window's commands (menu bar, tool bar, the panel's pop-ups, the signal tree's pop-ups), opens the window of
// each, and then follows that window's own commands (its menus and pop-ups) and its buttons that open a
// window ("..."), to a fixed depth. A window is met whether it runs modally in its own loop or beside the
// main window. A command that shows a panel inside its window instead (a dock, a panel, a page) reaches that
// panel as it would a window: its controls are walked and its own commands followed, within the depth of the
// window that holds it. A road names the steps that lead to a window, so a walk can open the same window
// anew (on a fresh copy) as often as it needs; message boxes shown on the way are noted and closed, and a
// command still waiting after the bound has every modal window closed. The number, language, file and window
// walks all take their windows from here, so a window added later is walked by each of them without being
// named.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/MainWindow.h"
#include "app/widget/ReachableActions.h"
#include "app/widget/TreeSignals.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/panel/MemoMark.h"
#include "curves/statistics/StatisticsWindow.h"
#include "datasources/MessageBoxHook.h"
#include "main/WaitFor.h"
#include "signals/SignalTreeWindow.h"

namespace qortest::app {

// The commands of the statistics grid's pop-up (below the panel), which takes its texts from the grid's
// own table: they are roads of the walk beside the main window's commands.
inline std::vector<QAction*> GridPopupActions() {
    std::vector<QAction*> actions;
    if (qor::frmSingalGrid == nullptr) return actions;
    for (QMenu* popup : qor::frmSingalGrid->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        for (QAction* action : popup->actions())
            if (!action->isSeparator() && action->menu() == nullptr) actions.push_back(action);
    return actions;
}

// A step of a road: a command of the main window (`TreeMenu` 0), of a pop-up of the signal tree (the
// pop-up's number, 1 root .. 5 search tree), or of the window the steps before opened: one of its actions or
// one of its buttons, found by object name, or by caption where the object has none; or the tick a user
// sets in a tree of check boxes of that window (`Tick`: the tree by name), on its first leaf.
struct TReachStep {
    std::string Key;
    int TreeMenu = 0;
    bool Button = false;
    bool Tick = false;
};
using TReachRoad = std::vector<TReachStep>;

inline std::string RoadName(const TReachRoad& road) {
    std::string name;
    for (const TReachStep& step : road)
        name += std::string(name.empty() ? "" : " > ") + (step.Tick ? "tick " : "") + step.Key;
    return name;
}

// What an opening met: the window at the road's end, and the texts of the message boxes shown on the way.
struct TOpening {
    std::string Window;  // class and title; empty when the road's last command opened no window
    bool FileDialog = false;
    std::vector<std::string> Boxes;
    bool Stalled = false;  // a command was still waiting when its bound ran out
    bool Lost = false;     // a step of the road was not found in the window before it
    bool Panel = false;    // the road's end is a panel its command showed inside a window
    bool Keep = false;     // set by a walk's `drive`: the window at the road's end stays open after
};

inline std::string StepKey(const QObject& object, const QString& caption) {
    if (!object.objectName().isEmpty()) return object.objectName().toStdString();
    QString text = caption;
    text.remove('&');
    return text.trimmed().toStdString();
}

// Whether the widget lies in `scope`: a window holds what is in it, a panel what it shows.
inline bool InScope(const QWidget& widget, const QWidget& scope) {
    return scope.isWindow() ? widget.window() == &scope : &widget == &scope || scope.isAncestorOf(&widget);
}

// The controls a user acts in inside the widget: edits, lists, buttons, views.
inline qsizetype ControlCount(const QWidget& widget) {
    return widget.findChildren<QLineEdit*>().size() + widget.findChildren<QAbstractSpinBox*>().size() +
           widget.findChildren<QComboBox*>().size() + widget.findChildren<QAbstractButton*>().size() +
           widget.findChildren<QAbstractItemView*>().size();
}

// The widgets of the window shown now: what a command shows in place is told from them after.
inline std::set<const QWidget*> ShownIn(const QWidget& window) {
    std::set<const QWidget*> shown;
    for (const QWidget* widget : window.findChildren<QWidget*>())
        if (!widget->isWindow() && widget->isVisible()) shown.insert(widget);
    return shown;
}

// The panel a command showed inside the window: of the parts newly shown (shown by themselves, in a part
// shown before), the one that holds the most controls; null when none holds any. In the main window only a
// dock counts: the areas and curves its commands add are the view, not a panel of theirs.
inline QWidget* ShownPanel(QWidget& window, const std::set<const QWidget*>& before, bool docksOnly) {
    QWidget* panel = nullptr;
    qsizetype most = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisible() || before.count(widget) != 0) continue;
        QWidget* holder = widget->parentWidget();
        if (holder != &window && before.count(holder) == 0) continue;
        if (docksOnly && qobject_cast<QDockWidget*>(widget) == nullptr) continue;
        const qsizetype controls = ControlCount(*widget);
        if (controls > most) {
            panel = widget;
            most = controls;
        }
    }
    return panel;
}

// A button that opens a window: its caption ends with an ellipsis.
inline bool OpensAWindow(const QAbstractButton& button) {
    const QString text = button.text().trimmed();
    return text.endsWith(QStringLiteral("...")) || text.endsWith(QChar(0x2026));
}

inline bool GivableAction(const QAction& action) {
    return !action.isSeparator() && action.menu() == nullptr && action.isEnabled() &&
           !action.text().isEmpty();
}

// A button a user presses to have the window act (compute, search, fit, report): a push or tool button that
// is not a switch (check box, radio button, toggle).
inline bool PressedButton(const QAbstractButton& button) {
    return !button.isCheckable() && !button.text().trimmed().isEmpty();
}

// The window's own commands: the actions of its menus, pop-ups and tool bars, and its buttons that open a
// window, each key once, in the order the window holds them; with `everyButton`, its other buttons too (what
// they compute is watched by the walk that asks for them).
inline std::vector<TReachStep> WindowSteps(QWidget& window, bool everyButton = false) {
    std::vector<TReachStep> steps;
    std::set<std::string> seen;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (!GivableAction(*action)) continue;
        // The edit menus Qt builds for line edits and spin boxes are no window's commands.
        if (qobject_cast<QMenu*>(action->parent()) != nullptr && action->parent()->parent() != nullptr &&
            !action->parent()->parent()->isWidgetType())
            continue;
        const std::string key = StepKey(*action, action->text());
        if (!key.empty() && seen.insert(key).second) steps.push_back({key, 0, false});
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!InScope(*button, window) || !button->isVisibleTo(&window) || !button->isEnabled() ||
            !(OpensAWindow(*button) || (everyButton && PressedButton(*button))))
            continue;
        const std::string key = StepKey(*button, button->text());
        if (!key.empty() && seen.insert("button " + key).second) steps.push_back({key, 0, true});
    }
    return steps;
}

// One of Qt's own dialogs (files, colour, font, print, message box): its commands are Qt's, not a road.
inline bool QtsOwnDialog(const QWidget& window) {
    const std::string name = window.metaObject()->className();
    return name[0] == 'Q' && name != "QDialog" && name != "QWidget" && name != "QMainWindow";
}

// Closes a window as a user who leaves it: a question is answered No (nothing saved, nothing kept open), a
// dialog is cancelled, a window closed; one that still stays (it asked again) is hidden, which ends its loop.
inline void CloseReached(QWidget& window) {
    if (!window.isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(&window)) {
        if (QAbstractButton* no = box->button(QMessageBox::No)) {
            no->click();
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->reject();
    else
        window.close();
    // A window that ends work of its own first closes itself when that is done.
    QPointer<QWidget> left(&window);
    WaitFor([&] { return left == nullptr || !left->isVisible(); });
    if (left != nullptr && left->isVisible()) left->hide();
}

// The first leaf of the tree that shows an empty check box, or null.
inline QTreeWidgetItem* FirstUntickedLeaf(QTreeWidgetItem* node) {
    if (node->childCount() == 0)
        return (node->flags() & Qt::ItemIsUserCheckable) != 0 && node->data(0, Qt::CheckStateRole).isValid() &&
                       node->checkState(0) == Qt::Unchecked
                   ? node
                   : nullptr;
    for (int i = 0; i < node->childCount(); ++i)
        if (QTreeWidgetItem* leaf = FirstUntickedLeaf(node->child(i))) return leaf;
    return nullptr;
}

// The ticks a user sets in the window before its buttons act on what is ticked: one in each tree of check
// boxes that has an empty one.
inline std::vector<TReachStep> TickSteps(QWidget& window) {
    std::vector<TReachStep> ticks;
    for (QTreeWidget* tree : window.findChildren<QTreeWidget*>())
        if (InScope(*tree, window) && tree->isVisibleTo(&window) && tree->isEnabled() &&
            !tree->objectName().isEmpty() && FirstUntickedLeaf(tree->invisibleRootItem()) != nullptr)
            ticks.push_back({tree->objectName().toStdString(), 0, false, true});
    return ticks;
}

// The step's action or button in the window; false when the window holds none.
inline bool GiveStep(QWidget& window, const TReachStep& step) {
    if (step.Tick) {
        // As a click on the box does: the tree hears of the change and spreads it as it does for a user.
        for (QTreeWidget* tree : window.findChildren<QTreeWidget*>())
            if (InScope(*tree, window) && tree->objectName().toStdString() == step.Key)
                if (QTreeWidgetItem* leaf = FirstUntickedLeaf(tree->invisibleRootItem())) {
                    tree->scrollToItem(leaf);
                    leaf->setCheckState(0, Qt::Checked);
                    return true;
                }
        return false;
    }
    if (step.Button) {
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
            if (InScope(*button, window) && button->isEnabled() &&
                StepKey(*button, button->text()) == step.Key) {
                button->click();
                return true;
            }
        return false;
    }
    for (QAction* action : window.findChildren<QAction*>())
        if (GivableAction(*action) && StepKey(*action, action->text()) == step.Key) {
            action->trigger();
            return true;
        }
    return false;
}

// The longest a command may take before the walk closes what it waits in, counted in ticks of the walk's
// timers (a loaded machine only makes it longer).
constexpr int kReachTickMs = 5;
constexpr int kReachBoundMs = qortest::kWaitBoundMs;
// The depth the walks go to: the windows of the main window's commands, and the windows their own commands
// open. A panel shown inside a window is walked at the depth of that window.
constexpr int kReachDepth = 2;
// The most steps a road takes: panels shown from panels add steps, not windows.
constexpr size_t kReachLongestRoad = 5;

// How a walk names what a road reached: the class and the title of a window; of a panel also its name.
inline std::string ReachedName(const QWidget& found) {
    const std::string kind = found.metaObject()->className();
    if (found.isWindow()) return kind + " \"" + found.windowTitle().toStdString() + "\"";
    return "panel " + kind + " " + found.objectName().toStdString() + " in \"" +
           found.window()->windowTitle().toStdString() + "\"";
}

// While a walk lives, a question asked through the program's question road is answered as the walk
// answers a box: No (nothing saved, nothing kept open). A walk may answer the questions its steps raise
// otherwise (`Answer`); a window the walk leaves is always left with No. Each question's text is kept; boxes
// go on to the sink that was there before.
class TWalkAnswers : public qor::MessageBoxSink {
public:
    TWalkAnswers() : outer_(qor::CurrentMessageBoxSink()) { qor::SetMessageBoxSink(this); }
    ~TWalkAnswers() override { qor::SetMessageBoxSink(outer_); }
    TWalkAnswers(const TWalkAnswers&) = delete;
    TWalkAnswers& operator=(const TWalkAnswers&) = delete;
    void showMessageBox(qor::TOwnerWindow owner, const std::string& caption, const std::string& text,
                        qor::TMessageIcon icon) override {
        if (outer_ != nullptr) outer_->showMessageBox(owner, caption, text, icon);
    }
    qor::TAnswer askQuestion(qor::TOwnerWindow, const qor::TQuestion& question) override {
        Asked.push_back(question.Text);
        return leaving_ > 0 ? qor::TAnswer::No : Answer;
    }
    // While one lives, the walk is leaving a window.
    class TLeaving {
    public:
        explicit TLeaving(TWalkAnswers& answers) : answers_(answers) { ++answers_.leaving_; }
        ~TLeaving() { --answers_.leaving_; }
        TLeaving(const TLeaving&) = delete;
        TLeaving& operator=(const TLeaving&) = delete;

    private:
        TWalkAnswers& answers_;
    };
    qor::TAnswer Answer = qor::TAnswer::No;
    std::vector<std::string> Asked;  // the questions' texts, oldest first

private:
    qor::MessageBoxSink* outer_;
    int leaving_ = 0;
};

class TReachWalk {
public:
    // `prepare` is called before each road is opened, to put the fixtures a command may need back (a
    // command of the walk may have taken them away).
    TReachWalk(qor::TForm1& main, std::function<void()> prepare)
        : main_(main), prepare_(std::move(prepare)) {}

    // Hand file dialogs to `drive` as windows (the file walks do), instead of noting and closing them.
    bool DriveFileDialogs = false;
    // Give every button of a window too, each on a fresh opening of the window, not only those that open a
    // window: the walk then has each window compute what its buttons compute.
    bool PressEveryButton = false;
    // How the walk answers the program's questions, and the questions it met.
    TWalkAnswers Questions;
    // What a user picks in a window before giving its commands, where they act on what is picked (an element
    // of a screen): called in the window before each step given there.
    std::function<void(QWidget&)> Select;
    // Called in the window right after each step given there returned (a walk that watches what each of a
    // window's commands leaves behind before the window is left).
    std::function<void(QWidget&, const TReachStep&)> Given;
    // The first commands of the roads `Walk` takes; empty: every road.
    std::set<std::string> From;
    // Called after each road of `Walk` was given, whether it reached a window or not (a walk that watches
    // what each command leaves behind).
    std::function<void(const TReachRoad&, const TOpening&)> After;

    // The roads of the main window's commands: its menus, tool bar and panel pop-ups, the statistics grid's
    // pop-up, then the signal tree's pop-ups, the commands on a node before those on the whole tree (which
    // may drop every connection). Submenus are not roads; disabled commands are left out.
    std::vector<TReachRoad> MainRoads() const {
        std::vector<TReachRoad> roads;
        // An item without a name of its own (a recent file or folder of the File menu) by its caption, so
        // that each is a road of its own.
        for (QAction* action : ReachableActions(main_))
            if (action->menu() == nullptr) roads.push_back({{StepKey(*action, action->text()), 0, false}});
        for (QAction* action : GridPopupActions()) roads.push_back({{action->objectName().toStdString(), 0, false}});
        std::vector<std::pair<QAction*, int>> tree = TreePopupActions(main_);
        const auto rank = [](int menu) { return menu == 1 || menu == 5 ? 1 : 0; };
        std::stable_sort(tree.begin(), tree.end(),
                         [&rank](const auto& a, const auto& b) { return rank(a.second) < rank(b.second); });
        for (const auto& [action, menu] : tree)
            roads.push_back({{action->objectName().toStdString(), menu, false}});
        return roads;
    }

    // Opens the window at the road's end and hands it to `drive`; the windows on the way stay open while it
    // runs. Every window is closed after (the last one stays where `drive` sets Keep). `drive` is not called
    // when the road reaches no window.
    TOpening Open(const TReachRoad& road, const std::function<void(QWidget&, TOpening&)>& drive) {
        TOpening opening;
        if (prepare_) prepare_();
        openFrom(road, 0, nullptr, opening, drive);
        return opening;
    }

    // Every road to `depth` windows deep: `visit` is called in each window reached, with its road, and in each
    // panel a command showed inside a window. A road whose window is not reached is listed with the reason (a
    // box's text, a file dialog, nothing shown). `notWalked` names commands by key, or single roads by name.
    void Walk(int depth, const std::set<std::string>& notWalked,
              const std::function<void(QWidget&, const TReachRoad&, TOpening&)>& visit) {
        // A road to walk: how many windows deep the window is that its last step is given in, and that
        // window's road (the steps given there are walked once, from the window or from a panel in it).
        struct TPending {
            TReachRoad Road;
            int Deep = 0;
            std::string Holder;
        };
        std::set<std::pair<std::string, std::string>> given;
        std::vector<TPending> level;
        for (TReachRoad& road : MainRoads()) {
            if (!From.empty() && From.count(road.front().Key) == 0) continue;
            given.emplace("", road.back().Key);
            level.push_back({std::move(road), 0, ""});
        }
        while (!level.empty()) {
            std::vector<TPending> next;
            for (const TPending& pending : level) {
                const TReachRoad& road = pending.Road;
                if (notWalked.count(road.back().Key) != 0 || notWalked.count(RoadName(road)) != 0) continue;
                if (!enabledHere(road)) continue;
                if (std::getenv("QOR_WALK_TRACE") != nullptr)
                    std::cerr << "reach " << RoadName(road) << std::endl;
                std::vector<TReachStep> steps;
                const TOpening opening = Open(road, [&](QWidget& window, TOpening& met) {
                    const int deep = met.Panel ? pending.Deep : pending.Deep + 1;
                    if (deep < depth && road.size() < kReachLongestRoad && !QtsOwnDialog(window))
                        steps = WindowSteps(window, PressEveryButton);
                    visit(window, road, met);
                });
                if (After) After(road, opening);
                if (opening.Stalled) stalled_.push_back(RoadName(road));
                if (opening.Window.empty() || (opening.FileDialog && !DriveFileDialogs)) {
                    std::string reason = opening.Lost             ? "step not found"
                                         : opening.FileDialog     ? "a file dialog"
                                         : !opening.Boxes.empty() ? "box: " + opening.Boxes.front()
                                                                  : "acts in place";
                    notOpened_.emplace_back(RoadName(road), reason);
                    continue;
                }
                reached_.emplace_back(RoadName(road), opening.Window);
                const int deep = opening.Panel ? pending.Deep : pending.Deep + 1;
                const std::string holder = opening.Panel ? pending.Holder : RoadName(road);
                for (const TReachStep& step : steps) {
                    if (!given.emplace(holder, (step.Button ? "button " : "") + step.Key).second) continue;
                    TReachRoad longer = road;
                    longer.push_back(step);
                    next.push_back({std::move(longer), deep, holder});
                }
            }
            level = std::move(next);
        }
    }

    // The roads walked that reached a window, with the window's class and title.
    const std::vector<std::pair<std::string, std::string>>& Reached() const { return reached_; }
    // The roads walked that reached none, with the reason.
    const std::vector<std::pair<std::string, std::string>>& NotOpened() const { return notOpened_; }
    // The roads with a command still waiting after the bound.
    const std::vector<std::string>& Stalled() const { return stalled_; }

    std::string ReachedList() const {
        std::string list;
        for (const auto& [road, window] : reached_) list += "  " + road + ": " + window + "\n";
        return list;
    }

    // The node a command of the signal tree's pop-up `menu` acts on, selected in the main tree (the search
    // tree's pop-up acts on its page); false when the tree holds no node of that kind.
    bool SelectNodeFor(int menu) {
        qor::TForm5& form = *main_.SignalTreeWindow();
        form.PopupMenuEnable(menu == 5 ? 2 : 1);
        if (menu == 5) return true;
        qor::TSignalTree& tree = form.TreeOfPage(0);
        qor::TTreeNode* node = menu == 1 ? tree.Root() : nullptr;
        qor::TTreeNode* connection = OpenFirstConnection(main_);
        if (menu == 2) node = connection;
        if (connection != nullptr && (menu == 3 || menu == 4))
            for (const auto& child : connection->Children)
                if (node == nullptr && qor::IsChannelNode(child.get()) == (menu == 3)) node = child.get();
        if (node == nullptr) return false;
        tree.Select(node);
        form.getBitStatus(node);
        return true;
    }

private:
    // Whether the road's first command can be given now (a tree command needs its node).
    bool enabledHere(const TReachRoad& road) {
        if (prepare_) prepare_();
        const TReachStep& first = road.front();
        if (first.TreeMenu != 0 && !SelectNodeFor(first.TreeMenu)) return false;
        QAction* action = mainAction(first);
        return action != nullptr && action->isEnabled();
    }

    QAction* mainAction(const TReachStep& step) const {
        if (step.TreeMenu == 0) {
            for (QAction* action : ReachableActions(main_))
                if (StepKey(*action, action->text()) == step.Key) return action;
            for (QAction* action : GridPopupActions())
                if (action->objectName().toStdString() == step.Key) return action;
        } else {
            for (const auto& [action, menu] : TreePopupActions(main_))
                if (menu == step.TreeMenu && action->objectName().toStdString() == step.Key) return action;
        }
        return nullptr;
    }

    // Gives the road's step `index` (from the main window, or in `window`) and, in the window it opens, the
    // steps after; the last window is handed to `drive`.
    void openFrom(const TReachRoad& road, size_t index, QWidget* window, TOpening& opening,
                  const std::function<void(QWidget&, TOpening&)>& drive) {
        const TReachStep& step = road[index];
        const bool last = index + 1 == road.size();
        // A tick opens nothing: the road goes on in the same window.
        if (step.Tick && window != nullptr && !last) {
            if (!GiveStep(*window, step)) opening.Lost = true;
            else openFrom(road, index + 1, window, opening, drive);
            return;
        }
        const auto give = [&]() -> bool {
            if (window != nullptr) {
                if (Select) Select(*window->window());
                const bool stepGiven = GiveStep(*window, step);
                if (stepGiven && Given) Given(*window->window(), step);
                return stepGiven;
            }
            if (step.TreeMenu != 0 && !SelectNodeFor(step.TreeMenu)) return false;
            QAction* action = mainAction(step);
            if (action == nullptr || !action->isEnabled()) return false;
            qor::SelectedArea = 1;
            qor::PopupCurveArea = 1;
            qor::PopupCurveSlot = 1;
            qor::PopupMarkIndex = qor::MarkCount;
            action->trigger();
            return true;
        };
        const auto take = [&](QWidget& found) -> bool {
            if (last) {
                opening.Window = ReachedName(found);
                opening.Panel = !found.isWindow();
                opening.FileDialog = qobject_cast<QFileDialog*>(&found) != nullptr;
                if (qobject_cast<QMessageBox*>(&found) != nullptr) {
                    opening.Window.clear();
                    opening.Boxes.push_back(qobject_cast<QMessageBox*>(&found)->text().toStdString());
                    return false;
                }
                if (opening.FileDialog && !DriveFileDialogs) return false;
                drive(found, opening);
                return opening.Keep;
            } else if (qobject_cast<QMessageBox*>(&found) != nullptr ||
                       qobject_cast<QFileDialog*>(&found) != nullptr) {
                opening.Lost = true;
            } else {
                openFrom(road, index + 1, &found, opening, drive);
            }
            return false;
        };
        Within(give, take, opening, window);
    }

public:
    // Runs `give` and hands the window it opens (modal in its own loop, or beside the others) to `take`;
    // message boxes and dialogs opened over that window while `take` runs are noted and closed. The window is
    // closed after, unless `take` returns true. Levels nest: a window's own command opens the next level
    // while the window's loop runs. A command given in `scope` (a window or a panel; null: the main window)
    // that opens no window but shows a panel inside its window hands that panel to `take`.
    void Within(const std::function<bool()>& give, const std::function<bool(QWidget&)>& take,
                TOpening& opening, QWidget* scope = nullptr) {
        const int level = ++levels_;
        QPointer<QWidget> window;
        bool taking = false;
        bool taken = false;
        std::set<QWidget*> before;
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (shown->isVisible()) before.insert(shown);
        const auto hold = [&](QWidget* found) {
            if (std::getenv("QOR_WALK_TRACE") != nullptr)
                std::cerr << "  level " << level << " holds " << found->metaObject()->className()
                          << std::endl;
            window = found;
            taken = true;
            taking = true;
            QApplication::setActiveWindow(found->window());
            const bool keep = take(*found);
            taking = false;
            if (!keep && window != nullptr) {
                const TWalkAnswers::TLeaving leaving(Questions);
                CloseReached(*window);
            }
            if (std::getenv("QOR_WALK_TRACE") != nullptr)
                std::cerr << "  level " << level << " closed: " << (window == nullptr || !window->isVisible())
                          << std::endl;
        };
        int ticks = 0;
        QTimer guard;
        guard.setInterval(kReachTickMs);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (levels_ != level) return;
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && !taken && !taking && before.count(modal) == 0) hold(modal);
        });
        // Boxes over the held window are closed from a timer of their own, which runs while the first is
        // inside the window's loop.
        QTimer closer;
        closer.setInterval(kReachTickMs);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            const bool overdue = ++ticks * kReachTickMs >= kReachBoundMs;
            if (overdue) opening.Stalled = true;
            if (levels_ != level && !overdue) return;
            if (before.count(modal) != 0 && !overdue) return;
            if (modal == window && !overdue) return;
            if (!taken && !taking && !overdue) return;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                opening.Boxes.push_back(box->text().toStdString());
            const TWalkAnswers::TLeaving leaving(Questions);
            CloseReached(*modal);
        });
        QWidget& holder = scope != nullptr ? *scope->window() : static_cast<QWidget&>(main_);
        const std::set<const QWidget*> shownBefore = ShownIn(holder);
        closer.start();
        guard.start();
        const bool given = give();
        if (!given) opening.Lost = true;
        // A window beside the others is shown by the command itself; the events it posted are handled first.
        QCoreApplication::processEvents();
        if (given && !taken)
            for (QWidget* shown : QApplication::topLevelWidgets()) {
                const Qt::WindowType type = shown->windowType();
                if (shown->isVisible() && before.count(shown) == 0 && shown != &main_ && type != Qt::Popup &&
                    type != Qt::ToolTip && !shown->testAttribute(Qt::WA_DontShowOnScreen) && !taken)
                    hold(shown);
            }
        if (given && !taken)
            if (QWidget* panel = ShownPanel(holder, shownBefore, &holder == &main_)) hold(panel);
        guard.stop();
        closer.stop();
        --levels_;
    }

private:
    qor::TForm1& main_;
    std::function<void()> prepare_;
    int levels_ = 0;
    std::vector<std::pair<std::string, std::string>> reached_;
    std::vector<std::pair<std::string, std::string>> notOpened_;
    std::vector<std::string> stalled_;
};

}  // namespace qortest::app
