#pragma once
// Composing an expression by double clicks: a signal reference, an operator or constant, or a function call
// goes in at the caret of the expression box, with " + " before it where the character before the caret
// (blanks skipped) does not already join it to what stands there. Also the checks behind the box's colours.
#include <QString>

#include <string>

namespace qor {

struct TComposedText {
    QString Text;
    int Caret = 0;  // characters before the caret
};

// A reference "[c:n]": " + " goes before it unless the character before the caret is one of ( * + - /.
TComposedText InsertSignalReference(const QString& text, int caret, const QString& reference);
// An entry of the function tree: an operator or constant goes in as " " and itself; a function as
// name() with " + " before it unless the character before the caret is one of ( * + - / ^, the caret then
// between the parentheses. An empty text becomes the entry alone.
TComposedText InsertFunctionEntry(const QString& text, int caret, const QString& entry);
// "+" "-" "*" "/" "^" "(" ")" "PI" "e".
bool IsOperatorEntry(const QString& entry);

// The syntax check of the expression box: blanks removed and lower-cased; an empty text fails.
bool ExpressionPasses(const std::string& text);

}  // namespace qor
