#pragma once
// The font the curve panel writes its texts in ("Arial"). When the system does not have it, the program's
// own font file is registered with this application only (nothing is written into a fonts folder), and
// "Arial" is made to stand for it.
#include <string>
#include <vector>

namespace qor {

// Where the font is looked for, in order: "arial.ttf" in the program folder, then the metric-compatible
// Liberation Sans of the system's font folders.
std::vector<std::string> ProgramFontCandidates(const std::string& programFolder);

// Returns the family that now stands for "Arial": "Arial" itself when the system has it, the family of the
// first candidate that could be registered, or an empty text when none could (the platform's default font
// is then used).
std::string RegisterProgramFont(const std::vector<std::string>& candidates);

}  // namespace qor
