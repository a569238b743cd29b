#pragma once
// Captions of the mimic screen's windows from the text table: the chosen language's text, or the English
// one where the table holds none.
#include <QString>

#include <functional>
#include <vector>

namespace qor {

QString MimicCaption(int position, const char* english, const char* appended = "");

// One caption of a Label entry that holds a pop-up's or a column's captions, one a line in the order shown:
// the line in the chosen language, or `english` where that language's entry has no such line.
QString MimicCaptionLine(int labelKey, int line, const char* english);

// The Label entries of the screen editor's captions.
inline constexpr int kTreeMenuCaptions = 1240;     // the tree's pop-up
inline constexpr int kElementMenuCaptions = 1241;  // the element's pop-up after "Property..."
inline constexpr int kPropertyCaptions = 1242;     // the property column
inline constexpr int kPropertyTitle = 1243;
inline constexpr int kScreenSizeCaptions = 1244;  // the screen size dialog's two rows
inline constexpr int kVarTreeTitle = 1245;

// The table captions a window shows, each with where it goes: written when the window is made and again
// at each language switch (the window's LanguageChange).
class TMimicCaptions {
public:
    void add(std::function<void(const QString&)> show, int labelKey, int line, const char* english,
             const char* appended = "");
    void apply() const;

private:
    struct TCaption {
        std::function<void(const QString&)> Show;
        int LabelKey;
        int Line;
        const char* English;
        const char* Appended;
    };
    std::vector<TCaption> captions_;
};

// The message of a screen file that could not be written: the table's "Unable to write to %s" in the
// current language (the English one where the language has none) with the file's path in place of "%s".
QString ScreenWriteFailureText(const QString& path);

}  // namespace qor
