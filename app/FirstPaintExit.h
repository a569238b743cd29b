#pragma once
// For timing the start-up from outside: with the environment variable QOR_EXIT_AFTER_FIRST_PAINT set, the
// program ends (exit code 0) as soon as the main window has painted its panel after the first paint's work
// (the command line's data file opened and shown).
class QWidget;

namespace qor {

class TForm1;

inline constexpr const char* kExitAfterFirstPaintVariable = "QOR_EXIT_AFTER_FIRST_PAINT";

// Quits the application once `widget` has painted next (the paint on the screen included). When no paint
// comes within `timeoutMs`, the application ends with exit code 3 instead.
void QuitAfterNextPaint(QWidget* widget, int timeoutMs);

// Does the above for the main window's panel once its first paint's work is done, when the variable is set.
void QuitAfterFirstPaintWhenAsked(TForm1& mainWindow);

}  // namespace qor
