#pragma once
// TfrmSetStat, the modal dialog of the time lengths that bound the panel's work (the longest cursor range
// for statistics, the longest span of the Y-axis auto scale, the online window) and of the export step and
// the data range. The text arithmetic of its spin buttons and of OK are plain functions.
#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "datasources/OnlineState.h"

#include "model/NumberFieldChecks.h"

class QLineEdit;
class QLabel;

namespace qor {

// OnlineTimeSpan (ms, the online window the derived series are sized for): datasources/OnlineState.h.
extern uint16_t ExportStep;  // the exports keep every n-th sample (1 at start)

// One spin step on an edit's text: the value plus step, set to the lower bound when it falls below, and to
// `highest` (the most the edit's rule takes) when it rises past it: a spin never writes what Ok refuses.
std::string SpinStepText(const std::string& text, int step, const char* lowerBound, int64_t highest);
// The export step's spin: up by one to at most `highest`, down only while the value is above 1.
std::string ExportStepSpinText(const std::string& text, int step, int64_t highest);

// The six edit texts of the dialog: statistics, auto-scale and online time in seconds, export step, data
// range low and high in percent.
using TSetStatTexts = std::array<std::string, 6>;
// The dialog's texts for the current settings.
TSetStatTexts SettingsToTexts();
// The rules of the six edits (the ranges the unit labels give) and the first text a rule refuses among
// those changed from `shown`, named by its label.
const std::array<TNumberRule, 6>& SetStatRules();
TTypedRefusal SetStatRefusal(const TSetStatTexts& texts, const TSetStatTexts& shown);
// OK, once SetStatRefusal accepted the texts: every setting taken from its text (a text left as shown keeps
// the value held), then the first four texts show the settings as whole numbers. True when a setting changed
// (the view is loaded again only then).
bool ApplySettingsTexts(TSetStatTexts& texts);

class TfrmSetStat : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSetStat(QWidget* parent = nullptr);

    // Fills the edits from the settings and the texts from the current language (the dialog's show).
    void FormShow();
    void ApplyLanguage();
    // The OK button: applies the edits, prepares the view anew when monitoring is off, and closes.
    void BitBtn1Click();

    QLineEdit* Edit(int i) const { return edits_[i]; }  // 0..5: Edit1, Edit2, Edit3, Edit4, Edit6, Edit7

    // Reloads the data and the view so that the derived series follow the new lengths.
    std::function<void()> ResetView;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QLineEdit*, 6> edits_{};
    TSetStatTexts shown_;
};

}  // namespace qor
