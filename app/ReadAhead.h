#pragma once
// What the start reads before the window needs it, each on a worker from the first line of `main`, while
// the libraries' start and the application object take the GUI thread:
// - the system's font configuration (its XML files and font caches). Qt reads it at the first text it
//   measures, which the signal tree window and the tool-button pictures both do within milliseconds of the
//   start; read there, it held up the window's making for about 4 ms;
// - the program's built-in texts of the three languages (about 2 ms), which the window takes when it sets
//   up its texts; should it come first, it waits for the worker instead of reading them a second time.
//   The same worker first faults in the program's own tables (its writable data and zeros, about 6 MB) in
//   one step, which the window and the file's opening would otherwise touch a page at a time.

namespace qor {

// Starts both workers; nothing when they were started before. Called on the GUI thread before any other
// thread that draws text runs.
void StartReadingAhead();

// Returns once the font configuration started above is read (at once when none was started). Whoever
// draws the first text waits here: reading it a second time alongside would cost as much again.
void WaitForFontConfiguration();

}  // namespace qor
