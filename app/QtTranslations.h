#pragma once
// Qt's own texts (the file, colour and font dialogs, the buttons of message boxes and button boxes) in the
// chosen language: Qt's translations of the Chinese languages, installed with the program's language and
// removed again for English and the custom language, which have none.
#include <QLocale>
#include <QString>

#include <cstdint>

namespace qor {

// The file name (without ".qm") of Qt's translation of the language; empty where Qt's own English stays.
QString QtTranslationName(int16_t language);

// The locale whose formats (sizes, dates) Qt's own dialogs take in the language: Chinese of mainland China
// for Simplified, of Hong Kong for Traditional, English of the United States otherwise.
QLocale QtLocaleOf(int16_t language);

// Makes that locale the default and installs Qt's translation of the language in place of the one installed
// before (none for English and the custom language); false when the language has one that cannot be loaded
// (Qt's English then stays).
bool InstallQtTranslation(int16_t language);

}  // namespace qor
