#include "app/shell/ReportJobTexts.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <utility>

#include "app/FilledEntries.h"
#include "app/WindowLanguage.h"
#include "curves/PanelState.h"
#include "model/LogWriter.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr int kCannotBeReadKey = 879;        // Label 879 "cannot be read (%1)."

// One pass over the text, so that an argument holding "%2" is not replaced again.
std::string withArguments(const std::string& text, const std::vector<std::string>& arguments) {
    std::string filled;
    for (size_t at = 0; at < text.size(); ++at) {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (text[at] == '%' && next >= '1' && next <= '9' &&
            static_cast<size_t>(next - '1') < arguments.size()) {
            filled += arguments[static_cast<size_t>(next - '1')];
            ++at;
            continue;
        }
        filled += text[at];
    }
    return filled;
}

// The table text with "%1".."%9" replaced in one pass.
QString withShownArguments(const QString& text, const QStringList& arguments) {
    QString filled;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar next = at + 1 < text.size() ? text[at + 1] : QChar();
        if (text[at] == '%' && next >= '1' && next <= '9' && next.unicode() - '1' < arguments.size()) {
            filled += arguments[next.unicode() - '1'];
            ++at;
            continue;
        }
        filled += text[at];
    }
    return filled;
}

QString entryText(const TReportJobTelling& entry) {
    const LangSection section = entry.Message ? LangSection::Message : LangSection::Label;
    return toQString(LangText(CurrentLang, section, entry.Key), CurrentLang, UiCharset);
}

TReportJobTelling tellingOf(TReportJobTelling::TKind kind, std::string text) {
    TReportJobTelling telling;
    telling.Kind = kind;
    telling.Text = std::move(text);
    return telling;
}

}  // namespace

TReportJobTelling JobTelling(int labelKey, std::vector<TReportJobTelling> arguments) {
    TReportJobTelling telling = tellingOf(TReportJobTelling::TKind::Entry, {});
    telling.Key = labelKey;
    telling.Arguments = std::move(arguments);
    return telling;
}

TReportJobTelling JobMessageTelling(int messageKey) {
    TReportJobTelling telling = JobTelling(messageKey);
    telling.Message = true;
    return telling;
}

TReportJobTelling JobFileName(const std::string& systemName) {
    return tellingOf(TReportJobTelling::TKind::Name, systemName);
}

TReportJobTelling JobPlainText(const std::string& text) {
    return tellingOf(TReportJobTelling::TKind::Plain, text);
}

TReportJobTelling JobWordedText(const std::string& modelText) {
    TReportJobTelling telling = tellingOf(TReportJobTelling::TKind::Worded, modelText);
    telling.Language = CurrentLang;
    telling.Charset = UiCharset;
    return telling;
}

std::string ReportJobTellingText(const TReportJobTelling& telling) {
    switch (telling.Kind) {
        case TReportJobTelling::TKind::Entry: {
            std::vector<std::string> arguments;
            for (const TReportJobTelling& argument : telling.Arguments)
                arguments.push_back(ReportJobTellingText(argument));
            const LangSection section = telling.Message ? LangSection::Message : LangSection::Label;
            return withArguments(LangText(CurrentLang, section, telling.Key), arguments);
        }
        case TReportJobTelling::TKind::Name:
            return ShownFileName(telling.Text);
        case TReportJobTelling::TKind::Plain:
        case TReportJobTelling::TKind::Worded:
            break;
    }
    return telling.Text;
}

QString ReportJobTellingShown(const TReportJobTelling& telling) {
    switch (telling.Kind) {
        case TReportJobTelling::TKind::Entry: {
            QStringList arguments;
            for (const TReportJobTelling& argument : telling.Arguments)
                arguments.append(ReportJobTellingShown(argument));
            return withShownArguments(entryText(telling), arguments);
        }
        case TReportJobTelling::TKind::Name:
            return toQString(ShownFileName(telling.Text), CurrentLang, UiCharset);
        case TReportJobTelling::TKind::Plain:
            break;
        case TReportJobTelling::TKind::Worded:
            return WordedInCurrentLanguage(toQString(telling.Text, telling.Language, telling.Charset),
                                           telling.Language, telling.Charset);
    }
    return QString::fromStdString(telling.Text);
}

namespace {

// The text split at each match of the separator: the pieces, and between them the separators as they were.
struct TPieces {
    QStringList Pieces;
    QStringList Separators;
};

TPieces piecesOf(const QString& text, const QRegularExpression& separator) {
    TPieces split;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator found = separator.globalMatch(text); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        split.Pieces.append(text.mid(from, match.capturedStart() - from));
        split.Separators.append(match.captured());
        from = match.capturedEnd();
    }
    split.Pieces.append(text.mid(from));
    return split;
}

QString joined(const TPieces& split, qsizetype first, qsizetype last) {
    QString text = split.Pieces[first];
    for (qsizetype at = first; at < last; ++at) text += split.Separators[at] + split.Pieces[at + 1];
    return text;
}

// One line of a told text: of its pieces between ": " and "; " (a box's caption and its text, two boxes) the
// longest run from the left that is an entry of the table, or a sentence of one with its "%1", ... filled
// (a file named, a reason), is given in the shown language as one; a piece that is no entry stays. A run
// whose fillings hold no such break is taken before one whose fillings do (a sentence would otherwise swallow
// the next box), the latter only for a name that holds one.
QString wordedLine(const QString& line, int fromLanguage, int fromCharset) {
    static const QRegularExpression kPieceBreak(QStringLiteral(": |; "));
    const TPieces split = piecesOf(line, kPieceBreak);
    const auto runAt = [&](qsizetype first, qsizetype last, bool strict) -> std::optional<QString> {
        const QString text = joined(split, first, last);
        if (std::optional<QString> now = EntryInCurrentLanguage(text, fromLanguage, fromCharset)) return now;
        bool broken = false;
        std::optional<QString> now = FilledEntryInCurrentLanguage(
            text, fromLanguage, fromCharset, [&](const QString& filling) {
                broken = broken || filling.contains(kPieceBreak);
                return wordedLine(filling, fromLanguage, fromCharset);
            });
        if (now && broken && strict) return std::nullopt;
        return now;
    };
    QString worded;
    for (qsizetype first = 0; first < split.Pieces.size();) {
        qsizetype last = first;
        std::optional<QString> run;
        for (const bool strict : {true, false}) {
            for (qsizetype end = split.Pieces.size() - 1; end >= first && !run; --end)
                if ((run = runAt(first, end, strict))) last = end;
            if (run) break;
        }
        if (!run) run = TextInCurrentLanguage(split.Pieces[first], fromLanguage, fromCharset);
        if (first > 0) worded += split.Separators[first - 1];
        worded += *run;
        first = last + 1;
    }
    return worded;
}

}  // namespace

QString WordedInCurrentLanguage(const QString& shown, int fromLanguage, int fromCharset) {
    // The lines as the log has them (" | ") or as a box had them.
    static const QRegularExpression kLineBreak(QStringLiteral("[\\r\\n]+|") +
                                               QRegularExpression::escape(QLatin1String(kLogLineBreak)));
    const TPieces lines = piecesOf(shown, kLineBreak);
    QString worded;
    for (qsizetype at = 0; at < lines.Pieces.size(); ++at)
        worded += (at > 0 ? lines.Separators[at - 1] : QString()) +
                  wordedLine(lines.Pieces[at], fromLanguage, fromCharset);
    return worded;
}

std::string ReportJobText(int key, const std::vector<std::string>& arguments) {
    return withArguments(LangText(CurrentLang, LangSection::Label, key), arguments);
}

std::string ReportJobMissingFileText() {
    return LangText(CurrentLang, LangSection::Message, ReportJobMessageKey::DataFileMissing);
}

std::string ReportJobUnreadableText(int error) {
    return ReportJobText(kCannotBeReadKey, {SystemReason(error)});
}

}  // namespace qor
