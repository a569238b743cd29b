#include "app/shell/ReportJobTexts.h"

#include <QStringList>

#include <utility>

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

QString WordedInCurrentLanguage(const QString& shown, int fromLanguage, int fromCharset) {
    QStringList parts = shown.split(QLatin1String(kLogLineBreak));
    for (QString& part : parts) {
        QStringList pieces = part.split(QStringLiteral(": "));
        for (QString& piece : pieces) piece = TextInCurrentLanguage(piece, fromLanguage, fromCharset);
        part = pieces.join(QStringLiteral(": "));
    }
    return parts.join(QLatin1String(kLogLineBreak));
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
