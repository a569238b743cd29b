#pragma once
// Captions of the mimic screen's windows from the text table: the chosen language's text, or the English
// one where the table holds none.
#include <QString>

namespace qor {

QString MimicCaption(int position, const char* english, const char* appended = "");

// The message of a screen file that could not be written: the table's "Unable to write to %s" in the
// current language (the English one where the language has none) with the file's path in place of "%s".
QString ScreenWriteFailureText(const QString& path);

}  // namespace qor
