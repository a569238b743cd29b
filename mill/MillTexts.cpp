/*
 * Finds mill window texts by table position, converts them for Qt and sizes window fonts.
 */
#include "mill/MillTexts.h"

#include <QWidget>

#include "curves/PanelState.h"
#include "model/ClientSettings.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

const std::string& MillTextBytes(int position) {
    // Static, because a position without a key still returns a reference.
    static const std::string none;
    const std::optional<LangKey> key = langKeyAt(position);
    return key ? LangText(CurrentLang, key->section, key->key) : none;
}

QString MillText(int position) {
    return toQString(MillTextBytes(position), CurrentLang, UiCharset);
}

void ApplyTreeFont(QWidget* window) {
    QFont font = window->font();
    // Zero or less keeps the size the window already has.
    if (ClientSettings.TreeFontSize > 0) font.setPointSize(ClientSettings.TreeFontSize);
    window->setFont(font);
}

}  // namespace qor
