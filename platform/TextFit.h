#pragma once
// Controls as wide as their texts: a caption laid out in pixels for one font is cut in a larger font or in
// another language. These widen a control to what its font needs, never narrowing it below its design.
class QLineEdit;
class QString;

namespace qor {

// The width a line edit needs to show `text` whole (its frame, text margins and cursor included).
int LineEditWidthFor(const QLineEdit& edit, const QString& text);

// The edit widened to its own text; `keepRight` grows it leftwards (a right-hand column).
void WidenLineEditToText(QLineEdit& edit, bool keepRight = false);

}  // namespace qor
