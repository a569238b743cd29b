#pragma once
// Marking of damaged data files. A damaged file gets an empty marker file beside it, named after it with
// ".bad" appended (D.dat -> D.dat.bad). The marker is created once; while it exists the damage is not
// logged again, so a file that is opened or read many times fills the log with one line only.
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

std::string DamageMarkerName(const std::string& dataFileName);
bool IsDataFileMarkedDamaged(const std::string& dataFileName);

// When the file has no marker yet: writes the log line (tag, code, text) to the daily log file, then
// creates the empty marker (a marker that cannot be created is passed over). Returns true when the damage
// was logged now, false when the file was marked already.
bool MarkDataFileDamaged(const std::string& dataFileName, const std::string& tag, int32_t code,
                         const std::string& text);

// Damage marks held back by a TDamageMarkCapture, in the order they were made.
struct TDamageMark {
    std::string DataFileName;
    std::string Tag;
    int32_t Code = 0;
    std::string Text;
};
using TDamageMarkList = std::vector<TDamageMark>;

// While it lives, the damage marks made on the constructing thread are appended to `marks` instead of being
// logged and marked (MarkDataFileDamaged then returns true). Reads that run side by side collect their marks
// this way, so that ApplyDamageMarks can make them afterwards in the order a load on one thread makes them:
// the same log lines in the same order, each file logged once. Captures nest; the innermost collects.
class TDamageMarkCapture {
public:
    explicit TDamageMarkCapture(TDamageMarkList& marks);
    ~TDamageMarkCapture();
    TDamageMarkCapture(const TDamageMarkCapture&) = delete;
    TDamageMarkCapture& operator=(const TDamageMarkCapture&) = delete;

private:
    TDamageMarkList* previous_;
};

// Makes the collected marks in their order (each with MarkDataFileDamaged).
void ApplyDamageMarks(const TDamageMarkList& marks);

// A damaged sample block of a binary data file: tag "sRead", code 1010,
// "\"<file>\", <connection>:<channel>!".
bool MarkDataFileBad(const std::string& dataFileName, int32_t connectionNumber, int16_t channelNumber);
// A damaged block of a text-header data file: tag "sReadiba", code 1000, "\"<file>\", <number>:<text>!".
bool MarkDataFileBadBlock(const std::string& dataFileName, int32_t number, const std::string& text);

}  // namespace qor
