/*
 * Builds the named actions and submenus of the graph modes and ties each to a panel command, run
 * directly or after a modal dialog. The constructor makes the mode menu, the setup actions and the
 * mask status item, so they exist before AddAreaPopupItems fills a pop-up and hangs that same
 * status item in it. Area handlers read SelectedArea when they fire, not when the menu is built,
 * so one set of items serves whichever area is selected then.
 */
#include "app/GraphModeMenus.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

#include <utility>

#include "analysis/FftDialogs.h"
#include "app/MainCommandMenus.h"
#include "app/WindowModule.h"
#include "curves/PanelState.h"
#include "curves/commands/GraphModeCommands.h"
#include "curves/transforms/AreaTransforms.h"
#include "curves/transforms/DerivedSeriesDialogs.h"
#include "mill/profile/ProfileViewDialogs.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

}  // namespace

QAction* TGraphModeMenus::newItem(QMenu* menu, const char* name, const char* caption,
                                  std::function<void()> run) {
    // The main window owns the action, since QMenu::addAction does not take it over. An action
    // therefore outlives a menu that is deleted, and one action can stand in several places.
    auto* action = new QAction(latin(caption), mainWindow_);
    action->setObjectName(name);
    // The language switch finds the item by its name; the area pop-up's checks by this caption.
    action->setProperty(kDesignCaptionProperty, latin(caption));
    // An empty run leaves the action without a handler. Passing this as the context ends the
    // connection with this object, so a lambda that captured it cannot fire afterwards.
    if (run) connect(action, &QAction::triggered, this, std::move(run));
    if (menu != nullptr) menu->addAction(action);
    return action;
}

QMenu* TGraphModeMenus::newSubmenu(QMenu* parent, const char* name, const char* caption) {
    QMenu* submenu = parent->addMenu(latin(caption));
    // The name goes on the menu's own action, the object that stands in the parent menu, and not
    // on the QMenu.
    submenu->menuAction()->setObjectName(name);
    return submenu;
}

TGraphModeMenus::TGraphModeMenus(QWidget* mainWindow) : QObject(mainWindow), mainWindow_(mainWindow) {
    graphMode_ = new QMenu(latin("Graph &Mode"), mainWindow);
    graphMode_->menuAction()->setObjectName("GraphMode1");
    // Each mode is a menu item and a tool button; the tool buttons take their hints from the text table.
    const struct {
        const char* Item;
        const char* Button;
        const char* Text;
        TAllAreaMode Mode;
    } modes[] = {{"imebased1", "ToolButton56", "Time based", TAllAreaMode::TimeBased},
                 {"imebasedaligh1", "ToolButton57", "Time based aligh", TAllAreaMode::TimeAlign},
                 {"XY2", "ToolButton58", "X - Y", TAllAreaMode::XY},
                 {"XYaligh1", "ToolButton59", "X -Y aligh", TAllAreaMode::XYAlign}};
    for (const auto& m : modes) {
        // Copied out because the handlers run long after the local array is gone.
        const TAllAreaMode mode = m.Mode;
        newItem(graphMode_, m.Item, m.Text, [mode] { SetAllAreasMode(mode); });
        newItem(nullptr, m.Button, m.Text, [mode] { SetAllAreasMode(mode); })->setToolTip(latin(m.Text));
    }
    fastFourierSetup_ = newItem(nullptr, "FastFouriersetup1", "Fast fourier setup ...", [this] {
        // The QPointer turns null when its dialog is deleted, so this test covers that case as
        // well as the first use.
        if (fftSetup_ == nullptr) {
            fftSetup_ = new TForm2(mainWindow_);
            // maskStatus_ is assigned only further down. That is early enough, because this
            // callback is installed when the setup item is triggered, after the constructor has
            // finished.
            fftSetup_->MaskCaptionChanged = [this](const QString& caption) { maskStatus_->setText(caption); };
        }
        fftSetup_->exec();
    });
    moldWidthSetup_ = newItem(nullptr, "Moldwidthsetup1", "Mold width setup ...", [this] {
        if (moldWidthDialog_ == nullptr) moldWidthDialog_ = new TfrmMoldWidthSetup(mainWindow_);
        moldWidthDialog_->exec();
    });
    // Shows the mask frequency; its caption is composed from the text table by the language switch.
    maskStatus_ = newItem(nullptr, "Fastfouriorsetup1", "Fast fourior setup...", nullptr);
    // The item is disabled after it is ticked, so a click cannot take the tick away.
    maskStatus_->setCheckable(true);
    maskStatus_->setChecked(true);
    maskStatus_->setEnabled(false);
}

// Only these two dialogs are made without a parent and held by plain pointers, so nobody else
// deletes them. One that was never opened is still null, which delete accepts.
TGraphModeMenus::~TGraphModeMenus() {
    delete fftStyle_;
    delete fftFilter_;
}

// The style dialog comes first, and the area changes only when it is accepted. The two edit texts
// go to the command as typed, in UTF-8; nothing is parsed here.
void TGraphModeMenus::showFftView(int view) {
    if (fftStyle_ == nullptr) fftStyle_ = new TFormFFTstyle(nullptr);
    if (fftStyle_->exec() != QDialog::Accepted) return;
    ApplyFftView(SelectedArea, static_cast<TFftView>(view), fftStyle_->StyleItem(),
                 fftStyle_->Edit1->text().toStdString(), fftStyle_->Edit2->text().toStdString());
}

// kind is both the index into the four slots and the enum value given to the dialog, so it must
// lie in 0 to 3. The slot is taken by reference so that a new dialog is stored in it.
void TGraphModeMenus::showDerivedSeriesDialog(int kind) {
    QPointer<TDerivedSeriesDialog>& dialog = seriesDialogs_[kind];
    if (dialog == nullptr)
        dialog = new TDerivedSeriesDialog(static_cast<TDerivedSeriesKind>(kind), mainWindow_);
    dialog->exec();
}

// Works as showDerivedSeriesDialog does, with one kept dialog for each view and an index from 0 to
// 3.
void TGraphModeMenus::showProfileViewDialog(int view) {
    QPointer<TfrmProfileView>& dialog = profileDialogs_[view];
    if (dialog == nullptr) dialog = new TfrmProfileView(static_cast<TProfileView>(view), mainWindow_);
    dialog->exec();
}

// Meant for one pop-up: drawAllX_ and reciprocal_ hold the items made by the latest call, and the
// toggle handlers reach their items through these members.
void TGraphModeMenus::AddAreaPopupItems(QMenu* popup) {
    auto series = [this](TDerivedSeriesKind kind) {
        return [this, kind] { showDerivedSeriesDialog(static_cast<int>(kind)); };
    };
    auto fftView = [this](TFftView view) { return [this, view] { showFftView(static_cast<int>(view)); }; };
    auto evaluation = [](uint8_t mode) { return [mode] { ApplySpectrumEvaluation(SelectedArea, mode); }; };

    newItem(popup, "timebased1", "Standard time view", [] { SetStandardTimeView(SelectedArea); });
    newItem(popup, "Acceleration1", "Acceleration", [] { SetAcceleration(SelectedArea); });
    newItem(popup, "Integralthefirstcurve1", "Integral the first curve...",
            series(TDerivedSeriesKind::Integral));
    newItem(popup, "Moldwidthadjust1", "Multi position width adjust",
            [] { SetMultiPositionWidth(SelectedArea); });
    newItem(popup, "XY1", "X - Y", [] { SetXYView(SelectedArea); });
    // Qt flips a checkable item before the handler runs. Setting the check again from the
    // command's result makes the tick follow the real state instead of the click.
    drawAllX_ = newItem(popup, "Drawxcurve1", "Draw all X curve",
                        [this] { drawAllX_->setChecked(ToggleDrawAllXCurves()); });
    drawAllX_->setCheckable(true);

    QMenu* filter = newSubmenu(popup, "Filter1", "Digital filter");
    newItem(filter, "PT1", "Smoothing ...", series(TDerivedSeriesKind::Smoothing));
    newItem(filter, "DT1", "Derivation ...", series(TDerivedSeriesKind::Derivation));
    newItem(filter, "PDT1", "Smoothing and derivation ...", series(TDerivedSeriesKind::SmoothingDerivation));
    filter->addSeparator();
    newItem(filter, "baseonFIRIIR1", "Base on FIR IIR...", [this] {
        // Without a window module the item does nothing.
        if (const TWindowModule* module = WindowModule(mainWindow_)) module->ShowFirDesign(mainWindow_);
    });
    newItem(filter, "BaseonFFT1", "Base on FFT...", [this] {
        if (fftFilter_ == nullptr) fftFilter_ = new TForm14(nullptr);
        fftFilter_->exec();
    });

    QMenu* chart = newSubmenu(popup, "N14", "Frequency chart");
    newItem(chart, "FastFourierTransform1", "Amplitude", fftView(TFftView::Amplitude));
    newItem(chart, "Phase1", "Phase", fftView(TFftView::Phase));
    newItem(chart, "db1", "db", fftView(TFftView::Db));
    reciprocal_ = newItem(chart, "Reciprocalfrequency1", "Reciprocal frequency",
                          [this] { reciprocal_->setChecked(ToggleReciprocalFrequency()); });
    reciprocal_->setCheckable(true);
    chart->addSeparator();
    const struct {
        const char* Name;
        const char* Text;
        uint8_t Mode;
    } evaluations[] = {{"Fundamentalamplitude", "Fundamental amplitude", kSpectrumFundamentalAmplitude},
                       {"halfofPeaktoPeak", "half of Peak to Peak", kSpectrumHalfPeakToPeak},
                       {"Fundamentalfrequency", "Fundamental frequency", kSpectrumFundamentalFrequency},
                       {"Fundamentalphasedifference", "Fundamental phase difference(Area curve number>=2)",
                        kSpectrumPhaseDifference}};
    for (const auto& e : evaluations) newItem(chart, e.Name, e.Text, evaluation(e.Mode));
    chart->addSeparator();
    // This is the constructor's action itself, not a copy, so a caption set by the setup dialog
    // shows here too.
    chart->addAction(maskStatus_);

    QMenu* power = newSubmenu(popup, "Powerspectral1", "Power spectral");
    newItem(power, "Powerspectraldensity1", "Power spectral density(PSD)", evaluation(kSpectrumPsd));
    newItem(power, "Averagefluctuationfrequencies1", "Average fluctuation frequencies",
            evaluation(kSpectrumMeanFrequency));
    newItem(power, "Energychart1", "Energy chart", [] { SetEnergyChart(SelectedArea); });

    // Captures the view by value, because the returned handler outlives this call.
    auto profile = [this](TProfileView view) {
        return [this, view] { showProfileViewDialog(static_cast<int>(view)); };
    };
    newItem(popup, "Flatness1", "Flatness ...", profile(TProfileView::Flatness));
    newItem(popup, "FlatnessXY1", "Flatness X-Y ...", profile(TProfileView::FlatnessXY));
    newItem(popup, "Crown1", "Crown...", profile(TProfileView::Crown));
    newItem(popup, "CrownXY1", "Crown X/Y...", profile(TProfileView::CrownXY));
}

}  // namespace qor
