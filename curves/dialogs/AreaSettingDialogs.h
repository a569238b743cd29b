#pragma once
// The dialogs that set the view's time base (TfrmSetTimeBase), the trigger alignment of the selected area
// (TfrmAlignSet) and its limit lines (TfrmSetHighLower). Each is created once by its command and kept;
// the values are checked and applied by curves/dialogs/AreaDialogValues.h.
#include <array>

#include "curves/dialogs/ValueDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qor {

class TfrmSetTimeBase : public TValueDialog {
    Q_OBJECT

public:
    explicit TfrmSetTimeBase(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;  // time base
    QLineEdit* Edit2 = nullptr;  // base sample period
    QLineEdit* Edit3 = nullptr;  // CSV time base
    // The spin button beside the time base (+1 up, -1 down) and the three span buttons.
    void SpinTimeBase(int direction);
    void ShowSeconds(int seconds);
    std::array<QPushButton*, 3> SpanButtons{};  // "120s", "60s", "180s"

protected:
    bool applyValues() override;
    void fillValues() override;

private:
    std::array<QLabel*, 3> labels_{};
    std::array<QLabel*, 3> units_{};
};

class TfrmAlignSet : public TValueDialog {
    Q_OBJECT

public:
    explicit TfrmAlignSet(QWidget* parent = nullptr);
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QLabel* Label1 = nullptr;         // the first curve's name, from the opener
    QPlainTextEdit* Memo1 = nullptr;  // the first curve's unit, from the opener
    QPlainTextEdit* Memo2 = nullptr;  // the example's explanation
    QTabWidget* PageControl1 = nullptr;

protected:
    bool applyValues() override;
    void fillValues() override;
};

class TfrmSetHighLower : public TValueDialog {
    Q_OBJECT

public:
    explicit TfrmSetHighLower(QWidget* parent = nullptr);
    QCheckBox* CheckBox1 = nullptr;  // by product data
    QRadioButton* ByValue = nullptr;
    QRadioButton* ByPercent = nullptr;
    std::array<QLineEdit*, 4> MaskEdits{};  // HH, H, L, LL
    QPushButton* BitBtn3 = nullptr;         // "&Exit": closes only

protected:
    bool applyValues() override;
    void fillValues() override;

private:
    void applyEnabling();
    std::array<QLabel*, 4> valueLabels_{};
    std::array<QLabel*, 2> groupLabels_{};
    std::array<QLabel*, 7> explanations_{};
};

}  // namespace qor
