/*
 * Lets the user pick a y curve, an x curve, an abscissa transform and a number of terms, and fits
 * on each click of a transform or term button. The click stores the choice and runs CurveFitB,
 * which copies the curves' values while the curve data is held and passes them to fit for solving,
 * plotting and the formula. Each showing rebuilds the curve lists and resets their selection,
 * while the chosen transform and term count persist. A failed preparation ends in messages and
 * leaves the plot alone.
 */
#include "analysis/TwoCurveFitWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/FitWindowParts.h"
#include "curves/PanelState.h"
#include "datasources/OnlineState.h"
#include "model/ClientSettings.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kTwoCurveDataQuantity = 300;
constexpr int kTwoCurveFitCaption = 301;
constexpr int kTwoCurveDataQuantityLabel = 307;
constexpr int kTwoCurvePolynomialLabel = 308;
constexpr int kTwoCurvePairError = 1249;
constexpr int kTwoCurveTooFewData = 1250;
constexpr int kTwoCurveSystemInformation = 1243;

// Entry k - 1 captions transform k of ApplyXTransform, so the order must follow that switch.
const char* const kTransformCaptions[kXTransformCount] = {"X = x",       "X = 1/x",    "X = sqrt(x)",
                                                          "X = cubt(x)", "X = exp(x)", "X = sin(x)"};

// Button i stands for choice i + 1. Every button's font is set, which also takes the bold off the
// previous choice.
void markChosen(const auto& buttons, int chosen) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        QFont f = buttons[i]->font();
        f.setBold(static_cast<int>(i) + 1 == chosen);
        buttons[i]->setFont(f);
    }
}

}  // namespace

TFormCurveFit::TFormCurveFit(QWidget* parent) : QDialog(parent) {
    QFont windowFont = font();
    // Qt accepts only point sizes above zero; otherwise the dialog keeps its default font.
    if (ClientSettings.TreeFontSize > 0) windowFont.setPointSize(ClientSettings.TreeFontSize);
    setFont(windowFont);
    ComboBox1 = new QComboBox(this);
    ComboBox2 = new QComboBox(this);
    auto* curves = new QGridLayout;
    curves->addWidget(new QLabel("y", this), 0, 0);
    curves->addWidget(ComboBox1, 0, 1);
    curves->addWidget(new QLabel("x", this), 1, 0);
    curves->addWidget(ComboBox2, 1, 1);

    auto* transforms = new QHBoxLayout;
    for (int k = 1; k <= kXTransformCount; ++k) {
        QPushButton* button = new QPushButton(kTransformCaptions[k - 1], this);
        TransformButtons[k - 1] = button;
        transforms->addWidget(button);
        // k is captured by value because the loop variable is gone by the time a button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, k] {
            XSelect(k);
            CurveFitB();
        });
    }
    Label5 = new QLabel(this);
    auto* terms = new QHBoxLayout;
    terms->addWidget(Label5);
    for (int k = 1; k <= kMaxTwoCurveTerms; ++k) {
        QPushButton* button = new QPushButton(QString::number(k), this);
        button->setObjectName(QString("bb%1").arg(k));
        TermButtons[k - 1] = button;
        terms->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, k] {
            yItemSelect(k);
            CurveFitB();
        });
    }
    Label1 = new QLabel(this);
    Plot = new TFitPlotView(this);
    Memo1 = CreateFormulaBox(this);
    legends_ = CreateFitLegends(this);
    auto* legends = new QHBoxLayout;
    legends->addWidget(Label1);
    legends->addStretch();
    legends->addWidget(legends_.Raw);
    legends->addWidget(legends_.Fit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(curves);
    layout->addLayout(transforms);
    layout->addLayout(terms);
    layout->addLayout(legends);
    layout->addWidget(Plot);
    layout->addWidget(Memo1);
    // Starts with plain x and three terms, a parabola. Both calls change button fonts, so they
    // must follow the creation of the buttons; no fit runs, because only a click calls CurveFitB.
    XSelect(1);
    yItemSelect(3);
}

void TFormCurveFit::XSelect(int transform) {
    markChosen(TransformButtons, transform);
    XTransform = transform;
}

void TFormCurveFit::yItemSelect(int terms) {
    markChosen(TermButtons, terms);
    FitTerms = terms;
}

void TFormCurveFit::showEvent(QShowEvent* event) {
    setWindowTitle(LanguageText(CurrentLang, kTwoCurveFitCaption));
    Label1->setText(LanguageText(CurrentLang, kTwoCurveDataQuantityLabel));
    Label5->setText(LanguageText(CurrentLang, kTwoCurvePolynomialLabel).left(10));
    legends_.SetTexts();
    // Curves may have been added, removed or renamed since the last showing, so the lists are
    // rebuilt. No signal of the boxes is connected here, so refilling them starts no fit.
    ComboBox1->clear();
    ComboBox2->clear();
    for (const std::string& item : TwoCurveListItems()) {
        const QString text = toQString(item, CurrentLang, UiCharset);
        ComboBox1->addItem(text);
        ComboBox2->addItem(text);
    }
    // Proposes the first curve as y and the second as x; with a single curve the x box stays
    // without a selection.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    ComboBox2->setCurrentIndex(ComboBox2->count() > 1 ? 1 : -1);
    QDialog::showEvent(event);
    // Index 2 is the button for three terms, which gets the focus whatever term count was chosen
    // last.
    TermButtons[2]->setFocus();
}

void TFormCurveFit::CurveFitB() {
    TTwoCurveData data;
    // Only the copying happens under the hold; the solving and the message boxes come after it, so
    // they do not keep the curve data occupied. The item texts are converted back with the same
    // language and charset that filled the boxes.
    const TTwoCurvePrepare prepared = TakenWithCurveData([&] {
        return PrepareTwoCurveData(fromQString(ComboBox1->currentText(), CurrentLang, UiCharset),
                                   fromQString(ComboBox2->currentText(), CurrentLang, UiCharset), XTransform, data);
    });
    if (prepared == TTwoCurvePrepare::Prepared) {
        fit(data);
        return;
    }
    const std::string caption = LangTexts[CurrentLang].at(kTwoCurveSystemInformation);
    // A bad pair is told by its own message first and then by the general data error; a failed
    // transform gets only the latter.
    if (prepared == TTwoCurvePrepare::BadCurves)
        ShowFitMessage(this, CurrentLang, kTwoCurvePairError, TMessageIcon::Warning);
    ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), caption, kDataErrorText, TMessageIcon::Warning);
}

void TFormCurveFit::fit(const TTwoCurveData& data) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Label1->setText(LanguageText(CurrentLang, kTwoCurveDataQuantity) + " " +
                    QString::number(data.YRaw.size()));
    const TTwoCurveFitResult r = RunTwoCurveFit(data, FitTerms);
    // Restored before any message, so the user does not meet a message box under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (r.TooFewPoints) {
        ShowFitMessage(this, CurrentLang, kTwoCurveTooFewData, TMessageIcon::Information);
        return;
    }
    // The plot takes the untransformed x, with the range to match, so the fitted values appear
    // over the curve's own abscissa. The X in the formula is the transformed one.
    const std::vector<double> xs(data.XRaw.begin(), data.XRaw.end());
    Plot->ShowFit(xs, data.YFit, r.Fitted, data.XRange, data.YRange);
    // Without a solution the plot was handed an empty fitted curve, and the formula box stays
    // unchanged.
    if (r.Solved) AppendFormula(Memo1, r.Formula);
}

// The dialog has no parent and is reused between calls, which is what preserves the chosen
// transform and term count; if it was destroyed, the guarded pointer is null and a new one is
// made.
TFormCurveFit* TwoCurveFitWindow() {
    static QPointer<TFormCurveFit> window;
    if (window.isNull()) window = new TFormCurveFit();
    return window.data();
}

}  // namespace qor
