#pragma once
// TForm5, the signal tree window docked at the main window's left: eleven pages of trees (the main tree,
// the search page, nine group trees), the context menus of the node kinds (collapse, amount statistics,
// fonts, the configuration commands, the channel commands that add curves or copy, find), and the tree
// fonts with their character set.
#include <QFont>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datasources/MessageBoxHook.h"
#include "model/Systems.h"
#include "signals/SignalTreeNode.h"
#include "signals/TreeCommandHooks.h"
#include "signals/TreeCommands.h"
#include "signals/config/ConfigSaveSequence.h"

class QAction;
class QMenu;
class QTabWidget;

namespace qor {

class TPanelA;
class TSignalTreeView;

// Writes the connection table of the configuration (row 0) or, with data files side by side, of the
// opened file `row` as a Config.csv file; true on success. Installed by the Config.csv writer; until then
// the tree's export command is disabled.
using TConfigCsvWriter = std::function<bool(const std::string& fileName, int row)>;
void SetConfigCsvWriter(TConfigCsvWriter writer);
bool ConfigCsvWriterInstalled();
class TForm13;
class TForm6;
class TFormEditVars;
class TfrmSystemConfig;
class TSearchPage;

inline constexpr int kTreePageCount = 11;
inline constexpr int kSearchPage = 1;

// The 19 character sets of the font dialog's list, by position.
struct TCharsetItem {
    const char* Name;
    int Charset;
};
extern const std::array<TCharsetItem, 19> CharsetItems;
// The list position of a character set; -1 when none matches. The character set of a position; 1
// (default) for none.
int CharsetItemIndex(int charset);
int CharsetOfItem(int index);

class TForm5 : public QWidget {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    // The tree of page 0..10: 0 main, 1 search, 2..8 groups 0..6, 9 group 15, 10 group 13.
    TSignalTree& TreeOfPage(int page) { return *trees_[page]; }
    // The view of a page; the hidden pages make their views when first shown or asked for.
    TSignalTreeView* ViewOfPage(int page) { return ensurePage(page); }
    TSignalTreeView* TreeView1() const { return views_[0]; }
    QTabWidget* PageControl1() const { return pages_; }
    int ActivePage() const;
    TSignalTreeView* ActiveView();

    // The panel that double-clicks add to and the window that owns their messages.
    void SetPanel(TPanelA* panel, TOwnerWindow owner);
    // Called after a double-click added an area (the panel's frame scrolls it into view).
    void SetAreaAdded(const std::function<void()>& areaAdded);
    // Page captions from the text table.
    void ApplyCaptions();

    // Commands.
    void CollapseTree1Click();
    void AmountStat1Click();
    void Setfont1Click();
    void Resetfont1Click();
    // "Save config as...": the table of the selected file (or the configuration) as a csv file.
    void ExportSignalTree1Click();
    // The save dialog of "Save config as..." with that title; the confirmed file gets the table of the
    // configuration (row 0) or, with data files side by side, of the opened file of the row.
    void SaveConfigAs(const QString& title, int row);
    void ApplyTreeFont(const QFont& font);
    // Called after the font dialog stored a character set: the main window applies it to every window.
    std::function<void()> CharsetChosen;
    // The main window's "Open Config File..." (the root menu offers it too), and its load of a named file
    // (a save's "read again" answer); true when the file was read.
    std::function<void()> OpenConfigFile;
    std::function<bool(const std::string& fileName)> ReadConfigFile;

    // Configuration commands of the pop-up menus (signals/SignalTreeConfigCommands.cpp).
    void AddConnection1Click();
    void Configsystem1Click();
    void AddConnectionfromLogicalini1Click();
    void SaveAlltoConfig1Click();
    void ImportSignalfromExcelcsv1Click();
    void DeleteAllConnection1Click();
    void EditConnection1Click();
    void EditVariable1Click();
    void InsertConnection1Click();
    void DeletethisconnectionandsavealltoConfigcsv1Click();
    void DeleteConnection2Click();
    void ExportConnection1Click();
    void Exportconfigas1Click();
    void Edit1Click();
    void Copy1Click();
    void Paste1Click();
    // The record "Copy" took; "Paste" does nothing without one.
    std::optional<TChannelRecord> CopiedChannel;
    // The save sequence on the served Config.csv (signals/config/ConfigSaveSequence.h).
    bool SaveAllToConfig();
    // The questions and reports of the save sequence, as message boxes over this window.
    TConfigSaveCalls ConfigSaveCalls();

    // Channel commands that add curves or copy (signals/SignalTreeChannelCommands.cpp).
    void Showreverse1Click();
    void Integral1Click();
    void ShowBitsClick(int firstBit);  // "Show 0~15 bits" (0), "Show 16~31 bits" (16)
    void BitClick(int bit);
    void MultiCoilClick(TMultiCoilLayout layout);
    void Copytext1Click();
    void Copyportandname1Click();
    void Copyportnumberandname1Click();

    // Find: the dialog opened with a direction (menu items), or, from the keys, the kept text searched
    // again without it (Ctrl+F always shows it).
    void OpenFind(int mode);
    void KeyFind(int mode);
    TForm6* FindDialog();
    TSearchPage* SearchPage() {
        ensurePage(kSearchPage);
        return searchPage_;
    }

    QMenu* PopupMenu(int number) const;  // 1 root, 2 connection, 3 channel, 4 other, 5 search tree
    QAction* MenuItem(const QString& name) const;
    // Enables the items for a tree kind (1 main, 2 search, 3 group) and the bit items for a node.
    void PopupMenuEnable(int treeKind);
    void getBitStatus(const TTreeNode* node);

private:
    // Makes the view of the page (on the search page with its search fields) inside the page's holder,
    // unless it is there; the view.
    TSignalTreeView* ensurePage(int page);
    void buildMenus();
    void applyMenuCaptions();
    void showNodeMenu(TSignalTreeView* view, TTreeNode* node, QPoint globalPos);
    // The tree whose selection "Edit...", "Copy" and "Paste" take: the main tree on page 0, else the search
    // tree.
    TSignalTree& channelCommandTree();
    TOwnerWindow owner() const;
    void refreshAfterAdded();
    // The main tree gets the focus (and its window the keys) after the find dialog.
    void treeFocusAfterFind();
    void finishConfigChange(bool saveAll);
    // Deletes the connection of the node selected in the main tree once the user agreed; true when asked
    // and agreed.
    // Yes or No (the default) to a deletion the question names.
    bool askToDelete(const std::string& question);
    // The window's questions: its caption and the text; a Yes-or-No one answered No with nobody at the
    // screen. True for Yes.
    static TQuestion treeQuestion(const std::string& text);
    bool askYesNo(const std::string& text, TAnswer defaultAnswer);
    bool deleteSelectedConnection();

    std::array<std::unique_ptr<TSignalTree>, kTreePageCount> trees_;
    std::array<TSignalTreeView*, kTreePageCount> views_{};
    // The tab's widget of each page whose view is made when the page is first shown.
    std::array<QWidget*, kTreePageCount> holders_{};
    QTabWidget* pages_ = nullptr;
    QMenu* rootMenu_ = nullptr;
    QMenu* connectionMenu_ = nullptr;
    QMenu* channelMenu_ = nullptr;
    QMenu* otherMenu_ = nullptr;
    QMenu* searchMenu_ = nullptr;
    TForm13* amountStatistics_ = nullptr;
    TForm6* findDialog_ = nullptr;
    TFormEditVars* gridEditor_ = nullptr;
    TfrmSystemConfig* systemConfig_ = nullptr;
    TSearchPage* searchPage_ = nullptr;
    TPanelA* panel_ = nullptr;
    TOwnerWindow owner_ = 0;
    // What every view gets, kept for the views made later.
    std::function<void()> areaAdded_;
    std::optional<QFont> treeFont_;
    std::vector<QAction*> menuItems_;
};

extern TForm5* Form5;

}  // namespace qor
