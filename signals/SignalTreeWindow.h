#pragma once
// TForm5, the signal tree window docked at the main window's left: eleven pages of trees (the main tree,
// the search tree, nine group trees), the context menus of the node kinds with the collapse, amount
// statistics and font commands, and the tree fonts with their character set.
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "datasources/MessageBoxHook.h"
#include "signals/SignalTreeNode.h"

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
    TSignalTreeView* ViewOfPage(int page) const { return views_[page]; }
    TSignalTreeView* TreeView1() const { return views_[0]; }
    QTabWidget* PageControl1() const { return pages_; }
    int ActivePage() const;
    TSignalTreeView* ActiveView() const;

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

private:
    void buildMenus();
    void showNodeMenu(TSignalTreeView* view, TTreeNode* node, QPoint globalPos);

    std::array<std::unique_ptr<TSignalTree>, kTreePageCount> trees_;
    std::array<TSignalTreeView*, kTreePageCount> views_{};
    QTabWidget* pages_ = nullptr;
    QMenu* rootMenu_ = nullptr;
    QMenu* connectionMenu_ = nullptr;
    QMenu* channelMenu_ = nullptr;
    QMenu* otherMenu_ = nullptr;
    QMenu* searchMenu_ = nullptr;
    TForm13* amountStatistics_ = nullptr;
};

extern TForm5* Form5;

}  // namespace qor
