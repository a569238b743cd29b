/*
 * Chooses the language the program starts in and connects the custom language, LangTexts[3], with
 * language.ini. Export writes the English texts as a template; loading fills the custom table from
 * such a file, with English standing in for missing entries, so LangTexts[0] must be filled before
 * either. At start-up a saved choice decides; without one, or when the custom file is missing, the
 * system's locale name is mapped to a language identifier and then to a table index.
 */
#include "model/LanguageIni.h"

#include <QLocale>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "model/UnitLang.h"
#include "platform/FileWriter.h"
#include "platform/IniFile.h"

namespace qor {

namespace {

constexpr std::string_view kCarriageReturnMark = "<CR>";

// The single strings a translator never sees: they have no block in language.ini.
constexpr bool hasLanguageIniBlock(LangSection section) {
    // Export and loading both skip these sections, so loading leaves their custom texts as they
    // were.
    switch (section) {
        case LangSection::Set:
        case LangSection::Send:
        case LangSection::OpenPort:
        case LangSection::ClosePort:
        case LangSection::Exit:
            return false;
        default:
            return true;
    }
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    // The search goes on behind the replaced part, so inserted text is not searched again. The
    // text to replace must not be empty, as start would then never advance.
    for (size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, start)) {
        result.append(text.substr(start, found - start));
        result.append(to);
        start = found + from.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string sectionName(LangSection section) {
    return std::string(langSectionInfo(section).name);
}

TLocaleSource& localeSource() {
    static TLocaleSource source;
    return source;
}

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The locale the system's language follows, as gettext would choose the messages' language.
std::string localeFromEnvironment() {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environmentText(name);
        if (!locale.empty()) break;
    }
    // LANGUAGE holds a list in order of preference, of which the first counts: "de:en" gives "de".
    // It overrides the locale variables except when they select "C" or "POSIX", which ask for
    // untranslated messages.
    const std::string languageList = environmentText("LANGUAGE");
    const std::string firstLanguage = languageList.substr(0, languageList.find(':'));
    if (!firstLanguage.empty() && locale != "C" && locale != "POSIX") return firstLanguage;
    if (!locale.empty()) return locale;
    return QLocale::system().name().toStdString();
}

std::string upperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

}  // namespace

int CharsetListIndex(int value) {
    for (int i = 0; i < CharsetNameCount; ++i) {
        if (CharsetNames[i].Value == value) return i;
    }
    return -1;
}

int CharsetValueAt(int index) {
    return index >= 0 && index < CharsetNameCount ? CharsetNames[index].Value : -1;
}

std::string LanguageIniPath() {
    std::error_code error;
    // If the current folder cannot be determined, this is empty and the result is the bare file
    // name.
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return (folder / LanguageIniFileName).string();
}

std::string LanguageIniTemplate() {
    const TLangStr& english = LangTexts[0];
    std::string text;
    text.reserve(64 * 1024);
    for (int s = 0; s < LangSectionCount; ++s) {
        const LangSection section = langSectionAt(s);
        if (!hasLanguageIniBlock(section)) continue;
        text += "[" + sectionName(section) + "]\r\n";
        if (isSingleString(section)) {
            // Single strings are written without the carriage return mark, and LoadLanguageIni
            // reads them back without replacing it.
            text += "0=_" + english.entry(section, 0) + "\r\n";
        } else {
            const auto entries = english.section(section);
            for (size_t key = 0; key < entries.size(); ++key) {
                // An entry takes one line, so a carriage return inside it becomes the mark: "a",
                // carriage return, "b" under key 3 is written as 3=_a<CR>b.
                text +=
                    std::to_string(key) + "=_" + replaceAll(entries[key], "\r", kCarriageReturnMark) + "\r\n";
            }
        }
        text += "\r\n";
    }
    return text;
}

bool ExportLanguageIni() {
    return ExportLanguageIni(LanguageIniPath());
}

bool ExportLanguageIni(const std::string& fileName) {
    const std::string text = LanguageIniTemplate();
    return WriteWholeFile(fileName, text).ok();
}

bool LoadLanguageIni(const std::string& fileName) {
    const IniFile ini(fileName);
    if (!ini.loaded()) return false;
    // All array sections are checked before the first text is changed, so a refused file leaves
    // the custom language as it was. Missing single-string sections are accepted and take the
    // English text.
    for (int s = 0; s < LangArraySectionCount; ++s) {
        if (!ini.sectionExists(sectionName(langSectionAt(s)))) return false;
    }

    const TLangStr& english = LangTexts[0];
    TLangStr& custom = LangTexts[3];
    for (int s = 0; s < LangSectionCount; ++s) {
        const LangSection section = langSectionAt(s);
        if (!hasLanguageIniBlock(section)) continue;
        const std::string name = sectionName(section);
        if (isSingleString(section)) {
            custom.entry(section, 0) = ini.readString(name, "0", english.entry(section, 0));
            continue;
        }
        const auto englishTexts = english.section(section);
        const auto customTexts = custom.section(section);
        for (size_t key = 0; key < customTexts.size(); ++key) {
            const std::string value = ini.readString(name, std::to_string(key), englishTexts[key]);
            customTexts[key] = replaceAll(value, kCarriageReturnMark, "\r");
        }
    }
    return true;
}

int LangIdFromLocaleName(std::string_view localeName) {
    // Drop the encoding and the modifier: "zh_CN.UTF-8@pinyin" -> "zh_CN".
    localeName = localeName.substr(0, localeName.find_first_of(".@"));
    const std::string name = upperAscii(localeName);
    // "ZH" must stand alone or be followed by a separator, so a longer code such as "zha" is not
    // taken for Chinese.
    if (name.rfind("ZH", 0) != 0 || (name.size() > 2 && name[2] != '_' && name[2] != '-'))
        return LangIdEnglish;
    // The territory is the last part ("zh_CN", "zh-Hant-TW").
    const size_t lastSeparator = name.find_last_of("_-");
    // Plain "zh" has no territory and gives English; "zh-Hant-TW" gives "TW", while "zh-Hant"
    // gives "HANT", which matches none and ends as English too.
    const std::string territory =
        lastSeparator == std::string::npos ? std::string() : name.substr(lastSeparator + 1);
    if (territory == "CN") return LangIdSimplifiedChinese;
    if (territory == "TW" || territory == "HK") return LangIdTraditionalChinese;
    return LangIdEnglish;
}

void SetSystemLocaleSource(TLocaleSource source) {
    localeSource() = std::move(source);
}

std::string SystemLocaleName() {
    return localeSource() ? localeSource()() : localeFromEnvironment();
}

int SystemDefaultLangId() {
    return LangIdFromLocaleName(SystemLocaleName());
}

int16_t LanguageOfLangId(int langId) {
    if (langId == LangIdSimplifiedChinese) return 1;
    if (langId == LangIdTraditionalChinese) return 2;
    return 0;
}

int16_t ChooseStartupLanguage(std::optional<int16_t> savedLanguage, const std::string& folder) {
    CurrentLang = 0;
    if (savedLanguage) {
        // A number outside 0..3, such as 7, becomes 0 and is returned on the next line; the
        // system's locale is not asked then.
        CurrentLang = *savedLanguage >= 0 && *savedLanguage <= 3 ? *savedLanguage : 0;
        if (CurrentLang != 3) return CurrentLang;

        std::error_code error;
        const std::filesystem::path file =
            (folder.empty() ? std::filesystem::current_path(error) : std::filesystem::path(folder)) /
            LanguageIniFileName;
        if (std::filesystem::is_regular_file(file, error)) {
            // A refused file would leave the custom language without texts: keep the English captions.
            if (!LoadLanguageIni(file.string())) CurrentLang = 0;
            return CurrentLang;
        }
        CurrentLang = 0;
    }
    // Reached with no saved language or when the custom file does not exist; a file that exists
    // but is refused has already returned English.
    CurrentLang = LanguageOfLangId(SystemDefaultLangId());
    return CurrentLang;
}

}  // namespace qor
