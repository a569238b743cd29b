#pragma once
// Tag lists of other programs read into the acquisition configuration: the WinCC tag export (three files
// "_cex.csv", "_dex.csv", "_vex.csv") as S7 or as OPC connections, a single-file WinCC tag list, and
// KEPServerEX device tag exports as OPC connections. Each import builds its table apart and replaces
// Connections only when it succeeded; the configuration is then set up again (FinishConnectionSetup).
//
// Files written as UTF-16 or UTF-8 with a byte-order mark are decoded and stored in the code page of the
// current language; files without one are taken as 8-bit text already.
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

// The lines of a tag file: decoded by its byte-order mark, cut at CR LF (each line loses its last
// character; text after the last CR LF is ignored), and within each line the commas of quoted texts turned
// into grave accents and the quotes into blanks.
std::vector<std::string> PrepareTagFileLines(std::string_view fileBytes);
// The bytes of a file as 8-bit text in the current language's code page (decoded by byte-order mark).
std::string DecodeTagFileText(std::string_view fileBytes);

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
