/*
 * Fetches dialog texts by their position in the text table, in the current language, and gives the
 * small dialogs their common font size and information box.
 */
#include "curves/DialogTexts.h"

#include <QFont>
#include <QWidget>

#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kSystemInformation = 1243;

QString textOf(int language, int position) {
    // A position without a key gives an empty text.
    const std::optional<LangKey> key = langKeyAt(position);
    if (!key) return {};
    return toQString(LangText(language, key->section, key->key), language, UiCharset);
}

}  // namespace

QString DialogText(int position) {
    return textOf(CurrentLang, position);
}

void ApplyDialogFont(QWidget& dialog) {
    // Works on a copy of the dialog's own font, so family and style stay and only the size
    // changes.
    QFont font = dialog.font();
    font.setPointSize(UiCharset == 1 ? 9 : 10);
    dialog.setFont(font);
}

void ShowSystemInformation(QWidget* owner, const QString& text) {
    // The text as shown (a typed value the code page cannot hold keeps its own characters).
    ShowMessageBox(reinterpret_cast<TOwnerWindow>(owner),
                   fromQString(DialogText(kSystemInformation), CurrentLang, UiCharset),
                   fromQStringAsTyped(text, CurrentLang, UiCharset), TMessageIcon::Information);
}

}  // namespace qor
