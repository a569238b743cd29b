#pragma once
// TForm7: the width of the memo mark whose pop-up was opened last.
#include "curves/dialogs/ValueDialog.h"

class QLabel;
class QLineEdit;

namespace qor {

class TForm7 : public TValueDialog {
    Q_OBJECT

public:
    explicit TForm7(QWidget* parent = nullptr);
    QLineEdit* MaskEdit1 = nullptr;

protected:
    bool applyValues() override;
    void fillValues() override;

private:
    QLabel* label_ = nullptr;
};

}  // namespace qor
