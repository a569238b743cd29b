#pragma once
// What the area and view dialogs share: their texts from the text table in the chosen language,
// the English text where the table has none, and Enter in an edit as a step to the next control.
#include <QString>

#include <functional>
#include <string>

#include "model/UnitLang.h"

class QLineEdit;
class QWidget;

namespace qor {

// The table's text of (section, key) in the chosen language; `english` where the entry is empty.
QString TableText(LangSection section, int key, const char* english = "");

// Numbers and other plain ASCII texts between the model and the edits.
QString LatinText(const std::string& text);
std::string EditLatin(const QLineEdit* edit);

// Enter (or Return) in the edit runs `before` (a reformat of its text), then gives the focus to `next`.
void ChainEnter(QLineEdit* edit, QWidget* next, std::function<void()> before = {});

}  // namespace qor
