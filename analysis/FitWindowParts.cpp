/*
 * Builds the widgets and message boxes that the fit windows share. TFitPlotView keeps one picture,
 * redraws it for each fit and copies it into a label. The formula box and the legends are created
 * under the caller's parent widget, which owns them. Displayed texts come from the language table
 * by position, and a language outside the table gives an empty text.
 */
#include "analysis/FitWindowParts.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

#include "curves/PanelState.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

// Used directly as a position in the language table, unlike the keys below, which first go through
// langPosition.
constexpr int kSystemInformationText = 1243;
constexpr int kFitLegendKey = 1009;  // Label: "-- FitCurve y=f(x)"
constexpr int kRawLegendKey = 1010;  // Label: "-- RawCurve"
constexpr int kClearKey = 537;       // Label: "Clear"
constexpr int kCopyKey = 555;        // Label: "Copy"

}  // namespace

TFitPlotView::TFitPlotView(QWidget* parent)
    : QWidget(parent), picture_(kFitPlotWidth, kFitPlotHeight, QImage::Format_RGB32) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // Y labels from the top (ly5) down to the bottom (ly0), X labels from the left (lx0).
    auto* yColumn = new QVBoxLayout;
    // Counts down because the layout fills from the top, while index k must stay the label of the
    // k-th fifth from the bottom.
    for (int k = 5; k >= 0; --k) {
        yLabels_[k] = new QLabel(this);
        yLabels_[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        yColumn->addWidget(yLabels_[k]);
    }
    auto* xRow = new QHBoxLayout;
    for (int k = 0; k <= 5; ++k) {
        xLabels_[k] = new QLabel(this);
        xLabels_[k]->setAlignment(k == 5 ? Qt::AlignRight : Qt::AlignLeft);
        xRow->addWidget(xLabels_[k]);
    }
    plot_ = new QLabel(this);
    plot_->setFixedSize(kFitPlotWidth, kFitPlotHeight);
    grid->addLayout(yColumn, 0, 0);
    grid->addWidget(plot_, 0, 1);
    grid->addLayout(xRow, 1, 1);
    // The new image has undefined pixels until this first drawing fills it.
    ShowEmpty();
}

// Only the picture is reset; the axis labels keep the texts of the last fit.
void TFitPlotView::ShowEmpty() {
    DrawEmptyFitPlot(picture_);
    showPicture();
}

void TFitPlotView::ShowFit(const std::vector<double>& xs, const std::vector<double>& ys,
                           const std::vector<double>& fitted, const TFitPlotRange& xRange,
                           const TFitPlotRange& yRange) {
    const std::array<std::string, 6> x = FitAxisLabels(xRange), y = FitAxisLabels(yRange);
    for (int k = 0; k <= 5; ++k) {
        xLabels_[k]->setText(QString::fromStdString(x[k]));
        yLabels_[k]->setText(QString::fromStdString(y[k]));
    }
    DrawFitPlot(picture_, xs, ys, fitted, xRange, yRange);
    showPicture();
}

// Valid k is 0 to 5; at() throws std::out_of_range for anything else.
QString TFitPlotView::XLabel(int k) const {
    return xLabels_.at(k)->text();
}

QString TFitPlotView::YLabel(int k) const {
    return yLabels_.at(k)->text();
}

// The label holds its own copy of the picture, so this has to follow every drawing into picture_
// for the change to be seen.
void TFitPlotView::showPicture() {
    plot_->setPixmap(QPixmap::fromImage(picture_));
}

QPlainTextEdit* CreateFormulaBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    // Replaces the editor's standard context menu with the signal handled below.
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(box, &QWidget::customContextMenuRequested, box, [box](const QPoint& at) {
        // Built anew at each request, so the entries follow the language chosen at that moment.
        // The menu can live on the stack because exec returns only after it has closed.
        QMenu menu(box);
        menu.addAction(LanguageText(CurrentLang, langPosition(LangSection::Label, kClearKey)), box,
                       [box] { box->clear(); });
        menu.addAction(LanguageText(CurrentLang, langPosition(LangSection::Label, kCopyKey)), box, [box] {
            QApplication::clipboard()->setText(box->toPlainText());
            box->moveCursor(QTextCursor::End);
        });
        menu.exec(box->mapToGlobal(at));
    });
    return box;
}

// The legends stay without text until SetTexts is called, and a later change of language needs
// another call.
TFitLegends CreateFitLegends(QWidget* parent) {
    TFitLegends legends{new QLabel(parent), new QLabel(parent)};
    legends.Fit->setObjectName("FitLegend");
    legends.Fit->setStyleSheet("color: blue;");
    legends.Raw->setObjectName("RawLegend");
    legends.Raw->setStyleSheet("color: red;");
    return legends;
}

void TFitLegends::SetTexts() const {
    Fit->setText(LanguageText(CurrentLang, langPosition(LangSection::Label, kFitLegendKey)));
    Raw->setText(LanguageText(CurrentLang, langPosition(LangSection::Label, kRawLegendKey)));
}

void AppendFormula(QPlainTextEdit* box, const std::string& formula) {
    box->appendPlainText(QString::fromStdString(formula));
    // The empty paragraph separates this formula from the next one appended.
    box->appendPlainText(QString());
}

QString LanguageText(int language, int position) {
    if (language < 0 || language >= LanguageCount) return {};
    return toQString(LangTexts[language].at(position), language, UiCharset);
}

void ShowFitMessage(QWidget* owner, int language, int position, TMessageIcon icon, bool threeToTwo) {
    std::string text =
        language >= 0 && language < LanguageCount ? LangTexts[language].at(position) : std::string();
    // Works on a copy, so the table keeps its text. Every digit 3 is changed, also inside larger
    // numbers: "3 of 13" would become "2 of 12".
    if (threeToTwo) std::replace(text.begin(), text.end(), '3', '2');
    ShowFitText(owner, language, text, icon);
}

// Takes the text as it is and looks up only the caption, so ShowFitMessage and callers with a text
// of their own end in the same box. For a language outside the table the box still appears, with
// an empty caption.
void ShowFitText(QWidget* owner, int language, const std::string& text, TMessageIcon icon) {
    const std::string caption = language >= 0 && language < LanguageCount
                                    ? LangTexts[language].at(kSystemInformationText)
                                    : std::string();
    ShowMessageBox(reinterpret_cast<TOwnerWindow>(owner), caption, text, icon);
}

}  // namespace qor
