#include "app/shell/KeptUserView.h"

#include <QDockWidget>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QTableView>

#include <optional>

#include "app/AnalysisMenus.h"
#include "app/DataFileOpening.h"
#include "curves/PanelCommandHooks.h"
#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/statistics/StatisticsWindow.h"
#include "curves/templates/AnalysisFile.h"
#include "curves/templates/AnalysisTemplate.h"
#include "curves/templates/TemplateViewSettings.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SignalGroupHooks.h"
#include "datasources/ViewRange.h"
#include "model/CurveModel.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "online/ServerOnlineConfig.h"

namespace qor {

namespace {

constexpr const char* kKeptViewLogTag = "ReportJobThread";
constexpr int kKeptViewLogCode = 2;
constexpr double kStartPlayStep = 150.0;
constexpr double kStartPlayStepBase = 25.0;

QTableView* statisticsGrid() {
    return frmSingalGrid != nullptr ? frmSingalGrid->StringGrid1() : nullptr;
}

void keepGridSelection(TKeptUserView& kept) {
    const QTableView* grid = statisticsGrid();
    if (grid == nullptr || grid->selectionModel() == nullptr) return;
    for (const QItemSelectionRange& range : grid->selectionModel()->selection())
        kept.GridSelection.push_back({range.top(), range.left(), range.bottom(), range.right()});
    const QModelIndex current = grid->selectionModel()->currentIndex();
    if (current.isValid()) kept.GridCurrent = {current.row(), current.column()};
}

// Over the grid refilled with the given-back view's rows: the cells that still exist are selected again.
void restoreGridSelection(const TKeptUserView& kept) {
    QTableView* grid = statisticsGrid();
    if (grid == nullptr || grid->selectionModel() == nullptr || grid->model() == nullptr) return;
    const QAbstractItemModel& model = *grid->model();
    QItemSelection selection;
    for (const auto& [top, left, bottom, right] : kept.GridSelection) {
        const QModelIndex from = model.index(top, left), to = model.index(bottom, right);
        if (from.isValid() && to.isValid()) selection.select(from, to);
    }
    QItemSelectionModel& selected = *grid->selectionModel();
    const QModelIndex current = model.index(kept.GridCurrent[0], kept.GridCurrent[1]);
    selected.clear();
    if (current.isValid()) selected.setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selected.select(selection, QItemSelectionModel::Select);
}

}  // namespace

TKeptUserView KeepUserView(const QMainWindow& window) {
    TKeptUserView kept;
    kept.Kept = true;
    for (int32_t row = 0; row < OpenedDataFileCount && row < static_cast<int32_t>(OpenedDataFiles.size());
         ++row)
        kept.Files += (kept.Files.empty() ? "" : ",") + OpenedDataFiles[static_cast<size_t>(row)].FileName;
    kept.Source = DataSourceMode;
    if (CountUsedAreas() > 0)
        kept.Template = AnalysisTemplateImage(0);
    else
        kept.Options = CurrentTemplateOptions(0);
    kept.AnalysisFile = AnalysisFileName;
    kept.CaptionPrefix = AnalysisCaptionPrefix;
    kept.CaptionDate = CaptionDate;
    kept.Title = window.windowTitle();
    kept.DataBegin = DataBeginTime;
    kept.DataEnd = DataEndTime;
    kept.Realtime = RealtimeDataMode;
    const TViewWindow view = ViewRangeNow();
    kept.ViewBegin = view.Begin;
    kept.ViewEnd = view.End;
    kept.TimeBase = TimeBase;
    kept.ViewMsPerPixel = ViewMsPerPixel;
    kept.GridPhase = GridPhaseMs;
    kept.Cursors = ShowX1X2;
    kept.HeightCursors = ShowY1Y2;
    kept.ValueDisplay = ValueDisplayOn;
    kept.YMark = YMarkOn;
    kept.X1 = CursorX1Pos;
    kept.X2 = CursorX2Pos;
    kept.PlayStep = PlayStep;
    kept.PlayStepBase = PlayStepBase;
    kept.PlayBackward = PlayBackward;
    kept.Paused = ViewPaused;
    kept.LiveHold = KeepPausedLiveHold();
    keepGridSelection(kept);
    for (QDockWidget* dock : window.findChildren<QDockWidget*>())
        kept.Docks.emplace_back(dock, dock->isVisible());
    kept.SavedTree = SavedTreeVisible;
    kept.SavedGrid = SavedGridVisible;
    return kept;
}

void StartJobView() {
    GridPhaseMs = 0;
    ShowX1X2 = ShowY1Y2 = ValueDisplayOn = YMarkOn = 0;
    CursorX1Pos = CursorX2Pos = 0;
    PlayStep = kStartPlayStep;
    PlayStepBase = kStartPlayStepBase;
    PlayBackward = 0;
}

void RestoreKeptWindow(const TKeptUserView& kept) {
    SetViewRange(kept.ViewBegin, kept.ViewEnd);
    TimeBase = kept.TimeBase;
    ViewMsPerPixel = kept.ViewMsPerPixel;
    GridPhaseMs = kept.GridPhase;
    if (kept.LiveHold != nullptr) PutBackPausedLiveHold(*kept.LiveHold);
    // The areas were last drawn over another window (the job's, or the live one the switch-on placed).
    AreaDirty.fill(1);
}

bool RestoreUserView(QMainWindow& window, TAnalysisMenus& menus, const TKeptUserView& kept) {
    if (!kept.Kept) return true;
    const auto owner = reinterpret_cast<TOwnerWindow>(&window);
    bool whole = true;
    const auto failed = [&whole](const std::string& what) {
        whole = false;
        WriteLogLine(true, kKeptViewLogTag, kKeptViewLogCode,
                     "the view before the job not given back: " + what);
    };
    if (!ShowCurveClean()) failed("the view could not be emptied");
    NewAnalysis();
    if (!kept.Files.empty()) {
        if (!OpenDataFileList(owner, kept.Files,
                              kept.Source == kDataSourceSideBySide ? kOpenModeSideBySide : kOpenModeInRow))
            failed("its data files did not open: " + kept.Files);
    } else if (OpenedDataFileCount > 0) {
        CloseOpenedDataFiles();
        // The job's file leaves the trees too; a view over the server's configuration gets its connections
        // back (the job's opening replaced them), and with them the signals the user drags from the trees.
        if (kept.Source == kDataSourceOnlineCfg || kept.Source == kDataSourceConfigCsv)
            LoadServerOnlineConfig(ServerDir);
        else
            RefreshSignalTrees();
    }
    DataSourceMode = kept.Source;
    if (kept.Template.empty()) {
        ApplyTemplateOptions(kept.Options);  // no area, but the view's options as the user left them
    } else {
        std::string reason;
        const std::optional<TAnalysisTemplate> parsed = ParseAnalysisTemplate(kept.Template, &reason);
        if (!parsed || !menus.applyKeptTemplate(*parsed)) failed("its curves: " + reason);
    }
    AnalysisFileName = kept.AnalysisFile;
    AnalysisCaptionPrefix = kept.CaptionPrefix;
    CaptionDate = kept.CaptionDate;
    window.setWindowTitle(kept.Title);
    // Files opened again set their own range; without files the job's would stay (and a jump to the
    // begin would land in the job's time).
    if (kept.Files.empty()) {
        DataBeginTime = kept.DataBegin;
        DataEndTime = kept.DataEnd;
        RealtimeDataMode = kept.Realtime;
    }
    RestoreKeptWindow(kept);
    ShowX1X2 = kept.Cursors;
    ShowY1Y2 = kept.HeightCursors;
    ValueDisplayOn = kept.ValueDisplay;
    YMarkOn = kept.YMark;
    CursorX1Pos = kept.X1;
    CursorX2Pos = kept.X2;
    PlayStep = kept.PlayStep;
    PlayStepBase = kept.PlayStepBase;
    PlayBackward = kept.PlayBackward;
    SavedTreeVisible = kept.SavedTree;
    SavedGridVisible = kept.SavedGrid;
    for (const auto& [dock, shown] : kept.Docks)
        if (dock != nullptr) dock->setVisible(shown);
    StatGridDirty = 1;
    // The panel is drawn from the given-back values even where the user's view was not paused (a stopped
    // play draws nothing by itself): otherwise it would keep the picture the job's values drew.
    ViewPaused = true;
    RequestAllRefresh();
    ViewPaused = kept.Paused;
    // The grid holds the given-back view's rows before the user's selection goes back on them.
    if (StatGridDirty && PanelExtensions.FillStatGrid) PanelExtensions.FillStatGrid();
    restoreGridSelection(kept);
    return whole;
}

}  // namespace qor
