#pragma once
// The logical-signal editor TFormLogicalDef: the expression box across the top, the fields of one logical
// signal on the left, then the logicals tree (the signals of Logicals.ini), the input tree (the signals of
// the configuration or the opened data files) and the function tree with its help pane. In the full mode
// the user loads, saves, deletes and adds logical signals to the curve panel; in expression mode (the
// channel editor's expression memo) only the expression matters and goes back to the caller.
#include <QDialog>
#include <QPointer>

#include <functional>
#include <map>
#include <string>

#include "formula/editor/LogicalDefFields.h"
#include "signals/SignalTreeNode.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor {

class TSignalTreeModel;

class TFormLogicalDef : public QDialog {
    Q_OBJECT

public:
    explicit TFormLogicalDef(QWidget* parent = nullptr);
    ~TFormLogicalDef() override;

    // Set by the opener before every show.
    bool ExpressionOnlyMode = false;

    void LogicalsToTreeView();
    // Loads the fields from a logical's node or one of its property lines.
    void ExprRefresh(QTreeWidgetItem* node);
    // "New": the fields reset, the expression and the help pane emptied.
    void txtblank();
    void NewClick();
    // Writes the loaded logical when the name is still its name, else a new one (a name in use refused).
    void SaveClick();
    // The logical whose fields are shown (the one Save writes under its own name); 0 after New.
    int32_t LoadedLogical() const { return loadedLogical_; }
    // Deletes the logical of the node (asking first, naming the logicals whose expressions refer to it),
    // every other logical's references following their logicals.
    void DeleteClick(QTreeWidgetItem* node);
    // The selected logical into a new area of the curve panel.
    void AddToTrend();
    // The selected logical's reference "[-1:n]" into the expression.
    void AddToExpression();
    // A channel node of the input tree: its reference into the expression, its period into TBase.
    void InsertInputChannel(TTreeNode* node);
    // The current entry of the function tree into the expression.
    void InsertFunction();
    void ExpressionSaveClick();
    void ExpressionNewClick();
    void SortFunctions(bool alphabetical);
    // One tick of the 700 ms blink and TBase warning.
    void BlinkTick();

    TLogicalDefFields Fields() const;
    void SetFields(const TLogicalDefFields& fields);
    QPlainTextEdit* ExpressionBox() const { return txtExpr_; }
    QTreeWidget* LogicalsTree() const { return logicalsTree_; }
    QTreeWidget* FunctionTree() const { return functionTree_; }
    QPlainTextEdit* HelpPane() const { return helpPane_; }
    TSignalTree& InputTree() { return inputTree_; }
    QLineEdit* Edit(const char* name) const;
    QWidget* Control(const char* name) const;

    // The colour of the expression box's second blink phase: white after a passed check, yellow after a
    // failed one.
    static QColor ExprStateColor;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void buildFieldControls();
    QLabel* fieldLabel(const char* name);
    void applyCaptions();
    void applyMode();
    void checkExpression();
    void setExpressionText(const QString& text, int caret);
    void fillFunctionTree();
    // The help of a function tree entry in the language of the moment; an empty entry empties the pane.
    void showFunctionHelp(const std::string& entry);
    QTreeWidgetItem* logicalNodeOf(QTreeWidgetItem* node) const;
    // After curves were added or computed again: the cursor statistics, the grid, the highlighted area and
    // the server's request file follow them (the caller redraws the panel).
    void refreshStatisticsAndRequests();

    QPlainTextEdit* txtExpr_ = nullptr;
    QPlainTextEdit* helpPane_ = nullptr;
    QTreeWidget* logicalsTree_ = nullptr;
    QTreeWidget* functionTree_ = nullptr;
    QTreeView* inputView_ = nullptr;
    TSignalTree inputTree_;
    TSignalTreeModel* inputModel_ = nullptr;
    QTreeWidgetItem* currentFunctionNode_ = nullptr;
    std::string helpEntry_;                // the entry whose help the pane shows; empty while it shows none
    QTreeWidgetItem* menuNode_ = nullptr;  // the node the logicals tree's menu was opened on
    int32_t loadedLogical_ = 0;            // the logical loaded into the fields; 0 after New
    // The fields as last shown from a logical (loaded, or as Save left them), after New or at creation: a
    // field still showing that is not refused, and keeps what the loaded logical's section holds.
    TLogicalDefFields shown_;
    QTimer* blinkTimer_ = nullptr;
    std::map<std::string, QWidget*> controls_;
    std::map<std::string, QLabel*> captionLabels_;
    QMenu* logicalsMenu_ = nullptr;
    QMenu* inputMenu_ = nullptr;
    QMenu* functionMenu_ = nullptr;
};

// The window, created on first use (owned by parent) and kept.
TFormLogicalDef* LogicalDefWindow(QWidget* parent = nullptr);
// Setup › "Define logical signals" and its tool button.
void ShowLogicalDefinitions(QWidget* parent);
// The channel editor's expression memo: the window in expression mode with the expression and the
// signal's name; true, with the expression as typed, when the user saved a valid one.
bool EditExpressionInLogicalDef(QWidget* parent, std::string& expression, const std::string& name = {});
// After "Add to trend" refreshed the panel: the main window scrolls its curve frame to the bottom.
extern std::function<void()> LogicalAreaAdded;

}  // namespace qor
