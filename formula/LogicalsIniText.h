#pragma once
// Logicals.ini as the lines it holds, cut into sections: the loader reads the file through it, so that
// section n of the file is logical signal n of the list (a UTF-8 byte order mark, as an editor may put
// before the first line, hides no section). The writers go through it: they change one section by its place
// (never every section of a name), append one, or carry deletions and reorderings through the file with
// every reference renumbered; lines they do not change stay as they were. Written with CR LF, through a
// temporary file and a rename.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/LogicalNumbering.h"
#include "platform/ReadOpening.h"

namespace qor {

// A trimmed line that opens a logical signal, and the logical's name on it.
bool IsLogicalSectionLine(std::string_view trimmedLine);
std::string LogicalSectionName(std::string_view trimmedLine);

using TLogicalKeyValues = std::vector<std::pair<std::string, std::string>>;

class TLogicalsIniText {
public:
    // Reads the file; a missing file is an empty one.
    explicit TLogicalsIniText(std::string fileName);

    // False when the file exists but could not be read (Save then refuses to overwrite it).
    bool Readable() const { return readable_; }
    int32_t Count() const { return static_cast<int32_t>(sections_.size()); }
    // The name of section n (1-based) as the loader reads it.
    std::string Name(int32_t n) const;
    // The lines of section n (its section line first) as the file holds them; empty for no such section.
    const std::vector<std::string>& Lines(int32_t n) const;
    // Section n takes the name and the values: every line of a key gets its value, a key it lacks is added
    // at the section's end; other lines stay.
    void SetSection(int32_t n, const std::string& name, const TLogicalKeyValues& values);
    // A new section at the end of the file; its number.
    int32_t Append(const std::string& name, const TLogicalKeyValues& values);
    // Sections deleted and reordered as the moves say, every reference in the expression keys renumbered.
    void Apply(const TLogicalMoves& moves);
    // False, with the reason, when the file cannot be written or a value cannot be stored in it.
    bool Save(std::string* errorText) const;

private:
    struct TSection {
        std::vector<std::string> Lines;  // the section line first, as in the file
    };
    std::string fileName_;
    bool readable_ = true;
    TReadOpeningStatus readStatus_ = TReadOpeningStatus::Opened;  // why it was not readable
    int readError_ = 0;
    std::string byteOrderMark_;  // a UTF-8 mark before the first line, written back as it was
    std::vector<std::string> preamble_;  // lines before the first section
    std::vector<TSection> sections_;
};

}  // namespace qor
