#pragma once
// Profile files ("ini" files) with the semantics the client and its Windows peers share:
//  - section and key names match without regard to case (A..Z only; other bytes compare exactly),
//  - when a section or a key occurs twice, the first one counts,
//  - values are 8-bit byte strings, returned as stored (no code-page conversion); surrounding blanks and
//    one pair of enclosing quotation marks are dropped, and a value is cut at 2047 characters on read,
//  - a new key goes to the end of its section, a new section to the end of the file,
//  - comments and lines that are neither sections nor keys are kept as they stand.
// Lines may end in CR LF or LF; the file is written with CR LF, as the Windows peers expect.
//
// The whole file is held in memory. Writes change the memory only; updateFile() rewrites the file through a
// temporary file in the same folder and a rename, so the file on disk is always either the old or the new
// one. Nothing is written implicitly: changes that are not passed to updateFile() are dropped.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/FileWriter.h"
#include "platform/ReadOpening.h"

namespace qor {

// Why a profile file was not read or written.
enum class TIniRefusal : uint8_t {
    None,
    Unreadable,  // the file could not be read (readStatus(), readError()); it is never written over
    NotText,     // it holds bytes no text holds
    ReadAsText,  // a profile of a decoded text (OfText) is for reading only
    BadName,     // refusedName() cannot be a section or key name
    LineBreak,   // the value of refusedName() holds a line break
    NotWritten,  // the writer left the file as it was: writeOutcome() says why
};

class IniFile {
public:
    // Longest value handed out by the read functions; longer values are cut.
    static constexpr size_t MaxValueLength = 2047;

    // Reads the file when it exists; a missing file is an empty profile that updateFile() creates.
    explicit IniFile(std::string fileName);
    // The profile of a text already read by the program's text reader (decoded, its lines ending in LF or
    // CR LF), named after its file. It is for reading only: updateFile() and writeFile() refuse, so that a
    // decoded text never replaces the file it came from.
    static IniFile OfText(std::string fileName, const std::string& text);

    const std::string& fileName() const { return fileName_; }
    // False when the file exists but could not be read; updateFile() then refuses to overwrite it.
    bool loaded() const { return loaded_; }
    // The file holds bytes no text holds (a data file, a picture): loaded() is false and nothing is merged
    // into it.
    bool notText() const { return notText_; }
    // The reason of the last failure (load, refused write, updateFile), empty when there was none, in the
    // program's own words for the log; IniFileMessage (model/FileRoadTexts.h) words it for the user.
    const std::string& errorText() const { return errorText_; }
    TIniRefusal refusal() const { return refusal_; }
    const std::string& refusedName() const { return refusedName_; }
    TReadOpeningStatus readStatus() const { return readStatus_; }
    int readError() const { return readError_; }
    // How the last write ended (Done when none failed): the step and the system's reason, for a message.
    const TWriteOutcome& writeOutcome() const { return writeOutcome_; }

    std::string readString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // As readString, without the cut: for files of our own whose long values must survive a load and a save.
    std::string readWholeString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const;
    // Decimal, or hexadecimal with "0x" or "$"; anything else, or a number beyond 32 bits, gives the default.
    int readInteger(const std::string& section, const std::string& key, int defaultValue) const;
    // "." (or "," in files written under a locale that uses it) as decimal separator, whatever our locale.
    double readFloat(const std::string& section, const std::string& key, double defaultValue) const;
    // True for any non-zero integer; a value that is not a number gives the default.
    bool readBool(const std::string& section, const std::string& key, bool defaultValue) const;

    // Each returns false (and sets errorText) when the name or value cannot be stored in a profile file:
    // an empty name, a line break anywhere, "=" in a key, or a key starting with "[", ";" or "#". A section
    // name may hold brackets: a section line's name ends at its last "]".
    bool writeString(const std::string& section, const std::string& key, const std::string& value);
    bool writeInteger(const std::string& section, const std::string& key, int value);
    bool writeFloat(const std::string& section, const std::string& key, double value);
    bool writeBool(const std::string& section, const std::string& key, bool value);

    // A section exists when it holds at least one key (a bare header does not count).
    bool sectionExists(const std::string& section) const;
    bool valueExists(const std::string& section, const std::string& key) const;
    // Key names of the section in file order, each name once.
    std::vector<std::string> readSection(const std::string& section) const;
    // Section names in file order, each name once, empty sections included.
    std::vector<std::string> readSections() const;

    // Removes the section (every occurrence of it) with its lines.
    void eraseSection(const std::string& section);
    // Removes the key (every occurrence of it in the section).
    void deleteKey(const std::string& section, const std::string& key);

    bool modified() const { return modified_; }
    // Writes the changes to disk when there are any. False, with errorText, when the file cannot be written
    // or was not readable when loaded; the file on disk is then unchanged.
    // `writer`: the holder of the file the write is made for (a window that edits it), see THeldFile.
    bool updateFile(const void* writer = nullptr);
    // Writes the profile whether it changed or not; an empty profile gives an empty file.
    bool writeFile(const void* writer = nullptr);

private:
    struct Line {
        std::string text;  // as in the file, without the line end
        std::string key;   // lower-cased key name for key lines, empty otherwise
    };
    struct Section {
        std::string header;  // the header line as in the file
        std::string name;    // lower-cased section name
        std::vector<Line> body;
        std::unordered_map<std::string, size_t> keyIndex;  // lower-cased key -> first line holding it
    };

    IniFile() = default;
    void parse(const std::string& bytes);
    void rebuildSectionIndex();
    static void rebuildKeyIndex(Section& section);
    const Section* findSection(const std::string& section) const;
    const Line* findKey(const std::string& section, const std::string& key) const;
    bool fail(TIniRefusal refusal, std::string text, std::string name = {});
    bool refuseWrite();

    std::string fileName_;
    bool loaded_ = true;
    bool notText_ = false;
    TWriteOutcome writeOutcome_;
    bool readOnly_ = false;
    bool modified_ = false;
    std::string errorText_;
    TIniRefusal refusal_ = TIniRefusal::None;
    std::string refusedName_;
    TReadOpeningStatus readStatus_ = TReadOpeningStatus::Opened;
    int readError_ = 0;
    std::vector<std::string> preamble_;  // lines before the first section
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> sectionIndex_;  // lower-cased name -> first section
};

// Single reads and writes in the manner of the profile functions: each call opens the file, and a write
// rewrites it at once (safely, as updateFile). Writes from several threads of the process are serialised.
std::string getPrivateProfileString(const std::string& fileName, const std::string& section,
                                    const std::string& key, const std::string& defaultValue);
bool writePrivateProfileString(const std::string& fileName, const std::string& section,
                               const std::string& key, const std::string& value,
                               std::string* errorText = nullptr);

}  // namespace qor
