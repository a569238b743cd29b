/*
 * Builds both texts from the label table and converts them to QString by the code page of
 * CurrentLang.
 */
#include "model/FileDialogTexts.h"

#include <string>

#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

QString UntitledFileName() {
    return toQString(LangText(LangSection::Label, kUntitledFileKey), CurrentLang);
}

QString FileKindFilter(std::initializer_list<std::string_view> endings) {
    std::string kind;
    std::string patterns;
    for (std::string_view ending : endings) {
        if (!kind.empty()) kind += '/';
        if (!patterns.empty()) patterns += ' ';
        // Raises ASCII letters only, whatever the locale: dmc and dmw give the kind DMC/DMW and
        // the patterns *.dmc *.dmw.
        for (char c : ending) kind += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        patterns += "*." + std::string(ending);
    }
    const std::string name = FillTextArgs(LangText(LangSection::Label, kFileKindFilterKey), {kind});
    return toQString(name + " (" + patterns + ")", CurrentLang);
}

}  // namespace qor
