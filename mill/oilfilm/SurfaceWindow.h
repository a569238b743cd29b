#pragma once
// TfrmSurface, the oil-film surface view: three curves of an area as points in space with a fitted
// surface, drawn in the 3D view's box, and in the calculated-surface mode the grid written as the theory
// table of the stand's oil-film file. Created once by the main window, refilled and shown modally by the
// "3D Surface" command.
#include <QDialog>

#include <array>
#include <string>
#include <vector>

#include "curves/NumberEdits.h"
#include "mill/oilfilm/SurfaceView.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QTimer;

namespace qor {

class TView3DCanvas;

class TfrmSurface : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 990;
    static constexpr int kClientHeight = 572;
    static constexpr int kPanelLeft = 787;

    explicit TfrmSurface(QWidget* parent = nullptr);

    TSurfaceData Data;
    std::vector<double> FitCoefficients = std::vector<double>(9, 0.0);
    std::array<int, 4> Rotations{30, -30, 0, 45};  // x, y, z, slanted
    double ShiftX = -0.5, ShiftY = -0.2, ShiftZ = 0;
    bool ViewReady = false;
    bool Slanted = false;  // the slanted bar turned last

    // The main window's "3D Surface": false (and a message) when the area does not fit.
    bool FillFromArea(int area);
    void Draw3D();  // settings from the controls, fit, grid, file, picture and texts
    void StandView();
    TSurfaceSettings Settings() const;
    const view3d::TFrame3D& LastFrame() const { return frame_; }
    const std::vector<std::string>& LastAxisTexts() const { return axisTexts_; }

    TView3DCanvas* Canvas = nullptr;
    QWidget* Panel = nullptr;  // the controls on the right of the picture
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* CurveType = nullptr;
    QLineEdit *Editex = nullptr, *Editey = nullptr, *Editez = nullptr;
    QLineEdit *editxoffset = nullptr, *edityoffset = nullptr, *editzoffset = nullptr;
    QLineEdit* txtStandNo = nullptr;
    QLineEdit *Editx1 = nullptr, *Editx2 = nullptr, *Editz1 = nullptr, *Editz2 = nullptr;
    QLineEdit *Editxmin = nullptr, *Editzmin = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* txtYoffset = nullptr;
    QLineEdit *txtPART_Nf = nullptr, *txtPART_Nw = nullptr;
    QLineEdit *EditxMM = nullptr, *EdityMM = nullptr, *EditzMM = nullptr;
    QLineEdit* Edit4 = nullptr;  // the fitted formula
    QLineEdit* Edit14 = nullptr;
    std::array<QSlider*, 4> TrackBars{};
    std::array<QLineEdit*, 4> TrackCaptions{};
    QMenu* PopupMenu1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TNumberEdits numbers_;  // every number edit of the panel
    void applyCaptions();
    void layOutPanel();
    void varInfoRefresh();
    void setTrackBars();
    void switchToSurface();
    void offsetHint();
    void paintFrame();

    view3d::TFrame3D frame_;
    std::vector<std::string> axisTexts_;
    QLabel *labelx_ = nullptr, *labelz_ = nullptr, *labelxOffset_ = nullptr, *labelzOffset_ = nullptr;
    QLabel *label4_ = nullptr, *label5_ = nullptr, *txtNf_ = nullptr, *txtNw_ = nullptr, *txtFit_ = nullptr;
    bool dragging_ = false;
    double dragX_ = 0, dragY_ = 0, dragShiftX_ = 0, dragShiftY_ = 0;
};

TfrmSurface* SurfaceWindow(QWidget* owner);

}  // namespace qor
