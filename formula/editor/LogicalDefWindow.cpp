/*
 * Builds and runs the editor dialog for logical signals, with the trees from which logicals, input
 * channels and functions are picked. Tables of names and member pointers drive creating, placing,
 * reading and filling the controls, and Fields and SetFields carry the contents between the
 * widgets and a TLogicalDefFields. Loading, New, Save and Delete keep two values in step: the
 * fields as last shown and the number of the logical they came from, by which Save tells an
 * untouched value from a typed one. The expression check merely records a colour, which a timer
 * paints. One window serves both the full editor and the editing of a single expression, so the
 * mode has to be set before it is shown.
 */
#include "formula/editor/LogicalDefWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/panel/PanelDrop.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/PanelHooks.h"
#include "formula/LogicalCurves.h"
#include "formula/editor/ExpressionComposer.h"
#include "formula/editor/FunctionHelp.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "platform/CodePage.h"
#include "platform/DataItems.h"
#include "platform/ListEntries.h"
#include "platform/MenuSkin.h"
#include "signals/PickedSignals.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeModel.h"
#include "signals/TreeMouse.h"

namespace qor {

// White stands for an expression that passes and yellow for one that does not. Being static, it
// outlives a closed window, and ExpressionSaveClick decides by it after a fresh check.
QColor TFormLogicalDef::ExprStateColor = Qt::white;
// Optional callback, run as the last step of AddToTrend once the panel is refreshed; left empty,
// it is skipped.
std::function<void()> LogicalAreaAdded;

namespace {

// The least size of the window: showEvent enlarges it where the layout's minimum is bigger.
constexpr int kWindowWidth = 1093;
constexpr int kWindowHeight = 606;
constexpr int kLogicalsTreeWidth = 236;
constexpr int kLogicalsRootKey = 1162;   // Label "Logicals", the root of the defined logicals
constexpr int kFunctionsRootKey = 1163;  // Label "All", the root of the functions
constexpr int kInputTreeWidth = 373;
constexpr int kFunctionTreeWidth = 201;
constexpr int kBlinkMs = 700;
// State image of the property lines, a different one from the images 3, 4 and 9 that
// LogicalStateImage gives the logicals themselves.
constexpr int kPropertyLineImage = 5;
constexpr int kDeleteQuestionKey = 869;     // Label: "Delete the logical signal "
constexpr int kReferencesWarningKey = 870;  // Label: other expressions refer to it
constexpr int kPassSelectorWarningKey = 1197;  // Label: pass selectors that take the next logical
constexpr int kSystemInformationMessage = 0;

// Label keys of the captions that follow the language.
struct TCaption {
    // The key in captionLabels_, which starts with "lbl" even where the layout tables give the
    // bare name: "FFS" there is "lblFFS" here.
    const char* Control;
    LangSection Section;
    int Key;
};
// clang-format off
const TCaption kCaptions[] = {
    {"lblExpr", LangSection::Label, 8},         {"lblName", LangSection::Label, 9},
    {"lblNote", LangSection::Label, 10},        {"lblUnit", LangSection::Label, 11},
    {"lblTBase", LangSection::Label, 12},       {"lblMs", LangSection::Label, 13},
    {"lblAlarm", LangSection::Label, 14},       {"lblHH", LangSection::Label, 15},
    {"lblHI", LangSection::Label, 16},          {"lblLO", LangSection::Label, 17},
    {"lblLL", LangSection::Label, 18},          {"lblLogicals", LangSection::Label, 19},
    {"lblInput", LangSection::Label, 20},       {"lblFunctions", LangSection::Label, 21},
    {"lblOpr", LangSection::Label, 444},        {"lblStyle", LangSection::Label, 77},
    {"lblLen", LangSection::Label, 74},
    // The labels named after their field or Logicals.ini key ("lbl" and the name).
    {"lblFFS", LangSection::Label, 915},        {"lblGroup", LangSection::Label, 502},
    {"lblGFlag", LangSection::Label, 901},      {"lblMax", LangSection::Label, 681},
    {"lblMin", LangSection::Label, 682},        {"lblReverse", LangSection::Label, 863},
    {"lblSyn", LangSection::Label, 902},        {"lblHead(s)", LangSection::Label, 903},
    {"lblTail(s)", LangSection::Label, 904},    {"lblHead(m)", LangSection::Label, 905},
    {"lblTail(m)", LangSection::Label, 906},    {"lblDec", LangSection::Label, 907},
    {"lblDataFileNo", LangSection::Label, 908}, {"lblArea", LangSection::Label, 482},
    {"lblPort", LangSection::Label, 699},       {"lblCH", LangSection::Label, 909},
    {"lbljOp", LangSection::Label, 910},        {"lblValue", LangSection::Label, 911},
    {"lbljudge", LangSection::Label, 912},      {"lblvelocity", LangSection::Label, 913},
    {"lbltarget", LangSection::Label, 914},
};
// clang-format on

// The editor's texts are those of the chosen language whatever the system's own: every language of the
// table shows at the widget edge.
QString Caption(LangSection section, int key) {
    return toQString(LangText(CurrentLang, section, key), CurrentLang, UiCharset);
}

// Together with FromModel this is the way between stored text and widget text. Both use the same
// language and charset, which the comparison of read-back fields with shown_ depends on.
QString ModelText(const std::string& text) {
    return toQString(text, CurrentLang, UiCharset);
}

std::string FromModel(const QString& text) {
    return fromQString(text, CurrentLang, UiCharset);
}

QString BoxText(LangSection section, int key) {
    return toQString(LangText(CurrentLang, section, key), CurrentLang, UiCharset);
}

// The text edits of the field column: object name, member.
struct TTextField {
    // Serves as Qt object name and as key in controls_, so it must match the name used in the
    // layout tables.
    const char* Name;
    std::string TLogicalDefFields::*Member;
};
// One entry here gives a field its edit, its reading in Fields and its filling in SetFields. Its
// place in the window comes from kFieldRows or kReferenceRows, so a new field needs an entry there
// too.
const TTextField kTextFields[] = {
    {"txtName", &TLogicalDefFields::Name},    {"txtNote", &TLogicalDefFields::Note},
    {"txtUnit", &TLogicalDefFields::Unit},    {"txtLen", &TLogicalDefFields::Len},
    {"txtFFS", &TLogicalDefFields::FFS},      {"txtTBase", &TLogicalDefFields::TBase},
    {"txtGroup", &TLogicalDefFields::Group},  {"txtGFlag", &TLogicalDefFields::GFlag},
    {"txtHH", &TLogicalDefFields::HH},        {"txtHI", &TLogicalDefFields::HI},
    {"txtLO", &TLogicalDefFields::LO},        {"txtLL", &TLogicalDefFields::LL},
    {"txtMax", &TLogicalDefFields::Max},      {"txtMin", &TLogicalDefFields::Min},
    {"txtHead_s", &TLogicalDefFields::HeadS}, {"txttail_s", &TLogicalDefFields::TailS},
    {"txtHead_m", &TLogicalDefFields::HeadM}, {"txttail_m", &TLogicalDefFields::TailM},
    {"txtDec", &TLogicalDefFields::Dec},      {"txtDataFileNo", &TLogicalDefFields::DataFileNo},
    {"txtArea", &TLogicalDefFields::Area},    {"txtjPort", &TLogicalDefFields::JPort},
    {"txtjCH", &TLogicalDefFields::JCH},      {"txtjValue", &TLogicalDefFields::JValue},
    {"txtvPort", &TLogicalDefFields::VPort},  {"txtvCH", &TLogicalDefFields::VCH},
    {"txttPort", &TLogicalDefFields::TPort},  {"txttCH", &TLogicalDefFields::TCH},
};

// The combo boxes: object name, items, member, and the Label keys of the items as shown (none for the
// operators). The fields keep the item's index: Save writes the English item whatever language shows.
struct TComboField {
    const char* Name;
    // The order is significant, as the stored value is the position in this list.
    std::vector<const char*> Items;
    int TLogicalDefFields::*Member;
    // Matched to the items by position. An empty list leaves the items as they are, which suits
    // the operators.
    std::vector<int> ShownKeys;
};
const std::vector<TComboField>& ComboFields() {
    static const std::vector<TComboField> fields = {
        {"txtOpr", {kOprItems.begin(), kOprItems.end()}, &TLogicalDefFields::Opr, {916, 917, 1001}},
        {"txtAlarm", {kAlarmItems.begin(), kAlarmItems.end()}, &TLogicalDefFields::Alarm, {916, 1002, 1003}},
        {"Reverse", {kReverseItems.begin(), kReverseItems.end()}, &TLogicalDefFields::Reverse, {1004, 1005}},
        {"Syn", {kSynItems.begin(), kSynItems.end()}, &TLogicalDefFields::Syn, {1004, 1006}},
        {"jOp", {kJudgeOpItems.begin(), kJudgeOpItems.end()}, &TLogicalDefFields::JOp, {}},
    };
    return fields;
}

// The rows of the field column (label, control); an empty control leaves the cell to the label.
using TFieldPair = std::pair<const char*, const char*>;
// Two pairs share a row as label, control, label, control. The empty pair after "txtArea" places
// nothing, but it makes the row count as two pairs, so that edit keeps one column instead of
// stretching over four. "Reverse" and "Syn" name both a label and a control; fieldLabel keeps the
// two apart by its prefix.
const std::vector<std::vector<TFieldPair>> kFieldRows = {
    {{"lblName", "txtName"}},
    {{"lblNote", "txtNote"}},
    {{"lblUnit", "txtUnit"}},
    {{"lblStyle", "txtStyle"}, {"lblLen", "txtLen"}},
    {{"lblOpr", "txtOpr"}},
    {{"lblAlarm", "txtAlarm"}},
    {{"FFS", "txtFFS"}},
    {{"lblTBase", "txtTBase"}, {"lblMs", ""}},
    {{"Group", "txtGroup"}, {"GFlag", "txtGFlag"}},
    {{"lblHH", "txtHH"}, {"lblHI", "txtHI"}},
    {{"lblLO", "txtLO"}, {"lblLL", "txtLL"}},
    {{"Max", "txtMax"}, {"Min", "txtMin"}},
    {{"Reverse", "Reverse"}, {"Syn", "Syn"}},
    {{"Head(s)", "txtHead_s"}, {"Tail(s)", "txttail_s"}},
    {{"Head(m)", "txtHead_m"}, {"Tail(m)", "txttail_m"}},
    {{"Dec", "txtDec"}, {"DataFileNo", "txtDataFileNo"}},
    {{"Area", "txtArea"}, {"", ""}},
};
// The controls stand in the order of the heads Port, CH, jOp and Value. A null may stand only at
// the end of a row: nulls take no column, so one in the middle would shift the controls after it
// under the wrong head.
const std::pair<const char*, std::array<const char*, 4>> kReferenceRows[] = {
    {"judge", {"txtjPort", "txtjCH", "jOp", "txtjValue"}},
    {"velocity", {"txtvPort", "txtvCH", nullptr, nullptr}},
    {"target", {"txttPort", "txttCH", nullptr, nullptr}},
};
constexpr int kLengthHintKey = 1060;  // "<= %1 char"
constexpr int kDeviceKey = 1061;      // "Device", group kind 0
constexpr int kBitKey = 824;          // "Bit"
// The numbers go into the tooltip text alone: "txtName" shows its hint with 160 in place of %1. No
// edit takes a length limit from this table.
const std::pair<const char*, int> kLengthHints[] = {
    {"txtName", 160}, {"txtNote", 63}, {"txtUnit", 12}, {"txtFFS", 45}, {"txtGroup", 16}};

// Shown in the full mode only.
const char* const kFullModeOnly[] = {
    "lblNote", "txtNote", "lblUnit", "txtUnit",   "lblTBase",    "txtTBase", "lblMs",  "lblAlarm", "txtAlarm",
    "lblHH",   "txtHH",   "lblHI",   "txtHI",     "lblLO",       "txtLO",    "lblLL",  "txtLL",    "lblMax",
    "txtMax",  "lblMin",  "txtMin",  "TreeView2", "lblLogicals", "Button2",  "Button3"};

// The entries of the function tree: words of the formula language, the same in every language.
void addFunctionEntries(QTreeWidgetItem* root) {
    // The order of LogicalFunctionNames is the unsorted order that SortFunctions(false) brings
    // back.
    for (const std::string& name : LogicalFunctionNames())
        MarkItemAsData(*new QTreeWidgetItem(root, {QString::fromLatin1(name.c_str())}));
}

// The hint of the group flags: one line for each of the 16 bits, the first five with the group kind they
// stand for ("Bit0: Device", ...).
QString GroupFlagHint() {
    static constexpr int kKindKeys[] = {kDeviceKey, 706, 584, 585, 586};  // Target value, Quality, ...
    QStringList lines;
    // Bit 0 gives the word for "Bit", then "0:" and the text of key 1061. Bits 5 to 15 have no
    // entry in kKindKeys and end at the colon.
    for (int bit = 0; bit <= 15; ++bit) {
        QString line = Caption(LangSection::Label, kBitKey) + QString::number(bit) + ':';
        if (bit < static_cast<int>(std::size(kKindKeys)))
            line += ' ' + Caption(LangSection::Label, kKindKeys[bit]);
        lines << line;
    }
    return lines.join('\n');
}

}  // namespace

// The controls come first because the later steps write into them. Reading Logicals.ini comes
// before filling the logicals tree, which is built from the list in memory.
TFormLogicalDef::TFormLogicalDef(QWidget* parent) : QDialog(parent) {
    setObjectName("FormLogicalDef");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kWindowWidth, kWindowHeight);
    QFont font(QStringLiteral("Arial"));
    setFont(font);
    buildControls();
    // Read back from the widgets that buildControls has just filled with the start values, so a
    // start value left alone counts as shown and not as typed.
    shown_ = Fields();
    fillFunctionTree();
    ReloadLogicalsIni();
    LogicalsToTreeView();
    inputTree_.TreeKind = 1;
    // Other code reaches the input tree through this slot; the destructor takes the pointer out
    // again.
    SignalTreeViews[kLogicalTreeSlot] = &inputTree_;
    RefreshSignalTreeView(&inputTree_, true, false, 0);
    if (PanelCommands.PlaceAreaControls) PanelCommands.PlaceAreaControls(kAreaCount);
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setInterval(kBlinkMs);
    connect(blinkTimer_, &QTimer::timeout, this, &TFormLogicalDef::BlinkTick);
    blinkTimer_->start();
    SkinWindowMenus(this, xcPopupMenu);
}

// The slot is cleared only while it still points to this window's tree, so a tree registered there
// later stays. The view loses its model here because the tree behind the model is a member and is
// destroyed before the child widgets are.
TFormLogicalDef::~TFormLogicalDef() {
    if (SignalTreeViews[kLogicalTreeSlot] == &inputTree_) SignalTreeViews[kLogicalTreeSlot] = nullptr;
    inputView_->setModel(nullptr);
}

// Null for an unknown name and also for a control of another kind: "txtStyle" is a combo box, so
// asking for it here gives null.
QLineEdit* TFormLogicalDef::Edit(const char* name) const {
    return qobject_cast<QLineEdit*>(Control(name));
}

// Null when nothing is registered under the name. Callers use the result without a check, so a
// name in the tables above must belong to a control that was built.
QWidget* TFormLogicalDef::Control(const char* name) const {
    const auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

// The raw name is the label's text until applyCaptions replaces it. Registering the label in
// controls_ as well lets applyMode hide it together with its control.
QLabel* TFormLogicalDef::fieldLabel(const char* name) {
    auto* l = new QLabel(QString::fromLatin1(name), this);
    // A label is named "lbl..." or, where it carries a field's name, found as "lbl" and that name, apart
    // from the control it stands for.
    const bool named = std::string(name).rfind("lbl", 0) == 0;
    // "Reverse" becomes "lblReverse", while "lblHH" stays as it is. Without the prefix the label
    // would replace the combo box registered as "Reverse".
    const std::string key = named ? std::string(name) : "lbl" + std::string(name);
    controls_[key] = l;
    captionLabels_[key] = l;
    return l;
}

// Creates the controls without placing them. It has to run before the grid is filled, since the
// grid looks each control up by name.
void TFormLogicalDef::buildFieldControls() {
    for (const TTextField& field : kTextFields) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(field.Name);
        controls_[field.Name] = edit;
    }
    for (const TComboField& combo : ComboFields()) {
        auto* box = new QComboBox(this);
        box->setObjectName(combo.Name);
        // The built-in texts fix the number and order of the items; applyCaptions later changes
        // the texts in place, which leaves the indexes valid.
        for (const char* item : combo.Items) box->addItem(QString::fromLatin1(item));
        controls_[combo.Name] = box;
    }
    auto* style = new QComboBox(this);
    style->setObjectName("txtStyle");
    // In an editable box setCurrentText, as SetFields calls it, can show a style that is not among
    // the items; Qt ignores such a text in a box that is not editable.
    style->setEditable(true);
    for (const char* item : kChannelStyleItems) style->addItem(QString::fromLatin1(item));
    HoldToEntries(style);
    controls_["txtStyle"] = style;
}

// Lays out four columns from left to right: fields, logicals, input signals and functions. Menu
// actions are created without a text and found again by object name, both here and in
// applyCaptions, which gives them their texts.
void TFormLogicalDef::buildControls() {
    auto* top = new QVBoxLayout(this);
    auto* exprLabel = new QLabel(this);
    captionLabels_["lblExpr"] = exprLabel;
    controls_["lblExpr"] = exprLabel;
    txtExpr_ = new QPlainTextEdit(this);
    txtExpr_->setObjectName("txtExpr");
    txtExpr_->setFixedHeight(2 * txtExpr_->fontMetrics().lineSpacing() + 12);
    controls_["txtExpr"] = txtExpr_;
    // Fires for changes made by the program as well as for typing, so an expression loaded from
    // the tree is checked too.
    connect(txtExpr_, &QPlainTextEdit::textChanged, this, &TFormLogicalDef::checkExpression);
    top->addWidget(exprLabel);
    top->addWidget(txtExpr_);

    auto* row = new QHBoxLayout;
    top->addLayout(row, 1);
    auto* fields = new QGridLayout;
    row->addLayout(fields);
    buildFieldControls();
    // The column, row by row: a label and its control in columns 0 and 1 (a lone pair spans the row),
    // a second pair in columns 2 and 3; the judge, velocity and target rows under their column heads.
    int line = 0;
    // For the row of "lblHH" and "lblHI" the labels go to columns 0 and 2 and the edits to 1 and
    // 3. A lone pair puts its control in column 1 and lets it span columns 1 to 4. The pair of
    // "lblMs" has no control and fills column 2 with the label alone.
    for (const auto& pairs : kFieldRows) {
        int column = 0;
        for (const auto& [labelName, controlName] : pairs) {
            if (labelName[0] != '\0') fields->addWidget(fieldLabel(labelName), line, column);
            if (controlName[0] != '\0')
                fields->addWidget(Control(controlName), line, column + 1, 1, pairs.size() == 1 ? 4 : 1);
            column += 2;
        }
        ++line;
    }
    // The 17 rows above took grid rows 0 to 16, so line is 17 here and the heads go there. The
    // loop below raises line before use: judge, velocity and target take rows 18 to 20, and the
    // buttons row 21.
    int column = 1;
    // The column heads of the judge, velocity and target rows ("Opr" is the judge's comparison).
    for (const char* head : {"Port", "CH", "jOp", "Value"})
        fields->addWidget(fieldLabel(head), line, column++);
    for (const auto& [labelName, controls] : kReferenceRows) {
        fields->addWidget(fieldLabel(labelName), ++line, 0);
        column = 1;
        for (const char* controlName : controls)
            if (controlName != nullptr) fields->addWidget(Control(controlName), line, column++);
    }
    // Keeps the judge value wide enough for a number such as 00000.000, though it shares its row
    // with three other controls.
    Edit("txtjValue")
        ->setMinimumWidth(Edit("txtjValue")->fontMetrics().horizontalAdvance(QStringLiteral("00000.000")));

    // The four buttons are two pairs for the two modes: Button2 and Button3 for the full editor,
    // Button4 and Button1 for a single expression. applyMode shows one pair at a time, so they can
    // share a row.
    auto* buttons = new QHBoxLayout;
    for (const char* name : {"Button2", "Button3", "Button4", "Button1"}) {
        auto* button = new QPushButton(this);
        button->setObjectName(name);
        controls_[name] = button;
        buttons->addWidget(button);
    }
    fields->addLayout(buttons, ++line, 0, 1, 5);
    // The empty row below the buttons takes up the spare height, which keeps the field rows close
    // together.
    fields->setRowStretch(line + 1, 1);
    connect(static_cast<QPushButton*>(Control("Button2")), &QPushButton::clicked, this,
            &TFormLogicalDef::NewClick);
    connect(static_cast<QPushButton*>(Control("Button3")), &QPushButton::clicked, this,
            &TFormLogicalDef::SaveClick);
    connect(static_cast<QPushButton*>(Control("Button4")), &QPushButton::clicked, this,
            &TFormLogicalDef::ExpressionNewClick);
    connect(static_cast<QPushButton*>(Control("Button1")), &QPushButton::clicked, this,
            &TFormLogicalDef::ExpressionSaveClick);

    // The logicals tree.
    auto* logicalsColumn = new QVBoxLayout;
    logicalsColumn->addWidget(fieldLabel("lblLogicals"));
    logicalsTree_ = new QTreeWidget(this);
    logicalsTree_->setObjectName("TreeView2");
    logicalsTree_->setHeaderHidden(true);
    logicalsTree_->setFixedWidth(kLogicalsTreeWidth);
    // A double click adds the logical to the trend, so it must not open or close the node as well.
    logicalsTree_->setExpandsOnDoubleClick(false);
    logicalsTree_->setContextMenuPolicy(Qt::CustomContextMenu);
    controls_["TreeView2"] = logicalsTree_;
    logicalsColumn->addWidget(logicalsTree_);
    row->addLayout(logicalsColumn);
    logicalsMenu_ = new QMenu(this);
    for (const char* name : {"Addtotrend1", "Addtotrend2", "Deletelogicalsignal1", "Collapse1"})
        logicalsMenu_->addAction(QString())->setObjectName(name);
    const auto logicalsAction = [this](const char* name) { return logicalsMenu_->findChild<QAction*>(name); };
    // "Addtotrend1" puts a reference into the expression; the entry that adds a curve is
    // "Addtotrend2".
    connect(logicalsAction("Addtotrend1"), &QAction::triggered, this, &TFormLogicalDef::AddToExpression);
    connect(logicalsAction("Addtotrend2"), &QAction::triggered, this, &TFormLogicalDef::AddToTrend);
    // Deletes the node the menu was opened on, as menuNode_ holds it, while the two entries above
    // go by the tree's current item.
    connect(logicalsAction("Deletelogicalsignal1"), &QAction::triggered, this,
            [this] { DeleteClick(menuNode_); });
    connect(logicalsAction("Collapse1"), &QAction::triggered, this, [this] {
        // Looked up before collapsing: if a property line is current, the collapse hides it, and
        // its logical becomes the current item instead. With the root current this is null and the
        // current item is left alone.
        QTreeWidgetItem* node = logicalNodeOf(logicalsTree_->currentItem());
        QTreeWidgetItem* root = logicalsTree_->topLevelItem(0);
        for (int i = 0; root != nullptr && i < root->childCount(); ++i) root->child(i)->setExpanded(false);
        if (node != nullptr) logicalsTree_->setCurrentItem(node);
    });
    // Only the left button loads the fields. A right press just makes the node current, so opening
    // the menu does not overwrite what was typed.
    connect(logicalsTree_, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* node) {
        logicalsTree_->setCurrentItem(node);
        if (QApplication::mouseButtons() & Qt::LeftButton) ExprRefresh(node);
    });
    connect(logicalsTree_, &QTreeWidget::itemDoubleClicked, this, [this] { AddToTrend(); });
    connect(logicalsTree_, &QWidget::customContextMenuRequested, this, [this, logicalsAction](QPoint p) {
        // Null for a click on the empty part of the tree. The three entries that need a logical
        // are then disabled, as they are on the root and on a property line, and the collapse
        // entry stays usable.
        menuNode_ = logicalsTree_->itemAt(p);
        if (menuNode_ != nullptr) logicalsTree_->setCurrentItem(menuNode_);
        const bool logical = menuNode_ != nullptr && menuNode_->parent() != nullptr &&
                             menuNode_->parent()->parent() == nullptr;
        for (const char* name : {"Addtotrend1", "Addtotrend2", "Deletelogicalsignal1"})
            logicalsAction(name)->setEnabled(logical);
        logicalsMenu_->popup(logicalsTree_->viewport()->mapToGlobal(p));
    });

    // The input tree: the signal tree of the configuration or the opened data files.
    auto* inputColumn = new QVBoxLayout;
    inputColumn->addWidget(fieldLabel("lblInput"));
    inputView_ = new QTreeView(this);
    inputView_->setObjectName("TreeView1");
    inputModel_ = new TSignalTreeModel(inputTree_, inputView_);
    inputView_->setModel(inputModel_);
    inputView_->setHeaderHidden(true);
    inputView_->setExpandsOnDoubleClick(false);
    inputView_->setFixedWidth(kInputTreeWidth);
    inputView_->setContextMenuPolicy(Qt::CustomContextMenu);
    controls_["TreeView1"] = inputView_;
    inputColumn->addWidget(inputView_);
    row->addLayout(inputColumn);
    // The view's state is written back to the node, because the tree's own flags are what the
    // handlers of treeRebuilt and of the collapse entry restore the view from. The flag is set
    // before ClickTree is called with the node.
    connect(inputView_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (TTreeNode* node = inputModel_->NodeOf(index)) {
            node->Expanded = true;
            ClickTree(&inputTree_, node);
        }
    });
    connect(inputView_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (TTreeNode* node = inputModel_->NodeOf(index)) node->Expanded = false;
    });
    // After a rebuild the open branches are opened again from the nodes' Expanded flags; without
    // this the view would not show the state the tree holds.
    connect(inputModel_, &TSignalTreeModel::treeRebuilt, this, [this] {
        inputTree_.ForEach([this](TTreeNode* node) {
            if (node->Expanded) inputView_->setExpanded(inputModel_->IndexOf(node), true);
        });
    });
    connect(inputView_, &QTreeView::pressed, this,
            [this](const QModelIndex& index) { inputTree_.Select(inputModel_->NodeOf(index)); });
    connect(inputView_, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { InsertInputChannel(inputModel_->NodeOf(index)); });
    inputMenu_ = new QMenu(this);
    inputMenu_->addAction(QString())->setObjectName("Collapsetree1");
    inputMenu_->addAction(QString())->setObjectName("Copy1");
    connect(inputMenu_->findChild<QAction*>("Collapsetree1"), &QAction::triggered, this, [this] {
        // The collapse is worked out on the tree; the loop then brings the view into line with the
        // resulting flags, node by node.
        CollapseToConnectionNode(&inputTree_);
        inputTree_.ForEach(
            [this](TTreeNode* node) { inputView_->setExpanded(inputModel_->IndexOf(node), node->Expanded); });
    });
    connect(inputMenu_->findChild<QAction*>("Copy1"), &QAction::triggered, this, [this] {
        if (TTreeNode* node = inputTree_.Selected())
            QApplication::clipboard()->setText(ModelText(node->Text));
    });
    connect(inputView_, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        // A click beside the nodes leaves the earlier selection in place, and the copy entry then
        // takes that node's text.
        if (TTreeNode* node = inputModel_->NodeOf(inputView_->indexAt(p))) inputTree_.Select(node);
        inputMenu_->popup(inputView_->viewport()->mapToGlobal(p));
    });

    // The function tree with its help pane.
    auto* functionColumn = new QVBoxLayout;
    functionColumn->addWidget(fieldLabel("lblFunctions"));
    functionTree_ = new QTreeWidget(this);
    functionTree_->setObjectName("TreeView3");
    functionTree_->setHeaderHidden(true);
    functionTree_->setFixedWidth(kFunctionTreeWidth);
    functionTree_->setExpandsOnDoubleClick(false);
    functionTree_->setContextMenuPolicy(Qt::CustomContextMenu);
    controls_["TreeView3"] = functionTree_;
    functionColumn->addWidget(functionTree_, 2);
    helpPane_ = new QPlainTextEdit(QStringLiteral("math function description"), this);
    helpPane_->setObjectName("Memo2");
    helpPane_->setReadOnly(true);
    helpPane_->setFixedWidth(kFunctionTreeWidth);
    functionColumn->addWidget(helpPane_, 1);
    row->addLayout(functionColumn);
    // The help is cleared first, so the root shows no function's text. currentFunctionNode_
    // changes only when a function becomes current.
    connect(functionTree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        showFunctionHelp({});
        if (node == nullptr || node->parent() == nullptr) return;
        currentFunctionNode_ = node;
        showFunctionHelp(node->text(0).toStdString());
    });
    connect(functionTree_, &QTreeWidget::itemDoubleClicked, this, [this] { InsertFunction(); });
    functionMenu_ = new QMenu(this);
    functionMenu_->addAction(QString(), this, [this] { SortFunctions(false); })->setObjectName("Donotsort1");
    functionMenu_->addAction(QString(), this, [this] { SortFunctions(true); })->setObjectName("Sortedby1");
    connect(functionTree_, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { functionMenu_->popup(functionTree_->viewport()->mapToGlobal(p)); });
    // Fills the new controls from a default-constructed record, so the start contents are defined
    // in TLogicalDefFields alone.
    SetFields(TLogicalDefFields{});
}

// Remembers the entry so that applyCaptions can show the same help again in another language. The
// line ends are brought to the single "\n" that the pane's plain text uses.
void TFormLogicalDef::showFunctionHelp(const std::string& entry) {
    helpEntry_ = entry;
    helpPane_->setPlainText(ModelText(FunctionHelpText(entry, CurrentLang)).replace("\r\n", "\n"));
}

void TFormLogicalDef::fillFunctionTree() {
    functionTree_->clear();
    auto* root = new QTreeWidgetItem(functionTree_, {Caption(LangSection::Label, kFunctionsRootKey)});
    addFunctionEntries(root);
    root->setExpanded(true);
    // Raises currentItemChanged, by which the first function gets its help shown and becomes the
    // one InsertFunction takes, without a click.
    functionTree_->setCurrentItem(root->child(0));
}

// Sorting moves the existing items, and switching it off does not move them back. The original
// order is therefore restored by building the entries anew.
void TFormLogicalDef::SortFunctions(bool alphabetical) {
    if (alphabetical) {
        functionTree_->setSortingEnabled(true);
        functionTree_->sortItems(0, Qt::AscendingOrder);
        return;
    }
    // Has to come before the entries are added, since a tree with sorting on would put the new
    // ones in alphabetical order again.
    functionTree_->setSortingEnabled(false);
    QTreeWidgetItem* root = functionTree_->topLevelItem(0);
    qDeleteAll(root->takeChildren());
    // Set to null after the deletion because it may point to one of the deleted items;
    // InsertFunction then does nothing until a function becomes current again.
    currentFunctionNode_ = nullptr;
    addFunctionEntries(root);
    root->setExpanded(true);
}

// Rebuilds the tree from the list in memory. The texts are more than display: ExprRefresh loads
// the fields from them, and AddToTrend counts on the order of the property lines. Clearing deletes
// the items, so a node pointer taken earlier must not be used afterwards.
void TFormLogicalDef::LogicalsToTreeView() {
    logicalsTree_->clear();
    auto* root = new QTreeWidgetItem(logicalsTree_, {Caption(LangSection::Label, kLogicalsRootKey)});
    // Logicals are numbered from 1 and the number is the index into LogicalSignals. The second
    // condition stops the loop at the end of the list should the count be larger.
    for (int32_t n = 1; n <= LogicalSignalCount && static_cast<size_t>(n) < LogicalSignals.size(); ++n) {
        const TLogical& logical = LogicalSignals[static_cast<size_t>(n)];
        // The logical's name and its stored properties ("Unit:" ...): data, whatever the language.
        auto* node = new QTreeWidgetItem(root, {ModelText(LogicalNodeText(n, logical.Name))});
        node->setIcon(0, TSignalTreeModel::StateIcon(LogicalStateImage(logical.Style)));
        MarkItemAsData(*node);
        for (const std::string& line : LogicalPropertyLines(logical)) {
            auto* property = new QTreeWidgetItem(node, {ModelText(line)});
            property->setIcon(0, TSignalTreeModel::StateIcon(kPropertyLineImage));
            MarkItemAsData(*property);
        }
    }
    root->setExpanded(true);
}

// Maps a node of the logicals tree to its logical: the logical's own node gives itself, a property
// line its parent, and the root or no node gives null.
QTreeWidgetItem* TFormLogicalDef::logicalNodeOf(QTreeWidgetItem* node) const {
    if (node == nullptr || node->parent() == nullptr) return nullptr;  // none, or the root
    return node->parent()->parent() == nullptr ? node : node->parent();
}

// Loads the logical that the node is or belongs to, so a click on a property line works like one
// on the logical. The root changes nothing.
void TFormLogicalDef::ExprRefresh(QTreeWidgetItem* node) {
    QTreeWidgetItem* logical = logicalNodeOf(node);
    if (logical == nullptr) return;
    std::vector<std::string> lines;
    for (int i = 0; i < logical->childCount(); ++i) lines.push_back(FromModel(logical->child(i)->text(0)));
    TLogicalDefFields fields = Fields();
    FieldsFromPropertyLines(fields, FromModel(logical->text(0)), lines);
    SetFields(fields);
    // Taken from the widgets and not from the record just set, since a widget may hold a value in
    // another form. Save compares against what Fields returns, so both sides must have taken the
    // same way.
    shown_ = Fields();
    // The number is the part of the node text before the first colon: "7:Speed" gives 7. From here
    // on Save knows which logical the fields belong to.
    loadedLogical_ = SafeStrToInt(GetDelimitedField(FromModel(logical->text(0)), 1, ":"));
}

// Reads the window as it stands, with no check and no rewriting. A combo box without a chosen item
// gives -1.
TLogicalDefFields TFormLogicalDef::Fields() const {
    TLogicalDefFields fields;
    for (const TTextField& field : kTextFields) fields.*field.Member = FromModel(Edit(field.Name)->text());
    fields.Expr = FromModel(txtExpr_->toPlainText());
    fields.Style = FromModel(ListEntryText(static_cast<QComboBox*>(Control("txtStyle"))));
    for (const TComboField& combo : ComboFields())
        fields.*combo.Member = static_cast<QComboBox*>(Control(combo.Name))->currentIndex();
    return fields;
}

void TFormLogicalDef::SetFields(const TLogicalDefFields& fields) {
    // Replaces the text of all edits; a value that should survive has to be in the record already,
    // which is why callers start from Fields().
    for (const TTextField& field : kTextFields) Edit(field.Name)->setText(ModelText(fields.*field.Member));
    static_cast<QComboBox*>(Control("txtStyle"))->setCurrentText(ModelText(fields.Style));
    for (const TComboField& combo : ComboFields()) {
        auto* box = static_cast<QComboBox*>(Control(combo.Name));
        const int index = fields.*combo.Member;
        // The comparison shows what Save writes for it: the first item where none is chosen.
        const int none = combo.Member == &TLogicalDefFields::JOp ? 0 : -1;
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : none);
    }
    // Setting the text again would move the caret to the start, drop the undo history and run the
    // check once more, so an unchanged expression is left untouched.
    if (FromModel(txtExpr_->toPlainText()) != fields.Expr) txtExpr_->setPlainText(ModelText(fields.Expr));
}

// Goes through Fields so that the values BlankFields keeps are put back as they were.
void TFormLogicalDef::txtblank() {
    TLogicalDefFields fields = Fields();
    BlankFields(fields);
    SetFields(fields);
    txtExpr_->clear();
    showFunctionHelp({});
}

void TFormLogicalDef::NewClick() {
    txtblank();
    // With 0 the next Save adds a new logical instead of writing the one loaded before.
    loadedLogical_ = 0;
    Edit("txtName")->setText(QStringLiteral("Logical_00"));
    // Taken after the name is set, so the suggested name belongs to the shown state as well.
    shown_ = Fields();
    Edit("txtName")->setFocus();
}

// Passes the fields to SaveLogicalFields and turns its outcome into colour, focus and refreshed
// controls. The call may rewrite the fields and change loadedLogical_, so both are handed over for
// writing.
void TFormLogicalDef::SaveClick() {
    TLogicalDefFields fields = Fields();
    std::string TLogicalDefFields::*refused = nullptr;
    const TSaveOutcome outcome =
        SaveLogicalFields(reinterpret_cast<TOwnerWindow>(this), fields, &loadedLogical_, &refused, &shown_);
    // The fields are not put back here, so the window keeps what was typed and the yellow blinking
    // is the only sign.
    if (outcome == TSaveOutcome::InvalidExpression) {
        ExprStateColor = Qt::yellow;
        return;
    }
    if (outcome == TSaveOutcome::NumberRefused) {
        // refused is a member pointer; comparing it with the table finds the edit to put the
        // cursor in.
        for (const TTextField& field : kTextFields)
            if (field.Member == refused) Edit(field.Name)->setFocus();
        return;
    }
    ExprStateColor = Qt::white;
    SetFields(fields);  // the rewritten number texts
    // Only a completed save makes the present contents the new point of comparison. After a
    // refusal the earlier one stays, so the changes still count as typed.
    if (outcome == TSaveOutcome::Saved) shown_ = Fields();
    // A value too long is refused before anything is written or read again, so the tree is still
    // right. The other two outcomes that get here have reloaded the list, and the tree must
    // follow.
    if (outcome != TSaveOutcome::ValueTooLong) LogicalsToTreeView();
}

// Asks first, naming the other logicals the deletion would affect, then deletes and brings the
// fields, the tree and the curves into line.
void TFormLogicalDef::DeleteClick(QTreeWidgetItem* node) {
    QTreeWidgetItem* logical = logicalNodeOf(node);
    if (logical == nullptr) return;
    const std::string nodeText = FromModel(logical->text(0));
    const int32_t n = SafeStrToInt(GetDelimitedField(nodeText, 1, ":"));
    // Cuts at the first colon only, so a name with colons stays whole: "2:Temp:max" gives number 2
    // and name "Temp:max".
    const std::string name = nodeText.substr(nodeText.find(':') + 1);
    // A logical with a blank name is not offered for deletion; the command ends without a
    // question.
    if (TrimText(name).empty()) return;
    QString question =
        BoxText(LangSection::Label, kDeleteQuestionKey) + ModelText(name) + QStringLiteral("\"?");
    // Worked out before the question is put, while the list still holds logical n. A group without
    // logicals adds nothing to the text.
    const std::pair<int, std::vector<int32_t>> warnings[] = {
        {kReferencesWarningKey, LogicalsReferringTo(n)},
        {kPassSelectorWarningKey, LogicalsWhosePassSelectorChanges(n)}};
    for (const auto& [key, logicals] : warnings) {
        if (logicals.empty()) continue;
        question += QStringLiteral("\n\n") + BoxText(LangSection::Label, key);
        for (const int32_t other : logicals)
            question += QStringLiteral("\n") +
                        ModelText(LogicalNodeText(other, LogicalSignals[static_cast<size_t>(other)].Name));
    }
    TQuestion asked;
    asked.Caption = MessageBoxText(LangSection::Message, kSystemInformationMessage);
    asked.Text = fromQString(question, CurrentLang, UiCharset);
    asked.Safe = TAnswer::No;  // the logical stays
    if (AskQuestion(reinterpret_cast<TOwnerWindow>(this), asked) != TAnswer::Yes) return;
    // Must be taken before the deletion, as it is computed from the number of logicals there were
    // until then.
    const TLogicalMoves moves = LogicalDeletion(LogicalSignalCount, n);
    // The logical shown in the fields keeps its identity: its new place, or none once it is gone (or when
    // the list had to be read again).
    const auto owner = reinterpret_cast<TOwnerWindow>(this);
    const bool deleted = DeleteLogical(owner, n, name);
    loadedLogical_ = deleted ? moves(loadedLogical_) : 0;
    if (deleted) {
        TLogicalDefFields fields = Fields();
        RenumberFieldRefs(fields, moves);
        SetFields(fields);
        // The shown state gets the same renumbering as the fields. Otherwise the next Save would
        // take a reference that merely moved for one the user had typed.
        RenumberFieldRefs(shown_, moves);
    }
    // Runs whether or not the deletion succeeded, because the list may have been read again in
    // either case.
    LogicalsToTreeView();
    // The curves of logicals that named the deleted one now compute nothing: the panel shows so at once.
    if (deleted && RecomputeLogicalCurves(owner)) {
        refreshStatisticsAndRequests();
        CurvePanelHooksInUse().allRefresh();
    }
}

void TFormLogicalDef::AddToTrend() {
    // With all areas in use nothing is added and no message is shown from here; the flag and the
    // owner window are left for the code that reports the limit.
    if (CountUsedAreas() >= kAreaCount) {
        AreaLimitReached = -1;
        MessageOwnerWindow = reinterpret_cast<TOwnerWindow>(this);
        return;
    }
    QTreeWidgetItem* node = logicalsTree_->currentItem();
    // Accepts a logical's own node alone. A double click on the root or on a property line also
    // gets here and ends at this point.
    if (node == nullptr || node->parent() == nullptr || node->parent()->parent() != nullptr) return;
    const int32_t n = SafeStrToInt(GetDelimitedField(FromModel(node->text(0)), 1, ":"));
    int16_t fileRow = 0;
    // Child 33 is the 34th and last property line, "DataFileNo:". In data source mode 3 a line
    // ending in ":2" gives file row 2; in other modes, or with fewer lines, the row stays 0.
    if (DataSourceMode == 3 && node->childCount() >= 34)
        fileRow = static_cast<int16_t>(
            SafeStrToInt(GetDelimitedField(FromModel(node->child(33)->text(0)), 2, ":")));
    const bool busyBefore = CurveLoadBusy;
    // Taken from the list and not from the text field, so the curve gets the stored expression
    // even while an edited one is in the window. A number outside the list gives an empty
    // expression.
    const std::string expression = n >= 0 && static_cast<size_t>(n) < LogicalSignals.size()
                                       ? LogicalSignals[static_cast<size_t>(n)].Expression
                                       : std::string();
    // The new curve goes into the area after those in use: with three used, into area 4. The check
    // at the top guarantees that there is one.
    ApplyLogicalToCurve(reinterpret_cast<TOwnerWindow>(this), CountUsedAreas() + 1, n, expression, fileRow);
    refreshStatisticsAndRequests();
    // The flag is the loader's; it is cleared here only when it was not already set before this command.
    if (!busyBefore) CurveLoadBusy = false;
    CurvePanelHooksInUse().allRefresh();
    if (LogicalAreaAdded) LogicalAreaAdded();
}

// The steps that follow a change of curves, shared by adding and deleting. The cursor statistics
// come first and the grid is marked dirty before it is filled; the callers redraw the panel
// afterwards through allRefresh.
void TFormLogicalDef::refreshStatisticsAndRequests() {
    CurvePanelHooks& panel = CurvePanelHooksInUse();
    panel.cursorStatistics();
    StatGridDirty = 1;
    panel.fillStatGrid();
    RequestHighlightSelectedArea();
    if (PanelCommands.UpdateMonitorRequestFile) PanelCommands.UpdateMonitorRequestFile();
}

// Replacing the text sends the caret to the start, so it is placed afterwards. Qt refuses a
// position beyond the text, hence the clamp: 12 in a text of 10 characters becomes 10. The focus
// returns to the expression so that typing can go on.
void TFormLogicalDef::setExpressionText(const QString& text, int caret) {
    txtExpr_->setPlainText(text);
    QTextCursor cursor = txtExpr_->textCursor();
    cursor.setPosition(std::clamp(caret, 0, static_cast<int>(text.size())));
    txtExpr_->setTextCursor(cursor);
    txtExpr_->setFocus();
}

// Puts a reference to the current logical into the expression: logical 3 becomes "[-1:3]", where
// -1 stands in the place of a connection number. The position handed over is the start of the
// selection.
void TFormLogicalDef::AddToExpression() {
    QTreeWidgetItem* node = logicalsTree_->currentItem();
    if (node == nullptr || node->parent() == nullptr || node->parent()->parent() != nullptr) return;
    const int32_t n = SafeStrToInt(GetDelimitedField(FromModel(node->text(0)), 1, ":"));
    const TComposedText composed = InsertSignalReference(
        txtExpr_->toPlainText(), txtExpr_->textCursor().selectionStart(), QStringLiteral("[-1:%1]").arg(n));
    setExpressionText(composed.Text, composed.Caret);
}

void TFormLogicalDef::InsertInputChannel(TTreeNode* node) {
    if (node == nullptr) return;
    // Done for a node of any level, before the test, so a double click on a connection or group
    // still opens it although nothing is inserted.
    ExpandConnectionNode(&inputTree_, node, false, 0);
    if (node->Level() != 2) return;
    TVarSelect signal;
    NodeToVarSelect(node, &signal, true, 0, false);
    // Besides the reference, the channel supplies the data file number, from the image index of
    // its top node, and the time base, from its period. Both replace what the fields held.
    Edit("txtDataFileNo")->setText(QString::number(node->TopLevelAncestor()->ImageIndex));
    Edit("txtTBase")->setText(QString::fromStdString(FormatFixed3(signal.PeriodMs)));
    // Channel 15 of connection 2 gives "[2:15]".
    const QString reference =
        QStringLiteral("[%1:%2]").arg(signal.ConnectionNumber).arg(signal.ChannelNumber);
    const TComposedText composed =
        InsertSignalReference(txtExpr_->toPlainText(), txtExpr_->textCursor().selectionStart(), reference);
    setExpressionText(composed.Text, composed.Caret);
}

// Works on the function last made current, not on the clicked item, and does nothing when there is
// none, as after the entries were rebuilt.
void TFormLogicalDef::InsertFunction() {
    if (currentFunctionNode_ == nullptr || currentFunctionNode_->parent() == nullptr) return;
    const TComposedText composed = InsertFunctionEntry(
        txtExpr_->toPlainText(), txtExpr_->textCursor().selectionStart(), currentFunctionNode_->text(0));
    setExpressionText(composed.Text, composed.Caret);
}

// Leaves the text alone and shows nothing by itself; BlinkTick picks the colour up on its next
// run.
void TFormLogicalDef::checkExpression() {
    ExprStateColor =
        ExpressionPasses(FromModel(txtExpr_->toPlainText())) ? QColor(Qt::white) : QColor(Qt::yellow);
}

// Checks again so that the decision rests on the present text and not on a colour left from
// before. An expression that fails keeps the dialog open; one that passes ends it with Accepted,
// on which EditExpressionInLogicalDef hands the text back. Logicals.ini is not written here.
void TFormLogicalDef::ExpressionSaveClick() {
    checkExpression();
    if (ExprStateColor != QColor(Qt::white)) return;
    accept();
}

// Empties the expression alone, unlike NewClick: the name and the other fields belong to the
// caller's item.
void TFormLogicalDef::ExpressionNewClick() {
    txtExpr_->clear();
}

// Runs every 700 ms. A white background takes the state colour and another one goes back to white,
// so yellow blinks with a period of 1.4 seconds while a state of white shows no change.
void TFormLogicalDef::BlinkTick() {
    QPalette palette = txtExpr_->palette();
    const bool white = palette.color(QPalette::Base) == QColor(Qt::white);
    palette.setColor(QPalette::Base, white ? ExprStateColor : QColor(Qt::white));
    txtExpr_->setPalette(palette);
    QLineEdit* tbase = Edit("txtTBase");
    QPalette tbasePalette = tbase->palette();
    // Red is what Save refuses: never a time base left as shown.
    const std::string typed = FromModel(tbase->text());
    tbasePalette.setColor(QPalette::Base,
                          typed != shown_.TBase && LogicalFieldRefuses(&TLogicalDefFields::TBase, typed)
                              ? QColor(255, 0, 0)
                              : QColor(Qt::white));
    tbase->setPalette(tbasePalette);
}

// Sets the texts that depend on the language, on showing and on a language change alike. It
// changes existing items in place, so selections, open nodes and field contents stay.
void TFormLogicalDef::applyCaptions() {
    setWindowTitle(BoxText(LangSection::Label, 7));
    // A name without a label yields null and is passed over. The language table separates lines
    // with "\r", which is turned into the "\n" a label breaks at.
    for (const TCaption& caption : kCaptions)
        if (QLabel* l = captionLabels_[caption.Control])
            l->setText(Caption(caption.Section, caption.Key).replace('\r', '\n'));
    const struct {
        QMenu* Menu;
        const char* Name;
        LangSection Section;
        int Key;
    } items[] = {{functionMenu_, "Donotsort1", LangSection::Label, 22},
                 {functionMenu_, "Sortedby1", LangSection::Label, 23},
                 {inputMenu_, "Collapsetree1", LangSection::Popu, 42},
                 {inputMenu_, "Copy1", LangSection::Popu, 66},
                 {logicalsMenu_, "Addtotrend1", LangSection::Label, 28},
                 {logicalsMenu_, "Addtotrend2", LangSection::Label, 161},
                 {logicalsMenu_, "Deletelogicalsignal1", LangSection::Label, 27},
                 {logicalsMenu_, "Collapse1", LangSection::Popu, 42}};
    for (const auto& item : items)
        item.Menu->findChild<QAction*>(item.Name)->setText(Caption(item.Section, item.Key));
    for (const TComboField& combo : ComboFields()) {
        auto* box = static_cast<QComboBox*>(Control(combo.Name));
        for (size_t i = 0; i < combo.ShownKeys.size(); ++i)
            box->setItemText(static_cast<int>(i), Caption(LangSection::Label, combo.ShownKeys[i]));
    }
    for (const auto& [hinted, width] : kLengthHints)
        Control(hinted)->setToolTip(Caption(LangSection::Label, kLengthHintKey).arg(width));
    Control("txtGFlag")->setToolTip(GroupFlagHint());
    for (const char* name : {"Button2", "Button4"})
        static_cast<QPushButton*>(Control(name))->setText(Caption(LangSection::Label, 24));
    for (const char* name : {"Button3", "Button1"})
        static_cast<QPushButton*>(Control(name))->setText(Caption(LangSection::Label, 25));
    // Only the two roots are translated; the nodes below them are data or words of the formula
    // language.
    for (const auto& [tree, key] :
         {std::pair{functionTree_, kFunctionsRootKey}, {logicalsTree_, kLogicalsRootKey}})
        if (QTreeWidgetItem* root = tree->topLevelItem(0)) root->setText(0, Caption(LangSection::Label, key));
    // With no help entry remembered the pane is left as it is.
    if (!helpEntry_.empty()) showFunctionHelp(helpEntry_);
}

void TFormLogicalDef::changeEvent(QEvent* event) {
    // A language switch while the editor is open: its captions, lists, tree roots and function help in the
    // new language.
    if (event->type() == QEvent::LanguageChange) applyCaptions();
    QDialog::changeEvent(event);
}

// Switches between the full editor and the single expression. In the latter the name stays visible
// but cannot be changed, and the controls of kFullModeOnly, New and Save among them, give way to
// the other pair of buttons.
void TFormLogicalDef::applyMode() {
    Control("txtName")->setEnabled(!ExpressionOnlyMode);
    Control("lblName")->setEnabled(!ExpressionOnlyMode);
    for (const char* name : kFullModeOnly) Control(name)->setVisible(!ExpressionOnlyMode);
    Control("Button1")->setVisible(ExpressionOnlyMode);
    Control("Button4")->setVisible(ExpressionOnlyMode);
    // Enter in a field saves, in either mode: never New, which would empty what was typed.
    static_cast<QPushButton*>(Control(ExpressionOnlyMode ? "Button1" : "Button3"))->setDefault(true);
}

// The order matters: font, captions and visible controls all affect the layout's minimum size, so
// they are settled before the size is computed, and the window is centred with its final size.
void TFormLogicalDef::showEvent(QShowEvent* event) {
    QFont shown = font();
    shown.setPointSize(UiCharset == DefaultCharset ? 9 : 10);
    setFont(shown);
    applyCaptions();
    applyMode();
    // The design's size, grown where this language's texts in this font need more room than it gives.
    setFixedSize(QSize(kWindowWidth, kWindowHeight).expandedTo(layout()->totalMinimumSize()));
    if (parentWidget() != nullptr) move(parentWidget()->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

// Returns one shared window, built on first use. The QPointer turns null when the window is
// destroyed, for instance along with its parent, and the next call builds a new one. While it
// lives, a different parent passed in has no effect.
TFormLogicalDef* LogicalDefWindow(QWidget* parent) {
    static QPointer<TFormLogicalDef> window;
    if (window.isNull()) window = new TFormLogicalDef(parent);
    return window.data();
}

void ShowLogicalDefinitions(QWidget* parent) {
    TFormLogicalDef* window = LogicalDefWindow(parent);
    // Set on each call, because the shared window may still be in the mode of its last use.
    window->ExpressionOnlyMode = false;
    window->exec();
}

// Lets the user edit one expression and blocks until the dialog closes. True means that expression
// holds the new text; on cancelling it is left unchanged. Only the expression and the name are put
// into the window, so its other fields keep what they held.
bool EditExpressionInLogicalDef(QWidget* parent, std::string& expression, const std::string& name) {
    TFormLogicalDef* window = LogicalDefWindow(parent);
    window->ExpressionOnlyMode = true;
    window->ExpressionBox()->setPlainText(ModelText(expression));
    window->Edit("txtName")->setText(ModelText(name));
    if (window->exec() != QDialog::Accepted) return false;
    expression = FromModel(window->ExpressionBox()->toPlainText());
    return true;
}

}  // namespace qor
