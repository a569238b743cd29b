#pragma once
// The system's font configuration (its XML files and font caches), read on a worker from the first line of
// `main`. Qt reads it at the first text it measures, which the signal tree window and the tool-button
// pictures both do within milliseconds of the start; read there, it held up the window's making for about
// 4 ms. Read ahead, it runs while the application object is made.

namespace qor {

// Starts reading the configuration on a worker thread; nothing when it was started before. Called on the
// GUI thread before any other thread that draws text runs.
void StartReadingFontConfiguration();

// Returns once the configuration started above is read (at once when none was started). Whoever draws the
// first text waits here: reading it a second time alongside would cost as much again.
void WaitForFontConfiguration();

}  // namespace qor
