#pragma once
// The commands that open the area and view dialogs. Each dialog is created on first use with the given
// owner and kept; the command fills what the dialog needs from the pop-up or the selected area, shows it
// modally and applies what the dialog handed back.
#include <functional>
#include <string>

class QWidget;

namespace qor {

class TFormRange;
class TfrmSpan;

// "Set area max and min...": the fixed Y range of the selected area.
void ShowAreaMaxMinDialog(QWidget* owner);
// "System time base setup ...".
void ShowTimeBaseDialog(QWidget* owner);
// "Align based on time ..." (kind 1) and "Align based on length and so on ..." (kind 2).
void ShowAlignDialog(QWidget* owner, int kind);
// "Set high lower limit...", "Set line width...", "Set BOOL height and interval...", "Area comment".
void ShowHighLowerDialog(QWidget* owner);
void ShowLineWidthDialog(QWidget* owner);
void ShowBitRowDialog(QWidget* owner);
void ShowAreaCommentDialog(QWidget* owner);
// "Find data...": the data find for the pop-up curve, then the view moved to the time found.
void FindDataCommand(QWidget* owner);

// The span and export-band dialogs, created on first use, for the commands that shift and export.
TfrmSpan& SpanDialog(QWidget* owner);
TFormRange& RangeDialog(QWidget* owner);

}  // namespace qor
