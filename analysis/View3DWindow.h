#pragma once
// Tfrm3D, the 3D view: the curves of one area of the curve panel as ribbons, prisms, lines or one coloured
// surface in a box, drawn with OpenGL over the whole client area, with a strip of controls on the right
// (style, four rotations, area, save) and the legend on the left. The picture follows the panel: a 60 ms
// timer redraws it when the panel's view window or the area's data moved. Created once by the main window
// and shown modally (ShowFromMainWindow); its settings are program-wide and saved with analysis templates.
#include <QDialog>
#include <QOpenGLWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "analysis/View3DState.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QAction;
class QSlider;
class QTimer;
class QToolButton;

namespace qor {

// The drawing surface: the frame of the window's area, and the mouse handed to the window.
class TView3DCanvas : public QOpenGLWidget {
    Q_OBJECT

public:
    explicit TView3DCanvas(QWidget* parent);
    std::function<void()> Paint;
    int Frames() const { return frames_; }

Q_SIGNALS:
    void pressed(QMouseEvent* event);
    void moved(QMouseEvent* event);
    void released(QMouseEvent* event);
    void wheeled();

protected:
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int frames_ = 0;
};

class Tfrm3D : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 1283;
    static constexpr int kClientHeight = 397;
    static constexpr int kStripLeft = 1137;

    explicit Tfrm3D(QWidget* parent = nullptr);

    // What the main window does before each showing: settings into the controls without drawing, the
    // area list and the area to show.
    void PrepareShow();
    // Prepares and shows the window modally.
    int ShowFromMainWindow();

    int Area() const { return area_; }
    void Redraw();
    void StandView();     // "Redraw to stand view"
    void SaveTemplate();  // the save button: the analysis template with the 3D flag
    void TimerTick();
    void ChooseArea(int entry);
    void VarInfoRefresh();  // the legend
    const view3d::TFrame3D& LastFrame() const { return frame_; }

    // The controls, for the window's users and tests.
    TView3DCanvas* Canvas = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* Styles = nullptr;
    std::array<QSlider*, 4> TrackBars{};        // TrackBar1..TrackBar4
    std::array<QLineEdit*, 4> TrackCaptions{};  // Edit1, Edit2, Edit3, Edit6
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* ReDrawtostandview1 = nullptr;
    QAction* Set3Dcolor1 = nullptr;
    QTimer* Timer1 = nullptr;
    std::array<QLineEdit*, view3d::kLegendSlots + 1> CurveLabels{};  // [1..116], made on first need

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyCaptions();
    void setTrackBars();
    void trackBarMoved(int bar, int position);
    void paintFrame();

    int area_ = 1;
    view3d::TDrag drag_;
    int64_t dataMark_ = 0;
    bool slantedOnce_ = false;  // the slanted bar's own drawing turns the slanted-axis mode off again
    view3d::TFrame3D frame_;
};

// The one 3D view, created on first use with the given owner.
Tfrm3D* View3DWindow(QWidget* owner);

}  // namespace qor
