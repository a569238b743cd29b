// The pop-up menus of the signal tree window: their items, captions from the text table, which menu a
// node gets, and which items a tree kind and a node enable.
#include <QAction>
#include <QMenu>

#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OpenedDataFiles.h"
#include "model/CurveModel.h"
#include "model/FieldCuts.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "signals/PickedSignals.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"
#include "signals/config/ConfigTextKeys.h"

namespace qor {

namespace {

// Which trees enable an item (the others are left as they are).
enum class TItemEnable : uint8_t {
    // Neither PopupMenuEnable nor getBitStatus touches such an item, so it keeps the enabled state
    // a new action starts with.
    Always,
    MainOrSearch,  // the main or the search tree
    MainOnly,
    // Depends on DataSourceMode alone, not on which tree the menu was opened in.
    SideBySide,     // data files opened side by side
    // This and Never are handled by getBitStatus; the tree kinds and SideBySide are handled by
    // PopupMenuEnable.
    NumberChannel,  // a channel that is neither text nor bit
    Never,          // bits 16..31
};

// One row of a menu table. With a key of 0 or more the caption is the table text followed by
// Suffix: SaveAlltoConfig1 shows the text of Label 822 and then " Config.csv". Name becomes the
// action's object name, and Run receives the window, so the tables need no window of their own.
struct TMenuItemSpec {
    std::string Name;
    LangSection Section;
    int Key;  // -1: the design caption in Suffix
    std::string Suffix;
    std::function<void(TForm5&)> Run;
    TItemEnable Enable = TItemEnable::Always;
};

using S = LangSection;
using E = TItemEnable;

// The four find items of a menu, with their names in that menu.
std::vector<TMenuItemSpec> findItems(const char* top, const char* next, const char* previous,
                                     const char* end) {
    // Keys 49 to 52 run in step with the OpenFind arguments 0 to 3. The names differ from menu to
    // menu because MenuItem searches the items of all menus by name and returns the first match.
    return {{top, S::Popu, 49, "", [](TForm5& w) { w.OpenFind(0); }, E::MainOnly},
            {next, S::Popu, 50, "", [](TForm5& w) { w.OpenFind(1); }, E::MainOnly},
            {previous, S::Popu, 51, "", [](TForm5& w) { w.OpenFind(2); }, E::MainOnly},
            {end, S::Popu, 52, "", [](TForm5& w) { w.OpenFind(3); }, E::MainOnly}};
}

// The order of the rows is the order in the menu.
std::vector<TMenuItemSpec> rootItems() {
    std::vector<TMenuItemSpec> items = {
        {"CollapseTree1", S::Popu, 42, "", [](TForm5& w) { w.CollapseTree1Click(); }},
        {"AddConnection1", S::Popu, 43, "...", [](TForm5& w) { w.AddConnection1Click(); }, E::MainOnly},
        {"Configsystem1", S::Popu, 44, "...", [](TForm5& w) { w.Configsystem1Click(); }},
        {"AmountStat1", S::Popu, 48, "...", [](TForm5& w) { w.AmountStat1Click(); }},
        {"AddConnectionfromLogicalini1", S::Label, 432, "",
         [](TForm5& w) { w.AddConnectionfromLogicalini1Click(); }, E::MainOnly},
        {"SaveAlltoConfig1", S::Label, 822, " Config.csv", [](TForm5& w) { w.SaveAlltoConfig1Click(); },
         E::MainOnly},
        {"ExportSignalTree1", S::Popu, 45, "...", [](TForm5& w) { w.ExportSignalTree1Click(); },
         E::MainOrSearch},
        {"ImportSignalfromExcelcsv1", S::File, 12, "...",
         [](TForm5& w) { w.ImportSignalfromExcelcsv1Click(); }, E::MainOnly},
        {"DeleteAllConnection1", S::Popu, 53, "", [](TForm5& w) { w.DeleteAllConnection1Click(); },
         E::MainOnly},
    };
    for (auto& item : findItems("Findhome1", "FindNext1", "FindPrev1", "FindEnd1")) items.push_back(item);
    // Added after the loop so that the two font items stand below the find items.
    items.push_back({"Setfont1", S::ShowTip, 53, "...", [](TForm5& w) { w.Setfont1Click(); }});
    items.push_back({"Resetfont1", S::ShowTip, 54, "", [](TForm5& w) { w.Resetfont1Click(); }});
    return items;
}

// Several rows run the same command as a row of the root menu, such as AddConnectionatend1 and
// AddConnection1. They still need names of their own for MenuItem to tell them apart.
std::vector<TMenuItemSpec> connectionItems() {
    std::vector<TMenuItemSpec> items = {
        {"EditConnection1", S::Popu, 55, "...", [](TForm5& w) { w.EditConnection1Click(); }, E::MainOrSearch},
        {"EditVariable1", S::Label, kTextEditVariables, "", [](TForm5& w) { w.EditVariable1Click(); },
         E::MainOrSearch},
        {"AmountStat2", S::Popu, 48, "...", [](TForm5& w) { w.AmountStat1Click(); }},
        {"CollapseTree2", S::Popu, 42, "", [](TForm5& w) { w.CollapseTree1Click(); }},
        {"InsertConnection1", S::Popu, 56, "...", [](TForm5& w) { w.InsertConnection1Click(); }, E::MainOnly},
        {"AddConnectionatend1", S::Popu, 43, "...", [](TForm5& w) { w.AddConnection1Click(); }, E::MainOnly},
        {"DeletethisconnectionandsavealltoConfigcsv1", S::Label, 795, "",
         [](TForm5& w) { w.DeletethisconnectionandsavealltoConfigcsv1Click(); }, E::MainOnly},
        {"DeleteConnection2", S::Popu, 57, "", [](TForm5& w) { w.DeleteConnection2Click(); }, E::MainOnly},
        {"SaveAlltoConfig", S::Label, 822, " Config.csv", [](TForm5& w) { w.SaveAlltoConfig1Click(); },
         E::MainOnly},
        {"ExportConnection1", S::Popu, 58, "...", [](TForm5& w) { w.ExportConnection1Click(); }, E::MainOnly},
        {"Exportconfigas1", S::Popu, 45, "...", [](TForm5& w) { w.Exportconfigas1Click(); }, E::MainOnly},
    };
    for (auto& item : findItems("Findfromhome1", "FindNext2", "FindPrev2", "Findfromend1"))
        items.push_back(item);
    return items;
}

// Leaves out the find items, since the bit submenu has to stand between these rows and them;
// buildMenus adds both afterwards.
std::vector<TMenuItemSpec> channelItems() {
    std::vector<TMenuItemSpec> items = {
        {"Coll1", S::Popu, 42, "", [](TForm5& w) { w.CollapseTree1Click(); }},
        {"Edit1", S::Popu, 65, "...", [](TForm5& w) { w.Edit1Click(); }, E::MainOrSearch},
        {"Copy1", S::Popu, 66, "", [](TForm5& w) { w.Copy1Click(); }, E::MainOrSearch},
        {"Paste1", S::Popu, 67, "", [](TForm5& w) { w.Paste1Click(); }, E::MainOrSearch},
        {"Copytext1", S::Label, 667, "", [](TForm5& w) { w.Copytext1Click(); }, E::MainOrSearch},
        {"Copyportandname1", S::Label, 763, "", [](TForm5& w) { w.Copyportandname1Click(); }},
        {"Copyportnumberandname1", S::Label, 764, "", [](TForm5& w) { w.Copyportnumberandname1Click(); }},
        {"AmountStat3", S::Popu, 48, "...", [](TForm5& w) { w.AmountStat1Click(); }},
        {"Multicoilcomparisonatonearea1", S::Label, 580, "",
         [](TForm5& w) { w.MultiCoilClick(TMultiCoilLayout::OneArea); }, E::SideBySide},
        {"Multicoilcomparisonatmultiarea1", S::Label, 581, "",
         [](TForm5& w) { w.MultiCoilClick(TMultiCoilLayout::AreaPerFile); }, E::SideBySide},
        {"Multicoilcomparisonatonearea2", S::Label, 582, "",
         [](TForm5& w) { w.MultiCoilClick(TMultiCoilLayout::OneAreaAxisPerFile); }, E::SideBySide},
        {"Showreverse1", S::Label, 618, "", [](TForm5& w) { w.Showreverse1Click(); }, E::NumberChannel},
        {"Integral1", S::Label, 620, "", [](TForm5& w) { w.Integral1Click(); }, E::NumberChannel},
        {"Showbits1", S::Label, 564, "", [](TForm5& w) { w.ShowBitsClick(0); }, E::NumberChannel},
        {"Showbits2", S::Label, 737, "", [](TForm5& w) { w.ShowBitsClick(16); }, E::Never},
    };
    return items;
}

// For nodes that are neither root, connection nor channel, so it offers only collapsing, the
// amount command and the find items.
std::vector<TMenuItemSpec> otherItems() {
    std::vector<TMenuItemSpec> items = {
        {"Collapse1", S::Popu, 42, "", [](TForm5& w) { w.CollapseTree1Click(); }},
        {"AmountStat4", S::Popu, 48, "...", [](TForm5& w) { w.AmountStat1Click(); }},
    };
    for (auto& item :
         findItems("FindfromhomeCtrlH1", "FindNextCtrlN1", "FindPrevCtrlP1", "FindfromendCtrlE1"))
        items.push_back(item);
    return items;
}

// Dynamic property in which each action keeps its position in allItemSpecs().
const char* const kItemSpecProperty = "qorItemSpec";

// The actions refer to this list by position, so entries must not be removed or reordered once the
// menus are built.
std::vector<TMenuItemSpec>& allItemSpecs() {
    static std::vector<TMenuItemSpec> specs;
    return specs;
}

// The suffix is joined on before the conversion, so both parts go through the same character set.
QString menuCaption(LangSection section, int key, const char* suffix) {
    return toQString(LangText(section, key) + suffix, CurrentLang, UiCharset);
}

}  // namespace

// Creates the five menus as children of the window and turns the tables into actions. The actions
// start without text; applyMenuCaptions gives them their captions and so has to run afterwards.
void TForm5::buildMenus() {
    auto menu = [this](const char* name) {
        auto* m = new QMenu(this);
        m->setObjectName(name);
        return m;
    };
    rootMenu_ = menu("PopupMenu1");
    connectionMenu_ = menu("PopupMenu2");
    channelMenu_ = menu("PopupMenu3");
    otherMenu_ = menu("PopupMenu4");
    searchMenu_ = menu("PopupMenu5");
    std::vector<TMenuItemSpec>& specs = allItemSpecs();
    // Positions are counted from the size of the list, so a new build has to start from an empty
    // one.
    specs.clear();
    auto fill = [&](QMenu* target, const std::vector<TMenuItemSpec>& items) {
        for (const TMenuItemSpec& item : items) {
            QAction* action = target->addAction(QString());
            action->setObjectName(QString::fromStdString(item.Name));
            // Read before the push_back below, so the number is the place this row is about to
            // take: the first action stores 0 and its row lands at index 0. Swapping the two lines
            // would shift each lookup by one.
            action->setProperty(kItemSpecProperty, static_cast<int>(specs.size()));
            // The click handler captures its own copy of Run. The list itself is consulted only
            // for captions and enabling.
            specs.push_back(item);
            // What the command had to cut or blank to store it is told once, after the command.
            connect(action, &QAction::triggered, this, [this, run = item.Run] {
                // Has to exist before the command runs, and is new for each click, so a message
                // never repeats the changes of an earlier command.
                TFieldChangeLog changes;
                run(*this);
                if (!changes.Changes().empty())
                    ShowMessageBox(owner(), MessageBoxText(LangSection::Message, 0), changes.Message());
            });
            menuItems_.push_back(action);
        }
    };
    fill(rootMenu_, rootItems());
    fill(connectionMenu_, connectionItems());
    fill(channelMenu_, channelItems());
    // The bit submenu, then the channel menu's find items.
    QMenu* bits = channelMenu_->addMenu(QStringLiteral("Bit"));
    // The submenu's own action has no table row and is not in menuItems_. It gets a name so that
    // MenuItem can find it among the channel menu's actions.
    bits->menuAction()->setObjectName("Bit1");
    std::vector<TMenuItemSpec> bitItems;
    for (int bit = 0; bit < 32; ++bit) {
        // Bit 5 gets the name "Bit52", the caption "Bit5" and a call of BitClick(5), and is
        // enabled for number channels. Bit 20 gets the name "Bit202" and stays disabled. The
        // section goes unread because the key is -1.
        bitItems.push_back({"Bit" + std::to_string(bit) + "2", S::Label, -1, "Bit" + std::to_string(bit),
                            [bit](TForm5& w) { w.BitClick(bit); }, bit < 16 ? E::NumberChannel : E::Never});
    }
    fill(bits, bitItems);
    fill(channelMenu_, findItems("Findfromhome2", "FindNext3", "FindPrev3", "Findfromend2"));
    fill(otherMenu_, otherItems());
    // Names the search page's tree directly, so it collapses that tree whichever page is active.
    fill(searchMenu_, {{"CollapseTree3", S::Popu, 42, "",
                        [](TForm5& w) { CollapseToConnectionNode(&w.TreeOfPage(kSearchPage)); }}});
}

// Sets texts from the language of the moment and creates nothing, so it can be run again after a
// language change.
void TForm5::applyMenuCaptions() {
    const std::vector<TMenuItemSpec>& specs = allItemSpecs();
    for (QAction* action : menuItems_) {
        const TMenuItemSpec& spec = specs[static_cast<size_t>(action->property(kItemSpecProperty).toInt())];
        action->setText(spec.Key < 0 ? QString::fromStdString(spec.Suffix)
                                     : menuCaption(spec.Section, spec.Key, spec.Suffix.c_str()));
    }
    // Has no table row, so the loop above passes it by and its caption is set by name.
    if (QAction* bits = MenuItem("Bit1")) bits->setText(menuCaption(S::Label, kTextBitMenu, ""));
    if (QAction* exportTree = MenuItem("ExportSignalTree1"))
        exportTree->setEnabled(ConfigCsvWriterInstalled());
}

// Numbers start at 1 and match the object names PopupMenu1 to PopupMenu5; another number gives
// null.
QMenu* TForm5::PopupMenu(int number) const {
    switch (number) {
        case 1:
            return rootMenu_;
        case 2:
            return connectionMenu_;
        case 3:
            return channelMenu_;
        case 4:
            return otherMenu_;
        case 5:
            return searchMenu_;
        default:
            return nullptr;
    }
}

QAction* TForm5::MenuItem(const QString& name) const {
    for (QAction* action : menuItems_)
        if (action->objectName() == name) return action;
    // Second pass for the action of the bit submenu, which is not in menuItems_.
    for (QAction* action : channelMenu_->actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

// Tree kind 1 is the main tree and 2 the search tree. With another kind, both the MainOnly and the
// MainOrSearch items are disabled.
void TForm5::PopupMenuEnable(int treeKind) {
    const bool main = treeKind == 1;
    const bool search = treeKind == 2;
    const std::vector<TMenuItemSpec>& specs = allItemSpecs();
    for (QAction* action : menuItems_) {
        const TMenuItemSpec& spec = specs[static_cast<size_t>(action->property(kItemSpecProperty).toInt())];
        switch (spec.Enable) {
            case E::MainOrSearch:
                action->setEnabled(main || search);
                break;
            case E::MainOnly:
                action->setEnabled(main);
                break;
            case E::SideBySide:
                action->setEnabled(DataSourceMode == kDataSourceSideBySide);
                break;
            default:
                break;
        }
    }
    // Has to follow the loop, which has just enabled this item by tree kind alone; without an
    // installed writer it must be off even in the main tree.
    if (QAction* exportTree = MenuItem("ExportSignalTree1"))
        exportTree->setEnabled((main || search) && ConfigCsvWriterInstalled());
}

// Without a node, number is false and the number-channel items are disabled.
void TForm5::getBitStatus(const TTreeNode* node) {
    const bool number = node != nullptr && node->StateIndex == kStateNumberChannel;
    const std::vector<TMenuItemSpec>& specs = allItemSpecs();
    for (QAction* action : menuItems_) {
        const TMenuItemSpec& spec = specs[static_cast<size_t>(action->property(kItemSpecProperty).toInt())];
        if (spec.Enable == E::NumberChannel) action->setEnabled(number);
        if (spec.Enable == E::Never) action->setEnabled(false);
    }
}

// Picks the menu by node, sets what is enabled, then shows it. An empty spot gives the search menu
// on the search page and no menu elsewhere. The order of the tests matters: a level 1 node whose
// state is not that of a connection falls through to the channel test and, failing that, to the
// general menu.
void TForm5::showNodeMenu(TSignalTreeView* view, TTreeNode* node, QPoint globalPos) {
    QMenu* menu = nullptr;
    if (view == views_[kSearchPage] && (node == nullptr || node->Level() == 0))
        menu = searchMenu_;
    else if (node == nullptr)
        menu = nullptr;
    else if (node->Level() == 0)
        menu = rootMenu_;
    else if (node->Level() == 1 && node->StateIndex == kStateConnection)
        menu = connectionMenu_;
    else if (IsChannelNode(node))
        menu = channelMenu_;
    else
        menu = otherMenu_;
    // Both calls come before the menu is shown. They set different groups of items, so their order
    // does not matter.
    PopupMenuEnable(view->Tree().TreeKind);
    getBitStatus(node);
    // The press that opened the menu picked a signal; its drag tip must not cover the menu (the pressed
    // signal itself stays for the multi-coil commands).
    if (menu != nullptr) ClearSignalDragState();
    // popup() returns at once, unlike exec(), so the chosen command runs after this method has
    // ended.
    if (menu != nullptr) menu->popup(globalPos);
}

}  // namespace qor
