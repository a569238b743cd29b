/*
 * Adds dialog-opening items to the Setup menu and to the curve, area and mark pop-ups.
 * AddViewDialogItems passes short item lists to insertItems, which finds the place by component
 * name and lets the TMainCommandMenus object make each action. The menus and their anchor items
 * must therefore exist before the call: a missing menu gets nothing, a missing anchor sends the
 * items to the end.
 */
#include "app/ViewDialogMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <functional>

#include "app/MainCommandMenus.h"
#include "app/pickers/PickerCommands.h"
#include "curves/PanelState.h"
#include "curves/dialogs/AreaDialogValues.h"
#include "curves/dialogs/ViewDialogOpeners.h"
#include "curves/panel/MarkWidthDialog.h"

namespace qor {

namespace {

struct TDialogItem {
    const char* Name;
    const char* Caption;
    std::function<void()> Run;
};

// The item before which a new one goes: the action of that component name in the menu, or none (the end).
QAction* itemNamed(QMenu* menu, const char* name) {
    if (menu == nullptr || name == nullptr) return nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(name)) return action;
    return nullptr;
}

// Null when `after` is the last action or not in the menu; insertAction reads a null position as
// "append".
QAction* nextItem(QMenu* menu, QAction* after) {
    const QList<QAction*> actions = menu->actions();
    const qsizetype at = actions.indexOf(after);
    return at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
}

void insertItems(TMainCommandMenus& menus, QMenu* menu, const char* after,
                 const std::vector<TDialogItem>& items) {
    if (menu == nullptr) return;
    QAction* anchor = itemNamed(menu, after);
    QAction* before = anchor != nullptr ? nextItem(menu, anchor) : nullptr;
    // The position stays fixed while the list is inserted, so the items keep their order: A and B
    // put after X in a menu X, Y give X, A, B, Y.
    for (const TDialogItem& item : items)
        menu->insertAction(before, menus.NewItem(item.Name, item.Caption, item.Run));
}

QMenu* submenu(QMenu* menu, const char* name) {
    QAction* item = itemNamed(menu, name);
    return item != nullptr ? item->menu() : nullptr;
}

void showMarkWidthDialog(QMainWindow& window) {
    // One dialog is kept between calls. The window owns it, and QPointer turns null when the
    // window deletes it, so a later call makes a new one instead of using a dangling pointer.
    static QPointer<TForm7> dialog;
    if (dialog == nullptr) dialog = new TForm7(&window);
    dialog->exec();
}

}  // namespace

void AddViewDialogItems(QMainWindow& window, TMainCommandMenus& menus, TPickerCommands& pickers) {
    QWidget* owner = &window;
    QAction* setup = menus.Action("Setup3");
    // The actions keep the window pointer and a reference to `pickers`, so both must outlive them.
    insertItems(
        menus, setup != nullptr ? setup->menu() : nullptr, nullptr,
        {{"SetupSystemTimebase1", "System time base setup ...", [owner] { ShowTimeBaseDialog(owner); }},
         {"SetBOOLheightandinterval1", "Set BOOL height and interval...",
          [owner] { ShowBitRowDialog(owner); }},
         {"UTC1", "UTC...", [&pickers] { pickers.ShowUtc(); }}});
    insertItems(menus, menus.CurvePopup(), "Modifycolor1",
                {{"Setlinewidth1", "Set line width...", [owner] { ShowLineWidthDialog(owner); }}});
    insertItems(menus, menus.CurvePopup(), nullptr,
                {{"Finddata1", "Find data...", [owner] { FindDataCommand(owner); }}});
    insertItems(
        menus, menus.AreaPopup(), "timebased1",
        {{"Alignbytimebased1", "Align based on time ...", [owner] { ShowAlignDialog(owner, kAlignByTime); }},
         {"AlignbyLengthbased1", "Align based on length and so on ...",
          [owner] { ShowAlignDialog(owner, kAlignByLength); }}});
    insertItems(menus, menus.AreaPopup(), "Setaewamaxandmin1",
                {{"Sethighlowerlimit1", "Set high lower limit...", [owner] { ShowHighLowerDialog(owner); }}});
    // A null anchor name appends to the submenu; without "Mark2" the item is left out.
    insertItems(menus, submenu(menus.AreaPopup(), "Mark2"), nullptr,
                {{"Areacomment1", "Area comment", [owner] { ShowAreaCommentDialog(owner); }}});
    insertItems(menus, menus.MarkPopup(), "Hide1",
                {{"Setwidth1", "Set width", [&window] { showMarkWidthDialog(window); }}});
}

}  // namespace qor
