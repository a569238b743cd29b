#pragma once
// The text buffer in which the configuration readers hold a whole file while they parse it (System.ini,
// Config.csv). Only the GUI thread uses it, and one reader at a time.
#include <string>
#include <string_view>

namespace qor {

// 8-bit text, indexed from 0, in the bytes the file holds (no code-page conversion).
extern std::string ConfigTextBuffer;

// Appends the text's bytes to the end of ConfigTextBuffer.
void AppendConfigText(std::string_view text);

}  // namespace qor
