#include "signals/config/ConfigDialogTexts.h"

#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "platform/CodePage.h"

namespace qor {

int ConfigDialogLanguage() {
    return UiCharset == Gb2312Charset && SystemDefaultLanguageId != 2052 ? 0 : CurrentLang;
}

std::string ConfigDialogText(LangSection section, int key) {
    return LangText(ConfigDialogLanguage(), section, key);
}

}  // namespace qor
