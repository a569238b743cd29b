#pragma once
// The built-in texts of languages 0..2 are kept as UTF-8 data files compiled in as Qt resources
// (":/lang/<lang>.<part>.txt", lang one of "en", "zh-Hans", "zh-Hant"); every file of a language is read,
// whatever its part name. One entry per line:
//
//     Section<TAB>Key<TAB>"text"
//
// Key is decimal, counted from 0 within the section (0 for a single string). The text stands between double
// quotes with four escapes: \r carriage return, \n line feed, \\ backslash, \" double quote. Blanks inside
// the quotes belong to the text. Empty lines and lines starting with '#' are ignored; an entry not listed is
// empty; each entry appears at most once per language.
//
// A malformed line, a duplicate entry or a text that the language's code page cannot hold is a fault of the
// data files, not of the user's input: it is collected as a problem (file, line, what is wrong) and
// reported, and the rest of the files is still used.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/UnitLang.h"

namespace qor {

struct LangTextEntry {
    LangSection section;
    int key;
    std::string text;  // UTF-8, escapes decoded
    int line;          // 1-based line of the data file
};

struct LangTextFile {
    std::vector<LangTextEntry> entries;
    std::vector<std::string> problems;  // "<file>:<line>: <what is wrong>"
};

// Parses one data file's UTF-8 content; fileName only labels the problems.
LangTextFile ParseLangTextFile(std::string_view content, const std::string& fileName);

// The built-in language of a data file's name ("en.menus.txt" -> 0); -1 for a name that fits no language.
int LangOfDataFileName(std::string_view fileName);

// Converts a UTF-8 text to the 8-bit code page of a built-in language: Windows-1252 for English, GBK for
// the Chinese languages. English keeps a full-width form character (U+FF01..U+FF5E, such as the full-width
// colon of one calibration help text), which Windows-1252 lacks, as its two GBK bytes: the 8-bit texts
// have always carried it that way, and language.ini exports it so. Returns false (and leaves out empty)
// when a character cannot be stored without loss.
bool EncodeLangText(std::string_view utf8, int language, std::string& out);

struct BuiltInTexts {
    std::array<TLangStr, BuiltInLanguageCount> languages;
    std::vector<std::string> problems;
    int fileCount = 0;
};

// Reads every data file of a folder (a resource folder such as ":/lang" or a folder on disk).
BuiltInTexts LoadBuiltInTexts(const std::string& folder);

// The texts of the program's own resources, read once on first use; its problems are reported on the
// standard error output at that time.
const BuiltInTexts& BuiltInTextsFromResources();

}  // namespace qor
