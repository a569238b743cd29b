/*
 * Installs a flat look on a window's menus and paints it through a Qt proxy style. The skin object
 * walks the owner's menus, sets one shared style on each and records them in a list, which is
 * later used to undo the work. When Qt measures or paints an item, the style asks the skin whether
 * that item takes part, then reads the skin's font, properties and derived colours; other items
 * fall through to the base style. The derived colours are cached and rebuilt on demand after a
 * property change. The skin owns the style, so it must take the style off the menus before it goes
 * away.
 */
#include "platform/MenuSkin.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace qor {

namespace {

// The sizes and insets are pixels, kDisabledIconDim and kContrastLighten are percentages for
// Lighten, and the remaining values are channel levels in 0..255.
constexpr int kSeparatorHeight = 4;
constexpr int kSubmenuArrowRoom = 6;
constexpr int kTextInset = 3;
constexpr int kShortcutInset = 10;
constexpr int kCheckBoxSide = 10;
constexpr int kDisabledIconDim = 40;
constexpr int kMaxGrey = 240;
constexpr int kContrastRedBlue = 150;
constexpr int kContrastGreen = 200;
constexpr int kContrastLighten = 90;

// Integer arithmetic keeps the rounding exact. At 50 percent, x = 252 gives scaled 150, step 1 and
// rest 50; the odd step goes up to 2, so the result is 254. For x = 250 the step 2 is already even
// and stays, giving 252.
int lightenChannel(int x, int percent) {
    const int scaled = (255 - x) * percent;
    int step = scaled / 100;
    const int rest = scaled % 100;
    if (rest > 50 || (rest == 50 && step % 2 == 1)) ++step;  // halves to even
    return x + step;
}

int clampChannel(int x) {
    return std::clamp(x, 0, 255);
}

// QMainWindow::menuBar() creates an empty bar when the window has none, so a main window yields a
// bar that may hold no actions, while other widgets can yield null. Callers have to check for
// both.
QMenuBar* menuBarOf(QWidget* owner) {
    if (owner == nullptr) return nullptr;
    auto* window = qobject_cast<QMainWindow*>(owner);
    return window != nullptr ? window->menuBar() : owner->findChild<QMenuBar*>();
}

// A missing property reads as 0, which differs from kUnskinnedTag, so untagged objects take the
// skin.
int tagOf(const QObject* object) {
    const QVariant tag = object->property(kMenuTagProperty);
    return tag.isValid() ? tag.toInt() : 0;
}

}  // namespace

QColor Lighten(const QColor& color, int percent) {
    // The cap keeps every channel within 255: at 100 percent the step is exactly the distance to
    // white.
    const int p = std::min(percent, 100);
    return QColor(lightenChannel(color.red(), p), lightenChannel(color.green(), p),
                  lightenChannel(color.blue(), p));
}

// Green loses 2 less than the other channels, so an amount of 0 raises it: green 100 becomes 102.
// The clamp is therefore needed at the upper end as well as at 0.
QColor Darken(const QColor& color, int amount) {
    return QColor(clampChannel(color.red() - amount), clampChannel(color.green() - (amount - 2)),
                  clampChannel(color.blue() - amount));
}

QColor ContrastText(const QColor& color, const QColor& fontColor) {
    // Either test is enough to call the colour light. A grey of 60 fails both and is lightened by
    // 90 percent: 195 * 90 = 17550, step 175 with rest 50, rounded to the even 176, so each
    // channel becomes 236.
    if ((color.red() + color.blue()) / 2 > kContrastRedBlue || color.green() > kContrastGreen)
        return fontColor;
    return Lighten(color, kContrastLighten);
}

// The level is added after the integer average and before the cap. With level 10, the pixel (200,
// 100, 50) becomes 350 / 3 = 116, then 126; white would be 265 and stops at 240.
QImage GreyBitmap(const QImage& icon, int level) {
    // Format_ARGB32 stores colour not multiplied by alpha, so the channels can be averaged
    // directly and the alpha copied back unchanged. The caller's image is not modified.
    QImage grey = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int value = std::min((qRed(row[x]) + qGreen(row[x]) + qBlue(row[x])) / 3 + level, kMaxGrey);
            row[x] = qRgba(value, value, value, qAlpha(row[x]));
        }
    }
    return grey;
}

QImage DimBitmap(const QImage& icon, int percent) {
    QImage dim = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < dim.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(dim.scanLine(y));
        for (int x = 0; x < dim.width(); ++x) {
            // QColor built from a QRgb ignores its alpha, so the next line takes the transparency
            // from the source pixel.
            const QColor light = Lighten(QColor(row[x]), percent);
            row[x] = qRgba(light.red(), light.green(), light.blue(), qAlpha(row[x]));
        }
    }
    return dim;
}

// Only the last colour names a colour group, the inactive one; the others come from the palette's
// current group.
TSystemMenuColors SystemMenuColors(const QPalette& palette) {
    return {palette.color(QPalette::Button), palette.color(QPalette::Highlight),
            palette.color(QPalette::Dark), palette.color(QPalette::WindowText),
            palette.color(QPalette::Inactive, QPalette::Highlight)};
}

TXPMenuProperties DefaultMenuProperties(const TSystemMenuColors& system) {
    TXPMenuProperties properties;
    properties.Color = system.BtnFace;
    properties.IconBackColor = system.BtnFace;
    properties.MenuBarColor = system.BtnFace;
    properties.SelectColor = system.Highlight;
    properties.SelectBorderColor = system.Highlight;
    properties.SelectFontColor = system.MenuText;
    properties.DisabledColor = system.InactiveCaption;
    properties.SeparatorColor = system.BtnFace;
    properties.CheckedColor = system.Highlight;
    return properties;
}

// The result is a complete set for either source of colours. Displays of low depth get white or
// unshaded colours in place of the lightened ones, since pale tints need more colour steps.
TXPMenuColors DeriveMenuColors(const TXPMenuProperties& p, const TSystemMenuColors& system,
                               const QColor& fontColor, bool highColour) {
    const QColor white(255, 255, 255);
    TXPMenuColors c;
    if (p.UseSystemColors) {
        // With a button face of 240, the item background becomes 240 + 13 = 253 and the icon
        // column 240 + 2 = 242, so the column stays visibly darker than the items beside it.
        c.ItemBackground = highColour ? Lighten(system.BtnFace, 86) : white;
        c.IconColumn = highColour ? Lighten(system.BtnFace, 16) : system.BtnFace;
        c.SelectionFill = highColour ? Lighten(system.Highlight, 68) : white;
        c.SelectionFrame = system.Highlight;
        c.SelectedText = fontColor;
        c.CheckFill = highColour ? Lighten(system.Highlight, 80) : white;
        c.CheckFillSelected = highColour ? Lighten(system.Highlight, 50) : white;
        c.CheckFrame = system.Highlight;
        c.MenuBar = system.BtnFace;
        c.Disabled = highColour ? Lighten(system.BtnShadow, 10) : system.BtnShadow;
        c.Separator = highColour ? Lighten(system.BtnShadow, 25) : system.BtnShadow;
        return c;
    }
    // UseDimColor has an effect only at high colour depth. There, without it, selection and check
    // marks share the plain select colour; at low depth a check is filled white, or grey when its
    // item is selected.
    const bool dim = highColour && p.UseDimColor;
    c.ItemBackground = p.Color;
    c.IconColumn = p.IconBackColor;
    c.SelectionFill = dim ? Lighten(p.SelectColor, 68) : p.SelectColor;
    c.SelectionFrame = p.SelectBorderColor;
    c.SelectedText = p.SelectFontColor;
    c.CheckFill = dim ? Lighten(p.SelectColor, 80) : highColour ? p.SelectColor : white;
    c.CheckFillSelected = dim          ? Lighten(p.SelectColor, 50)
                          : highColour ? p.SelectColor
                                       : QColor(192, 192, 192);
    c.CheckFrame = p.CheckedColor;
    c.MenuBar = p.MenuBarColor;
    c.Disabled = p.DisabledColor;
    c.Separator = p.SeparatorColor;
    return c;
}

QSize MeasureMenuItem(const TMenuItemShape& item, const QFontMetrics& font, int iconWidth, QSize proposed) {
    const bool separator = item.Caption == QLatin1String("-");
    QString text = separator ? QString() : item.Caption;
    // The three wide letters are measured only, never drawn: they reserve the gap between the
    // caption and the right-aligned shortcut.
    if (!item.Shortcut.isEmpty()) text += item.Shortcut + QStringLiteral("WWW");
    int width = font.horizontalAdvance(text) + 5;
    // The mnemonic marker is not painted as a character, so one ampersand's width is taken off
    // again, however many the text holds.
    if (text.contains(QLatin1Char('&'))) width -= font.horizontalAdvance(QLatin1Char('&'));
    if (item.HasSubItems && !item.OnMenuBar) width += kSubmenuArrowRoom;
    // A bar item has no icon column and counts its own icon only. A drop-down item reserves at
    // least the column: a 16 pixel icon in a 24 pixel column still counts 24.
    width += item.OnMenuBar ? item.Icon.width() : std::max(item.Icon.width(), iconWidth);
    // The 6 extra pixels leave 3 above and 3 below the icon, matching the vertical offset used in
    // drawIcon.
    const int height = std::max(font.height(), item.Icon.isEmpty() ? 0 : item.Icon.height() + 6);
    // The base style's proposal is a lower bound for the width and for ordinary heights, but a
    // separator's height replaces it outright.
    return {std::max(proposed.width(), width),
            separator ? kSeparatorHeight : std::max(proposed.height(), height)};
}

// ---- The style that paints the skinned menus ----

class TXPMenuStyle : public QProxyStyle {
public:
    // The style copies nothing from the skin and reads it at each call, so a property change needs
    // no new style object. The referenced skin is also the style's parent and owner.
    explicit TXPMenuStyle(TXPMenu& skin) : skin_(skin) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const bool menuElement = element == CE_MenuItem || element == CE_MenuBarItem;
        if (item == nullptr || !menuElement || !skinned(item, widget)) {
            // Empty areas belong to no item, so they take the skin's background without asking
            // skinned(); otherwise they would show the base style's colour beside painted items.
            if (element == CE_MenuBarEmptyArea || element == CE_MenuEmptyArea) {
                painter->fillRect(option->rect, element == CE_MenuBarEmptyArea
                                                    ? barColor()
                                                    : skin_.Colors().ItemBackground);
                return;
            }
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The item painters change pen and font; saving and restoring keeps those changes from
        // leaking into whatever Qt paints next.
        painter->save();
        // A fault in one item leaves that item plain; the menu goes on.
        if (element == CE_MenuBarItem)
            drawBarItem(*item, *painter);
        else
            drawDropDownItem(*item, *painter, widget);
        painter->restore();
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelMenu || element == PE_FrameMenu) {
            painter->fillRect(option->rect, skin_.Colors().ItemBackground);
            painter->setPen(skin_.Colors().Separator);
            // QPainter::drawRect covers one pixel more than the rectangle's width and height, so
            // the right and bottom edges are pulled in to keep the border inside the panel.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        }
        if (element == PE_PanelMenuBar) {
            painter->fillRect(option->rect, barColor());
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    // The base style proposes a size first, and skinned items may then grow beyond it. The measure
    // uses the same font as the painting, so the text fits the room reserved for it.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const QSize proposed = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item == nullptr || (type != CT_MenuItem && type != CT_MenuBarItem) ||
            !skinned(item, widget, false))
            return proposed;
        TMenuItemShape shape;
        const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
        // Qt passes caption and shortcut in one string parted by a tab, as in "Open\tCtrl+O".
        // value() returns an empty string for an absent part, so items without a shortcut need no
        // special case.
        const QStringList parts = item->text.split(QLatin1Char('\t'));
        shape.Caption = separator ? QStringLiteral("-") : parts.value(0);
        shape.Shortcut = parts.value(1);
        shape.HasSubItems = item->menuItemType == QStyleOptionMenuItem::SubMenu;
        shape.OnMenuBar = type == CT_MenuBarItem;
        if (!item->icon.isNull()) shape.Icon = QSize(item->maxIconWidth, item->maxIconWidth);
        return MeasureMenuItem(shape, QFontMetrics(skin_.Font), skin_.Properties().IconWidth, proposed);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // One pixel is the room the frame from drawPrimitive needs.
        if (metric == PM_MenuPanelWidth) return 1;
        if (metric == PM_MenuHMargin || metric == PM_MenuVMargin) return 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    // The item painted: found under its rectangle (drawing) or by its text (measuring).
    // Measuring happens while the menu lays itself out, when it cannot yet be asked what lies where.
    bool skinned(const QStyleOptionMenuItem* item, const QWidget* widget, bool laidOut = true) const {
        const QAction* action = nullptr;
        if (!laidOut) {
        } else if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            action = menu->actionAt(item->rect.center());
        } else if (const auto* bar = qobject_cast<const QMenuBar*>(widget)) {
            action = bar->actionAt(item->rect.center());
        }
        // The caption search also serves when the position finds nothing. Separators are passed
        // over, and when several items share a caption the last one decides.
        if (action == nullptr && widget != nullptr) {
            const QString caption = item->text.section(QLatin1Char('\t'), 0, 0);
            for (const QAction* candidate : widget->actions())
                if (!candidate->isSeparator() && candidate->text() == caption) action = candidate;
        }
        // An item that cannot be identified counts as skinned. Separators depend on this while
        // measuring, as the caption search never returns them, and so get the skin's height.
        return action == nullptr || skin_.Skins(action);
    }

    QColor barColor() const {
        // DrawMenuBar selects MenuBarColor directly, even while UseSystemColors is on; otherwise
        // the derived bar colour applies.
        return skin_.Properties().DrawMenuBar ? skin_.Properties().MenuBarColor : skin_.Colors().MenuBar;
    }

    QColor textColor(const QStyleOptionMenuItem& item, bool bar) const {
        const TXPMenuColors& c = skin_.Colors();
        const bool selected = item.state & State_Selected;
        // The disabled test comes first, so a disabled item under the cursor keeps its disabled
        // colour.
        if (!(item.state & State_Enabled)) return c.Disabled;
        if (selected && bar && skin_.Properties().UseSystemColors)
            return ContrastText(c.IconColumn, skin_.FontColor);
        return selected ? c.SelectedText : skin_.FontColor;
    }

    void drawBarItem(const QStyleOptionMenuItem& item, QPainter& painter) const {
        const TXPMenuColors& c = skin_.Colors();
        const QRect r = item.rect;
        painter.fillRect(r, barColor());
        const bool selected = (item.state & State_Selected) && (item.state & State_Enabled);
        if (selected && skin_.Properties().DrawSelect) {
            painter.fillRect(r, c.SelectionFill);
            painter.setPen(c.SelectionFrame);
            painter.drawLine(r.bottomLeft(), r.topLeft());
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topRight(), r.bottomRight());  // open at the bottom, where the drop-down joins
        }
        painter.setFont(skin_.Font);
        painter.setPen(textColor(item, true));
        painter.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, item.text);
    }

    // Paints from back to front: background, icon column, selection box, check mark, icon, then
    // text and arrow. Each layer covers the one before, so the order decides what stays visible.
    void drawDropDownItem(const QStyleOptionMenuItem& item, QPainter& painter, const QWidget* widget) const {
        const TXPMenuColors& c = skin_.Colors();
        const TXPMenuProperties& p = skin_.Properties();
        const QRect r = item.rect;
        const bool enabled = item.state & State_Enabled;
        const bool selected = (item.state & State_Selected) && enabled;
        const bool checked = item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked;
        const bool hasIcon = !item.icon.isNull();
        const QRect iconColumn(r.left(), r.top(), p.IconWidth, r.height());
        // QRect::right() is the last pixel inside, so a 24 pixel column starting at 0 ends at 23
        // and the text area begins at 24.
        const int textLeft = iconColumn.right() + 1;
        painter.fillRect(r, c.ItemBackground);
        painter.fillRect(iconColumn, c.IconColumn);

        if (item.menuItemType == QStyleOptionMenuItem::Separator) {
            painter.setPen(c.Separator);
            // For a separator 4 pixels high this gives top + 5 / 2 - 1 = top + 1, the second row.
            const int middle = r.top() + (r.height() + 1) / 2 - 1;
            painter.drawLine(textLeft + 7, middle, r.right(), middle);
            return;
        }
        if (selected && p.DrawSelect) {
            // With drawRect's extra pixel, a 22 pixel row has its frame on rows 1 to 20, leaving
            // one free row above and below so that neighbouring items do not touch it.
            const QRect box = r.adjusted(0, 1, -1, -2);
            painter.fillRect(box, c.SelectionFill);
            painter.setPen(c.SelectionFrame);
            painter.drawRect(box);
        }
        // The check goes first because its fill would otherwise cover the icon.
        if (checked) drawCheck(painter, iconColumn, hasIcon, selected, enabled);
        if (hasIcon) drawIcon(item, painter, iconColumn, selected, checked, enabled);

        painter.setFont(skin_.Font);
        painter.setPen(textColor(item, false));
        const QStringList parts = item.text.split(QLatin1Char('\t'));
        const QRect textRect(textLeft + kTextInset, r.top(), r.right() - textLeft - kTextInset, r.height());
        painter.drawText(textRect,
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs,
                         QLatin1Char(' ') + parts.value(0));
        if (parts.size() > 1)
            painter.drawText(textRect.adjusted(0, 0, -kShortcutInset, 0), Qt::AlignRight | Qt::AlignVCenter,
                             parts.value(1) + QLatin1Char(' '));
        if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
            // Working on a copy allows a new rectangle and palette without touching the caller's
            // option. In a 22 pixel row the arrow's square has side 11 and starts 5 pixels below
            // the top.
            QStyleOption arrow = item;
            const int side = r.height() / 2;
            arrow.rect = QRect(r.right() - side - 2, r.top() + (r.height() - side) / 2, side, side);
            arrow.palette.setColor(QPalette::ButtonText, textColor(item, false));
            QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, &painter, widget);
        }
    }

    // With an icon, the check is a frame around it, filled only when the item is enabled. Without
    // one, a small box with a tick is drawn.
    void drawCheck(QPainter& painter, const QRect& iconColumn, bool hasIcon, bool selected,
                   bool enabled) const {
        const TXPMenuColors& c = skin_.Colors();
        if (hasIcon) {
            const QRect area = iconColumn.adjusted(1, 2, -3, -2);
            painter.setPen(enabled ? c.SelectionFrame : c.Disabled);
            if (enabled) painter.fillRect(area, selected ? c.CheckFillSelected : c.CheckFill);
            painter.drawRect(area.adjusted(0, 0, -1, -1));
            return;
        }
        const int x = iconColumn.left() + (iconColumn.width() - kCheckBoxSide) / 2;
        const int y = iconColumn.top() + (iconColumn.height() - kCheckBoxSide) / 2;
        // In a column 24 wide and 22 high starting at 0, x is 7 and y is 6, which puts the box's
        // corners at (5, 7) and (15, 15).
        const QRect box(
            QPoint(x - 7 + kCheckBoxSide / 2, y - 4 + kCheckBoxSide / 2),
            QPoint(x + kCheckBoxSide + 3 - kCheckBoxSide / 2, y + kCheckBoxSide + 4 - kCheckBoxSide / 2));
        painter.fillRect(box, selected ? c.CheckFillSelected : c.CheckFill);
        painter.setPen(c.CheckFrame);
        painter.drawRect(box);
        painter.setPen(enabled ? QColor(Qt::black) : c.Disabled);
        // The tick is drawn twice, the second time one pixel higher, to make it thicker. With x =
        // 7 and y = 6 the first pass runs (6, 11), (8, 13), (13, 8).
        for (int lift = 0; lift < 2; ++lift) {
            painter.drawLine(x - 1, y + 5 - lift, x + 1, y + 7 - lift);
            painter.drawLine(x + 1, y + 7 - lift, x + 6, y + 2 - lift);
        }
    }

    void drawIcon(const QStyleOptionMenuItem& item, QPainter& painter, const QRect& iconColumn, bool selected,
                  bool checked, bool enabled) const {
        const TXPMenuProperties& p = skin_.Properties();
        // The icon never asks for more than the column's width; 16 stands in when the option gives
        // no icon width.
        const int side = item.maxIconWidth > 0 ? std::min(item.maxIconWidth, iconColumn.width()) : 16;
        QImage icon = item.icon.pixmap(side, side).toImage();
        QPoint at(iconColumn.left() + (iconColumn.width() - icon.width()) / 2 - 1, iconColumn.top() + 3);
        if (!enabled) {
            // Grey comes first, then the lightening: (200, 100, 50) at level 10 becomes grey 126,
            // and 40 percent towards white makes it 178.
            icon = DimBitmap(GreyBitmap(icon, p.GrayLevel), kDisabledIconDim);
        } else if (selected && !checked) {
            // A selected, unchecked icon keeps its full colour and moves up and left by a pixel. A
            // checked one matches neither branch, so it stays in place undimmed.
            at += QPoint(-1, -1);
        } else if (!checked) {
            icon = DimBitmap(icon, p.DimLevel);
        }
        painter.drawImage(at, icon);
    }

    TXPMenu& skin_;
};

// ---- The component ----

TXPMenu::TXPMenu(QWidget* owner) : QObject(owner), owner_(owner) {
    Font = QApplication::font("QMenu");
    system_ = SystemMenuColors(owner != nullptr ? owner->palette() : QApplication::palette());
    FontColor = system_.MenuText;
    properties_ = DefaultMenuProperties(system_);
    properties_.SelectFontColor = FontColor;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen to ask, the skin assumes high colour.
    highColour_ = screen == nullptr || screen->depth() > 15;
    style_ = new TXPMenuStyle(*this);
    // QWidget::setStyle does not take ownership, so the skin has to own the style itself.
    style_->setParent(this);
    Colors();
}

TXPMenu::~TXPMenu() {
    // Must happen here, because the base destructor deletes the style as a child, and menus still
    // using it would be left with a dangling pointer.
    uninstall();
}

void TXPMenu::SetActive(bool active) {
    // After ActivateMenuBarFirst the skin is already active, so the equality test below would
    // return early; the waiting menus are therefore handled before it.
    if (active && menusPending_) SkinPendingMenus();
    if (active == active_) return;
    active_ = active;
    if (active)
        install();
    else
        uninstall();
}

void TXPMenu::ActivateMenuBarFirst() {
    if (active_) return;
    active_ = true;
    menusPending_ = true;
    if (controls_ & xcMainMenu) skinMenuBar(menuBarOf(owner_));
}

void TXPMenu::SkinPendingMenus() {
    if (!menusPending_) return;
    // Cleared first so that a second call does nothing. install() then skips the bar, which
    // already carries the style, and adds the rest.
    menusPending_ = false;
    install();
}

void TXPMenu::SetXPControls(int controls) {
    if (controls == controls_) return;
    if (!active_) {
        controls_ = controls;
        return;
    }
    // install() only adds, so the old set has to come off first or menus of a dropped kind would
    // keep the skin. uninstall() also ends a pending state, so a bar-only skin becomes fully
    // installed here.
    uninstall();
    controls_ = controls;
    install();
}

void TXPMenu::SetProperties(const TXPMenuProperties& properties) {
    properties_ = properties;
    // Colours are not derived here but at the next Colors() call, so several changes in a row cost
    // one derivation.
    colorsStale_ = true;
    for (const QPointer<QWidget>& menu : skinned_)
        if (menu != nullptr) menu->update();
}

const TXPMenuColors& TXPMenu::Colors() {
    if (colorsStale_) {
        // FontColor is captured here as well, so a newly assigned value reaches SelectedText after
        // the next SetProperties call.
        colors_ = DeriveMenuColors(properties_, system_, FontColor, highColour_);
        colorsStale_ = false;
    }
    return colors_;
}

bool TXPMenu::Skins(const QAction* action) const {
    if (!active_ || action == nullptr || tagOf(action) == kUnskinnedTag) return false;
    // An action can sit in several menus at once; one skinned menu among them is enough.
    const QList<QObject*> owners = action->associatedObjects();
    return std::any_of(owners.begin(), owners.end(), [this](const QObject* menu) {
        return std::any_of(skinned_.begin(), skinned_.end(),
                           [menu](const QPointer<QWidget>& skinned) { return skinned.data() == menu; });
    });
}

bool TXPMenu::eventFilter(QObject* watched, QEvent* event) {
    // Submenus that arrive later (template folders, run-time lists) take the skin of their menu.
    if (event->type() == QEvent::ActionAdded && active_) {
        QAction* action = static_cast<QActionEvent*>(event)->action();
        // The submenu must already be attached when the action is added. The event is only
        // observed and still reaches the menu.
        if (action->menu() != nullptr && action->menu()->style() != style_) skinItems(action->menu());
    }
    return QObject::eventFilter(watched, event);
}

std::vector<QWidget*> TXPMenu::SkinnedMenus() const {
    std::vector<QWidget*> menus;
    for (const QPointer<QWidget>& menu : skinned_)
        if (menu != nullptr) menus.push_back(menu);
    return menus;
}

// Style, event filter and list entry go together: uninstall() finds what to undo through the list
// alone. The QPointer turns null if the menu is deleted first.
void TXPMenu::skinMenu(QWidget* menu) {
    menu->setStyle(style_);
    menu->installEventFilter(this);
    skinned_.emplace_back(menu);
}

// A widget's style does not pass to its children, so each submenu is visited. The descent
// continues through menus that already have the skin, which picks up submenus added since.
void TXPMenu::skinItems(QMenu* menu) {
    if (menu->style() != style_) skinMenu(menu);
    for (QAction* action : menu->actions())
        if (action->menu() != nullptr) skinItems(action->menu());
}

void TXPMenu::skinMenuBar(QMenuBar* bar) {
    // A main menu without items is left as it is.
    if (bar == nullptr || bar->style() == style_ || tagOf(bar) == kUnskinnedTag || bar->actions().isEmpty())
        return;
    skinMenu(bar);
    // The skin measures bar items differently, so the layout has to ask for the bar's size again.
    bar->updateGeometry();
    bar->update();
}

void TXPMenu::install() {
    if (owner_ == nullptr) return;
    QMenuBar* bar = menuBarOf(owner_);
    // The main menu's drop-downs and their submenus belong to the main menu, whatever the other menus are.
    std::vector<QMenu*> mainMenus;
    std::vector<QMenu*> pending;
    if (bar != nullptr)
        for (QAction* action : bar->actions())
            if (action->menu() != nullptr) pending.push_back(action->menu());
    // Walks the menu tree with an explicit stack. A menu reached through two actions is recorded
    // once, and that check also ends the walk if menus refer to each other in a loop.
    while (!pending.empty()) {
        QMenu* menu = pending.back();
        pending.pop_back();
        if (std::find(mainMenus.begin(), mainMenus.end(), menu) != mainMenus.end()) continue;
        mainMenus.push_back(menu);
        for (QAction* action : menu->actions())
            if (action->menu() != nullptr) pending.push_back(action->menu());
    }
    // A main menu without items or tagged 999 is left as it is, and its drop-downs with it.
    if ((controls_ & xcMainMenu) && bar != nullptr && tagOf(bar) != kUnskinnedTag &&
        !bar->actions().isEmpty()) {
        skinMenuBar(bar);
        for (QMenu* menu : mainMenus) skinItems(menu);
    }
    if (controls_ & xcPopupMenu) {
        // Main-menu drop-downs can be children of the window too, so they are excluded here even
        // when the main menu itself is not skinned. The style test skips submenus already reached
        // from their parent.
        for (QMenu* menu : owner_->findChildren<QMenu*>())
            if (menu->style() != style_ &&
                std::find(mainMenus.begin(), mainMenus.end(), menu) == mainMenus.end())
                skinItems(menu);
    }
}

void TXPMenu::uninstall() {
    for (const QPointer<QWidget>& menu : skinned_) {
        if (menu == nullptr) continue;
        // A style set by someone else in the meantime is left alone. Setting null returns the menu
        // to the application's style.
        if (menu->style() == style_) menu->setStyle(nullptr);
        menu->removeEventFilter(this);
    }
    skinned_.clear();
    menusPending_ = false;
}

TXPMenu* SkinWindowMenus(QWidget* window, int controls) {
    // The window becomes the parent and deletes the skin with itself, so callers need not keep the
    // pointer. The kinds are set while the skin is inactive, so the menus are walked once, with
    // the right set.
    auto* skin = new TXPMenu(window);
    skin->SetXPControls(controls);
    skin->SetActive(true);
    return skin;
}

}  // namespace qor
