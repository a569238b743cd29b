#include "app/shell/ReportJobTexts.h"

#include <QRegularExpression>

#include <optional>

#include "curves/PanelState.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr int kDataFileMissingMessage = 26;  // Message 26 "The data file is not existing!"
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

// The tellings of job files the thread does not take: the only job texts shown on their own, re-worded at a
// language switch.
constexpr int kJobFileTellings[] = {ReportJobTextKey::NoTemplateFolder, ReportJobTextKey::EmptyJobFile};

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

// The arguments of a shown text made from the table text, in the order of their numbers; nothing when the
// shown text is not made from it.
std::optional<QStringList> shownArguments(const QString& tableText, const QString& shown) {
    static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
    QString pattern = QStringLiteral("^");
    std::vector<int> numbers;
    qsizetype from = 0;
    for (auto found = placeholder.globalMatch(tableText); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        pattern += QRegularExpression::escape(tableText.mid(from, match.capturedStart() - from)) + "(.*?)";
        numbers.push_back(match.captured(1).toInt());
        from = match.capturedEnd();
    }
    pattern += QRegularExpression::escape(tableText.mid(from)) + '$';
    const QRegularExpressionMatch match =
        QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(shown);
    if (!match.hasMatch()) return std::nullopt;
    QStringList arguments;
    for (size_t at = 0; at < numbers.size(); ++at) {
        const auto index = static_cast<qsizetype>(numbers[at]) - 1;
        while (arguments.size() <= index) arguments.append(QString());
        arguments[index] = match.captured(static_cast<int>(at) + 1);
    }
    return arguments;
}

}  // namespace

QString ReportJobTellingInCurrentLanguage(const QString& told, int fromLanguage, int fromCharset) {
    for (const int key : kJobFileTellings) {
        const std::optional<QStringList> arguments =
            shownArguments(toQString(LangText(fromLanguage, LangSection::Label, key), fromLanguage, fromCharset), told);
        if (arguments)
            return withShownArguments(toQString(LangText(CurrentLang, LangSection::Label, key), CurrentLang, UiCharset),
                                      *arguments);
    }
    return {};
}

std::string ReportJobText(int key, const std::vector<std::string>& arguments) {
    return withArguments(LangText(CurrentLang, LangSection::Label, key), arguments);
}

std::string ReportJobMissingFileText() {
    return LangText(CurrentLang, LangSection::Message, kDataFileMissingMessage);
}

std::string ReportJobUnreadableText(int error) {
    return ReportJobText(kCannotBeReadKey, {SystemReason(error)});
}

}  // namespace qor
