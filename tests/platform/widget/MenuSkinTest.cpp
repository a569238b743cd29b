// The flat menu skin: its colour arithmetic, the item measure and which menus and items it takes over.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/MenuSkin.h"

namespace qortest::platform {
namespace {

using qor::Darken;
using qor::Lighten;

TEST(MenuSkinColours, LightenRoundsHalvesToEvenAndDarkenSparesGreen) {
    // Each channel moves by the given percentage of its distance to 255: 212 + 43 * 0.86 = 248.98,
    // so 249.
    EXPECT_EQ(Lighten(QColor(212, 208, 200), 86), QColor(249, 248, 247));
    // Darken subtracts an amount instead of a percentage: at 30, red and blue lose 30 and green
    // loses 28.
    EXPECT_EQ(Darken(QColor(100, 100, 100), 30), QColor(70, 72, 70));
    // 255 - 5 = 250, 250 * 50 / 100 = 125 exactly; 1 * 50 / 100 = 0.5 rounds to the even 0.
    EXPECT_EQ(Lighten(QColor(5, 254, 0), 50), QColor(130, 254, 128));
    EXPECT_EQ(Lighten(QColor(0, 0, 0), 150), QColor(255, 255, 255));  // at most 100 percent
    // Channels stop at 0: 10 - 30 gives 0, while 255 - 30 gives 225.
    EXPECT_EQ(Darken(QColor(10, 1, 255), 30), QColor(0, 0, 225));
    // On a light background the given text colour is kept; on a dark one the text is the
    // background lightened by 90.
    EXPECT_EQ(qor::ContrastText(QColor(250, 250, 250), Qt::black), QColor(Qt::black));
    EXPECT_EQ(qor::ContrastText(QColor(0, 0, 100), Qt::black), Lighten(QColor(0, 0, 100), 90));
}

TEST(MenuSkinColours, DerivedFromTheSystemOrTheProperties) {
    const qor::TSystemMenuColors system{QColor(212, 208, 200), QColor(10, 36, 106), QColor(128, 128, 128),
                                        Qt::black, QColor(120, 120, 120)};
    qor::TXPMenuProperties properties = qor::DefaultMenuProperties(system);
    const qor::TXPMenuColors high = qor::DeriveMenuColors(properties, system, Qt::black, true);
    // The same value Lighten gives for the first system colour at 86 percent. With the last
    // argument false the background is plain white instead.
    EXPECT_EQ(high.ItemBackground, QColor(249, 248, 247));
    EXPECT_EQ(high.SelectionFill, Lighten(system.Highlight, 68));
    EXPECT_EQ(high.Separator, Lighten(system.BtnShadow, 25));
    EXPECT_EQ(qor::DeriveMenuColors(properties, system, Qt::black, false).ItemBackground, QColor(Qt::white));
    // The changes to properties add up: system colours stay off for the rest of the test, so the
    // last check lightens SelectColor, not Highlight, by the same 68 percent.
    properties.UseSystemColors = false;
    properties.SelectColor = QColor(0, 100, 200);
    const qor::TXPMenuColors plain = qor::DeriveMenuColors(properties, system, Qt::black, false);
    EXPECT_EQ(plain.CheckFill, QColor(Qt::white));
    EXPECT_EQ(plain.CheckFillSelected, QColor(192, 192, 192));
    properties.UseDimColor = true;
    EXPECT_EQ(qor::DeriveMenuColors(properties, system, Qt::black, true).SelectionFill,
              Lighten(QColor(0, 100, 200), 68));
}

TEST(MenuSkinColours, GreyAndDimIcons) {
    QImage icon(2, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgb(30, 60, 90));
    icon.setPixel(1, 0, qRgb(250, 250, 250));
    const QImage grey = qor::GreyBitmap(icon, 10);
    // The mean of the channels plus the given 10: (30 + 60 + 90) / 3 + 10 = 70. The second pixel
    // would reach 260 and is held at 240.
    EXPECT_EQ(QColor(grey.pixel(0, 0)), QColor(70, 70, 70));
    EXPECT_EQ(QColor(grey.pixel(1, 0)), QColor(240, 240, 240));  // at most 240
    EXPECT_EQ(QColor(qor::DimBitmap(icon, 30).pixel(0, 0)), Lighten(QColor(30, 60, 90), 30));
}

TEST(MenuSkinMeasure, SeparatorsAreFourHighAndOtherItemsOnlyGrow) {
    const QFontMetrics font(QFont("Sans", 9));
    // The caption "-" alone makes this a separator; the other fields match those of "Open" below.
    // The height passed in, 9, does not raise it above 4.
    EXPECT_EQ(qor::MeasureMenuItem({"-", {}, false, false, {}}, font, 24, QSize(10, 9)).height(), 4);
    const QSize item = qor::MeasureMenuItem({"Open", {}, false, false, {}}, font, 24, QSize(5, 40));
    EXPECT_EQ(item.height(), 40);
    // The text's advance, a margin of 5 and the 24 passed for the icon column. The margin is not
    // the width of the QSize: the shortcut case passes an empty size and still adds 5.
    EXPECT_EQ(item.width(), font.horizontalAdvance("Open") + 5 + 24);
    const QSize withShortcut = qor::MeasureMenuItem({"&Open", "Ctrl+O", true, false, {}}, font, 24, {});
    // Caption, shortcut and a gap of three W are measured as one string, because the advances of
    // separate pieces may not add up to the same width. The "&" marks the mnemonic and is not
    // drawn, so its advance is taken off again.
    EXPECT_EQ(withShortcut.width(),
              font.horizontalAdvance("&OpenCtrl+OWWW") + 5 - font.horizontalAdvance("&") + 6 + 24);
}

// A window with a File menu (Open, a separator, the submenu Recent) and a popup menu outside the
// menu bar. The window owns them all through Qt's parent links, so the raw pointers need no
// cleanup.
struct SkinnedWindow : ::testing::Test {
    QMainWindow window;
    QMenu* file = nullptr;
    QAction* plain = nullptr;
    QAction* separator = nullptr;
    QAction* tagged = nullptr;
    QMenu* below = nullptr;
    QMenu* popup = nullptr;

    void SetUp() override {
        file = window.menuBar()->addMenu("File");
        plain = file->addAction("Open");
        separator = file->addSeparator();
        below = file->addMenu("Recent");
        tagged = below->menuAction();
        // The tag sits on the action that opens the submenu, not on the submenu, so it exempts
        // that one item and not the entries below it.
        tagged->setProperty(qor::kMenuTagProperty, qor::kUnskinnedTag);
        below->addAction("data.dat");
        popup = new QMenu(&window);
        popup->addAction("Copy");
    }
};

TEST_F(SkinnedWindow, TheMainMenuAndPopupsTakeTheSkinExceptItemsTaggedToBeLeftAlone) {
    qor::TXPMenu* skin = qor::SkinWindowMenus(&window, qor::kAllMenuKinds);
    EXPECT_TRUE(skin->Active());
    EXPECT_TRUE(skin->Skins(plain));
    EXPECT_FALSE(skin->Skins(tagged));
    EXPECT_TRUE(skin->Skins(below->actions().front()));  // the tagged item's children are skinned
    // Style pointers are compared, not looks: skinned menus share one style object, and a menu
    // given back has the application's own.
    EXPECT_EQ(below->style(), file->style());
    EXPECT_TRUE(skin->Skins(popup->actions().front()));
    // Four pixels is the skin's measure for a separator, so the menu's layout really goes through
    // the skin.
    EXPECT_EQ(file->actionGeometry(separator).height(), 4);
    // A submenu that arrives later takes the skin too.
    QMenu* later = file->addMenu("Later");
    EXPECT_EQ(later->style(), file->style());
    skin->SetActive(false);
    EXPECT_EQ(file->style(), QApplication::style());
    EXPECT_FALSE(skin->Skins(plain));
    EXPECT_TRUE(skin->SkinnedMenus().empty());
}

// The main window skins its menu bar before the first paint and the closed menus after it: the same menus
// in the end as all at once.
TEST_F(SkinnedWindow, TheMenuBarFirstThenTheClosedMenusEndAsAllAtOnce) {
    qor::TXPMenu* atOnce = qor::SkinWindowMenus(&window, qor::kAllMenuKinds);
    const std::vector<QWidget*> allMenus = atOnce->SkinnedMenus();
    // Switched off so that the second skin starts from plain menus and the two lists can be
    // compared.
    atOnce->SetActive(false);
    auto* skin = new qor::TXPMenu(&window);
    skin->ActivateMenuBarFirst();
    EXPECT_TRUE(skin->Active());
    EXPECT_EQ(skin->SkinnedMenus(), std::vector<QWidget*>{window.menuBar()});
    // Until SkinPendingMenus() runs, the bar is skinned but the File menu and its items are still
    // plain.
    EXPECT_EQ(file->style(), QApplication::style());
    EXPECT_FALSE(skin->Skins(plain));
    skin->SkinPendingMenus();
    std::vector<QWidget*> skinned = skin->SkinnedMenus();
    // The two ways may reach the menus in a different order, so the lists are compared as sets;
    // this form of is_permutation also fails when their lengths differ.
    EXPECT_TRUE(std::is_permutation(skinned.begin(), skinned.end(), allMenus.begin(), allMenus.end()));
    EXPECT_TRUE(skin->Skins(plain));
    EXPECT_FALSE(skin->Skins(tagged));
    EXPECT_TRUE(skin->Skins(popup->actions().front()));
    EXPECT_EQ(file->actionGeometry(separator).height(), 4);
}

TEST_F(SkinnedWindow, PopupOnlySkinsLeaveTheMainMenuPlain) {
    qor::TXPMenu* skin = qor::SkinWindowMenus(&window, qor::xcPopupMenu);
    EXPECT_FALSE(skin->Skins(plain));
    EXPECT_TRUE(skin->Skins(popup->actions().front()));
    EXPECT_NE(file->style(), popup->style());
    // A menu bar tagged 999 is left alone even by a skin of every kind.
    skin->SetActive(false);
    // On the bar the tag keeps the File menu's items out as well, unlike the tag on a single item,
    // whose children are still skinned. It is set while the skin is off, so the next activation
    // has to heed it.
    window.menuBar()->setProperty(qor::kMenuTagProperty, qor::kUnskinnedTag);
    skin->SetXPControls(qor::kAllMenuKinds);
    skin->SetActive(true);
    EXPECT_FALSE(skin->Skins(plain));
}

TEST_F(SkinnedWindow, SkinnedMenusPaint) {
    qor::SkinWindowMenus(&window, qor::kAllMenuKinds);
    plain->setCheckable(true);
    plain->setChecked(true);
    // The menu is never popped up, so it is given its size here before positions are read and its
    // picture is grabbed.
    file->adjustSize();
    const QRect item = file->actionGeometry(plain);
    const QImage idle = file->grab().toImage();
    ASSERT_FALSE(idle.isNull());
    // The icon column, the item background, the separator line and the selection box have their own colours.
    const QColor iconColumn = idle.pixelColor(item.left() + 1, item.top() + 2);
    // Near the right edge at mid height, away from the icon column; the same pixel is read again
    // once the item is selected.
    const QColor background = idle.pixelColor(item.right() - 4, item.center().y());
    EXPECT_NE(iconColumn, background);
    const QRect line = file->actionGeometry(separator);
    // The first two rows of the separator must differ, which a flat fill without a line would not
    // give.
    EXPECT_NE(idle.pixelColor(line.right() - 4, line.top() + 1),
              idle.pixelColor(line.right() - 4, line.top()));
    // Selects the item without a mouse; the second picture must show the selection reaching the
    // pixel that held the background.
    file->setActiveAction(plain);
    const QImage selected = file->grab().toImage();
    EXPECT_NE(selected.pixelColor(item.right() - 4, item.center().y()), background);
}

}  // namespace
}  // namespace qortest::platform
