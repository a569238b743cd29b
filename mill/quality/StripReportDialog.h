#pragma once
// "Report setup": the strip criterion, head and tail lengths and tolerance of the strip quality report, and
// the report itself on Ok. Made once, owned by the main window; the edits keep what the user left in them.
#include <QDialog>

#include <cstdint>

#include "curves/NumberEdits.h"
#include "mill/quality/StripReport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qor {

class TFrmReport : public QDialog {
public:
    explicit TFrmReport(QWidget* owner);

    QLabel* Label1() const { return label1_; }
    QComboBox* ComboBox1() const { return comboBox1_; }
    QLineEdit* MaskEdit1() const { return maskEdit1_; }
    QLineEdit* Edit1() const { return edit1_; }
    QLineEdit* Edit2() const { return edit2_; }
    QLineEdit* Edit3() const { return edit3_; }
    QCheckBox* CheckBox2() const { return checkBox2_; }
    QPushButton* BitBtn1() const { return bitBtn1_; }
    const TStripRun& Strip() const { return strip_; }

    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label(const char* name, int key);
    QLabel* label1_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    QLineEdit* maskEdit1_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QLineEdit* edit3_ = nullptr;
    TNumberEdits numbers_;  // head, tail and tolerance
    QCheckBox* checkBox2_ = nullptr;
    QPushButton* bitBtn1_ = nullptr;
    QPushButton* bitBtn2_ = nullptr;
    std::vector<std::pair<QLabel*, int>> captions_;  // label, Label key
    QLabel* lhead_ = nullptr;
    QLabel* ltail_ = nullptr;
    TStripRun strip_;  // StripStartIndex, StripEndIndex and the times of the last report
};

// The menu command: nothing for time-stamped data; an area that cannot hold the report's curves is refused
// with the list of what it must hold; otherwise the dialog (made once) shows the area's first curve.
void ShowStripReportDialog(QWidget* mainWindow, int16_t area);

}  // namespace qor
