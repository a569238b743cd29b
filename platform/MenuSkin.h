#pragma once
// TXPMenu, the flat menu skin: a window's main menu and pop-up menus are painted by the skin's own style,
// with a coloured icon column, a framed selection box, check boxes drawn over the icon column and
// separators as thin lines. The colour arithmetic and the item measure are plain functions that tests call.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QSize>
#include <QString>

#include <vector>

class QAction;
class QFontMetrics;
class QMenu;
class QMenuBar;
class QWidget;

namespace qor {

// Every channel x moves to x + round((255 - x) * percent / 100), halves to even; percent at most 100.
QColor Lighten(const QColor& color, int percent);
// Takes the amount from red and blue and the amount less 2 from green, each clamped to 0..255.
QColor Darken(const QColor& color, int amount);
// The text colour on a selected menu-bar item: the font colour on a light colour, else the colour
// lightened by 90.
QColor ContrastText(const QColor& color, const QColor& fontColor);
// Icons of disabled items: every pixel the grey (R + G + B) / 3 + level, at most 240.
QImage GreyBitmap(const QImage& icon, int level);
// Icons of unselected items: every pixel lightened by the percentage.
QImage DimBitmap(const QImage& icon, int percent);

// Which menus a skin paints.
enum TXPControl : int { xcMainMenu = 1, xcPopupMenu = 2 };
inline constexpr int kAllMenuKinds = xcMainMenu | xcPopupMenu;
// An item (or a main menu bar) whose property "tag" holds 999 keeps the plain look; its sub-items do not.
inline constexpr int kUnskinnedTag = 999;
inline constexpr const char* kMenuTagProperty = "tag";

// The published colour and drawing properties; the colours count only without UseSystemColors.
struct TXPMenuProperties {
    QColor Color;
    QColor IconBackColor;
    QColor MenuBarColor;
    QColor SelectColor;
    QColor SelectBorderColor;
    QColor SelectFontColor;
    QColor DisabledColor;
    QColor SeparatorColor;
    QColor CheckedColor;
    int IconWidth = 24;
    bool DrawSelect = true;
    bool UseSystemColors = true;
    bool UseDimColor = false;
    int GrayLevel = 10;
    int DimLevel = 30;
    bool DrawMenuBar = false;
};

// The system colours the skin starts from.
struct TSystemMenuColors {
    QColor BtnFace;
    QColor Highlight;
    QColor BtnShadow;
    QColor MenuText;
    QColor InactiveCaption;
};
TSystemMenuColors SystemMenuColors(const QPalette& palette);
// The properties after construction: the colours from the system colours.
TXPMenuProperties DefaultMenuProperties(const TSystemMenuColors& system);

// The colours the items are painted with.
struct TXPMenuColors {
    QColor ItemBackground;
    QColor IconColumn;
    QColor SelectionFill;
    QColor SelectionFrame;
    QColor SelectedText;
    QColor CheckFill;
    QColor CheckFillSelected;
    QColor CheckFrame;
    QColor MenuBar;
    QColor Disabled;
    QColor Separator;
};
// highColour: the display has more than 15 bits per pixel.
TXPMenuColors DeriveMenuColors(const TXPMenuProperties& properties, const TSystemMenuColors& system,
                               const QColor& fontColor, bool highColour);

// What the measure of an item depends on.
struct TMenuItemShape {
    QString Caption;   // "-" for a separator
    QString Shortcut;  // empty without one
    bool HasSubItems = false;
    bool OnMenuBar = false;
    QSize Icon;  // empty without an icon
};
// The item's size: the proposed one grown to the skin's measure; a separator is 4 pixels high.
QSize MeasureMenuItem(const TMenuItemShape& item, const QFontMetrics& font, int iconWidth, QSize proposed);

class TXPMenuStyle;

class TXPMenu : public QObject {
public:
    // Inactive, with every menu kind, the system's menu font and the colours of the system.
    explicit TXPMenu(QWidget* owner);
    ~TXPMenu() override;

    bool Active() const { return active_; }
    // Installs the skin on the owner's menus (or takes it off) when the value changes.
    void SetActive(bool active);
    // Active, but installed on the owner's main menu bar alone: its drop-downs and the pop-ups show
    // nothing until they open, and take the skin with SkinPendingMenus.
    void ActivateMenuBarFirst();
    void SkinPendingMenus();
    int XPControls() const { return controls_; }
    // A changed set re-installs an active skin with the new set.
    void SetXPControls(int controls);

    const TXPMenuProperties& Properties() const { return properties_; }
    // Changes the properties; the derived colours follow before the next item is painted.
    void SetProperties(const TXPMenuProperties& properties);
    QFont Font;
    QColor FontColor;

    // The derived colours, recomputed when a property changed.
    const TXPMenuColors& Colors();
    // The item is painted by the skin: installed on its menu and not tagged 999.
    bool Skins(const QAction* action) const;
    // The menus the skin is installed on.
    std::vector<QWidget*> SkinnedMenus() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void install();
    void skinMenuBar(QMenuBar* bar);
    void uninstall();
    void skinMenu(QWidget* menu);
    void skinItems(QMenu* menu);

    QPointer<QWidget> owner_;
    TXPMenuStyle* style_ = nullptr;
    bool active_ = false;
    bool menusPending_ = false;  // active on the menu bar alone
    int controls_ = kAllMenuKinds;
    TXPMenuProperties properties_;
    TSystemMenuColors system_;
    TXPMenuColors colors_;
    bool colorsStale_ = true;
    bool highColour_ = true;
    std::vector<QPointer<QWidget>> skinned_;
};

// A skin owned by the window, active at once: the main window and the 3D view skin every menu, the other
// windows their pop-ups only.
TXPMenu* SkinWindowMenus(QWidget* window, int controls);

}  // namespace qor
