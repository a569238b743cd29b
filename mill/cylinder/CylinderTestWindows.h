#pragma once
// The modal windows of the cylinder tests. Each is made on first use and kept; the menu command sets its
// caption to the test's name and its area to the selected one, then shows it. The friction, frequency-band
// and step-response windows offer the run's position (a radio group) and an Ok button; the hysteresis window
// lists the curves the area must hold, runs the evaluation and shows its result lines.
#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qor {

// A test window of a radio group and an Ok button.
class TCylinderRunForm : public QDialog {
public:
    int16_t AreaNumber = 0;
    std::string TestName;  // the caption, as a text of the text table
    int ItemIndex() const;
    void SetItemIndex(int index);
    QPushButton* Button1() const { return button1_; }

protected:
    // Label keys of the radio items, the number of columns and the key of an instruction text (0 none).
    TCylinderRunForm(std::initializer_list<int> itemKeys, int columns, int memoKey);
    void showEvent(QShowEvent* event) override;
    virtual void Button1Click() = 0;
    std::string itemText() const;

private:
    std::vector<int> itemKeys_;
    int memoKey_ = 0;
    QButtonGroup* radioGroup1_ = nullptr;
    QLabel* memo1_ = nullptr;
    QPushButton* button1_ = nullptr;
};

class TFormCylinderFrictional : public TCylinderRunForm {
public:
    TFormCylinderFrictional();

protected:
    void Button1Click() override;
};

class TFormCylinderFrequency : public TCylinderRunForm {
public:
    TFormCylinderFrequency();

protected:
    void Button1Click() override;
};

class TFormCylinderStep : public TCylinderRunForm {
public:
    TFormCylinderStep();

protected:
    void Button1Click() override;
};

class TFormCylinderHysteresis : public QDialog {
public:
    TFormCylinderHysteresis();
    int16_t AreaNumber = 0;
    std::string TestName;
    void BitBtn1Click();  // the test, then its report
    void Button1Click();  // the report of the last test
    QPlainTextEdit* Memo1() const { return memo1_; }
    QCheckBox* CheckBox2() const { return checkBox2_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* checkBox2_ = nullptr;
    QPushButton* bitBtn1_ = nullptr;
    QPushButton* bitBtn2_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QLabel* l3_ = nullptr;
    std::vector<QLabel*> curveLabels_;
    struct TRun;
    std::shared_ptr<TRun> run_;
};

// The windows, made on first use (without owner) and kept until the program ends.
TFormCylinderFrictional* FormCylinderFrictional();
TFormCylinderFrequency* FormCylinderFrequency();
TFormCylinderStep* FormCylinderStep();
TFormCylinderHysteresis* FormCylinderHysteresis();

// What the menu does: caption := test name, area := the selected area, shown modally.
void SetCylinderTestCaption(QDialog& window, const std::string& testName);
template <typename TWindow>
void ShowCylinderTestWindow(TWindow* window, int16_t area, const std::string& testName) {
    window->TestName = testName;
    window->AreaNumber = area;
    SetCylinderTestCaption(*window, testName);
    window->exec();
}

}  // namespace qor
