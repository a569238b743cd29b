/*
 * Builds the new text of the expression box and its caret position when an entry is inserted. Both
 * insert functions choose what goes before the entry by the last non-blank character before the
 * caret, then place it with one shared helper. Nothing is changed in place: the caller gets text
 * and caret back as a pair.
 */
#include "formula/editor/ExpressionComposer.h"

#include "formula/FormulaLanguage.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"

namespace qor {

namespace {


// The last character before the caret that is not a blank; a null character when there is none.
QChar CharBeforeCaret(const QString& text, int caret) {
    // A caret beyond the end counts as the end; one at 0 or below finds nothing.
    for (int i = std::min(caret, static_cast<int>(text.size())) - 1; i >= 0; --i)
        if (text[i] != QLatin1Char(' ')) return text[i];
    return QChar();
}

TComposedText InsertAt(const QString& text, int caret, const QString& insertion, int caretBack) {
    const int at = std::clamp(caret, 0, static_cast<int>(text.size()));
    QString result = text;
    result.insert(at, insertion);
    // The caret ends up caretBack characters before the end of the insertion.
    return {result, at + static_cast<int>(insertion.size()) - caretBack};
}

QString WithJoin(const QString& text, int caret, const QString& insertion, const QString& joiners) {
    const QChar before = CharBeforeCaret(text, caret);
    // With the caret at the end of "[1:2]", inserting "[1:3]" gives "[1:2] + [1:3]"; after "(" it
    // goes in bare.
    if (!before.isNull() && !joiners.contains(before)) return QStringLiteral(" + ") + insertion;
    return insertion;
}

}  // namespace

bool IsOperatorEntry(const QString& entry) {
    static const QStringList operators = {"+", "-", "*", "/", "^", "(", ")", "PI", "e"};
    return operators.contains(entry);
}

TComposedText InsertSignalReference(const QString& text, int caret, const QString& reference) {
    if (text.isEmpty()) return {reference, static_cast<int>(reference.size())};
    return InsertAt(text, caret, WithJoin(text, caret, reference, QStringLiteral("(*+-/")), 0);
}

TComposedText InsertFunctionEntry(const QString& text, int caret, const QString& entry) {
    if (IsOperatorEntry(entry)) {
        if (text.isEmpty()) return {entry, static_cast<int>(entry.size())};
        return InsertAt(text, caret, QStringLiteral(" ") + entry, 0);
    }
    const QString call = entry + QStringLiteral("()");
    if (text.isEmpty()) return {call, static_cast<int>(call.size()) - 1};
    // The step back of 1 puts the caret between the parentheses.
    return InsertAt(text, caret, WithJoin(text, caret, call, QStringLiteral("(*+-/^")), 1);
}

bool ExpressionPasses(const std::string& text) {
    const std::string bare = RemoveBlanksLower(text);
    return !bare.empty() && CheckExpressionSyntax(bare);
}

}  // namespace qor
