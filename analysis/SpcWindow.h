#pragma once
// TfrmSPC, the statistical process control window: a small window that stays on top and follows the
// cursors of the curve panel. On the left the report in two columns and the settings (target, upper and
// lower limit); on the right the X-bar chart with histogram and normal curve, and the R chart below it.
// Created on first use and kept until the program ends; closing only hides it.
#include <QWidget>

#include <string>

#include "analysis/SpcChart.h"
#include "analysis/SpcStatistics.h"
#include "curves/NumberEdits.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qor {

// What the curve panel hands over while a cursor is dragged: the first curve of the selected area between
// the cursors.
struct TSpcCursorFeed {
    int32_t CurveBuffer = 0;
    int32_t Sample1 = 0;  // sample indexes at the two cursors, in either order
    int32_t Sample2 = 0;
    double Mean = 0;  // of the samples between the cursors
    double Max = 0;
    double Min = 0;
    std::string Name;  // 8-bit, as the curve slot holds them
    std::string Unit;
};

class TfrmSPC : public QWidget {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 725;
    static constexpr int kClientHeight = 375;
    // The designed window is 3 pixels of border wider on each side than its client area.
    static constexpr int kBorderWidth = 3;

    explicit TfrmSPC(QWidget* parent = nullptr);

    // Judges the stored range with the limits of the edits and fills the report.
    void SPCCalc();
    // Repaints the charts from the last results.
    void Draw();
    // The panel's cursor drag: stores the range, takes the limits from the mean when it is the target and
    // far from it, names the curve, then calculates and draws.
    void FollowCursors(const TSpcCursorFeed& feed);

    TSpcInputs Inputs;  // curve buffer, sample range and chart width (the edit texts are read by SPCCalc)
    const TSpcResults& Results() const { return results_; }
    const TSpcGeometry& Geometry() const { return geometry_; }

    // The controls, for the window's users and tests.
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QLabel* L5 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyCaptions();

    QLabel* L1 = nullptr;
    QLabel* L2 = nullptr;
    QLabel* L3 = nullptr;
    QLabel* meanChartTitle_ = nullptr;   // "x-chart"
    QLabel* rangeChartTitle_ = nullptr;  // "R-chart"
    TSpcResults results_;
    TSpcGeometry geometry_;
    TNumberEdits numbers_;  // the three limits, read by the one number rule
};

// The one SPC window, created (and placed at its remembered position) on first use.
TfrmSPC* SpcWindow();
// The window if it was ever created, else null.
TfrmSPC* ExistingSpcWindow();

// The curve panel's call at the end of every fill of its statistics grid: while the cursors are shown, the
// window shows and a cursor is dragged, the first curve of the selected area goes to the window.
void RefreshSpcWindowFromPanel();

}  // namespace qor
