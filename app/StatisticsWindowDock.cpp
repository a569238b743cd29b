#include "app/StatisticsWindowDock.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

#include "analysis/PointTableFitWindow.h"
#include "curves/PanelCommandHooks.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/StatisticsWindow.h"
#include "model/ClientSettings.h"

namespace qor {

void DockStatisticsWindow(QDockWidget* dock, TPanelA* panel) {
    if (dock == nullptr || frmSingalGrid != nullptr) return;
    auto* window = new TfrmSingalGrid(dock);
    window->setWindowFlags(Qt::Widget);
    frmSingalGrid = window;
    dock->setWidget(window);
    window->SetPanel(panel);
    window->InstallPanelHooks();
    // "Add to Curve fit.x/.y": the cell's text goes into the last row of the curve-fit window's table.
    window->AddToFit = [](bool asY, const std::string& text) {
        CurveFitWindow()->AppendFitValue(asY ? 2 : 1, text);
    };
    // The curve picked on the panel is the grid's yellow row; a press on a legend handle repaints the grid,
    // and switching the x cursors on brings the statistics page to the front.
    window->GridModel()->PickedCurve = [] {
        return TStatRowEntry{static_cast<int16_t>(StatGridArea), static_cast<int16_t>(StatGridRow)};
    };
    const QPointer<TfrmSingalGrid> shown = window;
    PanelPointer.RepaintStatGrid = [shown] {
        if (shown) shown->StringGrid1()->viewport()->update();
    };
    PanelCommands.ShowStatGridFirstPage = [shown] {
        if (shown) shown->PageControl1()->setCurrentIndex(0);
    };
    if (panel != nullptr) {
        panel->StatGridRowCount = [] { return StatGrid.RowCount(); };
        panel->SelectStatGridRow = [grid = window->StringGrid1()](int row) {
            if (row >= 1) grid->selectRow(row - 1);
        };
    }
    QTableView* grid = window->StringGrid1();
    for (int col = 1; col <= StatGridColumnCount; ++col)
        grid->setColumnWidth(col - 1, ClientSettings.StatGridColWidths[col]);
    QObject::connect(
        grid->horizontalHeader(), &QHeaderView::sectionResized, window, [](int section, int, int size) {
            const int col = section + 1;
            if (col >= 1 && col <= StatGridColumnCount)
                ClientSettings.StatGridColWidths[col] = static_cast<uint16_t>(std::clamp(size, 0, 0xFFFF));
        });
}

}  // namespace qor
