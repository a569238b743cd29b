/*
 * Builds the four cylinder test windows and turns their button clicks into report calls. The three
 * run forms share one base that lays out the radio group and the button, and each override passes
 * the area, the test name and the chosen item to its report function. The hysteresis window works
 * in two steps, an evaluation that stores its figures and a report that reads them. Every click
 * first puts its window into the shared ReportOwnerWindow. The windows are kept between shows, so
 * area and test name must be set before each show, while their texts are refreshed by the show
 * event.
 */
#include "mill/cylinder/CylinderTestWindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "curves/DialogTexts.h"
#include "mill/cylinder/CylinderReports.h"
#include "model/ClientSettings.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

// Label keys are counted from this base, so key 239 is read at position 242 + 239 = 481. The
// confirm and cancel positions are already absolute and go to DialogText without the base.
constexpr int kCylinderLabelBase = 242;         // record position of Label 0
constexpr int kCylinderConfirmPosition = 1366;  // "Ok"
constexpr int kCylinderCancelPosition = 1371;   // "&Cancel"
constexpr int kCylinderPrintKey = 239;          // "Print to create pdf report"
constexpr int kCylinderAreaCurveKey = 233;      // "Area curve"
constexpr int kCylinderCurveRoleKeys[6] = {344, 345, 346, 347, 348, 352};

QString cylinderLabelText(int key) {
    return DialogText(kCylinderLabelBase + key);
}

// The widget pointer itself serves as the owner handle; it is only reinterpreted, so it is valid
// just as long as the window lives.
TOwnerWindow cylinderOwnerOf(QWidget* window) {
    return reinterpret_cast<TOwnerWindow>(window);
}

}  // namespace

void SetCylinderTestCaption(QDialog& window, const std::string& testName) {
    window.setWindowTitle(toQString(testName, CurrentLang, ClientSettings.UiCharset));
}

// ---- The run forms ----

TCylinderRunForm::TCylinderRunForm(std::initializer_list<int> itemKeys, int columns, int memoKey)
    : itemKeys_(itemKeys), memoKey_(memoKey) {
    ApplyDialogFont(*this);
    auto* layout = new QVBoxLayout(this);
    // Key 0 means no instruction text. memo1_ then stays null, which showEvent has to test for.
    if (memoKey_ != 0) {
        memo1_ = new QLabel(this);
        memo1_->setObjectName("Memo1");
        memo1_->setWordWrap(true);
        layout->addWidget(memo1_);
    }
    auto* box = new QGroupBox(this);
    box->setObjectName("RadioGroup1");
    auto* grid = new QGridLayout(box);
    radioGroup1_ = new QButtonGroup(this);
    // The button id equals the index in itemKeys_, and ItemIndex, itemText and showEvent all rely
    // on that. Items fill the grid row by row: with 3 columns, item 4 lands in row 4 / 3 = 1,
    // column 4 % 3 = 1.
    for (size_t i = 0; i < itemKeys_.size(); ++i) {
        auto* item = new QRadioButton(box);
        radioGroup1_->addButton(item, static_cast<int>(i));
        grid->addWidget(item, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
    // One item is checked from the start. This needs at least one item key, because button(0)
    // would otherwise be null.
    radioGroup1_->button(0)->setChecked(true);
    layout->addWidget(box);
    button1_ = new QPushButton(this);
    button1_->setObjectName("Button1");
    button1_->setDefault(true);
    layout->addWidget(button1_, 0, Qt::AlignHCenter);
    connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
}

int TCylinderRunForm::ItemIndex() const {
    // checkedId gives -1 when nothing is checked; that is raised to 0 so that the result can index
    // itemKeys_.
    return std::max(radioGroup1_->checkedId(), 0);
}

void TCylinderRunForm::SetItemIndex(int index) {
    // An index without a button is ignored and the present choice stays.
    if (QAbstractButton* b = radioGroup1_->button(index)) b->setChecked(true);
}

std::string TCylinderRunForm::itemText() const {
    return LangText(LangSection::Label, itemKeys_[static_cast<size_t>(ItemIndex())]);
}

void TCylinderRunForm::showEvent(QShowEvent* event) {
    // The constructor leaves all captions empty; they are looked up at each show, before the base
    // class handles the event.
    for (size_t i = 0; i < itemKeys_.size(); ++i)
        radioGroup1_->button(static_cast<int>(i))->setText(cylinderLabelText(itemKeys_[i]));
    // The text separates its lines with carriage returns, which are turned into line feeds for the
    // label.
    if (memo1_ != nullptr) memo1_->setText(cylinderLabelText(memoKey_).replace('\r', '\n'));
    button1_->setText(DialogText(kCylinderConfirmPosition));
    QDialog::showEvent(event);
}

TFormCylinderFrictional::TFormCylinderFrictional() : TCylinderRunForm({329, 330, 331}, 1, 0) {
    setObjectName("FormCylinderFrictional");
    resize(279, 174);
}

void TFormCylinderFrictional::Button1Click() {
    // The owner is set before the run because refusals are shown in message boxes that use it. The
    // window closes only after a written report; with another outcome it stays open, so the user
    // can choose another item or try again.
    ReportOwnerWindow = cylinderOwnerOf(this);
    if (RunFramedTest(TFramedTest::Frictional, AreaNumber, TestName, ItemIndex()) == TReportOutcome::Written)
        accept();
}

TFormCylinderFrequency::TFormCylinderFrequency() : TCylinderRunForm({338, 339, 340}, 1, 343) {
    setObjectName("FormCylinderFrequency");
    resize(355, 204);
}

void TFormCylinderFrequency::Button1Click() {
    ReportOwnerWindow = cylinderOwnerOf(this);
    if (RunFramedTest(TFramedTest::Frequency, AreaNumber, TestName, ItemIndex()) == TReportOutcome::Written)
        accept();
}

TFormCylinderStep::TFormCylinderStep() : TCylinderRunForm({332, 333, 334, 335, 336, 337}, 3, 0) {
    setObjectName("FormCylinderStep");
}

void TFormCylinderStep::Button1Click() {
    ReportOwnerWindow = cylinderOwnerOf(this);
    // Besides the index, this run needs the wording of the chosen item, since it is written into
    // the picture. The outcome is dropped on purpose.
    RunStepTest(AreaNumber, TestName, ItemIndex(), itemText());
    accept();  // the window closes whatever the outcome
}

// ---- The hysteresis window ----

struct TFormCylinderHysteresis::TRun {
    THysteresisRun Figures;
    // True only while Figures come from an evaluation that succeeded; Button1Click refuses to
    // report otherwise.
    bool Done = false;
};

// TRun is complete only in this source. A shared_ptr can still be destroyed where the type is
// incomplete, because its deleter is fixed here by make_shared.
TFormCylinderHysteresis::TFormCylinderHysteresis() : run_(std::make_shared<TRun>()) {
    setObjectName("FormCylinderHysteresis");
    ApplyDialogFont(*this);
    auto* layout = new QVBoxLayout(this);
    l3_ = new QLabel(this);
    layout->addWidget(l3_);
    // The number of labels must match the six entries of kCylinderCurveRoleKeys, which showEvent
    // indexes by label.
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("c%1").arg(i + 1));
        label->setIndent(16);
        curveLabels_.push_back(label);
        layout->addWidget(label);
    }
    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName("Memo1");
    memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo1_->setMinimumHeight(80);
    layout->addWidget(memo1_);
    checkBox2_ = new QCheckBox(this);
    checkBox2_->setObjectName("CheckBox2");
    layout->addWidget(checkBox2_);
    auto* buttons = new QHBoxLayout;
    bitBtn1_ = new QPushButton(this);
    bitBtn1_->setObjectName("BitBtn1");
    bitBtn1_->setDefault(true);
    bitBtn2_ = new QPushButton(this);
    bitBtn2_->setObjectName("BitBtn2");
    buttons->addStretch();
    buttons->addWidget(bitBtn1_);
    buttons->addWidget(bitBtn2_);
    layout->addLayout(buttons);
    connect(bitBtn1_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(bitBtn2_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormCylinderHysteresis::showEvent(QShowEvent* event) {
    l3_->setText(cylinderLabelText(kCylinderAreaCurveKey));
    for (size_t i = 0; i < curveLabels_.size(); ++i)
        curveLabels_[i]->setText(cylinderLabelText(kCylinderCurveRoleKeys[i]));
    checkBox2_->setText(cylinderLabelText(kCylinderPrintKey));
    bitBtn1_->setText(DialogText(kCylinderConfirmPosition));
    bitBtn2_->setText(DialogText(kCylinderCancelPosition));
    QDialog::showEvent(event);
}

void TFormCylinderHysteresis::BitBtn1Click() {
    ReportOwnerWindow = cylinderOwnerOf(this);
    std::vector<std::string> lines;
    // Done is overwritten by each run, so a refusal also blocks the report of an earlier
    // successful test.
    run_->Done = EvaluateHysteresis(AreaNumber, run_->Figures, lines);
    // Result and refusal lines are added below those of earlier runs; the memo is not cleared
    // here.
    for (const std::string& line : lines)
        memo1_->appendPlainText(toQString(line, CurrentLang, ClientSettings.UiCharset));
    if (run_->Done) Button1Click();
}

void TFormCylinderHysteresis::Button1Click() {
    if (!run_->Done) return;
    ReportOwnerWindow = cylinderOwnerOf(this);
    // Uses the stored figures without evaluating again. The check box is read at this moment and
    // decides the print argument.
    HysteresisReport(AreaNumber, TestName, run_->Figures, checkBox2_->isChecked());
}

// ---- The kept windows ----

namespace {

template <typename TWindow>
TWindow* kCylindereptWindow() {
    // Each window type has its own static pointer. QPointer turns null when the window is deleted,
    // so the next call makes a new one instead of returning a dangling pointer.
    static QPointer<TWindow> window;
    if (window.isNull()) window = new TWindow();
    return window.data();
}

}  // namespace

TFormCylinderFrictional* FormCylinderFrictional() {
    return kCylindereptWindow<TFormCylinderFrictional>();
}
TFormCylinderFrequency* FormCylinderFrequency() {
    return kCylindereptWindow<TFormCylinderFrequency>();
}
TFormCylinderStep* FormCylinderStep() {
    return kCylindereptWindow<TFormCylinderStep>();
}
TFormCylinderHysteresis* FormCylinderHysteresis() {
    return kCylindereptWindow<TFormCylinderHysteresis>();
}

}  // namespace qor
