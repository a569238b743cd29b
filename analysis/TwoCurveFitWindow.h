#pragma once
// TFormCurveFit, the two-curve fit window: y is any curve of the panel and x any other, both over the
// samples the panel shows; the polynomial of 1 to 6 terms is fitted in one of six transforms of x and drawn
// over the raw x. Created once and shown modally each time; nothing is fitted until a transform or term
// button is pressed.
#include <QDialog>

#include <array>

#include "analysis/FitWindowParts.h"
#include "analysis/TwoCurveFit.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qor {

class TFitPlotView;

class TFormCurveFit : public QDialog {
    Q_OBJECT

public:
    explicit TFormCurveFit(QWidget* parent = nullptr);

    void XSelect(int transform);  // 1 .. 6: X = x, 1/x, sqrt(x), cubt(x), exp(x), sin(x)
    void yItemSelect(int terms);  // 1 .. 6
    // Prepares the two curves and fits; "There is data error!" when they cannot be prepared.
    void CurveFitB();

    int XTransform = 1;
    int FitTerms = 3;
    QComboBox* ComboBox1 = nullptr;  // the y curve
    QComboBox* ComboBox2 = nullptr;  // the x curve
    std::array<QPushButton*, kXTransformCount> TransformButtons{};
    std::array<QPushButton*, kMaxTwoCurveTerms> TermButtons{};
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TFitPlotView* Plot = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fit(const TTwoCurveData& data);

    QLabel* Label5 = nullptr;
    TFitLegends legends_;
};

// The literal text of a failed preparation.
inline constexpr const char* kDataErrorText = "There is data error!";

// The one two-curve fit window, created on first use.
TFormCurveFit* TwoCurveFitWindow();

}  // namespace qor
