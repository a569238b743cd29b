#pragma once
// How the keyboard drives a dialog. Enter presses the default button (the dialog's OK) wherever the focus
// stands; a button that has the focus presses itself; a field whose Enter steps on gives the focus to the
// next control, the last one to OK, where the next Enter presses it. Escape cancels (the dialog's own).
#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace qor {

// The button Enter presses.
void SetDefaultButton(QPushButton* button);

// Enter (or Return) in the edit runs `before` (a reformat of its text), then gives the focus to `next`; the
// key goes no further, so it never presses the default button on its way.
void StepOnEnter(QLineEdit* edit, QWidget* next, std::function<void()> before = {});

}  // namespace qor
