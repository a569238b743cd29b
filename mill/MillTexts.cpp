#include "mill/MillTexts.h"

#include <QWidget>

#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "model/ClientSettings.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

int languageOf(TTextRule rule) {
    return rule == TTextRule::System ? MessageBoxLanguage() : CurrentLang;
}

}  // namespace

const std::string& MillTextBytes(int position, TTextRule rule) {
    static const std::string none;
    const std::optional<LangKey> key = langKeyAt(position);
    return key ? LangText(languageOf(rule), key->section, key->key) : none;
}

QString MillText(int position, TTextRule rule) {
    return toQString(MillTextBytes(position, rule), languageOf(rule), UiCharset);
}

void ApplyTreeFont(QWidget* window) {
    QFont font = window->font();
    if (ClientSettings.TreeFontSize > 0) font.setPointSize(ClientSettings.TreeFontSize);
    window->setFont(font);
}

}  // namespace qor
