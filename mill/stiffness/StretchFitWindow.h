#pragma once
// TfrmStrFit1, the stretch and stiffness fit window: the measured stretch curve of one stand (force rising
// and falling) and the fitted curve, or their slopes (the mill stiffness), with the result lines at the
// stand's mark forces. Created once by the main window and shown modally; every showing starts with F0.
#include <QDialog>

#include <array>

#include "mill/stiffness/StretchFit.h"

class QButtonGroup;
class QChart;
class QChartView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPlainTextEdit;
class QPushButton;

namespace qor {

class TfrmStrFit1 : public QDialog {
    Q_OBJECT

public:
    static constexpr int kStandButtons = 9;  // F0 .. F8

    explicit TfrmStrFit1(QWidget* parent = nullptr);

    void LoadStand(int stand);  // a stand button
    void DrawLine();            // "Draw line"; also the end of every load
    int StandNo() const { return standNo_; }
    bool StiffnessMode() const;
    TStretchSide Side() const;

    QChartView* Chart1 = nullptr;
    std::array<QLineSeries*, 3> Series{};  // Series1 (red), Series2 (lime), Series3 (blue)
    std::array<QPushButton*, kStandButtons> StandButtons{};
    QGroupBox* RadioGroup1 = nullptr;
    QGroupBox* RadioGroup2 = nullptr;
    QButtonGroup* CurveType = nullptr;
    QButtonGroup* SideChoice = nullptr;
    QLineEdit* txtC0 = nullptr;
    QLineEdit* txtC1 = nullptr;
    QLineEdit* txtC2 = nullptr;
    QLineEdit* txtC1a = nullptr;
    QLineEdit* txtC2a = nullptr;
    QPushButton* Button11 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyCaptions();
    void setSeries(QLineSeries* series, const std::vector<TChartPoint>& points);
    void fitAxes();

    int standNo_ = 0;
    TSideSettings side_;
};

TfrmStrFit1* StretchFitWindow(QWidget* owner);

}  // namespace qor
