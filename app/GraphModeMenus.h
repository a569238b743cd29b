#pragma once
// The graph-mode commands on the main window: the Graph Mode menu (every area in use), the graph-mode part
// of the area pop-up (the selected area) and the FFT setup command, each handler a call of the plain
// commands in curves/commands/GraphModeCommands.h after the dialog it needs. The dialogs are created on first
// use and kept until the program ends.
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace qor {

class TDerivedSeriesDialog;
class TForm14;
class TForm2;
class TFormFFTstyle;
class TfrmMoldWidthSetup;
class TfrmProfileView;

class TGraphModeMenus : public QObject {
    Q_OBJECT

public:
    explicit TGraphModeMenus(QWidget* mainWindow);
    ~TGraphModeMenus() override;

    // "Graph &Mode" with "Time based", "Time based aligh", "X - Y" and "X -Y aligh", and their tool buttons
    // (ToolButton56 to ToolButton59, placed by the command menus).
    QMenu* GraphModeMenu() const { return graphMode_; }
    // Adds the graph-mode items of the area pop-up (standard time view, acceleration, X - Y, digital filters,
    // frequency chart, power spectral) to the pop-up the panel shows over an area.
    void AddAreaPopupItems(QMenu* popup);
    // "Fast fourier setup ..." of the Setup menu, and the disabled status item that shows the mask frequency.
    QAction* FastFourierSetupAction() const { return fastFourierSetup_; }
    QAction* MaskStatusAction() const { return maskStatus_; }
    // "Mold width setup ..." of the Setup menu.
    QAction* MoldWidthSetupAction() const { return moldWidthSetup_; }

private:
    // An item (or, without a menu, a tool button) of that component name and design caption.
    QAction* newItem(QMenu* menu, const char* name, const char* caption, std::function<void()> run);
    QMenu* newSubmenu(QMenu* parent, const char* name, const char* caption);
    void showFftView(int view);
    void showDerivedSeriesDialog(int kind);
    void showProfileViewDialog(int view);

    QWidget* mainWindow_;
    QMenu* graphMode_ = nullptr;
    QAction* fastFourierSetup_ = nullptr;
    QAction* maskStatus_ = nullptr;
    QAction* moldWidthSetup_ = nullptr;
    QAction* reciprocal_ = nullptr;
    QAction* drawAllX_ = nullptr;
    QPointer<TDerivedSeriesDialog> seriesDialogs_[4];
    TFormFFTstyle* fftStyle_ = nullptr;  // made without an owner, as the menu shows it on its own
    QPointer<TForm2> fftSetup_;
    TForm14* fftFilter_ = nullptr;
    QPointer<TfrmProfileView> profileDialogs_[4];
    QPointer<TfrmMoldWidthSetup> moldWidthDialog_;
};

}  // namespace qor
