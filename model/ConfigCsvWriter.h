#pragma once
// Writing Config.csv: one block per connection (the section line, a header line naming the 48 channel
// columns, one padded line per channel, an empty line), 8-bit text with CR LF line ends, laid out so that
// the columns line up under their names and LoadConfigCsv reads every value back.
//
// Texts that would break the format are mended on the way: line breaks become blanks everywhere, and a
// comma is written only where the reader gives it back (the name, Adr/note and Field columns carry it as a
// grave accent, the Expressions column, which runs to the line end, as it is); elsewhere it becomes a
// blank. The mended name, Adr/note and Unit texts are stored back into the records, so that the table in
// memory equals what a reload of the file gives.
#include <string>
#include <string_view>
#include <vector>

#include "model/Systems.h"

namespace qor {

inline constexpr int kConfigCsvColumnCount = 48;

// Name, Adr/note and Unit text as written: ":" becomes a blank, line breaks become blanks, and a ","
// becomes a blank unless the text holds "[" ... "," ... "]" in that order (a bracketed list keeps it).
std::string NormalizeCsvText(std::string_view text);

// The caption of the name column: "Item Id" for the OPC kinds 12 and 13, otherwise Label 37 ("Name") in
// English, or in the current language when `currentLanguage` is set.
std::string NameColumnCaption(int connectionKind, bool currentLanguage);

// Appends the whole block of one connection to `out` (the mended texts are stored back into its
// channels).
void AppendConfigCsvBlock(TConnection& connection, std::string& out);

// The section line of a connection as a block begins with it ("[" ... "]", no line end).
std::string ConfigCsvSectionLine(const TConnection& connection);
// The 20 fields of a connection's line as the writer writes them (the texts made safe for the line).
std::vector<std::string> ConfigCsvConnectionFields(const TConnection& connection);
// The 48 value texts of a channel's line as the writer writes them, without padding, in column order (the
// name first); the mended texts are stored back into the record, as by a block's write.
std::vector<std::string> ConfigCsvChannelFields(TChannelRecord& channel);
// The header name of column k (1..47); column 0 is the name column, whose caption depends on the kind.
std::string_view ConfigCsvColumnHeader(int column);

// The blocks of connections 1..count of a 1-based table.
std::string BuildConfigCsvText(std::vector<TConnection>& table, int count);

// Writes `text` to the file through a temporary file beside it that replaces the file only when it is
// written whole; false with the system's reason in `reason` otherwise (the old file is then left as it was;
// `newFile`, when given, tells whether there was no file of that name, so that no file was made).
bool ReplaceFileText(const std::string& fileName, const std::string& text, std::string& reason,
                     bool* newFile = nullptr);

// The name of the copy a save keeps of the old file: the file name, "." and the local time
// "yyyymmddhhmmss" of the given date-time.
std::string ConfigBackupName(const std::string& fileName, double dateTime);

// What a save of Config.csv did.
struct TConfigCsvWrite {
    bool Written = false;
    bool BackupFailed = false;  // the dated copy could not be made: nothing was written
    bool HadFile = false;       // there was a file to copy
    std::string BackupName;     // the dated copy
    std::string Reason;         // the system's reason of a failure
};

// The save of the server's Config.csv: the old file, when there is one, is first copied to
// ConfigBackupName(now) (an existing copy of that name is kept), then the configuration is written through
// ReplaceFileText, keeping what did not change (model/ConfigCsvMerge.h), and remembered as what the file
// holds. On a failure the old file is left as it was. `now` is the local date-time of the save.
TConfigCsvWrite SaveConfigCsvWithBackup(const std::string& fileName, TConfiguration& configuration,
                                        double now);

}  // namespace qor
