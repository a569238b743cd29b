#pragma once
// Window texts of the mill tools by their entry number in the text table (0..1377, counted over the whole
// record), in the chosen language.
#include <QString>

#include <string>

class QWidget;

namespace qor {

const std::string& MillTextBytes(int position);
QString MillText(int position);
// The window font: character set of the program, size TreeFontSize.
void ApplyTreeFont(QWidget* window);

}  // namespace qor
