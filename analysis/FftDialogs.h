#pragma once
// The three small FFT dialogs: the FFT settings (the longest span one transform takes and the frequency
// below which spectrum lines are masked), the FFT style of a spectrum view (plain, or limited to a low,
// high, band or stop band, applied by the main window on OK), and the FFT filter of the selected area
// (which applies itself and has the area recomputed and redrawn). What each handler computes is a plain
// function below; the dialogs only move texts between these and their controls.
#include <QDialog>

#include <functional>
#include <string>

#include "curves/NumberEdits.h"
#include "model/TableCaptions.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor {

// ---- FFT settings ----
struct TFftSetupTexts {
    std::string Edit1;  // seconds
    std::string Edit2;  // Hz
};
// The texts shown: the span cut into 1..600 in whole seconds, the mask with two decimals; either with as
// many decimals as the value held needs to be shown as itself (a span of 1.5 s, a mask of 0.005 Hz).
TFftSetupTexts FftSetupShowTexts();
// The spin buttons: the span steps by 1 inside 1..600, the mask by 0.05 above 0.05.
std::string FftSetupSpinSpan(const std::string& text, bool up);
std::string FftSetupSpinMask(const std::string& text, bool up);
// OK: stores both values, marks every area in an FFT or FFT filter view for redrawing, redraws, and
// returns the new caption of the main window's mask status item.
std::string FftSetupApply(float span, float mask);
// "Signal frequency less than 0.10Hz is masked" in the current language.
std::string FftMaskCaption();

// ---- FFT filter ----
// The type item (0 low pass, 1 high pass, 2 band pass, 3 band stop) and the edit texts the dialog shows
// for the area; item and texts stay as they are when the area has no filter.
void FftFilterPrefill(int area, int& item, std::string& edit1, std::string& edit2);
// Confirm: empty on success (the area is switched to the filter, recomputed and redrawn); else the message
// of a band whose f1 is not below f2, with the area's spectrum views switched off and nothing else changed.
std::string ApplyFftFilter(int area, int item, const std::string& edit1, const std::string& edit2);

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* owner);
    void FormShow();
    void BitBtn1Click();
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    // Receives the new caption of the mask status item of the main window.
    std::function<void(const QString&)> MaskCaptionChanged;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* labels_[4] = {};
    QPushButton* ok_ = nullptr;
    TNumberEdits numbers_;
    QPushButton* cancel_ = nullptr;
};

class TFormFFTstyle : public QDialog {
    Q_OBJECT
public:
    explicit TFormFFTstyle(QWidget* owner = nullptr);
    void FormShow();
    int StyleItem() const;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QButtonGroup* RadioGroup1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPushButton* ok_ = nullptr;
    TNumberEdits numbers_;
    QPushButton* cancel_ = nullptr;
    TTableCaptions captions_;
};

class TForm14 : public QDialog {
    Q_OBJECT
public:
    explicit TForm14(QWidget* owner = nullptr);
    void FormShow();
    void RadioFilterRefresh();
    void BitBtn1Click();
    int FilterItem() const;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QButtonGroup* RadioFilterType = nullptr;
    QLabel* Images[4] = {};

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* group_ = nullptr;
    QLabel* hz_ = nullptr;
    QPushButton* ok_ = nullptr;
    TNumberEdits numbers_;
    QPushButton* cancel_ = nullptr;
};

}  // namespace qor
