#pragma once
// The conversion of a telegram file (".datx") of another system into a data file of format 86 beside it:
// one connection per telegram (its samples cover 120 s), one number channel per variable. The data file is
// written by the import's writer (ImportDataFile.h), so a failed write leaves no file behind.
//
// Telegram file, little-endian: the telegram count N (i16); N heads of 61 bytes (number i32, sample count
// S i32, variable count V i16, text: a length byte and 50 bytes); then per telegram and variable a 114-byte
// head (name: a length byte and 113 bytes) followed by S singles.
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/ImportDataFile.h"
#include "datasources/MessageBoxHook.h"

namespace qor {

inline constexpr int kDatxTelegramHeadBytes = 61;
inline constexpr int kDatxVariableHeadBytes = 114;
inline constexpr double kDatxTelegramSpanMs = 120000.0;

// The converted file's name: up to and including the "." of the first ".datx" (any letter case) followed
// by "dat"; a name without ".datx" gets ".dat" appended.
std::string DatxOutputName(const std::string& input);

// Why a telegram file was refused; each names the text-table message that tells the user.
enum class TDatxError : uint8_t { None, File, Telegram, Variable, VariableData };

struct TDatxRead {
    TDatxError Error = TDatxError::None;
    std::string Refusal;  // a file that could not be opened: the message naming the true reason
    TImportData Data;
};

// Reads the telegram file into the data file's contents (start time `now`). Counts are checked against
// the bytes the file holds before anything is allocated for them.
TDatxRead ReadDatxFile(const std::string& input, double now);
// The same from the file's bytes.
TDatxRead ParseDatxBytes(const std::vector<uint8_t>& bytes, double now);

// The conversion as the main window calls it: true when the data file exists afterwards (it did already,
// or it was written now); false after a message box owned by `owner`: the file was refused, or the data
// file could not be written (nothing is left behind). No setting of the program is changed.
bool ConvertDatxToDat(TOwnerWindow owner, const std::string& input);

}  // namespace qor
