#pragma once
// What the small dialogs of the panel and the analysis tools share: their texts from the text table by
// record position in the chosen language, their font size and the information box with the caption
// "System information".
#include <QString>

class QWidget;

namespace qor {

QString DialogText(int position);  // chosen language
// Font size 9 when the character-set setting is the default one (1), else 10.
void ApplyDialogFont(QWidget& dialog);
// An information box owned by the window, with the caption text 1243 of the current language, shown on the
// program's one box road (ShowMessageBox): modal at the screen, logged where nobody is there.
void ShowSystemInformation(QWidget* owner, const QString& text);

}  // namespace qor
