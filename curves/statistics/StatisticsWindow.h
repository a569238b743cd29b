#pragma once
// TfrmSingalGrid, the window below the curve panel with the statistics grid and the navigator. The grid
// shows the rows the panel fills (curves/statistics/StatGridRows.h); the window colours them, keeps the cell
// selection, copies and exports the grid, and offers the navigator: the whole loaded range with the shown
// window as a frame the user drags.
#include <QAbstractTableModel>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "curves/PanelWindow.h"
#include "curves/statistics/NavigatorFrame.h"
#include "curves/statistics/StatGridRows.h"

class QMenu;
class QTabWidget;
class QTableView;

namespace qor {

// The grid table as a Qt model: rows 1.. and columns 1..30 are the cells, row 0 and column 0 the headers.
class TStatGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TStatGridModel(const TStatGridTable& grid, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reload();

    // The curve picked on the panel: its row is drawn yellow.
    std::function<TStatRowEntry()> PickedCurve;

private:
    const TStatGridTable& grid_;
    int shownRows_ = -1;  // the row count the view knows
};

// The navigator bar.
class TNavigatorPanel : public QWidget {
    Q_OBJECT

public:
    explicit TNavigatorPanel(QWidget* parent = nullptr);
    TNavigatorFrame Frame;
    QImage BandPicture;                  // the overview of the loaded range, laid under the frame
    std::function<void()> ViewChanged;   // the frame was dragged: recompose the panel
    std::function<void()> DragFinished;  // the drag ended: refresh the panel
    std::function<void()> Recompose;     // a paint: the panel composes its view and hands the picture over
    bool Painting() const { return painting_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool painting_ = false;
};

class TfrmSingalGrid : public QWidget {
    Q_OBJECT

public:
    explicit TfrmSingalGrid(QWidget* parent = nullptr);
    ~TfrmSingalGrid() override;

    // The panel the navigator and the tab switch refresh.
    void SetPanel(TPanelWindow* panel);
    // Rebuilds the navigator picture after the view window or the layout changed.
    void NavigatorRefresh();
    // Installs the window's hooks of the panel (navigator size, page, drag state and refresh).
    void InstallPanelHooks();
    // The language-dependent header texts, tab captions and popup items in the current language.
    void ApplyLanguage();

    QTableView* StringGrid1() const { return grid_; }
    TStatGridModel* GridModel() const { return model_; }
    TNavigatorPanel* Panel1() const { return navigator_; }
    QTabWidget* PageControl1() const { return pages_; }

    // The popup commands.
    void CopySelectedToClipboard(bool inMilliseconds);
    void CopyGridToClipboard();
    // Writes the CSV export to the file; false (with the message box text in `error`) when it cannot be
    // created.
    bool ExportGridCsv(const std::string& fileName, std::string& error);
    void ExportGridCsvWithDialog();
    void StandardWidth();
    // Whether a cell counts as marked for the copy commands: the selected cells, and every row of the
    // panel's selected area.
    bool CellMarked(int row, int col) const;

    // Adds the text of the cell under the last press to the curve-fit point table (x or y); empty until
    // the curve-fit window is set up.
    std::function<void(bool asY, const std::string& text)> AddToFit;

Q_SIGNALS:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildPopup();

    QTabWidget* pages_ = nullptr;
    QTableView* grid_ = nullptr;
    TStatGridModel* model_ = nullptr;
    TNavigatorPanel* navigator_ = nullptr;
    QMenu* popup_ = nullptr;
    QPointer<TPanelWindow> panel_;
    int mouseCol_ = 0;  // the cell under the last press
    int mouseRow_ = 0;
};

// The one statistics window of the program, created at start by the main window.
extern QPointer<TfrmSingalGrid> frmSingalGrid;

}  // namespace qor
