#pragma once
// The user's own interface language (language 3 of the text table) and the choice of language at start-up.
//
// "language.ini" carries the custom language's texts. ExportLanguageIni writes the English texts into it as
// a template for a translator; LoadLanguageIni reads a translated file back into language 3. The template
// holds one block per section of the text table and one per single string that a translator may change:
//
//     [File]
//     0=_&File
//     1=_Shift down 5mil
//     ...
//     (empty line)
//
// Every key of a section has a line, also when its text is empty ("823=_"). A carriage return inside a
// section text is written as the five characters "<CR>"; a line feed stays as it is, so a text with CR LF
// pairs is split over several lines of the file and reads back as its first line only. The single-string
// blocks carry their text unchanged in key "0". The file is 8-bit text with CR LF line ends, no header and no
// byte-order mark.
//
// The language at start-up is the saved one; a saved custom language needs language.ini in the current
// folder; without a saved language (or without that file) the system's language decides.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

// ---- Font character sets offered by the font dialogs ----

struct TCharsetName {
    std::string_view Name;
    uint8_t Value;  // the character-set value that the client setting UiCharset holds
};

inline constexpr int CharsetNameCount = 19;
// In the order the font dialogs list them.
inline constexpr std::array<TCharsetName, CharsetNameCount> CharsetNames = {{
    {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},      {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
}};

// List position of a character-set value; -1 for a value the table does not hold.
int CharsetListIndex(int value);
// Character-set value at a list position; -1 outside 0..18.
int CharsetValueAt(int index);

// ---- language.ini ----

inline constexpr std::string_view LanguageIniFileName = "language.ini";

// "language.ini" in the process's current working folder.
std::string LanguageIniPath();

// The template text: the English texts (language 0) in the layout described above, whatever language is in
// use. The text table is not changed.
std::string LanguageIniTemplate();

// Writes the template into the file (replacing it as a whole, never leaving half a file). False when the file
// cannot be written; nothing is reported. Without a name, LanguageIniPath() is written.
bool ExportLanguageIni();
bool ExportLanguageIni(const std::string& fileName);

// Fills language 3 of the text table from a language.ini. Returns false and changes nothing when the file
// cannot be read or one of the 14 section names is missing (a section counts when it holds at least one key).
// A key missing from a present section, or a single string whose block is missing, takes the English text.
// Values are taken whole: an underscore left in front of a translation stays part of the text.
bool LoadLanguageIni(const std::string& fileName);

// ---- The system's language ----

// Language identifiers in the numbering the saved settings and the text table rely on.
inline constexpr int LangIdEnglish = 1033;
inline constexpr int LangIdSimplifiedChinese = 2052;
inline constexpr int LangIdTraditionalChinese = 1028;

// The identifier of a locale name such as "zh_CN.UTF-8", "zh_TW", "zh-HK" or "en_US@euro": Chinese of
// mainland China gives 2052, of Taiwan or Hong Kong 1028, anything else English.
int LangIdFromLocaleName(std::string_view localeName);

// Where the system's locale name comes from. The default reads the environment (LANGUAGE, unless the locale
// is "C" or "POSIX", then LC_ALL, LC_MESSAGES, LANG) and falls back to Qt's system locale. Tests give their
// own; an empty function restores the default.
using TLocaleSource = std::function<std::string()>;
void SetSystemLocaleSource(TLocaleSource source);
std::string SystemLocaleName();

// The system's default language identifier (2052, 1028, or 1033 for everything else).
int SystemDefaultLangId();
// The interface language of an identifier: 2052 gives 1, 1028 gives 2, anything else 0.
int16_t LanguageOfLangId(int langId);

// Chooses CurrentLang at start-up, after the built-in texts are filled. savedLanguage is the "Currentlang"
// of QORClient.ini (none when the file is missing). A saved value outside 0..3 becomes English and stands;
// 0..2 stand; 3 loads language.ini from the folder (the current working folder when empty) and keeps the
// custom language when that succeeds. A missing language.ini, or no saved language at all, lets the system's
// language decide. A language.ini that is refused keeps the English captions rather than showing the empty
// custom language. Returns the chosen language.
int16_t ChooseStartupLanguage(std::optional<int16_t> savedLanguage, const std::string& folder = {});

}  // namespace qor
