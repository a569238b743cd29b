#pragma once
// Tag lists of other programs read into the acquisition configuration: the WinCC tag export (three files
// "_cex.csv", "_dex.csv", "_vex.csv") as S7 or as OPC connections, a single-file WinCC tag list, and
// KEPServerEX device tag exports as OPC connections. Each import builds its table apart and replaces
// Connections only when it succeeded; the configuration is then set up again (FinishConnectionSetup).
//
// The files are read as text by ReadTextInput (UTF-8, UTF-16 or the code page, any line ends) and stored
// in the code page of the current language. A file that does not read as text, or that is not of the
// import's kind, refuses the import with one message in LastErrorText, and the configuration stays as it
// was.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Systems.h"

namespace qor {

// Results of the WinCC imports; on a failure the text for the user is in LastErrorText.
inline constexpr int16_t kImportDone = 0;
inline constexpr int16_t kImportNotWinCCFile = 1;
inline constexpr int16_t kImportFileMissing = 2;
inline constexpr int16_t kImportFileError = 3;
inline constexpr int16_t kImportTooLarge = 4;  // more than 100 connections or 30,000 channels in one

// The lines of a tag file's text: each line that a line end (CR LF, LF or CR) ends, less its last
// character, and within each line the commas of quoted texts turned into grave accents and the quotes into
// blanks.
std::vector<std::string> PrepareTagFileLines(std::string_view text);

// After an import that succeeded: which lines of which file held characters that the stored code page
// lacks (stored as "?"); empty when none did.
extern std::string TagImportNotice;

int16_t ImportWinCCTags(const std::string& fileName);
int16_t ImportWinCCTagsAsOpc(const std::string& fileName);
// Imports every existing file of the list, one connection each (1000, 1100, ...); false when none existed
// or the table would grow too large (LastErrorText then tells why).
bool ImportKepServerTags(const std::vector<std::string>& fileNames);
// The single-file WinCC tag list; false when the file cannot be read or the table would grow too large.
bool ImportWinCCTagList(const std::string& fileName);

// The settings an import of tags resets (base period 10 ms, ten-minute files, 30 days, watchdog and
// automatic monitoring off, no database connection).
void ApplyImportDefaults();

}  // namespace qor
