#pragma once
// Marking of damaged data files. A damaged file gets an empty marker file beside it, named after it with
// ".bad" appended (D.dat -> D.dat.bad). The marker is created once; while it exists the damage is not
// logged again, so a file that is opened or read many times fills the log with one line only.
#include <cstdint>
#include <string>

namespace qor {

std::string DamageMarkerName(const std::string& dataFileName);
bool IsDataFileMarkedDamaged(const std::string& dataFileName);

// When the file has no marker yet: writes the log line (tag, code, text) to the daily log file, then
// creates the empty marker (a marker that cannot be created is passed over). Returns true when the damage
// was logged now, false when the file was marked already. Under a load-effect capture (LoadEffects.h) the
// mark is kept for later and the result is true.
bool MarkDataFileDamaged(const std::string& dataFileName, const std::string& tag, int32_t code,
                         const std::string& text);

// A damaged sample block of a binary data file: tag "sRead", code 1010,
// "\"<file>\", <connection>:<channel>!".
bool MarkDataFileBad(const std::string& dataFileName, int32_t connectionNumber, int16_t channelNumber);
// A damaged block of a text-header data file: tag "sReadiba", code 1000, "\"<file>\", <number>:<text>!".
bool MarkDataFileBadBlock(const std::string& dataFileName, int32_t number, const std::string& text);

}  // namespace qor
