#pragma once
// The main window's command surface over the curve panel: the Play, View, Zoom, Control and Setup menus,
// the print items of the File menu, the tool bar, the curve pop-up, the area pop-up and the mark pop-up.
// Each item only calls a plain command (curves/commands/ViewCommands.h, the panel's playback, zoom and scale
// codes) or opens the window it names; check marks and button states are taken from the view state after
// every command (SyncChecks), so keys and timers that change the state elsewhere keep them right by calling
// it. Every action carries its component name as object name, so that the language switch finds it.
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QScrollArea;
class QToolBar;

namespace qor {

// The property that keeps an item's design caption: the area pop-up's check marks find their items by it,
// whatever language the items show.
inline constexpr const char* kDesignCaptionProperty = "designCaption";

class TForm5;
class TFormEndthecurrentdatafile;
class TfrmAlarm;
class TfrmSetStat;
class TGraphModeMenus;
class TPanelA;

struct TMainCommandContext {
    QMainWindow* Window = nullptr;
    TPanelA* Panel = nullptr;
    QScrollArea* Frame = nullptr;
    QDockWidget* TreeDock = nullptr;
    QDockWidget* GridDock = nullptr;
    TForm5* Tree = nullptr;
    TGraphModeMenus* GraphModes = nullptr;
    std::uintptr_t Owner = 0;
};

class TMainCommandMenus : public QObject {
    Q_OBJECT

public:
    explicit TMainCommandMenus(const TMainCommandContext& context);
    ~TMainCommandMenus() override;

    // The menus in menu-bar order, and the tool bar (ToolBar1).
    const std::vector<QMenu*>& Menus() const { return menus_; }
    QToolBar* ToolBar1() const { return toolBar_; }
    // "&Help" (Help1), the last menu; the language items join it.
    QMenu* HelpMenu() const { return menus_.back(); }
    // Adds "New analysis file" at the top and the print items before `before` (the exit item), then lays the
    // tool bar out: by then every command with a button exists, the template buttons included.
    void AddFileItems(QMenu* file, QAction* before);
    // Check marks and button states from the view state.
    void SyncChecks();
    // The action (menu item or tool button) of that component name; null when there is none.
    QAction* Action(const std::string& componentName) const;
    // A new command item of the window: its component name, its design caption, and what it runs (the checks
    // are synchronised afterwards). The caller places it.
    QAction* NewItem(const char* name, const char* caption, const std::function<void()>& run) {
        return newAction(name, caption, run);
    }

    // The state synchronisation of the three-second timer, run once after the auto-scale buttons; empty
    // until the timers are wired.
    std::function<void()> StateTimerTick;

    // The pop-ups the panel opens; public so that they can be shown and tested without a mouse.
    QMenu* CurvePopup() const { return curvePopup_; }
    QMenu* AreaPopup() const { return areaPopup_; }
    QMenu* MarkPopup() const { return markPopup_; }
    // Sets the check marks of the area pop-up by caption (the panel computes them).
    void ApplyAreaChecks(const std::vector<std::pair<std::string, bool>>& checks);

    // Commands that need the window.
    void Print();
    void CopyView();
    void SelectCurveColor();
    void SetAreaMaxMin();
    void ToggleSignalTree();
    void ToggleStatistics();
    void ToggleSpareVariables();
    // "Alarm Infomation": the alarm window, made on first use and shown modally.
    void ShowAlarmWindow();
    // Help › "Manual": the manual of the current language, or a message naming where it was looked for.
    void OpenManual();
    // "Statistics time setup ...": TfrmSetStat, made on first use and shown modally.
    void ShowStatisticsTimeSetup();

protected:
    // The statistics dock resized (its splitter moved): the panel parks the controls of unused areas.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TCommand;
    QAction* addCommand(QMenu* menu, const TCommand& command);
    QAction* newAction(const char* name, const char* caption, const std::function<void()>& run);
    void buildMenus();
    void buildToolBar();
    void buildPopups();
    void placeToolButtons();
    // The pictures of the buttons that show a state (pause, monitoring, realtime data, auto scale).
    void applyStatePictures();

    TMainCommandContext context_;
    std::vector<QMenu*> menus_;
    QToolBar* toolBar_ = nullptr;
    QMenu* curvePopup_ = nullptr;
    QMenu* areaPopup_ = nullptr;
    QMenu* markPopup_ = nullptr;
    std::vector<std::pair<QAction*, std::function<bool()>>> checks_;
    std::vector<std::pair<std::string, QAction*>> toolButtons_;  // in creation order
    QPointer<TFormEndthecurrentdatafile> endDataFile_;
    QPointer<TfrmAlarm> alarm_;
    QPointer<TfrmSetStat> setStat_;
    QPointer<TPanelA> panelAlive_;  // the panel, while it exists
};

}  // namespace qor
