/*
 * Runs the dialog in which a connection's parameters are edited and turned into one connection
 * line. EditConnection hands a tree node to the dialog; showing it runs FormShow, which loads the
 * node's record through ShowFields and lets txtKindChange adapt captions and enabled states. On
 * Ok, ConStrCalc reads the controls back into a TConnectionFields, checks them and builds the
 * line, which EditConnection returns with the save flag and the record. Handlers find many
 * controls by object name, so the names set while building must match those used in the lookups.
 * Further tabs show reference tables.
 */
#include "signals/config/ConnectionEditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "curves/PanelState.h"
#include "datasources/ChannelLookups.h"
#include "datasources/MessageBoxHook.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "platform/CodePage.h"
#include "signals/ConnectionEdits.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/FieldRefusalBox.h"

namespace qor {

namespace {

constexpr int kEditConnectionCaptionKey = 50;  // Label 50 "Edit connection"
constexpr int kCopyKey = 555;                  // Label 555 "Copy"
const QColor kModbusStartMissing(255, 128, 0);

// UiText and UiBytes are a pair: both convert with the current language and charset, so a text
// shown in a control and read back passes through the same code page in both directions.
QString UiText(const std::string& bytes) {
    return toQString(bytes, CurrentLang, UiCharset);
}

std::string UiBytes(const QString& text) {
    return fromQString(text, CurrentLang, UiCharset);
}

QString DialogLabel(int key) {
    return UiText(ConfigDialogText(LangSection::Label, key));
}

// A line edit of the settings page: its name, the field it shows and its caption key (0: the caption
// comes with the kind).
struct TConnectionEditSpec {
    const char* Name;
    // A pointer to member lets one table serve both directions: ShowFields reads the field into
    // its control and FieldsFromControls writes the control's text back into the same field.
    std::string TConnectionFields::*Field;
    int CaptionKey;
    LangSection CaptionSection;
};
// The order of the rows is the order on the page and also the order in which ShowFields fills the
// edits. Port has to stay first, because its hexadecimal twin is put into grid row 0. The station
// address, baud rate and Modbus function are absent since they are combo boxes, which ShowFields
// and FieldsFromControls handle one by one.
const TConnectionEditSpec kConnectionEdits[] = {
    {"txtPort", &TConnectionFields::Port, 0, LangSection::Label},
    {"txtCH", &TConnectionFields::Channels, 49, LangSection::Label},
    {"txtTBase", &TConnectionFields::TimeBase, 53, LangSection::Label},
    {"txtPLC_IP", &TConnectionFields::PlcIp, 54, LangSection::Label},
    {"txtPLC_Mac", &TConnectionFields::PlcMac, 0, LangSection::Label},
    {"txtMPI_DPNode", &TConnectionFields::AccessPath, 0, LangSection::Label},
    {"txtKind", &TConnectionFields::Kind, 55, LangSection::Label},
    {"txtNote", &TConnectionFields::Note, 0, LangSection::Label},
    {"txtPC_IP", &TConnectionFields::ServerIp, 0, LangSection::Label},
    {"txtOPCServer", &TConnectionFields::OpcServer, 0, LangSection::Label},
    {"txtRetransmitIP", &TConnectionFields::RetransmitIp, 606, LangSection::Label},
    {"txtgotoIP", &TConnectionFields::GotoIp, 118, LangSection::Message},
    {"txtRetransmitInterval", &TConnectionFields::RetransmitInterval, 605, LangSection::Label},
    {"txtMPI_DP", &TConnectionFields::MpiAddress, 0, LangSection::Label},
    {"txtDB", &TConnectionFields::Db, 0, LangSection::Label},
    {"txtModbusRegAdr", &TConnectionFields::ModbusStart, 272, LangSection::Label},
};

// Builds "0" up to and including `last`, so 255 gives 256 items and an item's index equals its
// number. The slot list depends on this, because SlotIndex is stored as the plain index.
QStringList NumberItems(int last) {
    QStringList items;
    for (int n = 0; n <= last; ++n) items << QString::number(n);
    return items;
}

const char* const kModbusReference =
    "FC1:%M (0x... memory area) read coil status\n"
    "FC2:%I (1x... memory area) read discrete input status\n"
    "FC3:%MW(4x... memory area) read output/holding register\n"
    "FC4:%IW(3x... memory area) read input register\n"
    "Register address 0 = %M1 / 00001, %I1 / 10001, %MW1 / 40001, %IW1 / 30001\n\n"
    "INT VT_I2 (2)\nDINT VT_I4 (3)\nREAL VT_R4 (4)\nDOUBLE VT_R8 (5)\nCHAR VT_BSTR (8)\nBIT VT_BOOL (11)\n"
    "SINT VT_I1 (16)\nBYTE VT_UI1 (17)\nWORD VT_UI2 (18)\nDWORD VT_UI4 (19)\nINT VT_INT (22)\nWORD VT_UINT "
    "(23)\n";

}  // namespace

TfmConnection::TfmConnection(QWidget* parent) : QDialog(parent) {
    setObjectName("fmConnection");
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    pages_->tabBar()->setStyleSheet("QTabBar::tab:selected { font-weight: bold; }");
    auto* settings = new QWidget(pages_);
    pages_->addTab(settings, QString());
    // The settings page is added before the reference pages, as FormShow sets the tab titles by
    // position: 0 settings, 1 kinds, 2 Modbus. The timer further down starts after this call
    // because its handler looks up controls that are created here.
    buildSettingsPage(settings);
    buildReferencePages();
    ok_ = new QPushButton("Ok", this);
    ok_->setObjectName("BitBtn1");
    ok_->setDefault(true);
    okSave_ = new QPushButton(this);
    okSave_->setObjectName("BitBtn3");
    cancel_ = new QPushButton("&Cancel", this);
    cancel_->setObjectName("BitBtn2");
    // Both confirming buttons take the same path through the checks and differ just in the save
    // flag they pass.
    connect(ok_, &QPushButton::clicked, this, [this] { confirm(false); });
    connect(okSave_, &QPushButton::clicked, this, [this] { confirm(true); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ok_, okSave_, cancel_}) {
        button->setMinimumSize(110, 48);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
    modbusTimer_ = new QTimer(this);
    modbusTimer_->setInterval(1000);
    // The start register's colour is polled once a second instead of following signals, so it also
    // reacts when the kind enables or disables the function list. A change can take up to a second
    // to show.
    connect(modbusTimer_, &QTimer::timeout, this, &TfmConnection::colourModbusStart);
    modbusTimer_->start();
}

void TfmConnection::buildSettingsPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    auto note = [page](const char* name) {
        auto* label = new QLabel(page);
        label->setObjectName(name);
        return label;
    };
    // Puts a caption, a control and an optional note into the next free cell group and records the
    // control with its label. The count of labels so far is the position: twelve rows to a block,
    // three grid columns to a block. The swap list, placed eighth, has index 7 and lands in row 7,
    // column 0; txtgotoIP has index 12 and starts the second block at row 0, column 3.
    auto place = [this, grid, page](QWidget* control, const QString& caption, QLabel* beside = nullptr) {
        const int index = static_cast<int>(labels_.size());
        const int row = index % 12, column = (index / 12) * 3;
        auto* label = new QLabel(caption, page);
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1);
        if (beside != nullptr) grid->addWidget(beside, row, column + 2);
        // These pairs are what txtKindChange uses to recaption and grey the labels, and what
        // fieldLabel uses to name a field in a refusal. A control added without `place` gets
        // neither.
        labels_.emplace_back(control, label);
    };
    for (const TConnectionEditSpec& spec : kConnectionEdits) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(spec.Name);
        // Routes key presses of the edits through eventFilter, where Enter moves the focus on. The
        // combo boxes are not filtered and treat Enter in their usual way.
        edit->installEventFilter(this);
        edits_.emplace_back(spec.Field, edit);
        QLabel* beside = nullptr;
        // As a string_view the name is compared by content below; comparing the char pointers with
        // literals would compare addresses.
        const std::string_view name = spec.Name;
        // The hints show the ranges the check applies.
        const QString range = QString::fromStdString(NumberRangeText(ConnectionFieldRule(spec.Field)));
        if (name == "txtCH") beside = new QLabel(range, page);
        if (name == "txtTBase") beside = new QLabel(range + " ms", page);
        if (name == "txtPLC_Mac") beside = macExample_ = note("MacExample");
        if (name == "txtMPI_DPNode") {
            beside = accessPathExample_ = note("AccessPathExample");
            accessPathHint_ = note("AccessPathHint");
        }
        if (name == "txtNote") beside = noteHint_ = note("NoteHint");
        if (name == "txtPC_IP") beside = serverExample_ = note("ServerExample");
        if (name == "txtOPCServer") beside = opcHint_ = note("OpcHint");
        if (name == "txtRetransmitInterval") beside = new QLabel("ms (" + range + ")", page);
        // The range hints are created without a name and get one from their edit here, such as
        // "txtCHHint". Labels made by `note` already carry their own name and keep it.
        if (beside != nullptr && beside->objectName().isEmpty())
            beside->setObjectName(QString(spec.Name) + "Hint");
        if (name == "txtMPI_DP") beside = mpiNote_ = note("MpiNote");
        place(
            edit,
            spec.CaptionKey > 0 ? UiText(ConfigDialogText(spec.CaptionSection, spec.CaptionKey)) : QString(),
            beside);
        if (name == "txtPort") {
            portHex_ = new QLineEdit(page);
            portHex_->setObjectName("Edit1");
            portHex_->setReadOnly(true);
            // Row 0, column 2 is the note cell of the port edit, which was placed first and
            // without a note, so the hexadecimal view fits beside it.
            grid->addWidget(portHex_, 0, 2);
            connect(edit, &QLineEdit::textChanged, this, &TfmConnection::txtPortChange);
        }
        if (name == "txtKind") connect(edit, &QLineEdit::textChanged, this, &TfmConnection::txtKindChange);
        if (name == "txtKind") {
            swap_ = new QComboBox(page);
            swap_->setObjectName("txtSwap");
            swap_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            swap_->setMinimumContentsLength(24);
            // The items are lines of one table entry, in their order.
            for (const std::string& item : kSwapItems) {
                const int index = swap_->count();
                // The empty item reserves the index, so that the callback registered next has an
                // item to write its text into. The index is captured by value and therefore has to
                // stay equal to the item's position in kSwapItems.
                swap_->addItem(QString());
                captions_.add([this, index](const QString& caption) { swap_->setItemText(index, caption); },
                              kSwapCaptions, index, item.c_str());
            }
            // Placed inside the loop so that the swap list follows directly below the connection
            // kind, which can force its value.
            place(swap_, DialogLabel(240));
        }
    }
    slot_ = new QComboBox(page);
    slot_->setObjectName("txtSlot");
    slot_->addItems(NumberItems(255));
    place(slot_, QString(), slotNote_ = note("SlotNote"));
    baudRate_ = new QComboBox(page);
    baudRate_->setObjectName("txtBaudRate");
    // The list starts empty; txtKindChange fills it with the rates the kind offers. Being
    // editable, it can also hold a rate that is not among the items, which is why the rate is read
    // as text and not as an index.
    baudRate_->setEditable(true);
    place(baudRate_, QString(), serialNote_ = new QLabel("8,n,1", page));
    station_ = new QComboBox(page);
    station_->setObjectName("txtStationAdr");
    station_->setEditable(true);
    station_->addItems(NumberItems(255));
    place(station_, QString());
    modbusFunction_ = new QComboBox(page);
    modbusFunction_->setObjectName("txtModbusFunCode");
    modbusFunction_->addItems({"FC1", "FC2", "FC3", "FC4"});
    place(modbusFunction_, DialogLabel(273));
    // Connected after the items are added, since adding the first one selects it and would already
    // run the handler.
    connect(modbusFunction_, &QComboBox::currentTextChanged, this, &TfmConnection::txtModbusFunCodeChange);
    pdu_ = new QPlainTextEdit(page);
    pdu_->setObjectName("PDUMemo");
    pdu_->setReadOnly(true);
    // The blocks made by `place` use rows 0 to 11, so row 12 and those below are free for the wide
    // controls. With 21 placed controls the second block ends at row 8; a 25th would need a third
    // block starting at column 6.
    grid->addWidget(pdu_, 12, 0, 1, 3);
    grid->addWidget(accessPathHint_, 12, 3);

    queryNames_ = new QPushButton(page);
    queryNames_->setObjectName("Button1");
    queryFields_ = new QPushButton(page);
    queryFields_->setObjectName("Button2");
    duplicates_ = new QPlainTextEdit(page);
    duplicates_->setObjectName("Memo1");
    duplicates_->setReadOnly(true);
    grid->addWidget(queryNames_, 13, 0, 1, 2);
    grid->addWidget(queryFields_, 13, 3, 1, 2);
    grid->addWidget(duplicates_, 14, 0, 1, 6);
    connect(queryNames_, &QPushButton::clicked, this, &TfmConnection::Button1Click);
    connect(queryFields_, &QPushButton::clicked, this, &TfmConnection::Button2Click);
}

void TfmConnection::buildReferencePages() {
    auto* kinds = new QTableWidget(static_cast<int>(kConnectionKinds.size()), 2, pages_);
    kinds->setObjectName("KindTable");
    kinds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kinds->verticalHeader()->hide();
    kinds->horizontalHeader()->setStretchLastSection(true);
    for (size_t row = 0; row < kConnectionKinds.size(); ++row) {
        kinds->setItem(static_cast<int>(row), 0,
                       new QTableWidgetItem(QString::number(kConnectionKinds[row].Kind)));
        kinds->setItem(static_cast<int>(row), 1, new QTableWidgetItem(kConnectionKinds[row].Description));
    }
    pages_->addTab(kinds, QString());

    auto* modbus = new QPlainTextEdit(kModbusReference, pages_);
    modbus->setReadOnly(true);
    pages_->addTab(modbus, QString());

    const std::vector<TDlt645Row>& table = Dlt645Table();
    // One row more than the table has entries, because row 0 carries the column titles in place of
    // the hidden header. Entry r is therefore shown in row r + 1, and column 0 shows that row
    // number.
    dlt645_ = new QTableWidget(static_cast<int>(table.size()) + 1, 6, pages_);
    dlt645_->setObjectName("StringGrid1");
    dlt645_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dlt645_->horizontalHeader()->hide();
    dlt645_->verticalHeader()->hide();
    const char* headers[] = {"", "FunCode", "Format", "ReturnByteNum", "Unit", "Name"};
    for (int column = 0; column < 6; ++column)
        dlt645_->setItem(0, column, new QTableWidgetItem(headers[column]));
    for (size_t r = 0; r < table.size(); ++r) {
        const TDlt645Row& entry = table[r];
        const int row = static_cast<int>(r) + 1;
        const QString cells[] = {QString::number(row),
                                 QString::fromStdString(entry.FunCode),
                                 QString::fromStdString(entry.Format),
                                 QString::number(entry.ReturnByteNum),
                                 QString::fromStdString(entry.Unit),
                                 QString::fromStdString(entry.Name)};
        for (int column = 0; column < 6; ++column)
            dlt645_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // Pairs of column and width; the columns not listed, 1 and 4, keep the default width.
    const std::pair<int, int> widths[] = {{0, 30}, {2, 120}, {3, 100}, {5, 250}};
    for (const auto& [column, width] : widths) dlt645_->setColumnWidth(column, width);
    dlt645_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(QString(), this, &TfmConnection::Copy1Click);
    copy->setObjectName("Copy1");
    connect(dlt645_, &QWidget::customContextMenuRequested, this, [this, menu, copy](QPoint at) {
        copy->setText(DialogLabel(kCopyKey));  // in the language chosen when it opens
        // A right click selects the cell under it when no more than one cell is selected.
        const QModelIndex index = dlt645_->indexAt(at);
        // The title row and the number column are left out, as Copy1Click does not copy them. A
        // selection of several cells is kept, so a right click on it can copy the whole block.
        if (index.isValid() && index.row() > 0 && index.column() > 0 && dlt645_->selectedItems().size() <= 1)
            dlt645_->setCurrentCell(index.row(), index.column());
        menu->popup(dlt645_->viewport()->mapToGlobal(at));
    });
    pages_->addTab(dlt645_, "DL/T645-2007");
}

// Searches all descendants by object name and gives null when none matches. The callers use the
// result without a test, so a renamed control must be renamed in their lookups too.
QWidget* TfmConnection::Control(const QString& name) const {
    return findChild<QWidget*>(name);
}

void TfmConnection::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Covers the captions registered with captions_, here the swap items. The captions set in
    // FormShow are read again when the dialog is next shown.
    if (event->type() == QEvent::LanguageChange) captions_.apply();
}

void TfmConnection::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Brings the dialog up to date for the node and purpose set before it was shown. The steps build
// on one another: find the record, show it, choose a number for a new connection, apply the kind,
// then remember the result as the starting state.
void TfmConnection::FormShow() {
    QFont font = this->font();
    font.setPointSize(UiCharset == 1 ? 9 : 10);
    setFont(font);
    setWindowTitle(DialogLabel(kEditConnectionCaptionKey));
    pages_->setTabText(0, DialogLabel(276));
    pages_->setTabText(1, DialogLabel(277));
    pages_->setTabText(2, DialogLabel(278));
    ok_->setText(UiText(ConfigDialogText(LangSection::Confirm, 0)));
    cancel_->setText(UiText(ConfigDialogText(LangSection::Cancel, 0)));
    okSave_->setText(DialogLabel(794) + "\n" + DialogLabel(793) + "\nConfig.csv");
    queryNames_->setText(DialogLabel(778));
    queryFields_->setText(DialogLabel(779));
    // Reset first, because the dialog can be shown again for another node. Without a node of level
    // 1 both stay cleared, no record is loaded, and the controls keep the texts they had.
    editedConnection_ = nullptr;
    editedIndex_ = 0;
    if (connectionNode_ != nullptr && connectionNode_->Level() == 1) {
        // The node's own connection, also where an older file gave two connections one number.
        editedConnection_ = ConnectionOfNode(connectionNode_);
        // The record is found for any purpose, since a new connection is prefilled from it. The
        // index is set for an edit alone, so that table() does not mark the prefilling record as
        // the one being edited.
        if (editedConnection_ != nullptr && purpose_ == TConnectionEditPurpose::Edit)
            editedIndex_ = ConnectionIndexOfNode(connectionNode_);
    }
    if (editedConnection_ != nullptr) ShowFields(ConnectionFieldsFromRecord(*editedConnection_));
    if (purpose_ != TConnectionEditPurpose::Edit) {
        // A new connection starts with a number that no connection uses.
        auto* port = static_cast<QLineEdit*>(Control("txtPort"));
        // The number just shown, possibly that of the copied record, is passed as the starting
        // point of the search for a free one. The result replaces it in decimal.
        const int32_t shown = ConfirmedConnectionNumber(FieldsFromControls());
        port->setText(QString::number(NextFreeConnectionNumber(table(), shown)));
    }
    // Called directly although the kind's edit also signals changes: setting the same text again
    // emits no signal, and ShowFields sets the swap list after the edits, so a swap item forced by
    // the kind has to be applied once more.
    txtKindChange();
    // Taken last, so that the starting state includes the free number and what the kind filled in.
    // ConStrCalc passes it to the field check together with the current fields.
    shown_ = FieldsFromControls();
    if (pages_->currentIndex() == 0) Control("txtPort")->setFocus();
}

void TfmConnection::ShowFields(const TConnectionFields& f) {
    // Setting the edits fires their change handlers at once: the port updates its hexadecimal
    // view, and a changed kind may refill the baud list and select a rate. The combo boxes are
    // therefore set afterwards, so that the record's values win.
    for (const auto& [field, edit] : edits_) edit->setText(UiText(f.*field));
    swap_->setCurrentIndex(f.SwapIndex);
    slot_->setCurrentIndex(f.SlotIndex);
    baudRate_->setEditText(UiText(f.BaudRate));
    station_->setEditText(UiText(f.StationAddress));
    // Without the blocker, selecting the function would run txtModbusFunCodeChange, which rewrites
    // the start register with a prefix and a minimum of 1. The record's register text has to stay
    // as it was loaded.
    const QSignalBlocker quiet(modbusFunction_);
    // The record's own code, none included: a code the list lacks is added, and an empty one selects
    // nothing, so that the line gets no function code the user did not choose.
    const QString function = UiText(f.ModbusFunction);
    if (!function.isEmpty() && modbusFunction_->findText(function) < 0) modbusFunction_->addItem(function);
    modbusFunction_->setCurrentIndex(function.isEmpty() ? -1 : modbusFunction_->findText(function));
}

// The reverse of ShowFields. Swap and slot are read by index, the editable lists by their text, so
// a typed baud rate or station address is taken even if it is not a list item. A function list
// with nothing selected gives an empty code.
TConnectionFields TfmConnection::FieldsFromControls() const {
    TConnectionFields f;
    for (const auto& [field, edit] : edits_) f.*field = UiBytes(edit->text());
    f.SwapIndex = swap_->currentIndex();
    f.SlotIndex = slot_->currentIndex();
    f.BaudRate = UiBytes(baudRate_->currentText());
    f.StationAddress = UiBytes(station_->currentText());
    f.ModbusFunction = UiBytes(modbusFunction_->currentText());
    return f;
}

// Adapts the page to the connection kind typed: enabled controls, captions, notes, PDU sizes,
// forced swap item and offered baud rates. It runs at each change of the kind's text, so also for
// the partial numbers while typing: entering 27 passes through kind 2.
void TfmConnection::txtKindChange() {
    // A kind the rule refuses shows the fields of no kind (Ok names it).
    double kind = 0;
    ReadNumberField(UiBytes(static_cast<QLineEdit*>(Control("txtKind"))->text()),
                    ConnectionFieldRule(&TConnectionFields::Kind), kind);
    const TConnectionKindView v = ConnectionKindView(static_cast<int>(kind));
    const std::pair<const char*, bool> enabled[] = {{"txtPLC_IP", v.PlcIp},
                                                    {"txtPLC_Mac", v.Mac},
                                                    {"txtMPI_DPNode", v.AccessPath},
                                                    {"txtOPCServer", v.OpcServer},
                                                    {"txtSlot", v.Slot},
                                                    {"txtMPI_DP", v.MpiAddress},
                                                    {"txtDB", v.Db},
                                                    {"txtBaudRate", v.BaudRate},
                                                    {"txtStationAdr", v.Station},
                                                    {"txtModbusFunCode", v.Modbus},
                                                    {"txtModbusRegAdr", v.Modbus},
                                                    {"txtSwap", v.SwapEnabled}};
    for (const auto& [name, on] : enabled) Control(name)->setEnabled(on);
    const std::pair<const char*, const std::string*> captions[] = {
        {"txtPort", &v.PortCaption},     {"txtSlot", &v.SlotCaption},
        {"txtMPI_DP", &v.MpiCaption},    {"txtDB", &v.DbCaption},
        {"txtNote", &v.NoteCaption},     {"txtStationAdr", &v.StationCaption},
        {"txtPLC_Mac", &v.MacCaption},   {"txtMPI_DPNode", &v.AccessPathCaption},
        {"txtOPCServer", &v.OpcCaption}, {"txtPC_IP", &v.ServerCaption},
        {"txtBaudRate", &v.BaudCaption}};
    // A control without an entry in `captions`, such as the channel count, keeps the caption it
    // got in `place`. An entry whose text is empty for this kind clears the label.
    for (const auto& [control, label] : labels_)
        for (const auto& [name, caption] : captions)
            if (control->objectName() == name) label->setText(UiText(*caption));
    // Every label follows its control's state.
    for (const auto& [control, label] : labels_) label->setEnabled(control->isEnabled());
    const std::pair<QLabel*, const std::string*> notes[] = {{slotNote_, &v.SlotNote},
                                                            {mpiNote_, &v.MpiNote},
                                                            {noteHint_, &v.NoteHint},
                                                            {macExample_, &v.MacExample},
                                                            {accessPathExample_, &v.AccessPathExample},
                                                            {accessPathHint_, &v.AccessPathHint},
                                                            {opcHint_, &v.OpcHint},
                                                            {serverExample_, &v.ServerExample}};
    for (const auto& [label, text] : notes) label->setText(UiText(*text));
    serialNote_->setEnabled(v.SerialNote);
    // Exactly three lines are read, so a kind that supplies PDU sizes has to supply at least
    // three. Without any, the box is emptied, disabled and reduced to one line's height.
    pdu_->setPlainText(QString::fromLatin1(
        (v.PduLines.empty() ? std::string() : v.PduLines[0] + "\n" + v.PduLines[1] + "\n" + v.PduLines[2])
            .c_str()));
    pdu_->setEnabled(!v.PduLines.empty());
    pdu_->setFixedHeight(v.PduLines.empty() ? 22 : 60);
    if (v.ForcedSwapIndex >= 0) swap_->setCurrentIndex(v.ForcedSwapIndex);
    auto* opc = static_cast<QLineEdit*>(Control("txtOPCServer"));
    // The default server is put in just where the field is blank, so a server typed or loaded from
    // the record survives a change of the kind.
    if (!v.OpcDefault.empty() && opc->text().trimmed().isEmpty())
        opc->setText(QString::fromLatin1(v.OpcDefault.c_str()));
    // The list is filled again only where the kind offers other items, so that showing a connection keeps
    // the rate it holds.
    QStringList baudItems;
    for (const std::string& item : v.BaudItems) baudItems << QString::fromLatin1(item.c_str());
    QStringList shownItems;
    for (int k = 0; k < baudRate_->count(); ++k) shownItems << baudRate_->itemText(k);
    // In FormShow this runs again after ShowFields has set the rate. The items then already match,
    // the list is left alone, and the record's rate is not replaced by the kind's preselected one.
    if (!v.BaudItems.empty() && baudItems != shownItems) {
        baudRate_->clear();
        for (const std::string& item : v.BaudItems) baudRate_->addItem(QString::fromLatin1(item.c_str()));
        if (v.BaudSelected >= 0) baudRate_->setCurrentIndex(v.BaudSelected);
    }
    // Longer captions widen the dialog rather than being cut.
    layout()->activate();
    resize(size().expandedTo(sizeHint()));
}

// Keeps the hexadecimal view in step with the port and drops a leading minus as it is typed: "-31"
// becomes "31", shown as "0x0000001f".
void TfmConnection::txtPortChange() {
    auto* port = static_cast<QLineEdit*>(Control("txtPort"));
    if (port->text().trimmed().startsWith('-')) {
        // setText would otherwise emit textChanged and enter this handler again. The hexadecimal
        // view is updated below in either case.
        const QSignalBlocker quiet(port);
        port->setText(port->text().trimmed().mid(1));
    }
    portHex_->setText(QString::fromLatin1(PortHexText(port->text().toStdString()).c_str()));
}

void TfmConnection::txtModbusFunCodeChange() {
    auto* start = static_cast<QLineEdit*>(Control("txtModbusRegAdr"));
    // The register typed gets the function's prefix; a text the rule refuses stays as typed (Ok names it).
    double typed = 0;
    if (!ReadNumberField(UiBytes(start->text()), ConnectionFieldRule(&TConnectionFields::ModbusStart), typed))
        return;
    // The fraction is cut off and anything below 1 becomes 1. With FC3 selected, a value of 12
    // gives "%MW12" and a value of 0 gives "%MW1". A function outside the four gives the bare
    // number.
    const auto number = std::max(static_cast<long long>(typed), 1LL);
    const QString function = modbusFunction_->currentText();
    const QString prefix = function == "FC1"   ? "%M"
                           : function == "FC2" ? "%I"
                           : function == "FC3" ? "%MW"
                           : function == "FC4" ? "%IW"
                                               : "";
    start->setText(prefix + QString::number(number));
}

// Marks the start register while the kind uses a Modbus function but the register is refused by
// its rule or is not above zero. When the function list is disabled, the field goes back to white.
void TfmConnection::colourModbusStart() {
    auto* start = static_cast<QLineEdit*>(Control("txtModbusRegAdr"));
    double registerNumber = 0;
    const bool missing =
        modbusFunction_->isEnabled() &&
        (!ReadNumberField(UiBytes(start->text()), ConnectionFieldRule(&TConnectionFields::ModbusStart),
                          registerNumber) ||
         registerNumber <= 0);
    QPalette palette = start->palette();
    palette.setColor(QPalette::Base, missing ? kModbusStartMissing : QColor(Qt::white));
    start->setPalette(palette);
}

// Runs the checks from single fields to the whole: each field's rule, then the number against the
// other connections, then the building of the line. The first refusal is shown and ends the
// attempt with false, which keeps the dialog open.
bool TfmConnection::ConStrCalc() {
    TConnectionFields fields = FieldsFromControls();
    const auto owner = reinterpret_cast<TOwnerWindow>(static_cast<QWidget*>(this));
    const auto refuse = [this](const std::string& message, QWidget* control) {
        ShowFieldRefusal(this, control, message);
        return false;
    };
    const TConnectionFieldRefusal wrong = ConnectionFieldRefusal(
        fields, [this](std::string TConnectionFields::*field) { return fieldLabel(field); }, &shown_);
    if (wrong.Field != nullptr) return refuse(wrong.Message, FieldControl(wrong.Field));
    const std::string numberInUse = ConnectionNumberRefusal(fields, table());
    if (!numberInUse.empty()) return refuse(numberInUse, Control("txtPort"));
    std::string refusal;
    // The qualifier is needed, as the member of the same name hides the free function. That
    // function changes `fields` to the confirmed values, and ShowFields then puts them into the
    // controls.
    if (!qor::ConStrCalc(fields, connectionLine_, refusal)) return refuse(refusal, nullptr);
    ShowFields(fields);
    const std::string periodNote = PeriodReplacementNote(fields, table());
    // This is a notice and not a refusal: the line is already built and confirmation goes on after
    // the message.
    if (!periodNote.empty()) ShowMessageBox(owner, MessageBoxText(LangSection::Message, 0), periodNote);
    return true;
}

// Maps a field back to its control for focus and naming. The two editable lists are tested first
// because they are not in edits_; the Modbus function has no entry and gives null.
QWidget* TfmConnection::FieldControl(std::string TConnectionFields::*field) const {
    if (field == &TConnectionFields::StationAddress) return station_;
    if (field == &TConnectionFields::BaudRate) return baudRate_;
    for (const auto& [member, edit] : edits_)
        if (member == field) return edit;
    return nullptr;
}

// Uses the caption as currently shown, so a refusal names the field the way the chosen kind
// captions it. It is empty when the field has no control.
std::string TfmConnection::fieldLabel(std::string TConnectionFields::*field) const {
    const QWidget* control = FieldControl(field);
    for (const auto& [labelled, label] : labels_)
        if (labelled == control) return UiBytes(label->text().trimmed());
    return {};
}

TConnectionTable TfmConnection::table() const {
    TConnectionTable table;
    table.Table = ConnectionTableOfNode(connectionNode_, &table.Count);
    table.EditedIndex = editedIndex_;
    return table;
}

void TfmConnection::confirm(bool saveAll) {
    if (!ConStrCalc()) return;
    // Set after the checks have passed, so a refused attempt leaves the flag as it was. accept()
    // then ends the exec() in EditConnection.
    saveAll_ = saveAll;
    accept();
}

void TfmConnection::Button1Click() {
    // Cleared first, so that an earlier report does not remain when there is no record. The report
    // reads the stored record, not the texts being edited.
    duplicates_->clear();
    if (editedConnection_ != nullptr)
        duplicates_->setPlainText(UiText(DuplicateChannelReport(*editedConnection_, false)));
}

void TfmConnection::Button2Click() {
    duplicates_->clear();
    if (editedConnection_ != nullptr)
        duplicates_->setPlainText(UiText(DuplicateChannelReport(*editedConnection_, true)));
}

void TfmConnection::Copy1Click() {
    QString text;
    int lastRow = -1;
    QList<QTableWidgetItem*> items = dlt645_->selectedItems();
    // The selection is not guaranteed to come in reading order, so it is sorted by row and then by
    // column before the text is joined.
    std::sort(items.begin(), items.end(), [](QTableWidgetItem* a, QTableWidgetItem* b) {
        return a->row() != b->row() ? a->row() < b->row() : a->column() < b->column();
    });
    for (QTableWidgetItem* item : items) {
        if (item->row() == 0 || item->column() == 0) continue;
        // A lastRow of -1 means that nothing has been written yet, so no separator precedes the
        // first cell. Cells (2,1), (2,2) and (3,1) give the first two joined by a tab, then a line
        // break and the third, which pastes into a spreadsheet as a block.
        if (lastRow >= 0) text += item->row() != lastRow ? "\r\n" : "\t";
        text += item->text();
        lastRow = item->row();
    }
    QApplication::clipboard()->setText(text);
}

// Chooses the control that gets the focus after Enter, depending on the one left and on what the
// kind has enabled. Where no rule matches, `next` stays null and the focus remains, as for the
// Modbus start register.
void TfmConnection::enterPressed(QObject* control) {
    const QString name = control->objectName();
    auto enabledOr = [this](const char* first, const char* other) {
        return Control(first)->isEnabled() ? Control(first) : Control(other);
    };
    QWidget* next = nullptr;
    if (name == "txtPort") {
        auto* port = static_cast<QLineEdit*>(Control("txtPort"));
        port->setText(UiText(ConnectionEnterText(&TConnectionFields::Port, UiBytes(port->text()))));
        next = enabledOr("txtCH", "txtTBase");
    } else if (name == "txtCH") {
        // A count the connection cannot hold stays as typed, in focus, for Ok to name.
        double count = 0;
        if (ReadNumberField(UiBytes(static_cast<QLineEdit*>(Control("txtCH"))->text()),
                            ConnectionFieldRule(&TConnectionFields::Channels), count))
            next = Control("txtTBase");
    } else if (name == "txtTBase") {
        // The loop does not stop at the first match, so the last enabled one of the three gets the
        // focus. If both the IP address and the access path are enabled, it goes to the access
        // path.
        for (const char* address : {"txtPLC_IP", "txtPLC_Mac", "txtMPI_DPNode"})
            if (Control(address)->isEnabled()) next = Control(address);
    } else if (name == "txtPLC_IP" || name == "txtPLC_Mac" || name == "txtMPI_DPNode") {
        next = enabledOr("txtKind", "txtNote");
    } else if (name == "txtKind") {
        next = Control("txtNote");
    } else if (name == "txtNote") {
        next = Control("txtPC_IP")->isEnabled() ? Control("txtPC_IP") : ok_;
    } else if (QStringList{"txtPC_IP", "txtOPCServer", "txtgotoIP", "txtRetransmitIP",
                           "txtRetransmitInterval"}
                   .contains(name)) {
        next = ok_;
    }
    if (next != nullptr) next->setFocus();
}

bool TfmConnection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            enterPressed(watched);
            // Reporting the key as handled keeps it from reaching the dialog, where Enter would
            // press the default Ok button and confirm half-filled fields.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TConnectionEditResult EditConnection(QWidget* owner, const QString& hint, TTreeNode* node,
                                     TConnectionEditPurpose purpose) {
    // A dialog that is already a direct child of the owner is used again, so its controls still
    // hold the texts of the last use until FormShow replaces them.
    auto* dialog =
        owner != nullptr ? owner->findChild<TfmConnection*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (dialog == nullptr) dialog = new TfmConnection(owner);
    dialog->setToolTip(hint);
    dialog->SetConnectionNode(node, purpose);
    // Set before exec() because without a node FormShow loads no record, so this time base is
    // still there when the dialog appears.
    if (node == nullptr) static_cast<QLineEdit*>(dialog->Control("txtTBase"))->setText("10.0");
    TConnectionEditResult result;
    result.Confirmed = dialog->exec() == QDialog::Accepted;
    // After a cancel the other members keep their defaults, so callers have to test Confirmed
    // before using the line.
    if (!result.Confirmed) return result;
    result.SaveAll = dialog->SaveAll();
    result.Line = dialog->ConnectionLine();
    result.Edited = dialog->EditedConnection();
    return result;
}

}  // namespace qor
