/*
 * Each text-table entry with placeholders becomes an anchored regular expression, and a sentence
 * is translated by matching it and refilling the same table position in another language.
 * TFilledEntryIndex builds the patterns on first use for a pair of language and character set and
 * keeps them behind a mutex. FilledEntryInCurrentLanguage picks the best match, passes the
 * captured parts through the caller's rewording and hands them to filled. ForgetFilledEntries
 * drops the kept patterns, so it has to run after the text table changes.
 */
#include "app/FilledEntries.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "curves/PanelState.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

// An entry with fillings, as a pattern of its text in one language.
struct TFilledEntry {
    int Position = 0;
    QRegularExpression Pattern;
    QList<int> Fillings;  // the number of each captured filling, in the order of the pattern's groups
    qsizetype OwnLetters = 0;  // letters of the entry's own text
};

bool holdsPlaceholder(const QString& text) {
    // A percent sign at the very end, or one followed by "0", is plain text.
    for (qsizetype at = 0; at + 1 < text.size(); ++at)
        if (text[at] == '%' && text[at + 1] >= '1' && text[at + 1] <= '9') return true;
    return false;
}

// The pattern of the entry's text, none for an entry without fillings or without a letter of its own, or
// with a line break (a notice line is one line).
std::optional<TFilledEntry> patternOf(const QString& text, int position) {
    if (!holdsPlaceholder(text) || text.contains('\n') || text.contains('\r')) return std::nullopt;
    TFilledEntry entry;
    entry.Position = position;
    QString pattern = QStringLiteral("^");
    QString literal;
    // Maps a filling's number to its capture group, counted from 1.
    QHash<int, int> groupOf;
    // Has to run before a group is appended, so that the literal text keeps its place; escaping
    // makes signs such as "(" or "." match only themselves.
    const auto flush = [&] {
        pattern += QRegularExpression::escape(literal);
        for (const QChar c : literal)
            if (c.isLetter()) ++entry.OwnLetters;
        literal.clear();
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar next = at + 1 < text.size() ? text[at + 1] : QChar();
        if (text[at] == '%' && next >= '1' && next <= '9') {
            flush();
            const int number = next.unicode() - '0';
            // A number seen before becomes a back reference, so both places must hold the same
            // text. "File %2 in %1, %2" captures filling 2 as group 1 and filling 1 as group 2,
            // ends in "\1" and leaves Fillings as {2, 1}.
            if (const auto group = groupOf.constFind(number); group != groupOf.constEnd()) {
                pattern += QStringLiteral("\\%1").arg(*group);
            } else {
                entry.Fillings.append(number);
                groupOf.insert(number, static_cast<int>(entry.Fillings.size()));
                pattern += QStringLiteral("(.+?)");
            }
            ++at;
            continue;
        }
        literal += text[at];
    }
    flush();
    // Checked after the last flush, which counts the letters behind the final placeholder.
    if (entry.OwnLetters == 0) return std::nullopt;
    entry.Pattern = QRegularExpression(pattern + QStringLiteral("$"));
    return entry;
}

// The filled entries of each language and character set, read once until forgotten.
class TFilledEntryIndex {
public:
    static TFilledEntryIndex& instance() {
        static TFilledEntryIndex index;
        return index;
    }

    void forget() {
        const std::lock_guard lock(mutex_);
        entries_.clear();
    }

    // Returns a copy made under the lock, so a later forget cannot pull the patterns away from a
    // caller. The language must already be a valid index.
    std::vector<TFilledEntry> of(int language, int charset) {
        const std::lock_guard lock(mutex_);
        // The key is inserted even if no entry qualifies, so such a language is not scanned again.
        auto [kept, made] = entries_.try_emplace({language, charset});
        if (made)
            for (int position = 0; position < LangEntryCount; ++position) {
                const std::string& bytes = LangTexts[language].at(position);
                if (bytes.empty()) continue;
                if (std::optional<TFilledEntry> entry = patternOf(toQString(bytes, language, charset), position))
                    kept->second.push_back(std::move(*entry));
            }
        return kept->second;
    }

private:
    std::mutex mutex_;
    std::map<std::pair<int, int>, std::vector<TFilledEntry>> entries_;
};

// The entry's text in the current language with "%1".."%9" replaced in one pass.
QString filled(const QString& text, const QHash<int, QString>& fillings) {
    QString result;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar next = at + 1 < text.size() ? text[at + 1] : QChar();
        // A number without a filling stays as written. Inserted text is not scanned again, so a
        // file name containing "%2" survives.
        if (text[at] == '%' && next >= '1' && next <= '9' && fillings.contains(next.unicode() - '0')) {
            result += fillings.value(next.unicode() - '0');
            ++at;
            continue;
        }
        result += text[at];
    }
    return result;
}

}  // namespace

std::optional<QString> FilledEntryInCurrentLanguage(const QString& shown, int fromLanguage, int fromCharset,
                                                    const std::function<QString(const QString&)>& reword) {
    if (fromLanguage < 0 || fromLanguage >= LanguageCount || shown.isEmpty()) return std::nullopt;
    const TFilledEntry* best = nullptr;
    QRegularExpressionMatch bestMatch;
    // This local copy must outlive best, which points into it.
    const std::vector<TFilledEntry> entries = TFilledEntryIndex::instance().of(fromLanguage, fromCharset);
    for (const TFilledEntry& entry : entries) {
        // On equal letter counts the earlier table position wins.
        if (best != nullptr && entry.OwnLetters <= best->OwnLetters) continue;
        // An entry with no text in the current language cannot be shown, so a weaker match may
        // still win.
        if (LangTexts[CurrentLang].at(entry.Position).empty()) continue;
        QRegularExpressionMatch match = entry.Pattern.match(shown);
        if (!match.hasMatch()) continue;
        best = &entry;
        bestMatch = std::move(match);
    }
    if (best == nullptr) return std::nullopt;
    QHash<int, QString> fillings;
    // Group 0 is the whole match, hence the added 1; with Fillings {2, 1}, the first capture
    // becomes filling 2.
    for (qsizetype group = 0; group < best->Fillings.size(); ++group)
        fillings.insert(best->Fillings[group], reword(bestMatch.captured(static_cast<int>(group) + 1)));
    return filled(toQString(LangTexts[CurrentLang].at(best->Position), CurrentLang, UiCharset), fillings);
}

void ForgetFilledEntries() {
    TFilledEntryIndex::instance().forget();
}

}  // namespace qor
