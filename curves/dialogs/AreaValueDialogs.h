#pragma once
// The small value dialogs of the area and curve pop-ups: the fixed Y range of an area (TFormMaxMin), the
// line width of the pop-up curve (TfrmSetLineWidth), the size of the bit and text rows
// (TfrmBOOLHeightInterval), the area comment (TFormAreaComment), the span by which the area's curves are
// shifted (TfrmSpan) and the value band of the "All within range" exports (TFormRange). Each is created
// once by the command that opens it and kept; the values are checked and applied by
// curves/dialogs/AreaDialogValues.h.
#include <QComboBox>
#include <QRadioButton>

#include <array>
#include <functional>
#include <string>

#include "curves/dialogs/ValueDialog.h"

class QLabel;
class QLineEdit;

namespace qor {

class TFormMaxMin : public TValueDialog {
    Q_OBJECT

public:
    explicit TFormMaxMin(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;  // area Y max
    QLineEdit* Edit2 = nullptr;  // area Y min
    uint8_t Accepted = 0;        // cleared by the opener, 1 after an accepted OK

protected:
    bool applyValues() override;
    void fillValues() override;

private:
    QLabel* maxLabel_ = nullptr;
    QLabel* minLabel_ = nullptr;
};

class TfrmSetLineWidth : public TValueDialog {
    Q_OBJECT

public:
    explicit TfrmSetLineWidth(QWidget* parent = nullptr);
    QLineEdit* Edit2 = nullptr;

protected:
    bool applyValues() override;
    void fillValues() override;

private:
    QLabel* label_ = nullptr;
    QLabel* hint_ = nullptr;
};

class TfrmBOOLHeightInterval : public TValueDialog {
    Q_OBJECT

public:
    explicit TfrmBOOLHeightInterval(QWidget* parent = nullptr);
    QLineEdit* Edit2 = nullptr;  // height
    QLineEdit* Edit1 = nullptr;  // interval

protected:
    bool applyValues() override;
    void fillValues() override;

private:
    QLabel* heightLabel_ = nullptr;
    QLabel* heightHint_ = nullptr;
    QLabel* intervalLabel_ = nullptr;
    QLabel* intervalHint_ = nullptr;
};

class TFormAreaComment : public TValueDialog {
    Q_OBJECT

public:
    explicit TFormAreaComment(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;

protected:
    bool applyValues() override;
    void fillValues() override;

private:
    QLabel* label_ = nullptr;
};

class TfrmSpan : public TValueDialog {
    Q_OBJECT

public:
    explicit TfrmSpan(QWidget* parent = nullptr);
    std::array<QComboBox*, 3> Combos{};    // ComboBox1..3: year, month, day
    std::array<QLineEdit*, 4> Edits{};     // Edit1..4: hour, minute, second, millisecond
    QRadioButton* RadioButton1 = nullptr;  // span left
    QRadioButton* RadioButton2 = nullptr;  // span right
    double Span = 0;                       // ms, set by OK

protected:
    bool applyValues() override;
    void fillValues() override;

private:
    std::array<QLabel*, 7> labels_{};
};

class TFormRange : public TValueDialog {
    Q_OBJECT

public:
    explicit TFormRange(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;  // lower limit
    QLineEdit* Edit2 = nullptr;  // upper limit
    QLabel* Label3 = nullptr;    // the first curve, filled by the opener
    uint8_t Mode = 0;            // 1 CSV file, 0 data file

    // The export of every curve's samples inside the band into the file chosen (csv: the CSV export);
    // empty until the exports are set up.
    std::function<void(bool csv, const std::string& fileName, double low, double high)> Export;

protected:
    bool applyValues() override;
    void fillValues() override;

private:
    QLabel* lowLabel_ = nullptr;
    QLabel* highLabel_ = nullptr;
};

}  // namespace qor
