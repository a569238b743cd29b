#pragma once
// What the two fit windows share at the widget edge: the plot with its twelve axis labels, the formula box
// with its "Clear" and "Copy" menu, and the texts of their message boxes.
#include <QImage>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

#include "analysis/FitPlot.h"
#include "datasources/MessageBoxHook.h"

class QLabel;
class QPlainTextEdit;

namespace qor {

// The plot (550 × 361) with the labels lx0 .. lx5 below it and ly0 .. ly5 left of it.
class TFitPlotView : public QWidget {
public:
    explicit TFitPlotView(QWidget* parent = nullptr);

    void ShowEmpty();
    void ShowFit(const std::vector<double>& xs, const std::vector<double>& ys,
                 const std::vector<double>& fitted, const TFitPlotRange& xRange, const TFitPlotRange& yRange);
    const QImage& Picture() const { return picture_; }
    QString XLabel(int k) const;
    QString YLabel(int k) const;

private:
    void showPicture();

    QImage picture_;
    QLabel* plot_ = nullptr;
    std::array<QLabel*, 6> xLabels_{};
    std::array<QLabel*, 6> yLabels_{};
};

// The legends beside the plot: the fitted curve's in blue, the raw curve's in red; their texts follow the
// chosen language each time SetTexts is called.
struct TFitLegends {
    QLabel* Fit = nullptr;
    QLabel* Raw = nullptr;
    void SetTexts() const;
};
TFitLegends CreateFitLegends(QWidget* parent);

// The formula text box with its pop-up menu: "Clear" empties it, "Copy" copies all of it and puts the
// caret at the end.
QPlainTextEdit* CreateFormulaBox(QWidget* parent);
// Appends the formula line and one empty line.
void AppendFormula(QPlainTextEdit* box, const std::string& formula);

// Text k of the language table in the language given, as the windows show it.
QString LanguageText(int language, int position);
// A message box with caption text 1243 and text `position` (its every "3" replaced by "2" when asked), both
// in the language given.
void ShowFitMessage(QWidget* owner, int language, int position, TMessageIcon icon, bool threeToTwo = false);
// The same with a text already made (a refusal of the number rule).
void ShowFitText(QWidget* owner, int language, const std::string& text, TMessageIcon icon);

}  // namespace qor
