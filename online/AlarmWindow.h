#pragma once
// The alarm window: a page with the live alarm list and a page with alarms loaded back from the hourly
// logs, a tool bar to switch detection, sound and automatic scrolling, to load history and to step through
// the rows. Its creation switches detection on; every close switches it off until its button is pressed.
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QFileDialog;
class QTabWidget;
class QTableView;
class QTimer;
class QToolBar;

namespace qor {

class TAlarmFileOpenThread;
class TAlarmGridModel;
struct TAlarmHistoryLoad;

// The row a navigation button moves to in a list of rowCount rows (row 0 the header) from the current
// row; none when the button does nothing there. Buttons: 4 first, 5 previous, 6 next, 7 last.
std::optional<int> AlarmNavigationTarget(int button, int currentRow, int rowCount);
// Font size of the page tabs: 8 for the default character set, 9 otherwise.
int AlarmTabFontSize(int uiCharset);

class TfrmAlarm : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAlarm(QWidget* parent = nullptr);  // FormCreate
    ~TfrmAlarm() override;

    QAction* ToolButton(int number) const;  // 1..7 and 9
    QToolBar* ToolBar1() const { return toolBar_; }
    QTabWidget* PageControl1() const { return pages_; }
    QTableView* AlarmGridView() const { return views_[0]; }
    QTableView* AlarmHistoryGridView() const { return views_[1]; }
    TAlarmGridModel* AlarmModel() const { return models_[0]; }
    TAlarmGridModel* AlarmHistoryModel() const { return models_[1]; }
    int SelectedAlarmRow = 0;
    int SelectedHistoryRow = 0;

    void FormShow();
    void FormCloseQuery();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton9Click();
    void NavigationClick(int button);  // ToolButton4Click .. ToolButton7Click
    // Loads the log files into the history page on a history thread (what ToolButton3 does after its
    // file dialog).
    void LoadHistory(std::vector<std::string> fileNames);
    bool HistoryLoading() const { return historyLoading_; }
    // Takes what detection and the history thread changed into the views (a 100 ms timer calls it).
    void SyncLists();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Every way of closing (the close box, Esc) stops detection.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    QTableView* BuildGrid(int page);
    void ApplyTexts();
    void HistoryLoaded(const TAlarmHistoryLoad& load);
    void SelectRow(int page, int row);  // list row, 1-based
    int ActivePage() const;
    int& RememberedRow(int page) { return page == 0 ? SelectedAlarmRow : SelectedHistoryRow; }

    QToolBar* toolBar_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QTableView* views_[2] = {};
    TAlarmGridModel* models_[2] = {};
    QTimer* syncTimer_ = nullptr;
    QFileDialog* openDialog_ = nullptr;
    std::unique_ptr<TAlarmFileOpenThread> historyThread_;
    bool historyLoading_ = false;
    bool shownBefore_ = false;
};

}  // namespace qor
