#pragma once
// The settings dialogs of the strip-profile views: TfrmFlatness, TfrmFlatnessXY, TfrmCrown and TfrmCrownXY
// switch the selected area into their view and set its scale; TfrmMoldWidthSetup sets the two values of
// the mold width view and the legend option. Thin windows over mill/profile/ProfileViewSettings.h; each
// lists the order the view takes the area's curves in beside a colour scale.
#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

#include "curves/NumberEdits.h"
#include "mill/profile/ProfileViewSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor {

class TfrmProfileView : public QDialog {
    Q_OBJECT

public:
    TfrmProfileView(TProfileView view, QWidget* owner);
    TProfileView View() const { return view_; }

    void FormShow();
    void BitBtn1Click();
    void CheckBox1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildCurveList(QLabel*& pdiFirst, QLabel*& pdiSecond, std::vector<QLabel*>& listed);
    // A label whose text is written by `text` now and at every show (the language may have changed).
    QLabel* caption(QLabel* label, std::function<QString()> text);
    void editReturn(QLineEdit* edit);
    QString text(int labelKey) const;

    TProfileView view_;
    QCheckBox* byPdi_ = nullptr;
    QLineEdit* upper_ = nullptr;  // the maximum, or the upper crown limit
    QLineEdit* lower_ = nullptr;
    QRadioButton* byValue_ = nullptr;
    QRadioButton* byPercent_ = nullptr;
    QLabel* pdiFirst_ = nullptr;
    QLabel* pdiSecond_ = nullptr;
    QLabel* scaleTop_ = nullptr;
    QLabel* scaleBottom_ = nullptr;
    std::vector<QLabel*> listed_;  // curve labels of the list, in order
    std::vector<std::pair<QLabel*, std::function<QString()>>> captions_;
    std::vector<QWidget*> valueControls_;  // greyed out while "By PDI" is checked
    TNumberEdits numbers_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class TfrmMoldWidthSetup : public QDialog {
    Q_OBJECT

public:
    explicit TfrmMoldWidthSetup(QWidget* owner);

    void FormShow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QCheckBox* fixedWidth_ = nullptr;
    QLineEdit* offset_ = nullptr;
    QLineEdit* maxWidth_ = nullptr;
    QLabel* offsetCaption_ = nullptr;
    QLabel* maxWidthCaption_ = nullptr;
    std::vector<QLabel*> units_;
    TNumberEdits numbers_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace qor
