/*
 * Runs the parameter dialogs of the derived series from one table of specifications, with a single
 * window class for the four kinds. FormShow fills the edits with the texts of
 * DerivedSeriesDialogTexts for SelectedArea; OK collects them in the same order and hands them to
 * ApplyDerivedSeriesDialog, which checks, stores, switches the mode, recomputes and refreshes. The
 * position of an edit ties everything together: it selects the label, the default and, through
 * parameterOf, the area's parameter.
 */
#include "curves/transforms/DerivedSeriesDialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "curves/transforms/DerivedSeries.h"
#include "datasources/OnlineState.h"
#include "datasources/PanelHooks.h"
#include "model/AreaModeParameters.h"
#include "model/CurveModel.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DialogKeys.h"
#include "platform/TitleFit.h"

namespace qor {

namespace {

constexpr int kConfirmText = 1366;
constexpr int kCancelText = 1371;
constexpr int kIntegralCaption = 242 + 743;  // Label 743 "Integral the first curve"

// The captions are lines of one table entry (kDerivedSeriesCaptions); each with its line and English text.
struct TDialogSpec {
    const char* Caption;  // empty: the integral's caption from the text table
    int CaptionLine;
    std::vector<const char*> Labels;
    std::vector<int> LabelLines;
    std::vector<const char*> Defaults;
    int CheckedEdit;  // -1: nothing checked
    int Message;      // Message key of the refusal
    int EnterDecimals;
};

// The entries stand in the order of TDerivedSeriesKind, whose value is the index. Labels,
// LabelLines and Defaults of an entry must have equal lengths, because the constructor reads all
// three with one index. CheckedEdit counts from 0: the third entry checks the gain, not a time.
const TDialogSpec& specOf(TDerivedSeriesKind kind) {
    static const TDialogSpec specs[] = {
        {"Smoothing setup", 0, {"Smoothing time constant  T="}, {1}, {"100.0"}, 0, 17, 2},
        {"Derivative action and smoothing setup",
         2,
         {"Smoothing time constant TI=", "Derivative action time TD="},
         {3, 4},
         {"100.0", "200.0"},
         0,
         10,
         3},
        {"Derivation and smoothing proportion setup",
         5,
         {"Smoothing time constant TI=", "Derivative action time TD=", "Proportional gain factor KP="},
         {3, 4, 6},
         {"100.0", "200.0", "1.0"},
         2,
         15,
         3},
        {"", -1, {"Integral factor:"}, {7}, {"1.000"}, -1, 0, 2},
    };
    return specs[static_cast<size_t>(kind)];
}

// The area's parameter behind edit `index` of the dialog.
float& parameterOf(TAreaSettings& s, TDerivedSeriesKind kind, int index) {
    // Returns a reference so that the same mapping serves showing and storing. The integral has
    // one edit and ignores the index.
    if (kind == TDerivedSeriesKind::Integral) return IntegralFactor(s);
    switch (index) {
        case 0:
            return Pt1TimeConstant(s);
        case 1:
            return DerivativeTime(s);
        default:
            return ProportionalGain(s);
    }
}

}  // namespace

// Gives one text per edit, in edit order. Without a valid area it gives the table's defaults;
// otherwise a stored 0.5 becomes "0.500".
std::vector<std::string> DerivedSeriesDialogTexts(TDerivedSeriesKind kind, int area) {
    const TDialogSpec& spec = specOf(kind);
    std::vector<std::string> texts;
    if (!IsValidArea(area)) {
        for (const char* text : spec.Defaults) texts.emplace_back(text);
        return texts;
    }
    for (size_t i = 0; i < spec.Labels.size(); ++i) {
        float value = parameterOf(AreaSettings[area], kind, static_cast<int>(i));
        if (kind == TDerivedSeriesKind::Integral && value == 0) value = 1;
        texts.push_back(SingleFixedText(value, 3));
    }
    return texts;
}

// An empty result means either applied or, for an invalid area or too few texts, nothing done. The
// refusal comes before the lock and before the first store, so a refused entry leaves all
// parameters as they were.
std::string ApplyDerivedSeriesDialog(TDerivedSeriesKind kind, int area,
                                     const std::vector<std::string>& texts) {
    const TDialogSpec& spec = specOf(kind);
    if (!IsValidArea(area) || texts.size() < spec.Labels.size()) return {};
    // The negation refuses a NaN as well as 0 and negative numbers. The integral has no checked
    // edit and skips this test.
    if (spec.CheckedEdit >= 0 &&
        !(TypedNumber(texts[static_cast<size_t>(spec.CheckedEdit)], SingleRule()) > 0))
        return LangText(LangSection::Message, spec.Message);
    const std::vector<std::string> shown = DerivedSeriesDialogTexts(kind, area);
    // Held to the end of the function: the parameters, the flags and the recomputation change
    // together, and the compute routines expect the curve data to be held.
    const TCurveDataLock lock = LockCurveData();
    TAreaSettings& s = AreaSettings[area];
    for (size_t i = 0; i < spec.Labels.size(); ++i) {
        float& parameter = parameterOf(s, kind, static_cast<int>(i));
        // The integral's factor 0 is shown, and so kept, as 1.
        const float held = kind == TDerivedSeriesKind::Integral && parameter == 0 ? 1.0f : parameter;
        // The edits show three decimals, so KeptNumber gets the shown text and the held value
        // beside the typed text. The sign is dropped: -50 is stored as 50.
        parameter = std::fabs(static_cast<float>(KeptNumber(texts[i], shown[i], held, SingleRule())));
    }
    // Must come before the switch: the new mode's flag is set after the clearing, and the compute
    // routine below does nothing unless it finds its flag set.
    ClearAreaTransforms(area);
    switch (kind) {
        case TDerivedSeriesKind::Smoothing:
            s.SmoothingView = 1;
            break;
        case TDerivedSeriesKind::Derivation:
            s.DerivationView = 1;
            break;
        case TDerivedSeriesKind::SmoothingDerivation:
            s.SmoothingDerivationView = 1;
            break;
        case TDerivedSeriesKind::Integral:
            s.IntegralFirstCurve = 1;
            break;
    }
    s.RescaleOnce = 1;
    if (kind == TDerivedSeriesKind::Integral)
        ComputeIntegral(area);
    else
        ComputeFilterCurves(area);
    AreaDirty[area] = 1;
    CurvePanelHooksInUse().allRefresh();
    return {};
}

// Builds one row per label of the kind's specification. The default texts are placeholders until
// showEvent calls FormShow, which replaces them with the area's values.
TDerivedSeriesDialog::TDerivedSeriesDialog(TDerivedSeriesKind kind, QWidget* owner)
    : QDialog(owner), kind_(kind) {
    const TDialogSpec& spec = specOf(kind);
    auto* grid = new QGridLayout;
    for (size_t i = 0; i < spec.Labels.size(); ++i) {
        auto* edit = new QLineEdit(QString::fromLatin1(spec.Defaults[i]), this);
        edit->setObjectName(QStringLiteral("MaskEdit%1").arg(i + 1));
        auto* label = new QLabel(this);
        captions_.add([label](const QString& caption) { label->setText(caption); }, kDerivedSeriesCaptions,
                      spec.LabelLines[i], spec.Labels[i]);
        label->setBuddy(edit);
        grid->addWidget(label, static_cast<int>(i), 0);
        // Each parameter is a time, a gain or a factor of 0 or more (OK asks the checked one to be above 0).
        // The integral's factor 0 would be shown, and kept, as 1: it is refused.
        TNumberRule rule = SingleRule(0, FLT_MAX);
        if (kind == TDerivedSeriesKind::Integral) rule.Zero = TZeroRule::Never;
        numbers_.add(edit, rule);
        grid->addWidget(edit, static_cast<int>(i), 1);
        if (kind != TDerivedSeriesKind::Integral)
            grid->addWidget(new QLabel(QStringLiteral("ms"), this), static_cast<int>(i), 2);
        const int index = static_cast<int>(i);
        // The index is captured by value, since the loop's variables are gone when Enter is
        // pressed.
        StepOnEnter(edit, nullptr, [this, index] { editReturn(index); });
        edits_.push_back(edit);
    }
    ok_ = new QPushButton(this);
    ok_->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    SetDefaultButton(ok_);
    connect(ok_, &QPushButton::clicked, this, &TDerivedSeriesDialog::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// Each show refills the edits, so a dialog that is kept and shown again follows a changed
// SelectedArea.
void TDerivedSeriesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TDerivedSeriesDialog::FormShow() {
    ApplyDialogFont(*this);
    applyTitle();
    // The buttons are looked up by object name, so the names given in the constructor must stay
    // the same as here.
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("BitBtn1"))) ok->setText(DialogText(kConfirmText));
    if (auto* cancel = findChild<QPushButton*>(QStringLiteral("BitBtn2")))
        cancel->setText(DialogText(kCancelText));
    const std::vector<std::string> texts = DerivedSeriesDialogTexts(kind_, SelectedArea);
    for (size_t i = 0; i < edits_.size() && i < texts.size(); ++i)
        edits_[i]->setText(QString::fromStdString(texts[i]));
    // Comes after the edits are filled, so that the area's texts are marked and not the
    // constructor's defaults.
    numbers_.markShown();
    if (!edits_.empty()) {
        edits_.front()->selectAll();
        edits_.front()->setFocus();
    }
    WidenToTitle(*this);  // the two fields are narrower than "Integral the first curve"
}

void TDerivedSeriesDialog::applyTitle() {
    // The integral's title is the menu item's text.
    const TDialogSpec& spec = specOf(kind_);
    // A CaptionLine of -1 marks the integral, which has no title line in the caption table.
    setWindowTitle(spec.CaptionLine >= 0 ? TableCaptionLine(kDerivedSeriesCaptions, spec.CaptionLine, spec.Caption)
                                         : DialogText(kIntegralCaption));
}

void TDerivedSeriesDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    applyTitle();
    captions_.apply();
}

// Enter formats the field, then moves on. In the kinds with three decimals the focus goes to the
// next edit while there is one; from the last edit, and in the kinds with two decimals, it goes to
// the OK button.
void TDerivedSeriesDialog::editReturn(int index) {
    QLineEdit* edit = edits_[static_cast<size_t>(index)];
    const int decimals = specOf(kind_).EnterDecimals;
    if (const TNumberRule* rule = numbers_.ruleOf(edit))
        ReformatNumberEdit(edit, decimals == 3 ? "%.3f" : "%.2f", *rule);
    if (static_cast<size_t>(index) + 1 < edits_.size() && decimals == 3) {
        QLineEdit* next = edits_[static_cast<size_t>(index) + 1];
        next->setFocus();
        next->selectAll();
    } else {
        ok_->setFocus();
    }
}

// The fields must pass their own rules before anything is applied. A refusal message leaves the
// dialog open with the typed texts, so the user can correct them; an empty one closes it as
// accepted.
void TDerivedSeriesDialog::BitBtn1Click() {
    if (!numbers_.accepted(this)) return;
    std::vector<std::string> texts;
    for (QLineEdit* edit : edits_) texts.push_back(edit->text().toStdString());
    const std::string message = ApplyDerivedSeriesDialog(kind_, SelectedArea, texts);
    if (!message.empty()) {
        ShowSystemInformation(this, toQString(message, CurrentLang, UiCharset));
        return;
    }
    accept();
}

}  // namespace qor
