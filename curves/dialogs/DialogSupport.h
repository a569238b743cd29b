#pragma once
// What the area and view dialogs share: their texts from the text table under the three caption rules,
// the English text where the table has none, and Enter in an edit as a step to the next control.
#include <QString>

#include <functional>
#include <string>

#include "model/UnitLang.h"

class QLineEdit;
class QWidget;

namespace qor {

enum class TCaptionRule : uint8_t {
    SystemLanguage,   // the current language on a Simplified Chinese system, else English
    EnglishOnGb2312,  // English when the interface writes GB2312 on a system that is not Chinese
    Current,          // always the current language
};

// The table's text of (section, key) in the language the rule picks; `english` where the entry is empty.
QString RuleText(TCaptionRule rule, LangSection section, int key, const char* english = "");
// The same in the current language.
QString TableText(LangSection section, int key, const char* english = "");

// Numbers and other plain ASCII texts between the model and the edits.
QString LatinText(const std::string& text);
std::string EditLatin(const QLineEdit* edit);

// Enter (or Return) in the edit runs `before` (a reformat of its text), then gives the focus to `next`.
void ChainEnter(QLineEdit* edit, QWidget* next, std::function<void()> before = {});

}  // namespace qor
