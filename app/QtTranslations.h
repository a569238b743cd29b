#pragma once
// Qt's own texts (the file, colour and font dialogs, the buttons of message boxes and button boxes) in the
// chosen language: Qt's translations of the Chinese languages, installed with the program's language and
// removed again for English and the custom language, which have none.
#include <QString>

#include <cstdint>

namespace qor {

// The file name (without ".qm") of Qt's translation of the language; empty where Qt's own English stays.
QString QtTranslationName(int16_t language);

// Installs Qt's translation of the language in place of the one installed before (none for English and the
// custom language); false when the language has one that cannot be loaded (Qt's English then stays).
bool InstallQtTranslation(int16_t language);

}  // namespace qor
