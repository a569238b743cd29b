#pragma once
// For timing the start-up from outside: with the environment variable QOR_EXIT_AFTER_FIRST_PAINT set, the
// process ends (exit code 0) as soon as the main window has painted its panel after the first paint's work
// (the command line's data file opened and shown), without the normal end's work and without saving the
// settings.
class QWidget;

namespace qor {

class TForm1;

inline constexpr const char* kExitAfterFirstPaintVariable = "QOR_EXIT_AFTER_FIRST_PAINT";

// Ends the process once `widget` has painted next (the paint on the screen included). When no paint comes
// within `timeoutMs`, the process ends with exit code 3 instead.
void EndAfterNextPaint(QWidget* widget, int timeoutMs);

// Does the above for the main window's panel once its first paint's work is done, when the variable is set.
void EndAfterFirstPaintWhenAsked(TForm1& mainWindow);

}  // namespace qor
