#include "app/GraphModeMenus.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

#include "analysis/FftDialogs.h"
#include "analysis/FirDesignWindow.h"
#include "curves/PanelState.h"
#include "curves/commands/GraphModeCommands.h"
#include "curves/transforms/AreaTransforms.h"
#include "curves/transforms/DerivedSeriesDialogs.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

}  // namespace

TGraphModeMenus::TGraphModeMenus(QWidget* mainWindow) : QObject(mainWindow), mainWindow_(mainWindow) {
    graphMode_ = new QMenu(latin("Graph &Mode"), mainWindow);
    const struct {
        const char* Text;
        TAllAreaMode Mode;
    } modes[] = {{"Time based", TAllAreaMode::TimeBased},
                 {"Time based aligh", TAllAreaMode::TimeAlign},
                 {"X - Y", TAllAreaMode::XY},
                 {"X -Y aligh", TAllAreaMode::XYAlign}};
    for (const auto& m : modes) {
        const TAllAreaMode mode = m.Mode;
        graphMode_->addAction(latin(m.Text), this, [mode] { SetAllAreasMode(mode); });
    }
    fastFourierSetup_ = new QAction(latin("Fast fourier setup ..."), this);
    connect(fastFourierSetup_, &QAction::triggered, this, [this] {
        if (fftSetup_ == nullptr) {
            fftSetup_ = new TForm2(mainWindow_);
            fftSetup_->MaskCaptionChanged = [this](const QString& caption) { maskStatus_->setText(caption); };
        }
        fftSetup_->exec();
    });
    maskStatus_ = new QAction(toQString(FftMaskCaption(), CurrentLang, UiCharset), this);
    maskStatus_->setCheckable(true);
    maskStatus_->setChecked(true);
    maskStatus_->setEnabled(false);
}

TGraphModeMenus::~TGraphModeMenus() {
    delete fftStyle_;
    delete fftFilter_;
}

void TGraphModeMenus::showFftView(int view) {
    if (fftStyle_ == nullptr) fftStyle_ = new TFormFFTstyle(nullptr);
    if (fftStyle_->exec() != QDialog::Accepted) return;
    ApplyFftView(SelectedArea, static_cast<TFftView>(view), fftStyle_->StyleItem(),
                 fftStyle_->Edit1->text().toStdString(), fftStyle_->Edit2->text().toStdString());
}

void TGraphModeMenus::showDerivedSeriesDialog(int kind) {
    QPointer<TDerivedSeriesDialog>& dialog = seriesDialogs_[kind];
    if (dialog == nullptr)
        dialog = new TDerivedSeriesDialog(static_cast<TDerivedSeriesKind>(kind), mainWindow_);
    dialog->exec();
}

void TGraphModeMenus::AddAreaPopupItems(QMenu* popup) {
    popup->addAction(latin("Standard time view"), this, [] { SetStandardTimeView(SelectedArea); });
    popup->addAction(latin("Acceleration"), this, [] { SetAcceleration(SelectedArea); });
    popup->addAction(latin("Integral the first curve..."), this,
                     [this] { showDerivedSeriesDialog(static_cast<int>(TDerivedSeriesKind::Integral)); });
    popup->addAction(latin("Multi position width adjust"), this, [] { SetMultiPositionWidth(SelectedArea); });
    popup->addAction(latin("X - Y"), this, [] { SetXYView(SelectedArea); });
    drawAllX_ = popup->addAction(latin("Draw all X curve"), this,
                                 [this] { drawAllX_->setChecked(ToggleDrawAllXCurves()); });
    drawAllX_->setCheckable(true);

    QMenu* filter = popup->addMenu(latin("Digital filter"));
    filter->addAction(latin("Smoothing ..."), this,
                      [this] { showDerivedSeriesDialog(static_cast<int>(TDerivedSeriesKind::Smoothing)); });
    filter->addAction(latin("Derivation ..."), this,
                      [this] { showDerivedSeriesDialog(static_cast<int>(TDerivedSeriesKind::Derivation)); });
    filter->addAction(latin("Smoothing and derivation ..."), this, [this] {
        showDerivedSeriesDialog(static_cast<int>(TDerivedSeriesKind::SmoothingDerivation));
    });
    filter->addSeparator();
    filter->addAction(latin("Base on FIR IIR..."), this, [this] {
        if (firDesign_ == nullptr) firDesign_ = new TFormFilter(mainWindow_);
        firDesign_->exec();
    });
    filter->addAction(latin("Base on FFT..."), this, [this] {
        if (fftFilter_ == nullptr) fftFilter_ = new TForm14(nullptr);
        fftFilter_->exec();
    });

    QMenu* chart = popup->addMenu(latin("Frequency chart"));
    chart->addAction(latin("Amplitude"), this,
                     [this] { showFftView(static_cast<int>(TFftView::Amplitude)); });
    chart->addAction(latin("Phase"), this, [this] { showFftView(static_cast<int>(TFftView::Phase)); });
    chart->addAction(latin("db"), this, [this] { showFftView(static_cast<int>(TFftView::Db)); });
    reciprocal_ = chart->addAction(latin("Reciprocal frequency"), this,
                                   [this] { reciprocal_->setChecked(ToggleReciprocalFrequency()); });
    reciprocal_->setCheckable(true);
    chart->addSeparator();
    const struct {
        const char* Text;
        uint8_t Mode;
    } evaluations[] = {{"Fundamental amplitude", kSpectrumFundamentalAmplitude},
                       {"half of Peak to Peak", kSpectrumHalfPeakToPeak},
                       {"Fundamental frequency", kSpectrumFundamentalFrequency},
                       {"Fundamental phase difference(Area curve number>=2)", kSpectrumPhaseDifference}};
    for (const auto& e : evaluations) {
        const uint8_t mode = e.Mode;
        chart->addAction(latin(e.Text), this, [mode] { ApplySpectrumEvaluation(SelectedArea, mode); });
    }
    chart->addSeparator();
    chart->addAction(maskStatus_);

    QMenu* power = popup->addMenu(latin("Power spectral"));
    power->addAction(latin("Power spectral density(PSD)"), this,
                     [] { ApplySpectrumEvaluation(SelectedArea, kSpectrumPsd); });
    power->addAction(latin("Average fluctuation frequencies"), this,
                     [] { ApplySpectrumEvaluation(SelectedArea, kSpectrumMeanFrequency); });
    power->addAction(latin("Energy chart"), this, [] { SetEnergyChart(SelectedArea); });
}

}  // namespace qor
