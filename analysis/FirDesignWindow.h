#pragma once
// The FIR design window: the user picks the filter type and window, drags the corners of the tolerance
// scheme in the amplitude plot, and sees the amplitude response in dB and the phase of the shortest FIR
// filter that meets the scheme, or "Filter could not be realized". The design is not applied to any
// curve; type, window, scheme and result stay for the next showing.
#include <QDialog>
#include <QImage>

#include <array>

#include "analysis/FirScheme.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;

namespace qor {

class TFormFilter : public QDialog {
    Q_OBJECT

public:
    explicit TFormFilter(QWidget* owner = nullptr);

    void FormShow();
    void RadioFilterTypeClick();
    void RadioWindowTypeClick();
    void RadioIirFirTypeClick();
    // Draws both plots into Image1 and Image2, fills the label rows and the three charts.
    void DrawFilterPlots();
    void DrawSchemeHandles();
    // The search, the plots and the handles.
    void RecomputeAndDraw();

    // Mouse on the amplitude plot, in its pixel coordinates.
    void Image1MouseDown(Qt::MouseButton button, int x, int y);
    void Image1MouseMove(int x, int y);
    void Image1MouseUp(Qt::MouseButton button, int x, int y);

    const QImage& AmplitudePicture() const { return amplitude_; }
    const QImage& PhasePicture() const { return phase_; }
    QButtonGroup* RadioFilterType = nullptr;
    QButtonGroup* RadioIirFirType = nullptr;
    QButtonGroup* RadioWindowType = nullptr;
    QGroupBox* WindowGroup = nullptr;
    QGroupBox* ApproximationGroup = nullptr;
    // The series shown in the three small charts: ideal impulse response, window, designed taps.
    int ChartPointCount(int chart) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPictures();
    void createLabelRows();

    QLabel* image1_ = nullptr;
    QLabel* image2_ = nullptr;
    QImage amplitude_;
    QImage phase_;
    std::array<QLabel*, 12> dbLabels_{};
    std::array<QLabel*, 12> phaseLabels_{};
    std::array<QLabel*, 12> freqLabels_{};
    std::array<QWidget*, 4> charts_{};
    QGroupBox* typeGroup_ = nullptr;
    QGroupBox* implementationGroup_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    TSchemeDrag drag_;
    bool dragging_ = false;
    bool hoverBefore_ = false;
    bool initialised_ = false;
};

}  // namespace qor
