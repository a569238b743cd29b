#pragma once
// How every CSV and text import reads. Its inputs come through one road (ReadImportText, by the rules of
// its format), and its fields through one tally of what could not be read as it stands: fields that are no
// numbers (still read as the tolerant parser reads them, "x5" as 5), fields a row lacks (read as 0),
// fields beyond a row's columns (left out), date-times that are none (read as the current time) and lines
// beyond what an import takes. The reading stays as tolerant as it was; what it took for
// something else is told after the import, with how many fields of each kind and the first line.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datasources/ImportDataFile.h"
#include "datasources/ImportText.h"

namespace qor {

// NotTime: a date-time field that forms no date-time (read as the time it was read); LinesLeftOut: lines
// beyond the most samples an import takes.
enum class TImportFault : uint8_t { NotNumber, Missing, LeftOut, NotTime, LinesLeftOut, UnevenTimes };
inline constexpr size_t kImportFaultKinds = 6;

// The faults met while fields were read; counted from any number of threads at once.
class TImportTally {
public:
    TImportTally();
    // `count` faults of the kind in line `line` of the import's input number `file` (0 = the first).
    void note(TImportFault fault, size_t file, size_t line, uint64_t count = 1);
    uint64_t count(TImportFault fault) const;
    // Where the first of them lies (the least file, then the least line); 0 and 0 while there is none.
    size_t firstFile(TImportFault fault) const;
    size_t firstLine(TImportFault fault) const;

    // The field as ParseImportFloat reads it; an empty field is noted missing, one that is no number as it
    // stands is noted as that.
    float number(std::string_view field, size_t file, size_t line);
    // The field as SafeStrToInt reads it, noted in the same way; a number that is not the whole number read
    // ("2.5" read as 2) is noted as no number.
    int32_t integer(std::string_view field, size_t file, size_t line);
    // The date-time field as ParseDateTimeText reads it; one that forms no date-time is noted as that.
    double time(std::string_view field, size_t file, size_t line);

private:
    std::array<std::atomic<uint64_t>, kImportFaultKinds> counts_;
    std::array<std::atomic<uint64_t>, kImportFaultKinds> firsts_;  // file << kLineBits | line
};

// One line of columns read field by field (TImportFields) through the tally: a field that the line no longer
// has is missing, and end() notes the fields after the last column that hold anything as left out.
class TImportRow {
public:
    TImportRow(std::string_view line, TImportTally& tally, size_t lineNumber, size_t file = 0)
        : fields_(line), tally_(tally), line_(lineNumber), file_(file) {}
    std::string_view text();
    double time();
    float number();
    int32_t integer();
    void end();

private:
    bool has();

    TImportFields fields_;
    TImportTally& tally_;
    size_t line_;
    size_t file_;
};

// The reading of one import: its files, the rules by which each is read as text, and the tally of its
// fields.
class TImportReading {
public:
    TImportReading(const std::vector<std::string>& files, const TImportTextRules& rules)
        : files_(files), rules_(rules) {}
    // Input number `file` read as text (ReadImportText); what the reader tells of characters the stored
    // code page lacks is kept for the notice.
    TImportTextStatus open(size_t file, TImportText& input, std::string& error);
    const std::string& file(size_t index) const { return files_.at(index); }
    TImportTally& tally() { return tally_; }
    // The message that tells what the import could not read as it stands, from the text table: a first
    // line, then one line for each kind of fault met and one for each input whose characters the stored
    // code page could not all hold. Empty when everything was read as it stands.
    std::string notice() const;
    // The read as it ends: a read that succeeded carries the notice.
    TImportRead finish(TImportRead read) const;

private:
    const std::vector<std::string>& files_;
    TImportTextRules rules_;
    TImportTally tally_;
    std::vector<std::string> changed_;
};

}  // namespace qor
