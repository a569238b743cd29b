/*
 * Picks display texts from the language table and turns them into QStrings, falling back to an
 * English text when the chosen language's entry is empty.
 */
#include "mimic/MimicCaption.h"

#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

QString MimicCaption(int position, const char* english, const char* appended) {
    const int language = CurrentLang;
    const std::string& text =
        language >= 0 && language < LanguageCount ? LangTexts[language].at(position) : LangTextAt(position);
    return (text.empty() ? QString(english) : toQString(text, language)) + appended;
}

QString ScreenWriteFailureText(const QString& path) {
    const std::string& own = LangText(LangSection::Label, 950);
    const std::string& english = LangText(0, LangSection::Label, 950);
    QString text = !own.empty()       ? toQString(own, CurrentLang)
                   : !english.empty() ? toQString(english, 0)
                                      : QStringLiteral("Unable to write to %s");
    // A printf text: the path goes where "%s" stands, whatever the path itself holds.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    // A table text without "%s" still names the file: the path is appended after a blank, so
    // "Write error" becomes "Write error a.scr".
    return at < 0 ? text + QLatin1Char(' ') + path : text.replace(at, 2, path);
}

}  // namespace qor
