/*
 * Loads the interface texts of the built-in languages from a folder of data files into one table
 * per language, in that language's 8-bit code page. The file name picks the language, the parser
 * turns lines into entries of section, key and UTF-8 text, and the loader puts each converted text
 * at its table position. A whole file is converted at once, or text by text when that fails.
 * Faults are gathered as problem lines and do not stop the loading.
 */
#include "model/LangTextData.h"

#include "platform/CodePage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>

#include <bitset>
#include <charconv>

// The resources of a static library are registered only when something refers to them.
static void registerLangResources() {
    // The macro declares a function by its global name, so it cannot be expanded inside a
    // namespace; this function therefore stands before qor is opened.
    Q_INIT_RESOURCE(lang);
}

namespace qor {

namespace {

// The position in this list is the language number, which also picks the code page and the table
// in BuiltInTexts.
const char* const LanguagePrefixes[BuiltInLanguageCount] = {"en", "zh-Hans", "zh-Hant"};

std::string problemAt(const std::string& fileName, int line, const std::string& what) {
    return fileName + ":" + std::to_string(line) + ": " + what;
}

// Decodes the quoted text field; false with a reason on a malformed field.
bool decodeQuotedText(std::string_view field, std::string& text, std::string& why) {
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') {
        why = "the text must stand between double quotes, with nothing after the closing quote";
        return false;
    }
    text.clear();
    text.reserve(field.size() - 2);
    for (size_t i = 1; i + 1 < field.size(); ++i) {
        char c = field[i];
        if (c == '"') {
            why = "a double quote inside the text must be written \\\"";
            return false;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // Here the character after the backslash is the closing quote: in "ab\" (5 characters) the
        // backslash is at 3, and 3 + 2 reaches the size.
        if (i + 2 >= field.size()) {
            why = "a backslash at the end of the text must be written \\\\";
            return false;
        }
        // Stepping onto the escaped character keeps it from being read again: two backslashes and
        // an n give a backslash and an n, not a line feed.
        switch (field[++i]) {
            case 'r':
                text += '\r';
                break;
            case 'n':
                text += '\n';
                break;
            case '\\':
                text += '\\';
                break;
            case '"':
                text += '"';
                break;
            default:
                why = std::string("unknown escape \\") + field[i];
                return false;
        }
    }
    return true;
}

bool parseKey(std::string_view field, int& key) {
    // Nine digits at most fit an int (999999999). from_chars takes a minus sign and stops at the
    // first character that is no digit, hence the checks of the sign and the end: "-1" and "12a"
    // are refused.
    if (field.empty() || field.size() > 9) return false;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), key);
    return error == std::errc() && end == field.data() + field.size() && key >= 0;
}

// Encodes without loss, or fails.
bool encodeExactly(const QString& text, const char* codePage, QByteArray& out) {
    QStringEncoder& encoder = cachedEncoder(codePage);
    out = encoder.encode(text);
    if (encoder.hasError()) return false;
    QStringDecoder& decoder = cachedDecoder(codePage);
    // Converting back and comparing also catches a character that was replaced by another without
    // the encoder reporting an error.
    QString back = decoder.decode(out);
    return !decoder.hasError() && back == text;
}

bool isFullWidthForm(char16_t c) {
    return c >= 0xFF01 && c <= 0xFF5E;
}

bool isValidUtf8(std::string_view text) {
    // A stateless decoder counts a sequence cut off at the end as an error and does not wait for
    // more bytes.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() converts only when its result is turned into a string, so this otherwise unused
    // text is needed for hasError() to have anything to report.
    const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

// The texts of all entries converted there and back in one go, which costs about what one text alone
// does. False when a text must be looked at alone: not valid UTF-8, a character the code page lacks, or a
// NUL, which would blur the borders between the texts (no other character becomes a 0 byte in these code
// pages, not even inside a double-byte character).
bool encodeAll(const std::vector<LangTextEntry>& entries, int language, std::vector<std::string>& out) {
    std::string joined;
    for (const LangTextEntry& entry : entries) {
        if (entry.text.find('\0') != std::string::npos) return false;
        joined += entry.text;
        joined += '\0';
    }
    if (!isValidUtf8(joined)) return false;
    QByteArray bytes;
    // One character that cannot be stored fails the whole batch; the caller then converts text by
    // text, which finds the entry concerned and gives English its full-width exception.
    if (!encodeExactly(QString::fromUtf8(joined.data(), static_cast<qsizetype>(joined.size())),
                       codePageName(language), bytes))
        return false;
    out.clear();
    qsizetype start = 0;
    // Each 0 byte closes one text: "a" and "bc" are joined as a, 0, b, c, 0, and the zeros at 1
    // and 4 cut out byte 0 and bytes 2..3.
    for (qsizetype end = bytes.indexOf('\0'); end >= 0; start = end + 1, end = bytes.indexOf('\0', start))
        out.emplace_back(bytes.constData() + start, static_cast<size_t>(end - start));
    // The caller pairs texts with entries by index, so the counts must agree.
    return out.size() == entries.size();
}

}  // namespace

int LangOfDataFileName(std::string_view fileName) {
    size_t dot = fileName.find('.');
    if (dot == std::string_view::npos || !fileName.ends_with(".txt")) return -1;
    std::string_view prefix = fileName.substr(0, dot);
    for (int language = 0; language < BuiltInLanguageCount; ++language) {
        if (prefix == LanguagePrefixes[language]) return language;
    }
    return -1;
}

bool EncodeLangText(std::string_view utf8, int language, std::string& out) {
    out.clear();
    if (language < 0 || language >= BuiltInLanguageCount) return false;
    // Plain ASCII is the same bytes in UTF-8, Windows-1252 and GBK; most texts are, and the converters
    // cost more at start-up than all the rest of the reading.
    if (isAscii(utf8)) {
        out.assign(utf8);
        return true;
    }
    if (!isValidUtf8(utf8)) return false;
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QByteArray bytes;
    if (encodeExactly(text, codePageName(language), bytes)) {
        out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        return true;
    }
    if (language != 0) return false;
    // English with a character that Windows-1252 lacks: only full-width forms may take their GBK bytes.
    std::string result;
    // Each character is converted alone, so the two code pages can mix: a letter takes one byte,
    // the full-width colon its GBK bytes A3 BA. The result is handed over only when all characters
    // passed, which keeps out empty on failure.
    for (QChar c : text) {
        const char* codePage = isFullWidthForm(c.unicode()) ? "GBK" : codePageName(0);
        if (!encodeExactly(QString(c), codePage, bytes)) return false;
        result.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    out = std::move(result);
    return true;
}

LangTextFile ParseLangTextFile(std::string_view content, const std::string& fileName) {
    LangTextFile result;
    int lineNumber = 0;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // The blank test comes first, so front() is never called on an empty line. A "#" counts
        // only in the first column.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;

        auto fail = [&](const std::string& what) {
            result.problems.push_back(problemAt(fileName, lineNumber, what));
        };
        size_t tab1 = line.find('\t');
        // Without a first tab npos is carried into tab2, so one test covers both. Further tabs
        // belong to the text field.
        size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) {
            fail("expected Section<TAB>Key<TAB>\"text\"");
            continue;
        }
        std::string_view sectionName = line.substr(0, tab1);
        std::string_view keyField = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string_view textField = line.substr(tab2 + 1);
        std::optional<LangSection> section = findLangSection(sectionName);
        if (!section) {
            fail("unknown section \"" + std::string(sectionName) + "\"");
            continue;
        }
        int key = 0;
        // The key is bounded here because LoadBuiltInTexts turns section and key into a table
        // position without checking them again.
        if (!parseKey(keyField, key) || key >= langSectionSize(*section)) {
            fail("key \"" + std::string(keyField) + "\" is not a key of section " + std::string(sectionName) +
                 " (0.." + std::to_string(langSectionSize(*section) - 1) + ")");
            continue;
        }
        LangTextEntry entry{*section, key, {}, lineNumber};
        std::string why;
        if (!decodeQuotedText(textField, entry.text, why)) {
            fail(why);
            continue;
        }
        result.entries.push_back(std::move(entry));
    }
    return result;
}

BuiltInTexts LoadBuiltInTexts(const std::string& folder) {
    BuiltInTexts texts;
    // One bit per table position and language, kept across files: an entry repeated in another
    // file of the same language is found too. Files are read in name order, and the first text
    // given stays.
    std::array<std::bitset<LangEntryCount>, BuiltInLanguageCount> seen;
    QDir dir(QString::fromStdString(folder));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) texts.problems.push_back(folder + ": no text data files");
    for (const QString& name : names) {
        const std::string fileName = name.toStdString();
        const int language = LangOfDataFileName(fileName);
        if (language < 0) {
            texts.problems.push_back(fileName + ": the name belongs to no language (en, zh-Hans, zh-Hant)");
            continue;
        }
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            texts.problems.push_back(fileName + ": cannot be read");
            continue;
        }
        const QByteArray content = file.readAll();
        ++texts.fileCount;
        LangTextFile parsed = ParseLangTextFile(
            std::string_view(content.constData(), static_cast<size_t>(content.size())), fileName);
        texts.problems.insert(texts.problems.end(), parsed.problems.begin(), parsed.problems.end());
        TLangStr& target = texts.languages[language];
        std::vector<std::string> encodedTogether;
        const bool together = encodeAll(parsed.entries, language, encodedTogether);
        for (size_t k = 0; k < parsed.entries.size(); ++k) {
            const LangTextEntry& entry = parsed.entries[k];
            // Named only for a problem: thousands of entries pass.
            const auto entryName = [&entry] {
                return std::string(langSectionInfo(entry.section).name) + " " + std::to_string(entry.key);
            };
            const int position = langPosition(entry.section, entry.key);
            if (seen[language].test(position)) {
                texts.problems.push_back(
                    problemAt(fileName, entry.line, entryName() + " is given twice for this language"));
                continue;
            }
            // Marked before the conversion, so a text that cannot be stored still counts as given
            // and a later copy is reported as a duplicate.
            seen[language].set(position);
            if (together) {
                target.at(position) = std::move(encodedTogether[k]);
            } else if (!EncodeLangText(entry.text, language, target.at(position))) {
                const std::string why = isValidUtf8(entry.text) ? std::string(" holds a character that ") +
                                                                      codePageName(language) + " cannot store"
                                                                : " is not valid UTF-8";
                texts.problems.push_back(problemAt(fileName, entry.line, entryName() + why));
            }
        }
    }
    return texts;
}

const BuiltInTexts& BuiltInTextsFromResources() {
    // The initializer of the static runs once, even when several threads call. The resources must
    // be registered before the folder is listed, or its files might not be found.
    static const BuiltInTexts texts = [] {
        registerLangResources();
        BuiltInTexts loaded = LoadBuiltInTexts(":/lang");
        for (const std::string& problem : loaded.problems) {
            qCritical("Interface text data: %s", problem.c_str());
        }
        return loaded;
    }();
    return texts;
}

}  // namespace qor
