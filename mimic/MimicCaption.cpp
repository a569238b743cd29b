#include "mimic/MimicCaption.h"

#include "model/ClientSettings.h"
#include "model/LanguageIni.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

QString MimicCaption(int position, const char* english, const char* appended) {
    const bool english0 = ClientSettings.UiCharset == 134 && SystemDefaultLangId() != LangIdSimplifiedChinese;
    const int language = english0 ? 0 : CurrentLang;
    const std::string& text =
        language >= 0 && language < LanguageCount ? LangTexts[language].at(position) : LangTextAt(position);
    return (text.empty() ? QString(english) : toQString(text, language)) + appended;
}

}  // namespace qor
