#pragma once
// The four small parameter dialogs of the derived series: smoothing (PT1), derivation (DT1), smoothing and
// derivation (PDT1) and the integral of the first curve. Each shows the selected area's parameters, checks
// the one value that must be positive, stores the absolute values, switches the area to its mode and
// recomputes it. The check-and-apply step is a plain function so that it can be tested without a window.
#include <QDialog>

#include <array>
#include <string>
#include <vector>

#include "curves/NumberEdits.h"
#include "model/TableCaptions.h"

class QLineEdit;
class QPushButton;

namespace qor {

enum class TDerivedSeriesKind : uint8_t { Smoothing, Derivation, SmoothingDerivation, Integral };

// The texts the dialog shows for the area's parameters ("%.3f"; the integral shows a stored 0 as 1).
std::vector<std::string> DerivedSeriesDialogTexts(TDerivedSeriesKind kind, int area);
// OK with the edit texts: the message (from the text table, current language) when the checked value is
// not above 0, and nothing changes; otherwise an empty text, and the area is switched and recomputed.
std::string ApplyDerivedSeriesDialog(TDerivedSeriesKind kind, int area,
                                     const std::vector<std::string>& texts);

class TDerivedSeriesDialog : public QDialog {
    Q_OBJECT

public:
    TDerivedSeriesDialog(TDerivedSeriesKind kind, QWidget* owner);
    // Refills the edits from the selected area and focuses the first one.
    void FormShow();
    QLineEdit* Edit(int index) const { return edits_[static_cast<size_t>(index)]; }
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void editReturn(int index);
    void applyTitle();

    TDerivedSeriesKind kind_;
    std::vector<QLineEdit*> edits_;
    TNumberEdits numbers_;
    QPushButton* ok_ = nullptr;
    TTableCaptions captions_;
};

}  // namespace qor
