#pragma once
// Every open window follows a language switch. The switch sends one language-change event to the
// application, which hands it to every window; a watch on the application then re-reads the texts each
// window took from the text table: a title, label, button, group box title, tab, tool tip, fixed list item,
// tree or list item and column head that shows an entry of the language the window was showing is given the
// same entry of the language of the moment (with the "...", ":" or line breaks it was shown with). A window
// whose texts are composed of entries and data (a name with its unit, a count) re-reads those itself in its
// changeEvent, which runs after the watch. A window joins by being a window: nothing lists them. A tree item
// marked as data (platform/DataItems.h) keeps its text.
//
// Qt's own file dialogs show the type and date columns in the language of the moment as well: the watch
// gives every file dialog a view of its file list that asks for both when they are drawn. Qt's dialogs that
// write their texts once (print, page setup, font) take them from a twin instead (platform/QtDialogTexts.h);
// the watch leaves them alone.
#include <QString>

#include <optional>

class QObject;
class QWidget;

namespace qor {

// Sends the language change to every window (the switch calls it once the current language is set).
void AnnounceLanguageChange();

// The same entry of the table in the current language for a text shown in `fromLanguage` (with the
// character set of that time), decorations kept; the text itself when it shows no entry of that language.
QString TextInCurrentLanguage(const QString& shown, int fromLanguage, int fromCharset);
// The same, only for a text that is one entry as a whole (decorations kept): none for any other.
std::optional<QString> EntryInCurrentLanguage(const QString& shown, int fromLanguage, int fromCharset);

// Two sentences as one text, joined as their language joins sentences: after a Chinese or Japanese
// sentence an ideographic full stop and no space, else ". "; a sentence that ends in its own stop keeps it.
QString JoinedSentences(const QString& first, const QString& second);

// Re-reads the table texts of a window shown in `fromLanguage` (its own widgets, not the windows it owns).
void RereadWindowTexts(QWidget& window, int fromLanguage, int fromCharset);

// Installs the watch on the application, owned by `owner`.
void FollowLanguageInEveryWindow(QObject* owner);

}  // namespace qor
