/*
 * Builds three value dialogs: one for the view's time base, one for the trigger alignment and one
 * for the limit lines. Each constructor lays out the widgets, gives the number edits their rules
 * and sets where Enter leads; fillValues then puts in the captions of the current language and the
 * present values. On OK, applyValues gathers the edits and hands them to the functions of
 * AreaDialogValues, which do the conversion and the storing. The alignment and limit dialogs read
 * SelectedArea both when filling and when applying, so the selection must stay the same while they
 * are open.
 */
#include "curves/dialogs/AreaSettingDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "curves/dialogs/AreaDialogValues.h"
#include "curves/dialogs/DialogSupport.h"
#include "datasources/CoordinationFlags.h"
#include "platform/ListEntries.h"

namespace qor {

namespace {

using S = LangSection;

// Enter reformats the edit's number with the pattern before the focus moves on.
void chainReformatted(QLineEdit* edit, QWidget* next, const char* pattern, const TNumberRule& rule) {
    // The lambda copies the rule but only the pointer to the pattern, so the pattern must outlive
    // the edit; the callers pass string literals.
    ChainEnter(edit, next, [edit, pattern, rule] { ReformatNumberEdit(edit, pattern, rule); });
}

}  // namespace

// ---- TfrmSetTimeBase ----

TfrmSetTimeBase::TfrmSetTimeBase(QWidget* parent) : TValueDialog(parent, "frmSetTimeBase") {
    // The array holds the addresses of the member pointers, so the loop can fill Edit1 to Edit3
    // while index i picks the matching label and unit.
    std::array<QLineEdit**, 3> edits{&Edit1, &Edit2, &Edit3};
    for (size_t i = 0; i < edits.size(); ++i) {
        *edits[i] =
            addEdit(QStringLiteral("Edit%1").arg(i + 1).toLatin1().constData(), labels_[i], &units_[i]);
    }
    auto* spin = new QWidget(this);
    auto* spinLayout = new QVBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    for (const auto& [arrow, direction] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(spin);
        button->setArrowType(arrow);
        button->setObjectName(direction > 0 ? "SpinUp" : "SpinDown");
        spinLayout->addWidget(button);
        // The direction is copied into d because the loop's binding is gone by the time of a
        // click, and a structured binding cannot be captured by name before C++20.
        connect(button, &QToolButton::clicked, this, [this, d = direction] { SpinTimeBase(d); });
    }
    // The grid is asked where Edit1 ended up, so the arrows stay beside it even if other rows come
    // to stand above.
    int timeBaseRow = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid()->getItemPosition(grid()->indexOf(Edit1), &timeBaseRow, &column, &rowSpan, &columnSpan);
    grid()->addWidget(spin, timeBaseRow, 3);
    static constexpr int kSeconds[3] = {120, 60, 180};
    // Read once before the loop: the first button already adds a row, so reading it again for each
    // button would set them on a diagonal.
    const int row = grid()->rowCount();
    for (size_t i = 0; i < SpanButtons.size(); ++i) {
        SpanButtons[i] = new QPushButton(QStringLiteral("%1s").arg(kSeconds[i]), this);
        SpanButtons[i]->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        grid()->addWidget(SpanButtons[i], row, static_cast<int>(i));
        connect(SpanButtons[i], &QPushButton::clicked, this, [this, s = kSeconds[i]] { ShowSeconds(s); });
    }
    addButtons(true);
    checkNumber(Edit1, TimeBaseRule());
    checkNumber(Edit2, BaseSamplePeriodRule());
    checkNumber(Edit3, CsvTimeBaseRule());
    // Enter leads from the base period to the time base and then to OK. The CSV edit is not on
    // that path, but Enter in it joins at the time base.
    ChainEnter(Edit2, Edit1);
    ChainEnter(Edit3, Edit1);
    ChainEnter(Edit1, OkButton());
}

void TfrmSetTimeBase::fillValues() {
    setWindowTitle(TableText(S::Setup, 8, "Setup time base and time interval between two pixels"));
    labels_[0]->setText(TableText(S::Label, 53, "TimeBase"));
    labels_[1]->setText(TableText(S::Label, 613, "Time interval"));
    labels_[2]->setText(TableText(S::Label, 762, "Excel(csv) Timebase"));
    for (QLabel* unit : units_) unit->setText(TableText(S::Label, 13, "ms"));
    // Taken from the flag at the moment of filling; a change of MonitoringOn while the dialog is
    // open does not reach the buttons.
    for (QPushButton* button : SpanButtons) button->setEnabled(MonitoringOn);
    const TTimeBaseTexts texts = TimeBaseDialogTexts();
    Edit1->setText(LatinText(texts.TimeBase));
    Edit2->setText(LatinText(texts.BasePeriod));
    Edit3->setText(LatinText(texts.CsvTimeBase));
    Edit2->setFocus();
}

// Changes only the text in Edit1; nothing reaches the view until the dialog is confirmed.
void TfrmSetTimeBase::SpinTimeBase(int direction) {
    Edit1->setText(LatinText(TimeBaseSpinText(EditLatin(Edit1), direction)));
}

// Works like typing a time base and pressing OK. On a plot about 1200 pixels wide, 120 s comes to
// about 100 ms per pixel. Without a usable plot width the edit and the dialog stay as they are.
void TfrmSetTimeBase::ShowSeconds(int seconds) {
    const std::optional<std::string> timeBase = TimeBaseForSeconds(seconds, PlotWidth);
    if (!timeBase) return;
    Edit1->setText(LatinText(*timeBase));
    // Closing this way applies the base period and the CSV time base too, so the number check must
    // pass first. If it does not, the dialog stays open with the new time base in Edit1.
    if (numbersAccepted() && applyValues()) accept();
}

bool TfrmSetTimeBase::applyValues() {
    // The order must follow the fields of TTimeBaseTexts; all three are strings, so a swap would
    // still compile.
    ApplyTimeBaseTexts({EditLatin(Edit1), EditLatin(Edit2), EditLatin(Edit3)});
    return true;
}

// ---- TfrmAlignSet ----

TfrmAlignSet::TfrmAlignSet(QWidget* parent) : TValueDialog(parent, "frmAlignSet") {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    auto* condition = new QWidget(PageControl1);
    auto* conditionLayout = new QGridLayout(condition);
    Label1 = new QLabel(condition);
    Label1->setObjectName("Label1");
    Memo1 = new QPlainTextEdit(condition);
    Memo1->setObjectName("Memo1");
    Memo1->setMaximumHeight(48);
    ComboBox1 = new QComboBox(condition);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral(">"), QStringLiteral("="), QStringLiteral("<")});
    HoldToEntries(ComboBox1);
    MaskEdit1 = new QLineEdit(condition);
    MaskEdit1->setObjectName("MaskEdit1");
    conditionLayout->addWidget(Label1, 0, 0, 1, 2);
    conditionLayout->addWidget(Memo1, 1, 0, 1, 2);
    conditionLayout->addWidget(ComboBox1, 2, 0);
    conditionLayout->addWidget(MaskEdit1, 2, 1);
    PageControl1->addTab(condition, QString());
    Memo2 = new QPlainTextEdit(PageControl1);
    Memo2->setObjectName("Memo2");
    Memo2->setReadOnly(true);
    PageControl1->addTab(Memo2, QString());
    grid()->addWidget(PageControl1, 0, 0, 1, 3);
    addButtons(true);
    // With a buddy set, QLabel takes an ampersand in its text as a shortcut that moves the focus
    // to MaskEdit1.
    Label1->setBuddy(MaskEdit1);
    checkNumber(MaskEdit1, AreaValueRule());
    // The pattern pads to nine characters: 12.5 becomes 12.500 with three leading spaces.
    chainReformatted(MaskEdit1, OkButton(), "%9.3f", AreaValueRule());
}

void TfrmAlignSet::fillValues() {
    setWindowTitle(TableText(S::Label, 44, "Align setup"));
    PageControl1->setTabText(0, TableText(S::Label, 45, "Set align condition"));
    PageControl1->setTabText(1, TableText(S::Label, 46, "Align example"));
    Memo2->setPlainText(TableText(S::Label, 47));
    const TAlignTexts texts = AlignDialogTexts(SelectedArea);
    // On an editable combo box this writes the edit text and not the current index, so applyValues
    // asks for the text too.
    ComboBox1->setCurrentText(LatinText(texts.Condition));
    MaskEdit1->setText(LatinText(texts.Level));
    MaskEdit1->selectAll();
    // A kept dialog can reopen on the example tab, where the level edit is hidden and should not
    // take the focus.
    if (PageControl1->currentIndex() == 0) MaskEdit1->setFocus();
}

bool TfrmAlignSet::applyValues() {
    // The opener must set the property Tag to kAlignByTime or kAlignByLength beforehand; an unset
    // property reads 0, which is neither.
    ApplyAlignSetting(SelectedArea, property("Tag").toInt(), ListEntryText(ComboBox1).toStdString(),
                      EditLatin(MaskEdit1));
    return true;
}

// ---- TfrmSetHighLower ----

TfrmSetHighLower::TfrmSetHighLower(QWidget* parent) : TValueDialog(parent, "frmSetHighLower") {
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName("CheckBox1");
    ByValue = new QRadioButton(this);
    ByValue->setObjectName("RadioGroup1Value");
    ByPercent = new QRadioButton(this);
    ByPercent->setObjectName("RadioGroup1Percent");
    int row = grid()->rowCount();
    grid()->addWidget(CheckBox1, row, 0, 1, 3);
    grid()->addWidget(ByValue, row + 1, 0);
    grid()->addWidget(ByPercent, row + 1, 1);
    for (size_t i = 0; i < MaskEdits.size(); ++i)
        MaskEdits[i] =
            addEdit(QStringLiteral("MaskEdit%1").arg(i + 1).toLatin1().constData(), valueLabels_[i]);
    // The row is read again because the edits were added since; the old value is still the row of
    // the check box.
    row = grid()->rowCount();
    for (size_t g = 0; g < groupLabels_.size(); ++g) {
        groupLabels_[g] = new QLabel(this);
        grid()->addWidget(groupLabels_[g], row, static_cast<int>(g));
    }
    for (size_t i = 0; i < explanations_.size(); ++i) {
        explanations_[i] = new QLabel(this);
        // Three labels to a row: index 6 lands in column 0 of the third row below the group
        // labels.
        grid()->addWidget(explanations_[i], row + 1 + static_cast<int>(i) / 3, static_cast<int>(i) % 3);
    }
    addButtons(true);
    // Cuts the button's existing connections to this dialog, so that Cancel runs only the handler
    // below. It must stand before that connect, or it would remove the new handler as well.
    CancelButton()->disconnect(this);
    connect(CancelButton(), &QPushButton::clicked, this, [this] {
        SwitchLimitLinesOff(SelectedArea);
        reject();
    });
    BitBtn3 = new QPushButton(this);
    BitBtn3->setObjectName("BitBtn3");
    // Relies on the button row being the last item of the outer layout and a layout itself;
    // anything added to the outer layout after addButtons would break this.
    layout()->itemAt(layout()->count() - 1)->layout()->addWidget(BitBtn3);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked signal comes only from the user, not from setChecked, which is why fillValues
    // calls applyEnabling itself.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { applyEnabling(); });
    for (size_t i = 0; i < MaskEdits.size(); ++i) {
        checkNumber(MaskEdits[i], AreaValueRule());
        chainReformatted(MaskEdits[i],
                         i + 1 < MaskEdits.size() ? static_cast<QWidget*>(MaskEdits[i + 1]) : OkButton(),
                         "%12.3f", AreaValueRule());
    }
}

// The check box splits the dialog in two: checked, the explanations are active; unchecked, the
// radio buttons and the four edits are. Disabled edits keep their texts.
void TfrmSetHighLower::applyEnabling() {
    const bool byPdi = CheckBox1->isChecked();
    for (QLabel* label : explanations_) label->setEnabled(byPdi);
    for (QLabel* label : groupLabels_) label->setEnabled(byPdi);
    for (QWidget* w : {static_cast<QWidget*>(ByValue), static_cast<QWidget*>(ByPercent)})
        w->setEnabled(!byPdi);
    for (size_t i = 0; i < MaskEdits.size(); ++i) {
        MaskEdits[i]->setEnabled(!byPdi);
        valueLabels_[i]->setEnabled(!byPdi);
    }
}

void TfrmSetHighLower::fillValues() {
    setWindowTitle(TableText(S::Label, 703, "Set current area high lower limit"));
    CheckBox1->setText(TableText(S::Label, 165, "By PDI"));
    ByValue->setText(TableText(S::Label, 712, "By value"));
    ByPercent->setText(TableText(S::Label, 713, "By percent target"));
    // The keys follow the order of MaskEdits (HH, H, L, LL), not their number; sorting them would
    // put wrong captions beside the edits.
    static constexpr int kValueKeys[4] = {710, 708, 709, 711};
    static constexpr const char* kValueTexts[4] = {"High High value", "High value", "Lower value",
                                                   "Lower Lower value"};
    for (size_t i = 0; i < valueLabels_.size(); ++i)
        valueLabels_[i]->setText(TableText(S::Label, kValueKeys[i], kValueTexts[i]) + ":");
    groupLabels_[0]->setText(TableText(S::Label, 704, "Area curve(Time base)"));
    groupLabels_[1]->setText(TableText(S::Label, 705, "Area curve(Length base)"));
    static constexpr int kExplanationKeys[7] = {706, 707, 708, 709, 710, 711, 74};
    for (size_t i = 0; i < explanations_.size(); ++i)
        explanations_[i]->setText(TableText(S::Label, kExplanationKeys[i]));
    BitBtn3->setText(TableText(S::Exit, 0, "&Exit"));
    const THighLowerState state = HighLowerDialogState(SelectedArea);
    CheckBox1->setChecked(state.ByPdi);
    applyEnabling();
    (state.RadioIndex == 0 ? ByValue : ByPercent)->setChecked(true);
    for (size_t i = 0; i < MaskEdits.size(); ++i) MaskEdits[i]->setText(LatinText(state.Values[i]));
    // Depends on applyEnabling having run above: with the check box set the edits are disabled and
    // cannot take the focus.
    if (MaskEdits[0]->isEnabled()) {
        MaskEdits[0]->selectAll();
        MaskEdits[0]->setFocus();
    }
}

bool TfrmSetHighLower::applyValues() {
    THighLowerState state;
    state.ByPdi = CheckBox1->isChecked();
    state.RadioIndex = ByValue->isChecked() ? 0 : 1;
    // The four texts are passed on even when ByPdi is set and their edits are disabled.
    for (size_t i = 0; i < MaskEdits.size(); ++i) state.Values[i] = EditLatin(MaskEdits[i]);
    ApplyHighLower(SelectedArea, state);
    return true;
}

}  // namespace qor
