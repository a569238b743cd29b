/*
 * Converts text between the language table, the model and the Qt widgets, with an English fallback
 * where the table entry is empty, and hands Enter in an edit to StepOnEnter.
 */
#include "curves/dialogs/DialogSupport.h"

#include <QLineEdit>

#include <utility>

#include "curves/PanelState.h"
#include "platform/CodePage.h"
#include "platform/DialogKeys.h"

namespace qor {

QString TableText(LangSection section, int key, const char* english) {
    const std::string& text = LangText(CurrentLang, section, key);
    if (text.empty()) return QString::fromLatin1(english);
    return toQString(text, CurrentLang, UiCharset);
}

QString LatinText(const std::string& text) {
    return QString::fromLatin1(text.c_str());
}

// Suits Latin-1 text only; other characters do not survive the conversion.
std::string EditLatin(const QLineEdit* edit) {
    return edit->text().toLatin1().toStdString();
}

void ChainEnter(QLineEdit* edit, QWidget* next, std::function<void()> before) {
    StepOnEnter(edit, next, std::move(before));
}

}  // namespace qor
