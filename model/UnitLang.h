#pragma once
// The interface text table: every caption, menu item, tool-bar hint, dialog label and message text of the
// program, in four languages (0 English, 1 Simplified Chinese, 2 Traditional Chinese, 3 the user's own
// language from language.ini). Texts are 8-bit strings as the windows and files use them: Windows-1252 for
// English and the custom language, GBK for the two Chinese languages.
//
// One language's texts form a record of 14 sections (arrays) followed by 14 single strings, 1378 strings in
// all. A text is named by its section and its key counted from 0 within the section (Message 26), or by its
// position 0..1377 in the record. The single strings are handled as one-entry sections with key 0, the way
// the text data files and language.ini name them.
//
// The Label section has grown past the record: its keys 0..1000 keep their record positions, and keys 1001
// and up follow the record's last position (1378 up), so that every text addressed by its record position
// stays where it was. language.ini and the text data files name every key by section and key alike. Keys
// 1300..1399 hold the help of the logical-signal editor's function list, one key for each entry
// (formula/editor/FunctionHelp.h); the texts of the windows grow from 1230 up to them, and on from 1400.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace qor {

// The blocks of the record in their stored order: the 14 sections, then the 14 single strings.
enum class LangSection : uint8_t {
    File,
    Analysis,
    Play,
    View,
    Record,
    Control,
    GraphMode,
    Zoom,
    Setup,
    Help,
    Popu,
    ShowTip,
    Label,
    Message,
    Corporation,
    Contact,
    Confirm,
    Set,
    Send,
    OpenPort,
    ClosePort,
    Cancel,
    Close,
    Exit,
    About,
    Copyright,
    Comment,
    SoftName,
};

inline constexpr int LangSectionCount = 28;       // sections and single strings
inline constexpr int LangArraySectionCount = 14;  // File .. Message
inline constexpr int LangRecordCount = 1378;      // strings of the record, positions 0..1377
inline constexpr int LabelRecordCount = 1001;     // Label keys inside the record
inline constexpr int LabelKeyCount = 1411;        // Label keys in all: 1001..1410 at positions 1378..1787
inline constexpr int LangEntryCount =
    LangRecordCount + LabelKeyCount - LabelRecordCount;  // strings of one language
inline constexpr int LanguageCount = 4;                  // 0 English, 1 Simplified, 2 Traditional, 3 custom
inline constexpr int BuiltInLanguageCount = 3;           // languages 0..2 come with the program

struct LangSectionInfo {
    std::string_view name;   // as in language.ini and the text data files
    int firstPosition;       // position of key 0 in the record
    int entryCount;          // keys of the section; 1 for a single string
    int recordCount;         // keys 0..recordCount-1 lie in the record
    int grownFirstPosition;  // position of key recordCount, after the record; -1 for a section that has not
                             // grown
};

inline constexpr std::array<LangSectionInfo, LangSectionCount> LangSectionTable = [] {
    constexpr std::pair<std::string_view, int> blocks[LangSectionCount] = {
        {"File", 31},
        {"Analysis", 1},
        {"Play", 10},
        {"View", 13},
        {"Record", 6},
        {"Control", 13},
        {"GraphMode", 5},
        {"Zoom", 4},
        {"Setup", 16},
        {"Help", 8},
        {"Popu", 79},
        {"ShowTip", 56},
        {"Label", LabelRecordCount},
        {"Message", 121},
        {"Corporation", 1},
        {"Contact", 1},
        {"Confirm", 1},
        {"Set", 1},
        {"Send", 1},
        {"OpenPort", 1},
        {"ClosePort", 1},
        {"Cancel", 1},
        {"Close", 1},
        {"Exit", 1},
        {"About", 1},
        {"Copyright", 1},
        {"Comment", 1},
        {"SoftName", 1},
    };
    std::array<LangSectionInfo, LangSectionCount> table{};
    int position = 0;
    for (int i = 0; i < LangSectionCount; ++i) {
        table[i] = {blocks[i].first, position, blocks[i].second, blocks[i].second, -1};
        position += blocks[i].second;
    }
    LangSectionInfo& label = table[static_cast<size_t>(LangSection::Label)];
    label.entryCount = LabelKeyCount;
    label.grownFirstPosition = position;
    return table;
}();
static_assert(LangSectionTable.back().firstPosition + LangSectionTable.back().recordCount == LangRecordCount);

constexpr const LangSectionInfo& langSectionInfo(LangSection section) {
    return LangSectionTable[static_cast<size_t>(section)];
}
constexpr int langSectionSize(LangSection section) {
    return langSectionInfo(section).entryCount;
}
constexpr bool isSingleString(LangSection section) {
    return static_cast<int>(section) >= LangArraySectionCount;
}
constexpr LangSection langSectionAt(int index) {
    return static_cast<LangSection>(index);
}

// The section of that exact (case-sensitive) name; none for an unknown name.
std::optional<LangSection> findLangSection(std::string_view name);

// Position of section S, key k (a grown Label key lies after the record); -1 when the key lies outside the
// section.
constexpr int langPosition(LangSection section, int key) {
    if (static_cast<size_t>(section) >= LangSectionCount) return -1;
    const LangSectionInfo& info = langSectionInfo(section);
    if (key < 0 || key >= info.entryCount) return -1;
    return key < info.recordCount ? info.firstPosition + key
                                  : info.grownFirstPosition + key - info.recordCount;
}

// The section and key at a position; none outside 0..LangEntryCount-1.
struct LangKey {
    LangSection section;
    int key;
};
std::optional<LangKey> langKeyAt(int position);

// One language's texts. The members keep the section names so that callers read "Message[26]".
struct TLangStr {
    std::array<std::string, langSectionSize(LangSection::File)> File;
    std::array<std::string, langSectionSize(LangSection::Analysis)> Analysis;
    std::array<std::string, langSectionSize(LangSection::Play)> Play;
    std::array<std::string, langSectionSize(LangSection::View)> View;
    std::array<std::string, langSectionSize(LangSection::Record)> Record;
    std::array<std::string, langSectionSize(LangSection::Control)> Control;
    std::array<std::string, langSectionSize(LangSection::GraphMode)> GraphMode;
    std::array<std::string, langSectionSize(LangSection::Zoom)> Zoom;
    std::array<std::string, langSectionSize(LangSection::Setup)> Setup;
    std::array<std::string, langSectionSize(LangSection::Help)> Help;
    std::array<std::string, langSectionSize(LangSection::Popu)> Popu;
    std::array<std::string, langSectionSize(LangSection::ShowTip)> ShowTip;
    std::array<std::string, langSectionSize(LangSection::Label)> Label;
    std::array<std::string, langSectionSize(LangSection::Message)> Message;
    std::string Corporation;
    std::string Contact;
    std::string Confirm;
    std::string Set;
    std::string Send;
    std::string OpenPort;
    std::string ClosePort;
    std::string Cancel;
    std::string Close;
    std::string Exit;
    std::string About;
    std::string Copyright;
    std::string Comment;
    std::string SoftName;

    // All entries of a section (one entry for a single string).
    std::span<std::string> section(LangSection section);
    std::span<const std::string> section(LangSection section) const;

    // Entry by section and key, or by position; both throw std::out_of_range outside the table.
    std::string& entry(LangSection section, int key);
    const std::string& entry(LangSection section, int key) const;
    std::string& at(int position);
    const std::string& at(int position) const;
};

// The table: 0 English, 1 Simplified Chinese, 2 Traditional Chinese, 3 custom (language.ini).
extern std::array<TLangStr, LanguageCount> LangTexts;
// The language in use, 0..3; written by the GUI thread only.
extern int16_t CurrentLang;

// Text of section S, key k in the current language. Never fails: a key outside the section, or a current
// language outside 0..3, gives an empty text.
const std::string& LangText(LangSection section, int key = 0);
// The same in a given language (a window that needs the English text reads language 0).
const std::string& LangText(int language, LangSection section, int key = 0);
// Text at a position in the current language; empty outside 0..LangEntryCount-1.
const std::string& LangTextAt(int position);

// Fills languages 0..2 with the built-in texts: sections File..ShowTip and Message here, then the Label
// section (InitLanguageLabelTexts) and the single strings (InitLanguageCaptions). Language 3 is not touched.
// Called once at start-up, before QORClient.ini and language.ini are read.
void InitLanguageTexts();
void InitLanguageLabelTexts();
void InitLanguageCaptions();

}  // namespace qor
