/*
 * Shows the live alarms and the loaded history as two pages of one fixed-size dialog, where index
 * 0 means live and 1 history in the models, views and tabs alike. The lists are filled outside the
 * window; a timer on the GUI thread copies their changes into the models, and history loading
 * reports back through a queued call. The tool bar handlers flip global switches that detection,
 * sound and scrolling share, then set the check marks from them. List rows count from 1, with 0
 * for the header, while Qt model rows count from 0, so the code converts wherever the two meet.
 */
#include "online/AlarmWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>

#include "datasources/CoordinationFlags.h"
#include "datasources/MessageBoxHook.h"
#include "model/ClientSettings.h"
#include "model/FileDialogTexts.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"
#include "online/AlarmCellStyle.h"
#include "online/AlarmDetection.h"
#include "online/AlarmGridModel.h"
#include "online/AlarmThreads.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kClientWidth = 1252;
constexpr int kClientHeight = 573;
constexpr int kRowHeight = 16;
constexpr int kGridFontSize = 9;
// One width in pixels per column, in column order. They add up to 1205, which leaves 47 of the
// 1252 pixels of client width for the frame and a vertical scroll bar.
constexpr std::array<int, kAlarmColumnCount> kColumnWidths = {40, 60, 70, 80, 130, 130, 70, 40, 80,
                                                              60, 60, 60, 60, 60,  60,  40, 75, 30};
constexpr std::chrono::milliseconds kSyncPeriod{100};

// Label keys of the texts the window shows.
constexpr int kLiveTabKey = 472;
constexpr int kHistoryTabKey = 473;
constexpr int kCaptionKey = 481;
constexpr int kOpenHistoryTitleKey = 526;

// Number does double duty: it forms the action's object name, by which ToolButton finds it, and
// selects the click handler.
struct TButtonSpec {
    int Number;
    QStyle::StandardPixmap Icon;
    int HintKey;  // Label key of its hint
    bool Toggle;
};
// Left to right; 0 stands for a separator.
constexpr TButtonSpec kButtons[] = {
    {0, {}, 0, false},
    {1, QStyle::SP_ArrowDown, 447, true},
    {9, QStyle::SP_MediaVolume, 528, true},
    {2, QStyle::SP_MessageBoxWarning, 480, true},
    {0, {}, 0, false},
    {3, QStyle::SP_DialogOpenButton, 446, false},
    {0, {}, 0, false},
    {4, QStyle::SP_MediaSkipBackward, 448, false},
    {5, QStyle::SP_ArrowUp, 449, false},
    {6, QStyle::SP_ArrowDown, 450, false},
    {7, QStyle::SP_MediaSkipForward, 451, false},
};

// Reads the language and character set on each call, so calling it again after a switch gives the
// new text.
QString Text(int labelKey) {
    return toQString(LangText(LangSection::Label, labelKey), CurrentLang, ClientSettings.UiCharset);
}

}  // namespace

// With rowCount 5 the last row is 4: button 5 goes from row 2 to 1 but does nothing on row 1, and
// button 6 does nothing on row 4. A rowCount of 1 is a header alone, so no button has a target.
std::optional<int> AlarmNavigationTarget(int button, int currentRow, int rowCount) {
    const int last = rowCount - 1;
    if (last < 1) return std::nullopt;
    switch (button) {
        case 4:
            return 1;
        case 5:
            if (currentRow >= 2) return currentRow - 1;
            return std::nullopt;
        case 6:
            if (currentRow < last) return currentRow + 1;
            return std::nullopt;
        case 7:
            return last;
        default:
            return std::nullopt;
    }
}

int AlarmTabFontSize(int uiCharset) {
    return uiCharset == 1 ? 8 : 9;
}

TfrmAlarm::TfrmAlarm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Alarm"));
    // Live alarms and the alarm logs, none of the opened data files: it may stay open all day.
    setProperty(kFollowsShownDataProperty, true);
    setFixedSize(kClientWidth, kClientHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolBar();
    layout->addWidget(toolBar_);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    pages_->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    layout->addWidget(pages_);
    // The models must exist before BuildGrid, which hands them to the views and delegates.
    models_[0] = new TAlarmGridModel(AlarmGrid(), this);
    models_[1] = new TAlarmGridModel(AlarmHistoryGrid(), this);
    for (int page = 0; page < 2; ++page) {
        auto* sheet = new QWidget(pages_);
        sheet->setObjectName(page == 0 ? "TabSheet1" : "TabSheet2");
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        sheetLayout->addWidget(BuildGrid(page));
        // The tabs stay untitled until ApplyTexts runs at the first showing.
        pages_->addTab(sheet, QString());
    }

    // Detection, scrolling and sound start on with the window's creation.
    GrowLastValues();
    AlarmAutoScroll = true;
    AlarmSoundOn = true;
    AlarmsEnabled = true;
    // setChecked does not emit triggered, so the click handlers stay out of this; they would flip
    // the switches just set back to off.
    for (int number : {1, 2, 9}) ToolButton(number)->setChecked(true);

    syncTimer_ = new QTimer(this);
    connect(syncTimer_, &QTimer::timeout, this, &TfrmAlarm::SyncLists);
    syncTimer_->start(kSyncPeriod);
}

TfrmAlarm::~TfrmAlarm() {
    historyThread_.reset();  // joins a running history load before the lists' views go
}

void TfrmAlarm::BuildToolBar() {
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("ToolBar1");
    toolBar_->setFixedHeight(34);
    toolBar_->setIconSize(QSize(23, 23));
    toolBar_->setStyleSheet(QStringLiteral("QToolButton { min-width: 26px; min-height: 25px; }"));
    for (const TButtonSpec& button : kButtons) {
        if (button.Number == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = toolBar_->addAction(style()->standardIcon(button.Icon), QString());
        action->setObjectName(QStringLiteral("ToolButton%1").arg(button.Number));
        action->setCheckable(button.Toggle);
        // A checkable action has already toggled itself when triggered arrives. The handlers still
        // set the mark from the global switch, so both agree even when a handler is called
        // directly.
        connect(action, &QAction::triggered, this, [this, number = button.Number] {
            switch (number) {
                case 1:
                    ToolButton1Click();
                    break;
                case 2:
                    ToolButton2Click();
                    break;
                case 3:
                    ToolButton3Click();
                    break;
                case 9:
                    ToolButton9Click();
                    break;
                // Buttons 4 to 7 share one handler, which tells them apart by number.
                default:
                    NavigationClick(number);
            }
        });
    }
}

QTableView* TfrmAlarm::BuildGrid(int page) {
    auto* view = new QTableView(this);
    view->setObjectName(page == 0 ? "AlarmGrid" : "AlarmHistoryGrid");
    view->setModel(models_[page]);
    // The delegate gets a function rather than a row number, so it can ask for the remembered row
    // as it stands at the time of painting.
    view->setItemDelegate(new TAlarmCellDelegate(
        models_[page]->Grid(), [this, page] { return RememberedRow(page); }, view));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(kGridFontSize);
    view->setFont(font);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QFont headerFont = font;
    headerFont.setBold(true);
    view->horizontalHeader()->setFont(headerFont);
    for (int c = 0; c < kAlarmColumnCount; ++c) view->setColumnWidth(c, kColumnWidths[c]);
    view->setShowGrid(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // An item view receives its mouse presses on the viewport, so a filter on the view itself
    // would miss them.
    view->viewport()->installEventFilter(this);
    // The selection model comes into being with setModel, so this connection has to follow it and
    // would be lost if another model were set later.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, page, view](const QModelIndex& current) {
                // Moving to a cell in column 0 leaves the remembered row as it was.
                if (!current.isValid() || current.column() < 1) return;
                RememberedRow(page) = current.row() + 1;
                // Repaints everything visible, because the row remembered before has to be redrawn
                // as well as the new one.
                view->viewport()->update();
            });
    views_[page] = view;
    return view;
}

// Looks the action up by object name among the tool bar's children. A number without a button,
// such as 8, gives null, and the callers here use the result unchecked.
QAction* TfrmAlarm::ToolButton(int number) const {
    return toolBar_->findChild<QAction*>(QStringLiteral("ToolButton%1").arg(number));
}

void TfrmAlarm::ApplyTexts() {
    pages_->setTabText(0, Text(kLiveTabKey));
    pages_->setTabText(1, Text(kHistoryTabKey));
    QFont tabFont = pages_->tabBar()->font();
    tabFont.setPointSize(AlarmTabFontSize(ClientSettings.UiCharset));
    pages_->tabBar()->setFont(tabFont);
    setWindowTitle(Text(kCaptionKey));
    for (const TButtonSpec& button : kButtons) {
        if (button.Number == 0) continue;
        QString hint = Text(button.HintKey);
        if (button.Number == 3) hint += QStringLiteral("...");
        ToolButton(button.Number)->setToolTip(hint);
    }
    AlarmGrid().SetHeader(AlarmHeaderTexts());
    AlarmHistoryGrid().SetHeader(AlarmHeaderTexts());
}

// Runs at each showing and does not touch AlarmsEnabled, so a window opened again after a close
// keeps detection off until button 2 is pressed.
void TfrmAlarm::FormShow() {
    std::error_code error;
    // The error code overload keeps a failure, such as a folder that cannot be written, from
    // throwing out of the show event.
    std::filesystem::create_directories(ExeDir + "/" + kAlarmFolder, error);
    ApplyTexts();
    // Brings the models up to date first, since the row counts used below come from them.
    SyncLists();
    // Only the first showing jumps to the last row of both lists; later ones keep the user's
    // place. An empty list is left alone by SelectRow.
    if (!shownBefore_) {
        shownBefore_ = true;
        for (int page = 0; page < 2; ++page) SelectRow(page, models_[page]->rowCount());
    }
    StartAlarmThreads();
}

void TfrmAlarm::FormCloseQuery() {
    if (!AlarmsEnabled) return;
    AlarmsEnabled = false;
    ToolButton(2)->setChecked(false);
}

void TfrmAlarm::ToolButton1Click() {
    AlarmAutoScroll = !AlarmAutoScroll;
    ToolButton(1)->setChecked(AlarmAutoScroll);
    pages_->setCurrentIndex(0);
}

void TfrmAlarm::ToolButton2Click() {
    AlarmsEnabled = !AlarmsEnabled;
    ToolButton(2)->setChecked(AlarmsEnabled);
    pages_->setCurrentIndex(0);
}

void TfrmAlarm::ToolButton9Click() {
    AlarmSoundOn = !AlarmSoundOn;
    ToolButton(9)->setChecked(AlarmSoundOn);
}

void TfrmAlarm::ToolButton3Click() {
    // The dialog is kept between uses, so it reopens in the folder of the last accepted choice.
    if (openDialog_ == nullptr) {
        openDialog_ = new QFileDialog(this, Text(kOpenHistoryTitleKey));
        openDialog_->setNameFilter(FileKindFilter({"ini"}));
        openDialog_->setFileMode(QFileDialog::ExistingFiles);
    }
    openDialog_->selectFile(QString());
    // The page changes before the dialog opens, so the history page stays in front even after a
    // cancel.
    pages_->setCurrentIndex(1);
    if (openDialog_->exec() != QDialog::Accepted) return;
    const QStringList chosen = openDialog_->selectedFiles();
    if (chosen.isEmpty()) return;
    openDialog_->setDirectory(QFileInfo(chosen.front()).absolutePath());
    std::vector<std::string> fileNames;
    for (const QString& file : chosen) fileNames.push_back(QFile::encodeName(file).toStdString());
    LoadHistory(std::move(fileNames));
}

void TfrmAlarm::LoadHistory(std::vector<std::string> fileNames) {
    // Joins an earlier load first, which blocks the GUI thread until that load has ended.
    historyThread_.reset();
    // Must be set before the thread starts: it keeps the timer from syncing the history model
    // while the worker fills the list.
    historyLoading_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pages_->setCurrentIndex(1);
    historyThread_ =
        std::make_unique<TAlarmFileOpenThread>(std::move(fileNames), AlarmHistoryGrid(), [this](TAlarmHistoryLoad load) {
            // The callback runs on the worker, so the result is queued to the GUI thread. A direct
            // call would touch widgets from the wrong thread and make the worker join itself in
            // HistoryLoaded.
            QMetaObject::invokeMethod(
                this, [this, load = std::move(load)] { HistoryLoaded(load); }, Qt::QueuedConnection);
        });
}

void TfrmAlarm::HistoryLoaded(const TAlarmHistoryLoad& load) {
    // The worker has already posted its result, so this join is short.
    historyThread_.reset();
    if (load.Loaded > 0) {
        models_[1]->Sync();
        SelectRow(1, models_[1]->rowCount());
    }
    // Cursor and loading flag are restored before any message appears, so the box does not come up
    // under a wait cursor.
    QApplication::restoreOverrideCursor();
    historyLoading_ = false;
    if (load.Refusals.empty()) return;
    std::string text;
    // Puts an empty line between refusals: "A" and "B" become "A\r\rB".
    for (const std::string& refusal : load.Refusals) text += (text.empty() ? "" : "\r\r") + refusal;
    ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), MessageBoxText(LangSection::Message, 0), text,
                   TMessageIcon::Warning);
}

void TfrmAlarm::NavigationClick(int button) {
    const int page = ActivePage();
    QTableView* view = views_[page];
    const QModelIndex current = view->currentIndex();
    // Converts to list rows that include the header. With 10 alarms and model row 3 current,
    // button 6 gets row 4 of 11 and returns 5, which SelectRow turns into model row 4. Without a
    // current cell, row 1 is assumed.
    const std::optional<int> target = AlarmNavigationTarget(button, current.isValid() ? current.row() + 1 : 1,
                                                            models_[page]->rowCount() + 1);
    if (target) SelectRow(page, *target);
}

void TfrmAlarm::SelectRow(int page, int row) {
    QTableView* view = views_[page];
    if (row < 1 || row > models_[page]->rowCount()) return;
    const QModelIndex current = view->currentIndex();
    // Keeps the current column so that stepping moves straight up or down. With no current cell it
    // takes column 1, the first column whose selection updates the remembered row.
    const QModelIndex target = models_[page]->index(row - 1, current.isValid() ? current.column() : 1);
    view->setCurrentIndex(target);
    view->scrollTo(target);
    view->setFocus();
}

int TfrmAlarm::ActivePage() const {
    return pages_->currentIndex() == 1 ? 1 : 0;
}

void TfrmAlarm::SyncLists() {
    const bool appended = models_[0]->Sync();
    // SelectRow also takes the keyboard focus, so following new alarms is limited to a visible
    // window with the live page in front.
    if (appended && AlarmAutoScroll && isVisible() && ActivePage() == 0) SelectRow(0, models_[0]->rowCount());
    // During a load the history list belongs to the worker; HistoryLoaded does the sync
    // afterwards.
    if (!historyLoading_) models_[1]->Sync();
}

void TfrmAlarm::changeEvent(QEvent* event) {
    // A language switch while the window is open: its title, hints and column heads in the new language.
    if (event->type() == QEvent::LanguageChange) ApplyTexts();
    QDialog::changeEvent(event);
}

void TfrmAlarm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAlarm::done(int result) {
    // Detection goes off before the dialog hides. The sync timer and the alarm threads run on, so
    // rows already found are still shown and logged.
    FormCloseQuery();
    QDialog::done(result);
}

bool TfrmAlarm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return QDialog::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Other buttons pass through to the view, whose own handling moves the current cell.
    if (mouse->button() != Qt::RightButton) return false;
    for (int page = 0; page < 2; ++page) {
        if (watched != views_[page]->viewport()) continue;
        const QModelIndex index = views_[page]->indexAt(mouse->position().toPoint());
        // A right press on empty space or in column 0 is swallowed, leaving the selection
        // unchanged.
        if (!index.isValid() || index.column() < 1) return true;
        views_[page]->setCurrentIndex(index);
        // Set here as well because currentChanged stays silent when the pressed cell is already
        // the current one.
        RememberedRow(page) = index.row() + 1;
        views_[page]->viewport()->update();
        return true;
    }
    return false;
}

}  // namespace qor
