/*
 * Runs the modal window in which one channel of the signal tree is edited. EditChannel takes or
 * creates the window under its owner, hands it the node and waits in exec; each showing looks the
 * record up again, fills the controls and reads them back into shown_ as the state to compare
 * with. While the user types, signals keep the length, the address help and the colour of the
 * address in step. A confirmation gathers the controls into TChannelFields, stops at a refused
 * number or address, and otherwise writes the record and refreshes the tree node. The table kEdits
 * ties each line edit to its field, so creating, filling, reading and naming them in messages
 * follow from one entry.
 */
#include "signals/config/ChannelEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "curves/PanelState.h"
#include "datasources/ChannelLookups.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OpenedDataFiles.h"
#include "model/ConfigCsvWriter.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "platform/CodePage.h"
#include "platform/ListEntries.h"
#include "signals/ConnectionEdits.h"
#include "signals/SignalTreeBuild.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/FieldRefusalBox.h"
#include "signals/config/S7OperandDialog.h"

namespace qor {

namespace {

// The holder is a static inside the function, so it is constructed on the first call and exists
// even when an editor is installed during start-up. The returned reference is what
// SetChannelExpressionEditor assigns to.
TChannelExpressionEditor& expressionEditor() {
    static TChannelExpressionEditor editor;
    return editor;
}

constexpr int kCaptionKey = 71;  // Label 71 "Edit Variable"
const QColor kAddressPasses(255, 255, 255);
const QColor kAddressFails(255, 255, 192);

// Q and B are opposite conversions and must use the same language and charset: a text shown by Q
// and read back by B is compared with the earlier text when the user confirms.
QString Q(const std::string& bytes) {
    return toQString(bytes, CurrentLang, UiCharset);
}

std::string B(const QString& text) {
    return fromQString(text, CurrentLang, UiCharset);
}

QString LabelText(int key) {
    return Q(LangText(LangSection::Label, key));
}

QString MessageText(int key) {
    return Q(LangText(LangSection::Message, key));
}

// The range of a number field as its hint shows it (the same rule the check applies).
QString RangeHint(std::string TChannelFields::*field) {
    // The rule is asked for with an empty style, because the hint is set once while the pages are
    // built and does not follow a later choice of type.
    return QString::fromStdString(NumberRangeText(ChannelFieldRule(field, std::string())));
}

// The hint beside a text control: "<=" capacity "chars".
QString CapacityHint(int capacity) {
    return QString("<=%1chars").arg(capacity);
}

// A labelled line edit of the pages: the page, the control's name, the field it shows and its caption.
struct TEditSpec {
    // Caption is a function rather than a text because the language can change: it is called when
    // the pages are built and again when a refusal message needs the field's name. The lambdas in
    // the table must stay without captures to convert to this pointer type.
    int Page;
    const char* Name;
    std::string TChannelFields::*Field;
    QString (*Caption)();
};

// The order of the entries is the order of the rows on each page, and buildPages hangs further
// rows on certain fields. The names are also keys: enterPressed finds its controls by them, so a
// renamed entry needs the same change there.
const TEditSpec kEdits[] = {
    {0, "QOR_symbol", &TChannelFields::Symbol, [] { return LabelText(428); }},
    {0, "unita", &TChannelFields::Unit, [] { return LabelText(11); }},
    {0, "Offseta", &TChannelFields::Offset, [] { return LabelText(75); }},
    {0, "Factora", &TChannelFields::Factor, [] { return LabelText(76); }},
    {0, "StrLena", &TChannelFields::Length, [] { return LabelText(74); }},
    {0, "Edit1", &TChannelFields::Dec, [] { return MessageText(101); }},
    {0, "txtRate", &TChannelFields::Rate, [] { return MessageText(116); }},
    {0, "txtModbusAdr", &TChannelFields::ModbusAdr, [] { return MessageText(119); }},
    {0, "txtGroup", &TChannelFields::Group, [] { return LabelText(kTextGroupName); }},
    {1, "HHa", &TChannelFields::HH, [] { return LabelText(79); }},
    {1, "HIa", &TChannelFields::HI, [] { return LabelText(80); }},
    {1, "LOa", &TChannelFields::LO, [] { return LabelText(81); }},
    {1, "LLa", &TChannelFields::LL, [] { return LabelText(82); }},
    {1, "txtMax", &TChannelFields::Max, [] { return LabelText(681); }},
    {1, "txtMin", &TChannelFields::Min, [] { return LabelText(682); }},
    {1, "txtTrendSecond", &TChannelFields::Trend,
     [] { return LabelText(517) + " " + LabelText(kTextTrendSeconds); }},
    {1, "txtspotCheck", &TChannelFields::SpotCheck,
     [] { return LabelText(521) + " " + RangeHint(&TChannelFields::SpotCheck); }},
    {1, "txtTableName", &TChannelFields::TableName, [] { return QString("TableName"); }},
    {1, "txtTableNote", &TChannelFields::TableNote, [] { return QString("TableNote"); }},
    {1, "txtCodeA", &TChannelFields::CodeA, [] { return QString("CodeA"); }},
    {1, "txtNameA", &TChannelFields::NameA, [] { return QString("NameA"); }},
    {1, "txtCodeB", &TChannelFields::CodeB, [] { return QString("CodeB"); }},
    {1, "txtNameB", &TChannelFields::NameB, [] { return QString("NameB"); }},
    {1, "txtCodeC", &TChannelFields::CodeC, [] { return QString("CodeC"); }},
    {1, "txtNameC", &TChannelFields::NameC, [] { return QString("NameC"); }},
    {1, "txtid", &TChannelFields::Id, [] { return LabelText(kTextPlatformId); }},
    {2, "jPort", &TChannelFields::JPort, [] { return QString("jPort"); }},
    {2, "jCH", &TChannelFields::JCH, [] { return QString("jCH"); }},
    {2, "jValue", &TChannelFields::JValue, [] { return QString("jValue"); }},
    {2, "vPort", &TChannelFields::VPort, [] { return QString("vPort"); }},
    {2, "vCH", &TChannelFields::VCH, [] { return QString("vCH"); }},
    {2, "tPort", &TChannelFields::TPort, [] { return QString("tPort"); }},
    {2, "tCH", &TChannelFields::TCH, [] { return QString("tCH"); }},
    {2, "sHead", &TChannelFields::SHead, [] { return QString("Head(s)"); }},
    {2, "sTail", &TChannelFields::STail, [] { return QString("Tail(s)"); }},
    {2, "mHead", &TChannelFields::MHead, [] { return QString("Head(m)"); }},
    {2, "mTail", &TChannelFields::MTail, [] { return QString("Tail(m)"); }},
};

// The position in the array is the bit number, here and in the two tables below, so an unused bit
// keeps its entry to hold the later ones in place.
const char* const kGroupCaptions[kGroupFlagBoxCount] = {"Bit0: Group",     "Bit1: Target value",
                                                        "Bit2: Quality",   "Bit3: Setup",
                                                        "Bit4: Material",  "Bit5: Fact",
                                                        "Bit6: Diagnosis", "Bit7: ",
                                                        "Bit8: ",          "Bit9: ",
                                                        "Bit10: mqtt",     "Bit11: ",
                                                        "Bit12: ",         "Bit13: ",
                                                        "Bit14: ",         "Bit15: Device tree"};
const char* const kAlarmCaptions[kAlarmBoxCount] = {"Bit0: Normal alarm",
                                                    "Bit1: Trend Alarm",
                                                    "Bit2: ms alarm",
                                                    "Bit3: ms change rate alarm",
                                                    "Bit4: ",
                                                    "Bit5: ",
                                                    "Bit6: ",
                                                    "Bit7: "};
const char* const kOprCaptions[kOprBoxCount] = {"Bit0: Desktop or box",
                                                "Bit1: HMI",
                                                "Bit2: Event when variable value is changed",
                                                "Bit3: ",
                                                "Bit4: ",
                                                "Bit5: ",
                                                "Bit6: ",
                                                "Bit7: "};

// Box k contributes 1 << k, so boxes 0 and 3 ticked give 1 + 8 = 9.
template <size_t N>
unsigned BitSum(const std::array<QCheckBox*, N>& boxes) {
    unsigned sum = 0;
    for (size_t k = 0; k < N; ++k)
        if (boxes[k]->isChecked()) sum |= 1u << k;
    return sum;
}

// The reverse of BitSum. setChecked does not emit clicked, the signal the boxes are connected by,
// so the caller has to run refreshBitSums itself.
template <size_t N>
void ShowBits(const std::array<QCheckBox*, N>& boxes, unsigned bits) {
    for (size_t k = 0; k < N; ++k) boxes[k]->setChecked((bits >> k) & 1u);
}

QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, bool editable) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setEditable(editable);
    if (editable) HoldToEntries(combo);
    return combo;
}

QStringList ToList(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items) list << QString::fromLatin1(item.c_str());
    return list;
}

// Used to choose where Enter goes from the unit: these types continue with the length, others with
// the offset. The comparison is case-sensitive.
bool IsStringStyleText(const QString& style) {
    return style == "LSTRING" || style == "STRING" || style == "CHAR";
}

}  // namespace

// Replaces whatever editor was installed before; installing an empty one turns the double click on
// the expressions into a no-op.
void SetChannelExpressionEditor(TChannelExpressionEditor editor) {
    expressionEditor() = std::move(editor);
}

bool ChannelExpressionEditorInstalled() {
    return static_cast<bool>(expressionEditor());
}

// The pages are built before the buttons, and buildPages needs pages_ to exist already. The button
// texts given here are provisional, as FormShow sets them in the current language at each showing.
TfmVar::TfmVar(QWidget* parent) : QDialog(parent) {
    setObjectName("fmVar");
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    pages_->tabBar()->setStyleSheet("QTabBar::tab:selected { font-weight: bold; }");
    buildPages();
    confirm_ = new QPushButton("&Confirm", this);
    confirm_->setObjectName("BitBtn1");
    confirmSave_ = new QPushButton("&Confirm", this);
    confirmSave_->setObjectName("BitBtn3");
    cancel_ = new QPushButton("C&ancel", this);
    cancel_->setObjectName("BitBtn2");
    connect(confirm_, &QPushButton::clicked, this, &TfmVar::BitBtn1Click);
    connect(confirmSave_, &QPushButton::clicked, this, &TfmVar::BitBtn3Click);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {confirm_, confirmSave_, cancel_}) {
        button->setMinimumHeight(48);
        button->setMinimumWidth(110);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
}

// Creates the controls of the three pages once; the window is reused, so nothing here may depend
// on a particular channel. The object names given here are used by Control and enterPressed.
void TfmVar::buildPages() {
    std::array<QWidget*, 3> pages{};
    std::array<QGridLayout*, 3> grids{};
    for (int p = 0; p < 3; ++p) {
        pages[p] = new QWidget(pages_);
        grids[p] = new QGridLayout(pages[p]);
        pages_->addTab(pages[p], QString());
    }
    // Appends a label, a control and an optional hint below what the page's grid already holds, so
    // the order of the calls is the order on the page. A grid without items already counts one
    // row, which leaves row 0 free for controls placed by hand, such as area_.
    auto addRow = [&grids](int page, QWidget* label, QWidget* control, const QString& hint = QString()) {
        const int row = grids[page]->rowCount();
        grids[page]->addWidget(label, row, 0);
        grids[page]->addWidget(control, row, 1);
        if (hint.isEmpty()) return;
        auto* hintLabel = new QLabel(hint, control->parentWidget());
        hintLabel->setObjectName(control->objectName() + "Hint");
        grids[page]->addWidget(hintLabel, row, 2);
    };
    auto memo = [this](QWidget* page, const char* name, int height) {
        auto* edit = new QPlainTextEdit(page);
        edit->setObjectName(name);
        edit->setFixedHeight(height);
        // Double clicks in a text area arrive at its viewport while key events arrive at the
        // widget itself, so the filter has to sit on both.
        edit->viewport()->installEventFilter(this);
        edit->installEventFilter(this);
        return edit;
    };
    nameLabel_ = new QLabel(pages[0]);
    name_ = memo(pages[0], "Name", 44);
    addRow(0, nameLabel_, name_, CapacityHint(160));
    note_ = memo(pages[0], "Note", 44);
    addRow(0, new QLabel(LabelText(279), pages[0]), note_, CapacityHint(63));
    connect(note_, &QPlainTextEdit::textChanged, this, [this] { NoteChange(); });
    // The address help beside the address.
    help_ = new QPlainTextEdit(pages[0]);
    help_->setObjectName("S73");
    help_->setReadOnly(true);
    help_->setFixedWidth(150);
    helpDecoration_ = {new QLabel("----", pages[0]), new QLabel("->", pages[0])};
    helpDecoration_[0]->setObjectName("S71");
    helpDecoration_[1]->setObjectName("S72");
    grids[0]->addWidget(helpDecoration_[0], 0, 3);
    grids[0]->addWidget(helpDecoration_[1], 1, 3);
    // The span over rows 0 to 15 raises the row count of the grid to 16, so the expressions and
    // the rows added after them start at row 16, below the help.
    grids[0]->addWidget(help_, 0, 4, 16, 1);
    expressions_ = memo(pages[0], "txtExpressions", 44);
    addRow(0, new QLabel(LabelText(740), pages[0]), expressions_, "<=255chars");

    style_ = MakeCombo(pages[0], "Stylea",
                       ToList(std::vector<std::string>(kChannelStyleItems.begin(), kChannelStyleItems.end())),
                       true);
    plcBit_ = MakeCombo(pages[0], "PLCBit", ToList(PlcBitItems()), false);
    statistic_ = MakeCombo(pages[0], "ComboBox1", {"0:Raw", "1:Integral", "2:Average"}, false);
    const char* const statistics[] = {"0:Raw", "1:Integral", "2:Average"};
    for (int i = 0; i < 3; ++i)
        captions_.add([this, i](const QString& caption) { statistic_->setItemText(i, caption); },
                      kChannelEditorCaptions, i, statistics[i]);
    area_ = MakeCombo(pages[2], "Area", ToList(AreaItems()), true);
    jOp_ = MakeCombo(pages[2], "jOp", {">", "<", "=", ">=", "<=", "<>"}, false);
    reverse_ = MakeCombo(pages[2], "Reverse", {"0:None", "1:Reverse"}, false);
    syn_ = MakeCombo(pages[2], "Syn", {"0:None", "1:Syn"}, false);
    // Connected before the general handler below, and Qt calls slots in the order of connection.
    // The length has therefore followed the new type by the time that handler refreshes the help
    // and checks the address.
    connect(style_, &QComboBox::currentTextChanged, this, &TfmVar::followTypeLength);
    for (QComboBox* combo : {style_, plcBit_, statistic_})
        connect(combo, &QComboBox::currentTextChanged, this, [this] {
            S73Refresh();
            NoteChange();
        });
    // Capacities of the symbol (45) and the unit (12), taken in the order in which the loop meets
    // the two fields. Swapping their entries in kEdits would swap the hints.
    const int capacities[] = {45, 12};
    int capacityIndex = 0;
    for (const TEditSpec& spec : kEdits) {
        auto* edit = new QLineEdit(pages[spec.Page]);
        edit->setObjectName(spec.Name);
        edit->installEventFilter(this);
        // This list is what ShowFields and FieldsFromControls walk, so an edit left out of it
        // would neither show the record nor be stored.
        edits_.emplace_back(spec.Field, edit);
        QString hint;
        if (spec.Field == &TChannelFields::Symbol || spec.Field == &TChannelFields::Unit)
            hint = CapacityHint(capacities[capacityIndex++]);
        if (spec.Field == &TChannelFields::Length) hint = "<=48 for string";
        if (spec.Field == &TChannelFields::Dec || spec.Field == &TChannelFields::Rate)
            hint = RangeHint(spec.Field);
        if (spec.Field == &TChannelFields::Group) hint = CapacityHint(16);
        if (spec.Field == &TChannelFields::ModbusAdr) edit->setMaxLength(kModbusAdrWidth);
        addRow(spec.Page, new QLabel(spec.Caption(), pages[spec.Page]), edit, hint);
        // Controls that are not line edits get their rows right after the field they belong below,
        // because rows can only be appended: the type and the bit follow the factor, the statistic
        // follows the decimals.
        if (spec.Field == &TChannelFields::Factor) {
            addRow(0, new QLabel(LabelText(77), pages[0]), style_);
            addRow(0, new QLabel(LabelText(kTextPlcVariableBit), pages[0]), plcBit_);
        }
        if (spec.Field == &TChannelFields::Dec) addRow(0, new QLabel(MessageText(105), pages[0]), statistic_);
        // The two labels get their texts from S73Refresh. They span columns 1 to 3 since the
        // register ranges are wider than one field.
        if (spec.Field == &TChannelFields::ModbusAdr)
            for (QLabel*& help : modbusHelp_) {
                help = new QLabel(pages[0]);
                grids[0]->addWidget(help, grids[0]->rowCount(), 1, 1, 3);
            }
        if (spec.Field == &TChannelFields::JCH) addRow(2, new QLabel(QString(), pages[2]), jOp_);
        if (spec.Field == &TChannelFields::TCH) {
            addRow(2, new QLabel(LabelText(kTextReverse), pages[2]), reverse_);
            addRow(2, new QLabel(LabelText(kTextSyn), pages[2]), syn_);
        }
        if (spec.Field == &TChannelFields::JPort) grids[2]->addWidget(area_, 0, 3);
    }
    // The string length takes part in the check of tag names.
    for (const auto& [field, edit] : edits_)
        if (field == &TChannelFields::Length)
            connect(edit, &QLineEdit::textChanged, this, [this] { NoteChange(); });
    grids[2]->addWidget(new QLabel(LabelText(482), pages[2]), 0, 2);

    // The bit boxes with their sums.
    // Their captions are lines of one table entry: the group flags', the alarms', the operations'.
    int captionLine = 0;
    // Lays out one set of boxes in columns of four, under a row with the title and two read-only
    // sums. Bit 6, for example, goes to row top + 1 + 2 and column 1 + 1. The array and the two
    // edits are passed by reference, so the members are filled here.
    auto boxes = [this, &captionLine](QWidget* page, QGridLayout* grid, const char* prefix,
                                      const char* const* captions, auto& array, QLineEdit*& hex,
                                      QLineEdit*& sum, const QString& title) {
        const int top = grid->rowCount();
        grid->addWidget(new QLabel(title, page), top, 0);
        for (size_t k = 0; k < array.size(); ++k) {
            array[k] = new QCheckBox(page);
            captions_.add([box = array[k]](const QString& caption) { box->setText(caption); },
                          kBitFlagCaptions, captionLine++, captions[k]);
            array[k]->setObjectName(QString("%1%2").arg(prefix).arg(k));
            grid->addWidget(array[k], top + 1 + static_cast<int>(k % 4), 1 + static_cast<int>(k / 4));
            // The signal is clicked and not toggled, so the sums are refreshed on a user's click
            // but not once per box while ShowBits sets them.
            connect(array[k], &QCheckBox::clicked, this, [this] { refreshBitSums(); });
        }
        hex = new QLineEdit(page);
        sum = new QLineEdit(page);
        for (QLineEdit* edit : {hex, sum}) edit->setReadOnly(true);
        grid->addWidget(hex, top, 1);
        grid->addWidget(sum, top, 2);
    };
    boxes(pages[0], grids[0], "CheckBox", kGroupCaptions, groupBoxes_, groupHex_, groupSum_,
          LabelText(kTextGroupFlag));
    groupHex_->setObjectName("txtGFlag");
    groupSum_->setObjectName("txtGFlag1");
    boxes(pages[1], grids[1], "AlarmCheckBox", kAlarmCaptions, alarmBoxes_, alarmHex_, alarmSum_,
          LabelText(78));
    alarmHex_->setObjectName("txtAlarm");
    alarmSum_->setObjectName("txtAlarm1");
    boxes(pages[1], grids[1], "OprCheckBox", kOprCaptions, oprBoxes_, oprHex_, oprSum_, LabelText(444));
    oprHex_->setObjectName("txtOpr");
    oprSum_->setObjectName("txtOpr1");
    // The two sums are read-only but can hold the focus; with the filter, Enter in them is handled
    // by enterPressed like in the fields around them.
    for (QLineEdit* edit : {alarmSum_, oprSum_}) edit->installEventFilter(this);
}

// Captions are replaced first, then the help, whose Modbus lines come from the same translated
// table. The null checks cover an event that arrives before the controls read by S73Refresh have
// been created.
void TfmVar::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    captions_.apply();
    const bool helpShown =
        style_ != nullptr && help_ != nullptr && modbusHelp_[0] != nullptr && modbusHelp_[1] != nullptr;
    if (helpShown) S73Refresh();
}

// Searches by object name at any depth and gives null when nothing has that name. Callers that use
// the result directly rely on the names set in buildPages.
QWidget* TfmVar::Control(const QString& name) const {
    return findChild<QWidget*>(name);
}

// Finds the control to mark for a refused field: the combo box for the area, otherwise the line
// edit from edits_. Null for fields without either, such as the name or the type.
QWidget* TfmVar::FieldControl(std::string TChannelFields::*field) const {
    if (field == &TChannelFields::Area) return area_;
    for (const auto& [member, edit] : edits_)
        if (member == field) return edit;
    return nullptr;
}

// Must be called before the window is shown. The tree's generation is kept with the node pointer,
// so that refreshNode can tell that the tree has been rebuilt since and leave the old pointer
// alone.
void TfmVar::SetChannelNode(TSignalTree* tree, TTreeNode* node) {
    tree_ = tree;
    node_ = node;
    nodeGeneration_ = tree != nullptr ? tree->Generation : 0;
}

// The window is kept and reused, so loading happens at showing and not in the constructor.
void TfmVar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Both pointers are cleared before anything can return early: a null record or connection is how
// confirm knows that there is nothing to store, and it then closes the window as cancelled.
void TfmVar::FormShow() {
    QFont font = this->font();
    font.setPointSize(UiCharset == 1 ? 9 : 10);
    setFont(font);
    saveAll_ = false;
    connection_ = nullptr;
    record_ = nullptr;
    // The captions, whether or not the node is still there: the form's by the message rule, the others in
    // the current language.
    setWindowTitle(Q(MessageBoxText(LangSection::Label, kCaptionKey)));
    for (int p = 0; p < 3; ++p) pages_->setTabText(p, LabelText(85 + p));
    confirm_->setText(Q(LangText(LangSection::Confirm)));
    cancel_->setText(Q(LangText(LangSection::Cancel)));
    confirmSave_->setText(LabelText(794) + "\n" + LabelText(793) + "\nConfig.csv");
    if (node_ == nullptr || node_->Parent == nullptr || node_->Parent->Parent == nullptr ||
        (tree_ != nullptr && tree_->Generation != nodeGeneration_))
        return;
    // The channel's parent is its connection and the parent of that is the connection group, whose
    // image index serves as the row in the lookup. The channel number is read from the node's own
    // text, which must therefore keep its colon-separated form.
    const int row = node_->Parent->Parent->ImageIndex;
    const int index = ConnectionIndexOfNode(node_->Parent);  // by place: numbers may repeat
    channel_ = SafeStrToInt(GetDelimitedField(node_->Text, 1, ":"));
    if (!GetChannelRecord(row, index, channel_, &record_, &connection_)) {
        record_ = nullptr;
        connection_ = nullptr;
        return;
    }
    connectionKind_ = connection_->Kind;
    // While this is set, followTypeLength does nothing, so showing the record's type cannot
    // replace the record's own length.
    showingRecord_ = true;
    ShowFields(ChannelFieldsFromRecord(*record_));
    showingRecord_ = false;
    // Read back from the controls instead of keeping the fields built from the record, since a
    // control may alter a text; the Modbus address, for one, is cut to 7 characters. Comparing
    // with this copy at confirmation finds just what the user changed.
    shown_ = FieldsFromControls();
    const bool help = ShowsAddressHelp(connectionKind_);
    help_->setVisible(help);
    for (QLabel* label : helpDecoration_) label->setVisible(help);
    // Needed here because ShowFields blocks the signals that would otherwise refresh the help and
    // check the address.
    S73Refresh();
    NoteChange();
    nameLabel_->setText(Q(NameColumnCaption(connectionKind_, true)));
    // The window keeps the page used last, so the focus goes to the first field of the page in
    // view; on the third page it goes to the confirm button.
    QWidget* focus = pages_->currentIndex() == 0   ? static_cast<QWidget*>(name_)
                     : pages_->currentIndex() == 1 ? Control("HHa")
                                                   : confirm_;
    focus->setFocus();
}

// Signals of the address, the line edits and the three combo boxes are blocked while they are
// filled. Otherwise the address would be checked against a mixture of the previous and the new
// channel.
void TfmVar::ShowFields(const TChannelFields& f) {
    name_->setPlainText(Q(f.Name));
    {
        const QSignalBlocker quiet(note_);
        note_->setPlainText(Q(f.Note));
    }
    expressions_->setPlainText(Q(f.Expressions));
    for (const auto& [field, edit] : edits_) {
        const QSignalBlocker quiet(edit);
        edit->setText(Q(f.*field));
    }
    {
        const QSignalBlocker quietStyle(style_), quietBit(plcBit_), quietStatistic(statistic_);
        style_->setEditText(Q(f.Style));
        plcBit_->setCurrentIndex(f.PlcBitIndex);
        statistic_->setCurrentIndex(f.StatisticIndex);
    }
    area_->setEditText(Q(f.Area));
    jOp_->setCurrentIndex(f.JOpIndex);
    reverse_->setCurrentIndex(f.ReverseIndex);
    syn_->setCurrentIndex(f.SynIndex);
    ShowBits(groupBoxes_, f.GroupBits);
    ShowBits(alarmBoxes_, f.AlarmBits);
    ShowBits(oprBoxes_, f.OprBits);
    refreshBitSums();
}

// The counterpart of ShowFields; a new control needs a line in both. The casts lose nothing, as 16
// boxes fit the 16-bit group flags and 8 boxes fit each of the 8-bit sets.
TChannelFields TfmVar::FieldsFromControls() const {
    TChannelFields f;
    f.Name = B(name_->toPlainText());
    f.Note = B(note_->toPlainText());
    f.Expressions = B(expressions_->toPlainText());
    for (const auto& [field, edit] : edits_) f.*field = B(edit->text());
    f.Style = B(ListEntryText(style_));
    f.PlcBitIndex = plcBit_->currentIndex();
    f.StatisticIndex = statistic_->currentIndex();
    f.Area = B(ListEntryText(area_));
    f.JOpIndex = jOp_->currentIndex();
    f.ReverseIndex = reverse_->currentIndex();
    f.SynIndex = syn_->currentIndex();
    f.GroupBits = static_cast<uint16_t>(BitSum(groupBoxes_));
    f.AlarmBits = static_cast<uint8_t>(BitSum(alarmBoxes_));
    f.OprBits = static_cast<uint8_t>(BitSum(oprBoxes_));
    return f;
}

// Shows each set in hexadecimal and in decimal. With group boxes 0 and 4 ticked the sum is 1 + 16
// = 17, shown as "0x0011" and "17".
void TfmVar::refreshBitSums() {
    const unsigned group = BitSum(groupBoxes_), alarm = BitSum(alarmBoxes_), opr = BitSum(oprBoxes_);
    groupHex_->setText(QString::fromLatin1(HexBitsText(group, 4).c_str()));
    groupSum_->setText(QString::number(group));
    alarmHex_->setText(QString::fromLatin1(HexBitsText(alarm, 2).c_str()));
    alarmSum_->setText(QString::number(alarm));
    oprHex_->setText(QString::fromLatin1(HexBitsText(opr, 2).c_str()));
    oprSum_->setText(QString::number(opr));
}

// Compares with the type and length shown at the start, not with the last pick, so returning to
// the original type brings its original length back. A type for which no length is proposed leaves
// the field as typed. Setting the text also runs NoteChange through the edit's signal.
void TfmVar::followTypeLength(const QString& style) {
    if (showingRecord_) return;
    const std::optional<std::string> length =
        LengthFollowingType(style.toLatin1().toStdString(), shown_.Style, shown_.Length);
    if (!length) return;
    for (const auto& [field, edit] : edits_)
        if (field == &TChannelFields::Length) edit->setText(QString::fromLatin1(length->c_str()));
}

// ChannelAddressPasses returns true as well for a connection kind that has no check, so `checked`
// decides whether the result may colour the address.
bool TfmVar::NoteChange() {
    bool checked = false;
    const bool passes = ChannelAddressPasses(connectionKind_, FieldsFromControls(), &checked);
    if (checked) {
        QPalette palette = note_->palette();
        palette.setColor(QPalette::Base, passes ? kAddressPasses : kAddressFails);
        note_->setPalette(palette);
    }
    return passes;
}

// Each help line gets its own line end, so an empty string from AddressHelpLines becomes a blank
// line and keeps the groups apart.
void TfmVar::S73Refresh() {
    const std::string style = B(ListEntryText(style_));
    QString lines;
    for (const std::string& line : AddressHelpLines(connectionKind_, style))
        lines += QString::fromLatin1(line.c_str()) + "\n";
    help_->setPlainText(lines);
    // The register ranges of a bit, or of a word, are lines 3 and 4, or 5 and 6, of the window's entry.
    const std::array<std::string, 2> modbus = ModbusHelpLines(style);
    const int firstLine = style == "BIT" ? 3 : 5;
    for (size_t k = 0; k < modbus.size(); ++k)
        modbusHelp_[k]->setText(
            TableCaptionLine(kChannelEditorCaptions, firstLine + static_cast<int>(k), modbus[k].c_str()));
}

// Numbers are checked first, then the address; either refusal leaves the window open and the
// record as it was. Returns true once the record is written, and the caller then closes the
// window.
bool TfmVar::confirm() {
    if (record_ == nullptr || connection_ == nullptr) {
        reject();
        return false;
    }
    TChannelFields fields = FieldsFromControls();
    // Supplies the name for the refusal message from the caption in the current language, trimmed.
    // A field without a caption here gets an empty name.
    const auto label = [](std::string TChannelFields::*field) {
        if (field == &TChannelFields::Area) return B(LabelText(482).trimmed());
        for (const TEditSpec& spec : kEdits)
            if (spec.Field == field) return B(spec.Caption().trimmed());
        return std::string();
    };
    const TChannelFieldRefusal wrong = ChannelFieldRefusal(fields, label, &shown_);
    if (wrong.Field != nullptr) {
        ShowFieldRefusal(this, FieldControl(wrong.Field), wrong.Message);
        return false;
    }
    // May change `fields` even when it returns false, because the address is upper-cased before
    // the check for some connection kinds. The address is therefore written back to the control in
    // that case too.
    if (!ConfirmChannelFields(connectionKind_, fields, *record_, &shown_)) {
        // The failing address stays in view, marked, with everything the user typed.
        note_->setPlainText(Q(fields.Note));
        note_->setFocus();
        return false;
    }
    // Shows what was really stored, since storing can adjust the fields, for instance a string's
    // length.
    ShowFields(fields);
    refreshNode();
    if (DataSourceMode != kDataSourceSideBySide) FinishConnectionEdit();
    return true;
}

void TfmVar::BitBtn1Click() {
    if (!confirm()) return;
    saveAll_ = false;
    accept();
}

// Differs from the plain confirmation just in the flag. It is set before accept, because
// EditChannel reads it through SaveAll as soon as exec returns.
void TfmVar::BitBtn3Click() {
    if (!confirm()) return;
    saveAll_ = true;
    accept();
}

// Without a tree only the node's text and state are renewed; with one, the whole node is rebuilt.
// Nothing is done when the generation has moved on, as node_ may then point to a node that is
// gone.
void TfmVar::refreshNode() {
    if (node_ == nullptr || (tree_ != nullptr && tree_->Generation != nodeGeneration_)) return;
    if (tree_ == nullptr) {
        node_->Text = ChannelNodeText(channel_, *record_);
        node_->StateIndex = ChannelStateIndex(*record_);
        return;
    }
    RebuildChannelNode(tree_, node_, channel_, *record_);
}

// The address is set before the type. If the type changes, its signal repeats the check with both
// new values, and the length follows it; if it stays the same, the check run for the address was
// already complete. Cancelling the operand dialog changes neither.
void TfmVar::NoteDblClick() {
    if (!OpensS7Operands(connectionKind_)) return;
    std::string notation, type;
    if (!EditS7Operand(this, static_cast<uint8_t>(connectionKind_), TrimText(B(note_->toPlainText())),
                       B(ListEntryText(style_)), notation, type))
        return;
    note_->setPlainText(Q(notation));
    style_->setEditText(Q(type));
}

// The editor works on a local copy, which goes back to the control only when it returns true. The
// window is brought to the front afterwards in both cases.
void TfmVar::txtExpressionsDblClick() {
    if (!expressionEditor()) return;
    std::string expression = B(expressions_->toPlainText());
    if (expressionEditor()(this, expression, B(name_->toPlainText())))
        expressions_->setPlainText(Q(expression));
    raise();
    activateWindow();
}

// Moves the focus along the path a user fills in, skipping fields that do not matter for the type:
// from the expressions a BIT channel goes straight to the confirm button. The name is taken once
// at the start, so a focus change in one branch does not set off the next. Controls named in no
// branch ignore Enter.
void TfmVar::enterPressed(QObject* control) {
    const QString name = control->objectName();
    const QString style = ListEntryText(style_);
    // The field's normal form, where the field holds what it shows (a text it cannot hold stays for Ok).
    auto reformat = [this, &style](const char* editName) {
        auto* edit = static_cast<QLineEdit*>(Control(editName));
        for (const TEditSpec& spec : kEdits)
            if (spec.Name == QLatin1String(editName))
                edit->setText(Q(ChannelEnterText(spec.Field, B(edit->text()), B(style))));
    };
    if (name == "Name") note_->setFocus();
    if (name == "Note") Control("QOR_symbol")->setFocus();
    if (name == "txtExpressions")
        (style == "BIT" ? static_cast<QWidget*>(confirm_) : Control("unita"))->setFocus();
    if (name == "unita" && style != "BIT")
        Control(IsStringStyleText(style) ? "StrLena" : "Offseta")->setFocus();
    if (name == "Offseta") {
        reformat("Offseta");
        Control("Factora")->setFocus();
    }
    if (name == "Factora") {
        reformat("Factora");
        (Control("StrLena")->isEnabled() ? Control("StrLena") : static_cast<QWidget*>(confirm_))->setFocus();
    }
    // Each entry holds the controls it serves, then the field brought to its normal form and the
    // one that gets the focus, with null for the confirm button. Enter in HIa, for example,
    // reformats HIa and moves on to LOa.
    const std::pair<QStringList, std::pair<const char*, const char*>> limits[] = {
        {{"HHa", "txtMax", "txtMin"}, {"HHa", "HIa"}},
        {{"HIa"}, {"HIa", "LOa"}},
        {{"LOa"}, {"LOa", "LLa"}},
        {{"LLa", "txtTrendSecond", "txtspotCheck"}, {"LLa", nullptr}}};
    for (const auto& [controls, action] : limits)
        if (controls.contains(name)) {
            reformat(action.first);
            (action.second != nullptr ? Control(action.second) : static_cast<QWidget*>(confirm_))->setFocus();
        }
    // Fields from which Enter ends the input: the length is brought to its normal form and the
    // confirm button gets the focus.
    static const QStringList kLengthGroup = {
        "StrLena",  "Edit1",    "txtRate",  "txtModbusAdr", "txtTableName", "txtTableNote", "txtCodeA",
        "txtNameA", "txtCodeB", "txtNameB", "txtCodeC",     "txtNameC",     "txtid",        "txtAlarm1",
        "txtOpr1",  "jPort",    "jCH",      "jValue",       "vPort",        "vCH",          "tPort",
        "tCH",      "sHead",    "sTail",    "mHead",        "mTail"};
    if (kLengthGroup.contains(name)) {
        reformat("StrLena");
        confirm_->setFocus();
    }
}

// Double clicks on the address and the expressions are consumed, so the text area does not also
// select a word.
bool TfmVar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == note_->viewport()) NoteDblClick();
        if (watched == expressions_->viewport()) txtExpressionsDblClick();
        if (watched == note_->viewport() || watched == expressions_->viewport()) return true;
    }
    // Acting on the release leaves the key press to the control: in a memo, Enter first inserts
    // its line break and the focus moves afterwards. Both the main Enter key and the one on the
    // number pad count.
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) enterPressed(watched);
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the record was stored. `saveAll` is optional; it is cleared before the first
// return, so a null node or a cancelled window leaves it false.
bool EditChannel(QWidget* owner, TSignalTree* tree, TTreeNode* node, bool* saveAll) {
    if (saveAll != nullptr) *saveAll = false;
    if (node == nullptr) return false;
    // Done before SetChannelNode, which then notes the generation the tree has after the
    // expansion.
    if (tree != nullptr) ExpandChannelNode(tree, node, tree->GroupFlag, tree->GroupKind);
    // An earlier window is looked for among the owner's direct children and used again, which also
    // keeps the page selected last. Without an owner a new one is created each time.
    auto* dialog =
        owner != nullptr ? owner->findChild<TfmVar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (dialog == nullptr) dialog = new TfmVar(owner);
    dialog->SetChannelNode(tree, node);
    const bool stored = dialog->exec() == QDialog::Accepted;
    if (saveAll != nullptr) *saveAll = stored && dialog->SaveAll();
    return stored;
}

}  // namespace qor
