#pragma once
// Window texts of the mill tools by their entry number in the text table (0..1377, counted over the whole
// record). The system rule takes the current language when the system's default language is Simplified
// Chinese and English otherwise; the other texts take the current language.
#include <QString>

#include <string>

class QWidget;

namespace qor {

enum class TTextRule { Current, System };

const std::string& MillTextBytes(int position, TTextRule rule = TTextRule::Current);
QString MillText(int position, TTextRule rule = TTextRule::Current);
// The window font: character set of the program, size TreeFontSize.
void ApplyTreeFont(QWidget* window);

}  // namespace qor
