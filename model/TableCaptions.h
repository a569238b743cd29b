#pragma once
// Captions a window takes from the text table where one Label entry holds a pop-up's, a column's or a
// window's captions, one a line in the order shown (lines apart by "\r", which language.ini keeps). A window
// notes each caption with where it goes, and writes them all again at a language switch (its
// LanguageChange), since the windows' generic re-reading finds whole entries only.
#include <QString>

#include <functional>
#include <vector>

namespace qor {

// The Label entries that hold captions one a line, each with the window it serves.
inline constexpr int kTreeMenuCaptions = 1240;     // the screen editor's tree pop-up
inline constexpr int kElementMenuCaptions = 1241;  // the screen element's pop-up after "Property..."
inline constexpr int kPropertyCaptions = 1242;     // the screen editor's property column
inline constexpr int kPropertyTitle = 1243;        // one line: the property editor's title
inline constexpr int kScreenSizeCaptions = 1244;   // the screen size dialog's two rows
inline constexpr int kVarTreeTitle = 1245;         // one line: the screen editor's tree
inline constexpr int kFftStyleCaptions = 1246;     // the FFT style dialog: title, group, the five styles
inline constexpr int kDerivedSeriesCaptions = 1247;  // the smoothing and derivation dialogs, the integral's factor
inline constexpr int kAmountStatisticsCaptions = 1248;  // the amount statistics: frame length, column heads
inline constexpr int kSystemConfigCaptions = 1249;  // the system configuration's data file page
inline constexpr int kBitFlagCaptions = 1250;  // the channel editor's group, alarm and operation bits
inline constexpr int kSwapCaptions = 1251;           // the connection editor's byte swap list
inline constexpr int kChannelEditorCaptions = 1252;  // the channel editor's statistics list, register ranges
// An area's view caption, one a line (curves/drawing/GraphModeCaptions.h).
inline constexpr int kGraphModeCaptions = 1261;

// The line of the entry in the chosen language, or `english` where that language's entry has no such line.
QString TableCaptionLine(int labelKey, int line, const char* english);

class TTableCaptions {
public:
    // Shows the caption now and notes it for apply().
    void add(std::function<void(const QString&)> show, int labelKey, int line, const char* english,
             const char* appended = "");
    // Every caption noted, in the language of the moment.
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

}  // namespace qor
