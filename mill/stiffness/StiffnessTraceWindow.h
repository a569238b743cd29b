#pragma once
// TFrmStiffnessTrace, the mill stiffness trace report window: report name, force minimum per side and the
// expression; OK checks the areas (one line per refused area), evaluates up to eight and writes the report
// from "StiffnessDOV1" or "StiffnessDOV2" in the program folder. Created once, shown modally.
#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qor {

class TFrmStiffnessTrace : public QDialog {
    Q_OBJECT

public:
    explicit TFrmStiffnessTrace(QWidget* parent = nullptr);

    // OK: the report. True when a report was written (the window then closes).
    bool RunReport();

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* Expression = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyCaptions();

    QLabel* l1_ = nullptr;
    QLabel* l2_ = nullptr;
    QLabel* l3_ = nullptr;
    std::array<QLabel*, 9> curveLabels_{};  // c1 .. c9
};

TFrmStiffnessTrace* StiffnessTraceWindow(QWidget* owner);

}  // namespace qor
