#pragma once
// How a configuration dialog refuses a field: the message in a box the dialog owns, then the field in view
// (its page chosen when the dialog has pages) with the focus, so the user corrects it where it is.
#include <string>

class QWidget;

namespace qor {

void ShowFieldRefusal(QWidget* dialog, QWidget* field, const std::string& message);

}  // namespace qor
