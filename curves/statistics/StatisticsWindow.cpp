/*
 * Shows the statistics grid, the navigator bar and a chart page as tabs of one tool window. Each
 * fill of StatGrid calls Changed, which makes TStatGridModel refresh the table view. The navigator
 * turns mouse drags into a new view range, and its callbacks ask the curve panel to redraw. In the
 * other direction the panel reaches this window through PanelExtensions: InstallPanelHooks sets
 * those hooks and the destructor clears them. The window keeps grid coordinates, where row 0 and
 * column 0 are headers, while Qt's indexes start one later.
 */
#include "curves/statistics/StatisticsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/SaveFileDialog.h"
#include "curves/drawing/NavigatorPicture.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/statistics/StatGridText.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/ViewRange.h"
#include "model/ClientSettings.h"
#include "model/FileDialogTexts.h"
#include "model/FileRoadTexts.h"
#include "model/UnitLang.h"
#include "platform/FileWriter.h"
#include "platform/MenuSkin.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

const QColor kNavigatorBackground(236, 233, 216);
const QColor kNavigatorPen(0, 0, 255);

QString cellText(const std::string& text) {
    return PanelText(text);
}

}  // namespace

// QPointer turns null by itself when the window is destroyed, so test it before use.
QPointer<TfrmSingalGrid> frmSingalGrid;

// ---- TStatGridModel ----

TStatGridModel::TStatGridModel(const TStatGridTable& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

// The header row is not counted. A table has no child rows, so a valid parent gets 0.
int TStatGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.RowCount() - 1;
}

int TStatGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kStatGridColumns - 1;
}

QVariant TStatGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Back to grid coordinates: the model's cell (0, 0) is the grid's row 1, column 1.
    const int row = index.row() + 1, col = index.column() + 1;
    // Rows past the end of StatRowMap get an empty entry instead of a read outside the array.
    const TStatRowEntry entry = row <= kStatRowMapSize ? StatRowMap[row] : TStatRowEntry{};
    const bool mapped = IsValidArea(entry.Area) && IsValidSlot(entry.Slot);
    switch (role) {
        case Qt::DisplayRole:
            return cellText(grid_.Cell(col, row));
        case Qt::TextAlignmentRole:
            return col == 1 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
        case Qt::ForegroundRole:
            if (mapped) {
                const int buffer = CurveSlots[entry.Area][entry.Slot].BufferIndex;
                // The bounds are checked before CurveBufferInfos is indexed. A slot with a buffer
                // index outside them falls through to the default text colour.
                if (buffer >= 1 && buffer <= kMaxCurveBufferIndex - 1)
                    return ColorFromColorRef(CurveBufferInfos[buffer].Color);
            }
            return {};
        case Qt::BackgroundRole: {
            // The picked curve is tested before the selected area, so its yellow wins when both
            // apply to a row.
            if (mapped && PickedCurve) {
                const TStatRowEntry picked = PickedCurve();
                if (picked.Area == entry.Area && picked.Slot == entry.Slot) return QColor(255, 255, 0);
            }
            if (SelectedArea > 0 && mapped && entry.Area == SelectedArea)
                return QApplication::palette().color(QPalette::Highlight).lighter(160);
            return {};
        }
        default:
            return {};
    }
}

// The fixed cells live in the grid itself: column captions in its row 0 and row captions in its
// column 0, hence the swapped arguments.
QVariant TStatGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return cellText(grid_.Cell(section + 1, 0));
    return cellText(grid_.Cell(0, section + 1));
}

void TStatGridModel::Reload() {
    // Refills keep the user's cell selection while the rows stay the same; a changed row count resets.
    const int rows = rowCount();
    // A view must be told through a model reset when the number of rows changes, as dataChanged
    // covers existing cells alone. The reset also makes it read the headers again, so nothing more
    // is sent.
    if (rows != shownRows_) {
        beginResetModel();
        shownRows_ = rows;
        endResetModel();
        return;
    }
    // No roles are named, so the view reads colours and backgrounds again along with the texts.
    if (rows > 0) Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, 0, std::max(rows - 1, 0));
}

// ---- TNavigatorPanel ----

TNavigatorPanel::TNavigatorPanel(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves arrive only while a button is held, and the cursor shape could not
    // follow a hovering mouse.
    setMouseTracking(true);
    // paintEvent fills the whole rectangle itself.
    setAutoFillBackground(false);
}

void TNavigatorPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Frame.Press(p.x(), p.y(), height());
}

void TNavigatorPanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    switch (Frame.CursorAt(p.x(), p.y(), height())) {
        case TNavCursor::ResizeHorizontal:
            setCursor(Qt::SizeHorCursor);
            break;
        case TNavCursor::Move:
            setCursor(Qt::SizeAllCursor);
            break;
        default:
            unsetCursor();
    }
    // A move that drags nothing ends here, after the cursor shape has been set, and leaves the
    // view range alone.
    if (!Frame.Drag(p.x(), width(), NavigatorScaleWidth(), RightStripWidth)) return;
    TViewWindow view = ViewRangeNow();
    NavigatorViewTimes(Frame, width(), NavigatorScaleWidth(), RightStripWidth, DataBeginTime, DataEndTime,
                       view.Begin, view.End);
    // The new range is stored before ViewChanged runs, because the panel composes its view from
    // it.
    SetViewRange(view.Begin, view.End);
    update();
    if (ViewChanged) ViewChanged();
}

void TNavigatorPanel::mouseReleaseEvent(QMouseEvent*) {
    // A button release that ends no drag triggers no refresh.
    if (!Frame.Release()) return;
    unsetCursor();
    if (DragFinished) DragFinished();
    update();
}

void TNavigatorPanel::resizeEvent(QResizeEvent*) {
    Frame.NavBottom = height() - kNavBottomStrip;
    update();
}

void TNavigatorPanel::paintEvent(QPaintEvent*) {
    // Every paint has the curve panel compose its view, which hands the navigator picture over.
    if (Recompose && !painting_) {
        painting_ = true;
        Recompose();
        painting_ = false;
    }
    // The frame shows the view as it is now, whichever road last moved it, unless the user drags it.
    if (!Frame.Dragging()) std::tie(Frame.NavLeft, Frame.NavRight) = NavigatorMarksOver(size());
    QPainter dc(this);
    dc.fillRect(rect(), kNavigatorBackground);
    // Until the panel has handed over a picture, the bar shows just its background and the frame.
    if (!BandPicture.isNull()) dc.drawImage(0, 0, BandPicture);
    dc.setPen(kNavigatorPen);
    dc.drawRect(QRect(QPoint(Frame.NavLeft, 1), QPoint(Frame.NavRight, Frame.NavBottom)));
}

// ---- TfrmSingalGrid ----

TfrmSingalGrid::TfrmSingalGrid(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("frmSingalGrid");
    setWindowTitle("frmSingalGrid");
    QFont arial("Arial");
    setFont(arial);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    pages_->setTabPosition(QTabWidget::South);
    layout->addWidget(pages_);

    grid_ = new QTableView(pages_);
    grid_->setObjectName("StringGrid1");
    // The model keeps a reference to the global StatGrid and copies no cells, so a fill is visible
    // as soon as the view reads again.
    model_ = new TStatGridModel(StatGrid, grid_);
    grid_->setModel(model_);
    grid_->verticalHeader()->setDefaultSectionSize(16);
    // The fixed row and column in bold.
    for (QHeaderView* header : {grid_->horizontalHeader(), grid_->verticalHeader()}) {
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
    }
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    pages_->addTab(grid_, "Statistics");

    navigator_ = new TNavigatorPanel(pages_);
    navigator_->setObjectName("Panel1");
    pages_->addTab(navigator_, "Navigator");
    auto* chart = new QWidget(pages_);
    chart->setObjectName("Panel2");
    chart->setStyleSheet("background: white");
    pages_->addTab(chart, "Chart");

    // The frame starts over the whole bar.
    navigator_->Frame.NavLeft = 0;
    navigator_->Frame.NavRight = navigator_->width();
    navigator_->Frame.NavBottom = navigator_->height() - 13;

    // This comes after setModel, since the view has no columns to size before that.
    StandardWidth();
    // StatGrid has a single Changed callback, so another window built later would take over the
    // updates. It captures this window and is cleared in the destructor.
    StatGrid.Changed = [this] { model_->Reload(); };
    buildPopup();
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = grid_->indexAt(at);
        // The cell under the pointer is noted before the menu opens, as the curve fit entries use
        // it later. A click outside the cells stores 0, which those entries ignore.
        mouseRow_ = index.isValid() ? index.row() + 1 : 0;
        mouseCol_ = index.isValid() ? index.column() + 1 : 0;
        popup_->popup(grid_->viewport()->mapToGlobal(at));
    });
    connect(grid_, &QTableView::pressed, this, [this](const QModelIndex& index) {
        mouseRow_ = index.row() + 1;
        mouseCol_ = index.column() + 1;
        // Pressing a cell ends the selection by area, so CellMarked goes back to the cells
        // selected in the view.
        SelectedArea = 0;
        ClearSignalDragState();
    });
    connect(pages_, &QTabWidget::currentChanged, this, [this](int) {
        // Areas are numbered from 1. Each is marked for redrawing first, so that the refresh below
        // draws them all after a page change.
        for (int area = 1; area <= kAreaCount; ++area) AreaDirty[area] = 1;
        if (panel_) panel_->AllRefresh();
    });
    // During a drag the panel just composes its view again; the full refresh waits for
    // DragFinished.
    navigator_->ViewChanged = [this] {
        if (panel_) panel_->ComposeView(true);
    };
    navigator_->Recompose = [this] {
        if (panel_) panel_->ComposeView(true);
    };
    navigator_->DragFinished = [this] {
        if (panel_) panel_->AllRefresh();
        NavigatorRefresh();
    };
    SkinWindowMenus(this, xcPopupMenu);
}

// The callbacks set by this window capture its pointer, so they must be gone before its members
// are. A hook added to InstallPanelHooks needs its reset here as well.
TfrmSingalGrid::~TfrmSingalGrid() {
    StatGrid.Changed = nullptr;
    TPanelExtensions& x = PanelExtensions;
    x.NavigatorPanelSize = nullptr;
    x.NavigatorPageShown = nullptr;
    x.NavigatorDragging = nullptr;
    x.NavigatorRefresh = nullptr;
    x.DrawNavigatorTimeBase = nullptr;
    x.ComposeNavigator = nullptr;
}

void TfrmSingalGrid::SetPanel(TPanelWindow* panel) {
    // The panel is not owned. The callbacks test the pointer each time they run, so the window
    // works before a panel is set.
    panel_ = panel;
}

void TfrmSingalGrid::InstallPanelHooks() {
    TPanelExtensions& x = PanelExtensions;
    x.NavigatorPanelSize = [this] { return navigator_->size(); };
    // The tab can be current while the window itself is hidden, so both are tested.
    x.NavigatorPageShown = [this] { return pages_->currentWidget() == navigator_ && isVisible(); };
    x.NavigatorDragging = [this] { return navigator_->Frame.Dragging(); };
    x.NavigatorRefresh = [this] { NavigatorRefresh(); };
    x.DrawNavigatorTimeBase = DrawNavigatorTimeBase;
    x.ComposeNavigator = [this] {
        // The picture is taken over even during a paint, because the running paintEvent draws it
        // right after Recompose returns.
        navigator_->BandPicture = NavigatorBackground;
        if (!navigator_->Painting()) navigator_->update();
    };
}

void TfrmSingalGrid::NavigatorRefresh() {
    TNavigatorFrame& frame = navigator_->Frame;
    // The height is taken again here so that the frame's lower edge fits the bar as it is now.
    frame.NavBottom = navigator_->height() - kNavBottomStrip;
    navigator_->update();
}

void TfrmSingalGrid::buildPopup() {
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu1");
    // The object name is the key by which ApplyLanguage finds an action, so a name changed here
    // must be changed there too.
    auto add = [this](const char* name, const char* text, auto call) {
        QAction* action = popup_->addAction(QString::fromLatin1(text), this, call);
        action->setObjectName(name);
    };
    add("Copyselectedtoclipboard1", "Copy selected to clipboard", [this] { CopySelectedToClipboard(false); });
    add("copyselectedtoclipbordandconverttoms1", "Copy selected to clipboard and convert to millisecond",
        [this] { CopySelectedToClipboard(true); });
    add("Copygridtoclipboard1", "Copy grid to clipboard", [this] { CopyGridToClipboard(); });
    add("ExportGrid2Csv", "Export grid to Excel(csv)...", [this] { ExportGridCsvWithDialog(); });
    add("Standardwidth1", "Standard width", [this] { StandardWidth(); });
    popup_->addSeparator();
    // The noted cell is read when the entry is chosen, not when the menu is built. Row 0 and
    // column 0 mean that no cell was hit.
    auto addToFit = [this](bool asY) {
        if (!AddToFit || mouseRow_ <= 0 || mouseCol_ <= 0) return;
        AddToFit(asY, StatGrid.Cell(mouseCol_, mouseRow_));
    };
    add("AddtoFitx1", "Add to Curve fit.x", [addToFit] { addToFit(false); });
    add("AddtoFity1", "Add to Curve fit.y", [addToFit] { addToFit(true); });
}

bool TfrmSingalGrid::CellMarked(int row, int col) const {
    // While an area is selected, all columns of its curves' rows count as marked and the view's
    // own selection is ignored. Otherwise grid cell (3, 2) is looked up as model index (2, 1).
    if (SelectedArea > 0) {
        const TStatRowEntry entry = row <= kStatRowMapSize ? StatRowMap[row] : TStatRowEntry{};
        return entry.Area == SelectedArea;
    }
    return grid_->selectionModel()->isSelected(model_->index(row - 1, col - 1));
}

void TfrmSingalGrid::CopySelectedToClipboard(bool inMilliseconds) {
    const std::string text = SelectedCellsText(
        CellsOf(StatGrid), [this](int row, int col) { return CellMarked(row, col); }, inMilliseconds);
    QApplication::clipboard()->setText(cellText(text));
}

void TfrmSingalGrid::CopyGridToClipboard() {
    QApplication::clipboard()->setText(cellText(GridClipboardText(CellsOf(StatGrid))));
}

// The error text is assigned on success too, so go by the return value to learn whether the write
// worked.
bool TfrmSingalGrid::ExportGridCsv(const std::string& fileName, std::string& error) {
    const TWriteOutcome outcome = WriteWholeFile(fileName, GridCsvText(CellsOf(StatGrid)));
    error = FileWriteMessage(outcome);
    return outcome.ok();
}

void TfrmSingalGrid::ExportGridCsvWithDialog() {
    TSaveFileDialog dialog(this, PanelText(LangText(LangSection::Popu, 61)));
    dialog.setNameFilter(FileKindFilter({"csv"}));
    // Cancelling, or accepting without a file, ends here with nothing written.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string name = CsvFileName(SaveFileNameBytes(dialog.selectedFiles().front()));
    std::string error;
    if (!ExportGridCsv(name, error))
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), LangText(LangSection::Message, 0), error,
                       TMessageIcon::Warning);
}

void TfrmSingalGrid::StandardWidth() {
    // The widths are reset in the settings as well as in the view, so the two agree. Entry 0 of
    // the width array belongs to the fixed column, which is why the view's column is col - 1.
    ClientSettings.StatGridColWidths = DefaultStatGridColWidths;
    for (int col = 1; col <= StatGridColumnCount; ++col)
        grid_->setColumnWidth(col - 1, DefaultStatGridColWidths[col]);
}

void TfrmSingalGrid::ApplyLanguage() {
    struct THeader {
        int Col;
        LangSection Section;
        int Key;
    };
    // The English texts of these entries are the headers' own.
    static constexpr THeader kHeaders[] = {
        {1, LangSection::Label, 0},     {11, LangSection::Label, 553},  {12, LangSection::Label, 554},
        {13, LangSection::Label, 1},    {14, LangSection::Label, 3},    {15, LangSection::Label, 2},
        {16, LangSection::Message, 93}, {17, LangSection::Message, 94}, {18, LangSection::Message, 95},
        {19, LangSection::Message, 96}, {20, LangSection::Message, 97}, {23, LangSection::Label, 507},
        {26, LangSection::Label, 469},  {27, LangSection::Label, 14},   {30, LangSection::Label, 4}};
    // The headers are written into the grid's row 0, where headerData reads them. An empty
    // language entry keeps the header that is there.
    for (const THeader& h : kHeaders) {
        const std::string& text = LangText(h.Section, h.Key);
        if (!text.empty()) StatGrid.SetCell(h.Col, 0, text);
    }
    model_->Reload();
    auto text = [](LangSection section, int key) { return PanelText(LangText(section, key)); };
    pages_->setTabText(0, text(LangSection::Label, 5));
    pages_->setTabText(1, text(LangSection::Label, 6));
    pages_->setTabText(2, text(LangSection::Label, 587));
    const QString addTo = text(LangSection::Label, 506) + " " + text(LangSection::Label, 59);
    const std::pair<const char*, QString> items[] = {
        {"Copyselectedtoclipboard1", text(LangSection::Popu, 60)},
        {"copyselectedtoclipbordandconverttoms1", text(LangSection::Label, 565)},
        {"Copygridtoclipboard1", text(LangSection::Label, 484)},
        {"ExportGrid2Csv", text(LangSection::Popu, 61) + "..."},
        {"Standardwidth1", text(LangSection::Label, 495)},
        {"AddtoFitx1", addTo + ".x"},
        {"AddtoFity1", addTo + ".y"}};
    for (QAction* action : popup_->actions())
        for (const auto& [name, caption] : items)
            if (action->objectName() == name && !caption.trimmed().isEmpty()) action->setText(caption);
}

void TfrmSingalGrid::showEvent(QShowEvent* event) {
    // The language is applied on each show, so one chosen while the window was hidden takes
    // effect.
    ApplyLanguage();
    QWidget::showEvent(event);
}

void TfrmSingalGrid::closeEvent(QCloseEvent* event) {
    // Listeners hear of the closing before the base class handles the event, while the window is
    // still shown.
    Q_EMIT Closed();
    QWidget::closeEvent(event);
}

}  // namespace qor
