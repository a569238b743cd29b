#include "datasources/ImportMessages.h"

#include "datasources/MessageBoxHook.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"

namespace qor {

std::string ImportMessage(TImportTextKey key, std::initializer_list<std::string> args) {
    return FillTextArgs(MessageBoxText(LangSection::Label, key), args);
}

}  // namespace qor
