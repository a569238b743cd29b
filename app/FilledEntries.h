#pragma once
// Sentences of the text table with their "%1", "%2", ... filled (a file named in a box's sentence, a reason
// after it): such a sentence, shown in one language, is the same entry in the language of the moment with
// the same fillings. A filling that is itself an entry (a reason, a kind of file) is given in that language
// by the caller's rewording; a name stays as it is.
#include <QString>

#include <functional>
#include <optional>

namespace qor {

// The sentence in the current language when `shown` is a filled entry of `fromLanguage` (with the character
// set of that time), each filling passed through `reword`; none when it is no such entry. An entry made of
// fillings and signs alone ("%1: %2") is never taken for one: it would match any text. Of several entries
// that match, the one with the most letters of its own.
std::optional<QString> FilledEntryInCurrentLanguage(const QString& shown, int fromLanguage, int fromCharset,
                                                    const std::function<QString(const QString&)>& reword);

// The entries are read anew at the next call (the language switch calls it: a language.ini may change them).
void ForgetFilledEntries();

}  // namespace qor
