/*
 * Looks up dialog texts, reading CurrentLang anew on each call.
 */
#include "signals/config/ConfigDialogTexts.h"

namespace qor {

std::string ConfigDialogText(LangSection section, int key) {
    return LangText(CurrentLang, section, key);
}
}  // namespace qor
