/*
 * Finds one line of a Label entry that holds several captions, with English text as the fallback,
 * and keeps each caption's setter so that apply() can write it again in the current language.
 */
#include "model/TableCaptions.h"

#include <string_view>

#include "model/TextInput.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

QString TableCaptionLine(int labelKey, int line, const char* english) {
    const std::vector<std::string_view> lines = SplitTextLines(LangText(LangSection::Label, labelKey));
    const bool held = line >= 0 && static_cast<size_t>(line) < lines.size() && !lines[line].empty();
    return held ? toQString(lines[line], CurrentLang) : QString::fromLatin1(english);
}

// Keeps the two pointers without copying their texts, so both must outlive this object, as string
// literals do.
void TTableCaptions::add(std::function<void(const QString&)> show, int labelKey, int line, const char* english,
                         const char* appended) {
    // Has to run before the move below empties show.
    show(TableCaptionLine(labelKey, line, english) + QString::fromLatin1(appended));
    captions_.push_back({std::move(show), labelKey, line, english, appended});
}

void TTableCaptions::apply() const {
    for (const TCaption& caption : captions_)
        caption.Show(TableCaptionLine(caption.LabelKey, caption.Line, caption.English) +
                     QString::fromLatin1(caption.Appended));
}

}  // namespace qor
