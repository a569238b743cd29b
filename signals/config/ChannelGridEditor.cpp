/*
 * Runs the dialog that edits the channels of one connection as a table. On showing, the channels
 * become a matrix of text cells, which is put into the table and kept in shown_ as the baseline
 * for telling what the user changed. Confirming reads the table back, checks it against shown_ and
 * stores it in the connection only when nothing is refused. Copy and paste work on the same kind
 * of matrix. Matrix row 0 stands for no channel, so table row r is matrix row r + 1 throughout.
 * The connection node has to be set before the dialog is shown.
 */
#include "signals/config/ChannelGridEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OpenedDataFiles.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DialogKeys.h"
#include "platform/ListEntries.h"
#include "signals/ConnectionEdits.h"
#include "signals/SignalTreeBuild.h"
#include "signals/config/ConfigDialogTexts.h"

namespace qor {

namespace {

constexpr int kGridCaptionKey = 797;  // "Modify variables by table"
constexpr int kGridPasteKey = 798;
constexpr int kGridCopyKey = 555;
constexpr int kGridDeleteKey = 799;
// The first two lines of the save button's caption; showEvent joins them with the file name on a
// third line.
constexpr int kConfirmAndKey = 794;
constexpr int kSaveAllToKey = 793;

QString gridText(LangSection section, int key) {
    return toQString(ConfigDialogText(section, key), CurrentLang, UiCharset);
}

// Counterpart of the fromQString calls that read the table back. Both directions use the current
// language and charset, because an untouched cell must come back as the bytes in shown_ or it
// counts as changed.
QString cellText(const std::string& bytes) {
    return toQString(bytes, CurrentLang, UiCharset);
}

}  // namespace

TFormEditVars::TFormEditVars(QWidget* parent) : QDialog(parent) {
    setObjectName("FormEditVars");
    grid_ = new QTableWidget(this);
    grid_->setObjectName("StringGrid1");
    grid_->setColumnCount(kChannelGridColumns);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(16);
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    QStringList types;
    for (const std::string& type : ChannelGridTypeEntries()) types << QString::fromStdString(type);
    HoldColumnToEntries(grid_, 2, types);
    // The filter sees the table's key presses before the table handles them itself, which is what
    // lets eventFilter take over copy, paste and Delete.
    grid_->installEventFilter(this);
    // The signal is raised by changes made in code as well as by typing, so the slot needs
    // showingCells_ to ignore the filling of the table.
    connect(grid_, &QTableWidget::itemChanged, this, &TFormEditVars::followTypeLength);
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu1");
    QAction* paste = popup_->addAction(QString(), this, &TFormEditVars::PasteClipboardToStringGrid);
    paste->setObjectName("Paste1");
    popup_->addAction(QString(), this, &TFormEditVars::CopyStringGridToClipboard)->setObjectName("Copy1");
    popup_->addAction(QString(), this, &TFormEditVars::Delete1Click)->setObjectName("Delete1");
    connect(grid_, &QWidget::customContextMenuRequested, this, [this, paste](QPoint at) {
        // A right click outside the selection moves it to the cell under the mouse.
        const QModelIndex index = grid_->indexAt(at);
        // A click inside the selection keeps the whole block for Copy and Delete. Column 0 holds
        // the channel labels and is never made current here.
        if (index.isValid() && index.column() > 0 && !grid_->selectionModel()->isSelected(index))
            grid_->setCurrentCell(index.row(), index.column());
        const QMimeData* data = QApplication::clipboard()->mimeData();
        paste->setEnabled(data != nullptr && data->hasText());
        // The position arrives in the coordinates of the table's viewport, so it is mapped from
        // there and not from the dialog.
        popup_->popup(grid_->viewport()->mapToGlobal(at));
    });
    auto* note =
        new QLabel("SINT, BYTE, INT, WORD, DINT, DWORD, INT64, UINT64, REAL, DOUBLE, BIT(BOOL), CHAR", this);
    note->setObjectName("Label1");
    ok_ = new QPushButton(this);
    ok_->setObjectName("BitBtn1");
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("BitBtn2");
    okSave_ = new QPushButton(this);
    okSave_->setObjectName("BitBtn3");
    // Enter confirms the table and nothing more: writing Config.csv is a button of its own.
    SetDefaultButton(ok_);
    connect(ok_, &QPushButton::clicked, this, [this] { confirm(false); });
    connect(okSave_, &QPushButton::clicked, this, [this] { confirm(true); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(note, 1);
    buttons->addWidget(ok_);
    buttons->addWidget(okSave_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(1000, 600);
}

// Looks the connection up afresh on each call, so no pointer into Connections is kept between
// showing and confirming. Gives null when there is no node, when the node is not on level 1 or
// when its index is out of range; callers then do nothing.
TConnection* TFormEditVars::connection() const {
    if (connectionNode_ == nullptr || connectionNode_->Level() != 1) return nullptr;
    // By the node's place (an older file may give two connections one number).
    const int index = DataSourceMode == kDataSourceSideBySide
                          ? FindConnectionIndex(NodeNumber(connectionNode_))
                          : ConnectionIndexOfNode(connectionNode_);
    // Index 0 is no connection. The index is held against both the count and the vector's real
    // size, since the element is addressed directly afterwards.
    if (index <= 0 || index > ConnectionCount || index >= static_cast<int>(Connections.size()))
        return nullptr;
    return &Connections[index];
}

// Font, captions and headers are set on showing and not in the constructor, because the dialog is
// kept between uses and has to follow the language and charset in force now. The table is filled
// last.
void TFormEditVars::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QFont font = this->font();
    font.setPointSize(UiCharset == 1 ? 9 : 10);
    setFont(font);
    setWindowTitle(gridText(LangSection::Label, kGridCaptionKey));
    for (QAction* action : popup_->actions()) {
        const QString name = action->objectName();
        action->setText(gridText(LangSection::Label, name == "Paste1"  ? kGridPasteKey
                                                     : name == "Copy1" ? kGridCopyKey
                                                                       : kGridDeleteKey));
    }
    ok_->setText(cellText(LangText(LangSection::Confirm)));
    cancel_->setText(cellText(LangText(LangSection::Cancel)));
    okSave_->setText(gridText(LangSection::Label, kConfirmAndKey) + "\n" +
                     gridText(LangSection::Label, kSaveAllToKey) + "\nConfig.csv");
    QStringList headers;
    for (const TGridHeader& header : ChannelGridHeaders)
        headers << (header.Key < 0
                        ? QString()
                        : gridText(header.Message ? LangSection::Message : LangSection::Label, header.Key));
    grid_->setHorizontalHeaderLabels(headers);
    FillGrid();
}

void TFormEditVars::FillGrid() {
    const TConnection* source = connection();
    if (source == nullptr) return;  // the grid keeps what it showed
    // This copy is the baseline for the whole session: the check and the store compare with it, so
    // it must be replaced together with the cells on screen.
    shown_ = ChannelGridCells(*source);
    // A connection without channels still yields one blank row, which is shown but takes no
    // typing.
    showCells(shown_, ChannelGridChannelCount(*source) > 0);
    grid_->setColumnWidth(0, 50);
}

// Replaces all items of the table. Matrix row 0 is left out, so a matrix of 4 rows gives 3 table
// rows, and matrix row 1 lands in table row 0.
void TFormEditVars::showCells(const TChannelGridCells& cells, bool rowsHoldChannels) {
    showingCells_ = true;
    grid_->setRowCount(static_cast<int>(cells.size()) - 1);
    for (int r = 1; r < static_cast<int>(cells.size()); ++r)
        for (int c = 0; c < kChannelGridColumns; ++c) {
            auto* item =
                new QTableWidgetItem(cellText(cells[static_cast<size_t>(r)][static_cast<size_t>(c)]));
            if (c == 0) {
                // The label column stays read-only even in rows that hold a channel; paste and
                // delete go by this same flag.
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                item->setBackground(palette().button());
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setTextAlignment(Qt::AlignCenter);
            } else if (!rowsHoldChannels) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
            // The table takes ownership of the item and deletes the one it replaces.
            grid_->setItem(r - 1, c, item);
        }
    showingCells_ = false;
}

// Works from the type and length the row was shown with, not from those of the previous edit, so
// going through several types does not build on intermediate lengths. When LengthFollowingType
// gives no value, the length cell stays as it is.
void TFormEditVars::followTypeLength(QTableWidgetItem* item) {
    constexpr int kTypeColumn = 2;
    constexpr int kLengthColumn = 5;
    if (showingCells_ || item == nullptr || item->column() != kTypeColumn) return;
    const auto row = static_cast<size_t>(item->row()) + 1;
    QTableWidgetItem* length = grid_->item(item->row(), kLengthColumn);
    if (row >= shown_.size() || length == nullptr) return;
    const std::optional<std::string> followed =
        LengthFollowingType(fromQString(item->text(), CurrentLang, UiCharset), shown_[row][kTypeColumn],
                            shown_[row][kLengthColumn]);
    // This raises itemChanged again, but for column 5, so the nested call returns at its first
    // test.
    if (followed) length->setText(cellText(*followed));
}

// Gives the matrix in the layout of shown_, with row 0 blank and a missing item read as an empty
// text. The label column is included because the refusal messages name the channel by it.
TChannelGridCells TFormEditVars::cellsOfGrid() const {
    TChannelGridCells cells(static_cast<size_t>(grid_->rowCount()) + 1);
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < kChannelGridColumns; ++c)
            if (const QTableWidgetItem* item = grid_->item(r, c))
                cells[static_cast<size_t>(r) + 1][static_cast<size_t>(c)] =
                    fromQString(item->text(), CurrentLang, UiCharset);
    return cells;
}

// Stores without checking anything, so confirm runs the refusal first. Nothing is stored when the
// connection can no longer be found.
void TFormEditVars::Grid2ConnectRec() {
    if (TConnection* target = connection()) StoreChannelGridCells(*target, cellsOfGrid(), shown_);
}

// Shared by both confirming buttons. A refusal leaves the dialog open with the edits intact and
// the connection untouched, as the check covers the whole table before the first field is written.
void TFormEditVars::confirm(bool saveAll) {
    const TChannelGridRefusal wrong = ChannelGridRefusal(cellsOfGrid(), shown_, [this](int column) {
        const QTableWidgetItem* header = grid_->horizontalHeaderItem(column);
        return header != nullptr ? fromQString(header->text(), CurrentLang, UiCharset) : std::string();
    });
    // Row counts from 1 like the matrix, so 0 means nothing was refused; the table cell is one row
    // higher.
    if (wrong.Row > 0) {
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(static_cast<QWidget*>(this)),
                       MessageBoxText(LangSection::Message, 0), wrong.Message, TMessageIcon::Warning);
        // The user is put back into the cell refused.
        grid_->setCurrentCell(wrong.Row - 1, wrong.Column);
        grid_->setFocus();
        return;
    }
    Grid2ConnectRec();
    // Only notes the wish. EditVariablesByTable hands it to its caller, and no file is written
    // here.
    saveAll_ = saveAll;
    accept();
}

// Contiguous selection gives a single rectangle, so the first range is the whole selection. Table
// rows 0 to 2 are passed on as matrix rows 1 to 3.
void TFormEditVars::CopyStringGridToClipboard() {
    const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
    if (ranges.isEmpty()) return;
    const QTableWidgetSelectionRange& range = ranges.front();
    const std::string text = ChannelGridBlockText(cellsOfGrid(), range.topRow() + 1, range.leftColumn(),
                                                  range.bottomRow() + 1, range.rightColumn());
    QApplication::clipboard()->setText(cellText(text));
}

void TFormEditVars::PasteClipboardToStringGrid() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) return;
    const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
    // Only the upper left corner of the selection counts; the size of the pasted block comes from
    // the text. Without a selection or current cell both values are -1, which PasteChannelGridText
    // raises to the first channel and first data column.
    const int top = ranges.isEmpty() ? grid_->currentRow() : ranges.front().topRow();
    const int left = ranges.isEmpty() ? grid_->currentColumn() : ranges.front().leftColumn();
    TChannelGridCells cells = cellsOfGrid();
    PasteChannelGridText(cells, top + 1, left, fromQString(data->text(), CurrentLang, UiCharset));
    // The paste is done in the matrix first, then written back to editable items only, so labels
    // and the blank row of an empty connection stay unchanged.
    for (int r = 1; r < static_cast<int>(cells.size()); ++r)
        for (int c = 1; c < kChannelGridColumns; ++c)
            if (QTableWidgetItem* item = grid_->item(r - 1, c);
                item != nullptr && (item->flags() & Qt::ItemIsEditable))
                item->setText(cellText(cells[static_cast<size_t>(r)][static_cast<size_t>(c)]));
}

// Empties the texts but removes no rows; whether an empty cell is acceptable is decided on
// confirming.
void TFormEditVars::Delete1Click() {
    for (QTableWidgetItem* item : grid_->selectedItems())
        if (item->flags() & Qt::ItemIsEditable) item->setText(QString());
}

// Returning true stops the table from also handling the key. While a cell is being edited, its
// editor has the focus and gets these keys first.
bool TFormEditVars::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            CopyStringGridToClipboard();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            PasteClipboardToStringGrid();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            Delete1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool EditVariablesByTable(QWidget* owner, TTreeNode* connectionNode, bool* saveAll) {
    if (saveAll != nullptr) *saveAll = false;
    // Searches the owner's direct children only, so a dialog belonging to a nested window is not
    // picked up by mistake.
    auto* dialog =
        owner != nullptr ? owner->findChild<TFormEditVars*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (dialog == nullptr) dialog = new TFormEditVars(owner);
    dialog->SetConnectionNode(connectionNode);
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    // The kept dialog still holds the choice of an earlier confirmation after a cancel, so the
    // flag counts only together with this run's result.
    if (saveAll != nullptr) *saveAll = confirmed && dialog->SaveAll();
    return confirmed;
}

}  // namespace qor
