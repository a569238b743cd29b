#pragma once
// The interface language and the font character set of the running program. LangSwitch writes the texts
// of the current language into the main window's captions and hints (by component name, from one table)
// and lets the signal tree and the statistics grid windows rewrite theirs; CharsetSwitch applies the
// character set and the tree font size to the windows and rebuilds the curve panel's fonts. The Help menu's
// language items switch both together; the Setup menu's font items change fonts.
//
// What decides a text, a font size or a character set is a plain function here, so that tests reach it
// without a window.
#include <QObject>
#include <QString>

#include <cstdint>
#include <span>
#include <string>

#include "model/ServerFileMaps.h"
#include "model/UnitLang.h"

class QMainWindow;
class QMenu;

namespace qor {

class TForm5;
class TMainCommandMenus;
class TPanelA;

// How a component takes its text: a caption, a caption with "..." (the item opens a dialog), or the hint
// of a tool button.
enum class TLangTextUse : uint8_t { Caption, CaptionDots, Hint };

struct TLangTextTarget {
    LangSection Section;
    int16_t Key;
    const char* Component;  // object name of the action (menu item, submenu or tool button)
    TLangTextUse Use;
};

// Every text of the main window that follows the language, in the order the sections list them.
std::span<const TLangTextTarget> MainWindowLangTargets();

// The components whose texts are composed of several entries or of the current state (the pause item and
// button follow monitoring, the time-base buttons the time base, the online files' item names the folder
// they go to) rather than taken from one entry.
inline constexpr const char* kComposedTextComponents[] = {
    "Stopplay1",    "ToolButton1",      "RestominconnTB1",   "Fastfouriorsetup1", "AboutQORClient1",
    "ToolButton64", "TimeTemplateMenu", "LenTemplateMenu",   "ToolButton14",      "ToolButton43",
    "ToolButton44", "ToolButton45",     "Createconlinedata1"};

// A caption that names a folder between double quotes (the table's Windows example) with the folder
// itself put there, as this system writes it, with a closing "/".
QString CaptionWithFolder(const QString& caption, const std::string& folder);

// T(x): the text in the current language, for a caption. H(x): the same for a hint (every language of the
// table shows at the widget edge, whatever the system's own); line breaks of the table become line breaks
// of the hint. A menu caption used as a dialog's title: the caption without the "&" of its access key.
QString CaptionText(LangSection section, int key);
QString HintText(LangSection section, int key);
QString TitleText(LangSection section, int key);

// The text a component shows for a target in the current language: the caption on one line (with "..."
// for the items that open a dialog), or the hint.
QString ShownLangText(const TLangTextTarget& target);

// The texts of the pause item and button for the monitoring state (the switch calls it when monitoring
// goes on or off; LangSwitch writes them with the rest).
void ApplyMonitoringTexts(QMainWindow& window, bool monitoring);
// The monitoring button's hint: its text, and below it, while the server's shared memory cannot be used,
// that monitoring reads the monitor file instead, with the reason (SharedMemoryRefusalText; empty when none).
QString MonitoringButtonHint();
QString SharedMemoryRefusalText(const TServerMapRefusal& refusal);

// The tree font size after a character-set change: at least 10 with the GB2312 character set, 8 for any
// other character set unless it was above 10.
uint8_t TreeFontSizeForCharset(uint8_t size, int charset);

// What a language item does: nothing when the language is already current; otherwise the character set
// the switch sets (English and the custom language the default set 1, the Chinese languages GB2312 unless
// the system is Simplified Chinese, where the set stays).
struct TLanguageItemEffect {
    bool Switches = false;
    uint8_t Charset = 1;
};
TLanguageItemEffect LanguageItemEffect(int16_t current, int16_t chosen, uint8_t charset, int systemLangId);

// The language items, the language.ini items and the font items, in the order the Help and Setup menus
// show them: component name and language of each language item.
struct TLanguageItem {
    const char* Component;
    int16_t Language;
};
inline constexpr TLanguageItem kLanguageItems[] = {
    {"English1", 0}, {"Chinese1", 1}, {"Chinese2", 2}, {"CustomLang1", 3}};

// Which of the main window's texts a language switch writes: all of them; the ones the window shows at
// once (the captions of items carried outside menus: menu-bar titles, tool buttons), with the tree's and
// the grid's texts; or the rest (items only inside menus, check marks there, every hint).
enum class TLangItems : uint8_t { All, Visible, Hidden };

class TLanguageSwitch : public QObject {
    Q_OBJECT

public:
    struct TContext {
        QMainWindow* Window = nullptr;
        TMainCommandMenus* Menus = nullptr;
        TForm5* Tree = nullptr;
        TPanelA* Panel = nullptr;
    };
    explicit TLanguageSwitch(TContext context);

    // Adds the language and language.ini items to the Help menu and the font items to the Setup menu.
    void AddMenuItems(QMenu* help, QMenu* setup);

    // Writes the texts of the current language into the items; the tree and the grid windows rewrite
    // theirs with the items the window shows.
    void LangSwitch(TLangItems items = TLangItems::All);
    void CharsetSwitch();

    // The language items (English1, Chinese1, Chinese2, CustomLang1).
    void SelectLanguage(int16_t language);
    // The key map's language keys: the language changes, the character set stays.
    void SetLanguageKeepingCharset(int16_t language);
    // "Switch variable name font size".
    void SwitchVariableNameFontSize();

private:
    TContext context_;
};

}  // namespace qor
