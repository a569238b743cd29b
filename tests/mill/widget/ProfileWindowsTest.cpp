// The flatness, crown and mold-width dialogs and the two bar windows as the user meets them: a dialog shows
// the selected area's values and stores them on OK or refuses them with a message; a bar window lays out its
// frame, takes the profile at the cursor after a fill of the statistics grid and keeps its position.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "curves/PanelTestModel.h"
#include "datasources/MessageBoxHook.h"
#include "main/TestSupport.h"
#include "mill/profile/ProfileBarWindow.h"
#include "mill/profile/ProfileViewDialogs.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::numberCurve;

class RecordedBoxes : public MessageBoxSink {
public:
    void showMessageBox(TOwnerWindow, const std::string&, const std::string& text, TMessageIcon) override {
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

class ProfileWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        InitLanguageTexts();
        CurrentLang = 0;
        addTestCurve(1, numberCurve({1}));
        SelectedArea = 1;
        SetMessageBoxSink(&boxes);
    }
    void TearDown() override { SetMessageBoxSink(nullptr); }

    template <typename T>
    static T* child(QWidget& window, const char* name) {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The text of the refusal that `press` shows; empty when none is shown.
    QString refusalOf(const std::function<void()>& press) {
        const size_t before = boxes.texts.size();
        press();
        return boxes.texts.size() > before ? toQString(boxes.texts.back(), CurrentLang) : QString();
    }

    RecordedBoxes boxes;
};

TEST_F(ProfileWindowsTest, FlatnessDialogShowsStoresAndRefuses) {
    AreaSettings[1].FlatnessMax = 0;
    AreaSettings[1].FlatnessMin = -5;
    TfrmProfileView dialog(TProfileView::Flatness, nullptr);
    dialog.FormShow();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("2D flatness view"));
    EXPECT_EQ(dialog.size(), QSize(302, 331));
    QLineEdit* max = child<QLineEdit>(dialog, "MaskEdit1");
    QLineEdit* min = child<QLineEdit>(dialog, "MaskEdit2");
    ASSERT_TRUE(max && min);
    EXPECT_EQ(max->text().trimmed(), QStringLiteral("150.000"));
    EXPECT_EQ(child<QLabel>(dialog, "Label17")->text(), QStringLiteral("Width start position curve"));

    max->setText("100");
    min->setText("100");
    dialog.BitBtn1Click();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Max or min of profile value is error !");
    EXPECT_EQ(AreaSettings[1].MapView, 0);

    min->setText("-5");
    dialog.BitBtn1Click();
    EXPECT_EQ(AreaSettings[1].MapView, 1);
    EXPECT_EQ(AreaSettings[1].FlatnessMax, 100);

    // "By PDI" greys out the values.
    child<QCheckBox>(dialog, "CheckBox1")->setChecked(true);
    EXPECT_FALSE(max->isEnabled());
    ASSERT_TRUE(dialog.grab().save(
        QString::fromStdString((qortest::artifactDir() / "flatness_dialog.png").string())));
}

TEST_F(ProfileWindowsTest, CrownDialogOpensPercentagesOfNothingAsOneAndMinusOne) {
    TfrmProfileView dialog(TProfileView::CrownXY, nullptr);
    dialog.FormShow();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("2D crown view - X/Y"));
    QLineEdit* upper = child<QLineEdit>(dialog, "MaskEdit1");
    QLineEdit* lower = child<QLineEdit>(dialog, "MaskEdit3");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->text(), QStringLiteral("1"));
    EXPECT_EQ(lower->text(), QStringLiteral("-1"));
    ASSERT_TRUE(dialog.grab().save(
        QString::fromStdString((qortest::artifactDir() / "crown_xy_dialog.png").string())));
    for (const char* bad : {"0,5", "abc", "1e40", ""}) {
        upper->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(refusalOf([&] { dialog.BitBtn1Click(); }).isEmpty()) << bad;
        EXPECT_EQ(AreaSettings[1].XYMapView, 0) << bad;
    }
    upper->setText("3");
    dialog.findChildren<QRadioButton*>().front()->setChecked(true);  // by value
    dialog.BitBtn1Click();
    EXPECT_EQ(AreaSettings[1].XYMapView, 2);
    EXPECT_EQ(AreaSettings[1].CrownLimitByValue, 1);
    EXPECT_EQ(AreaSettings[1].CrownUpperLimit, 3);
}

TEST_F(ProfileWindowsTest, MoldWidthDialogKeepsTheLegendOptionOnEveryClose) {
    MoldWidthOffset = 500;
    MoldMaxWidth = 2000;
    TfrmMoldWidthSetup dialog(nullptr);
    dialog.FormShow();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Setup width parameter"));
    child<QLineEdit>(dialog, "Edit1")->setText("450");
    child<QLineEdit>(dialog, "Edit2")->setText("x");
    child<QCheckBox>(dialog, "CheckBox1")->setChecked(true);
    // A number the rule refuses is named, and nothing is stored (not even the field before it).
    EXPECT_TRUE(refusalOf([&] { dialog.BitBtn1Click(); }).contains("\"x\""));
    EXPECT_EQ(MoldWidthOffset, 500);
    EXPECT_EQ(MoldMaxWidth, 2000);
    child<QLineEdit>(dialog, "Edit2")->setText("2100");
    dialog.BitBtn1Click();
    EXPECT_EQ(MoldWidthOffset, 450);
    EXPECT_EQ(MoldMaxWidth, 2100);
    EXPECT_TRUE(LegendFixedWidth);
    dialog.FormShow();
    child<QCheckBox>(dialog, "CheckBox1")->setChecked(false);
    dialog.reject();
    EXPECT_FALSE(LegendFixedWidth);
}

TEST_F(ProfileWindowsTest, FlatnessBarWindowFollowsTheFillAndKeepsItsPosition) {
    ClientSettings.FlatnessBarPos = {50, 600};
    TfrmProfileBar* window = FlatnessBarWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(292, 93));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Flatness profile"));
    EXPECT_EQ(window->Label(1)->y(), 38);
    EXPECT_EQ(window->Label(1)->x(), 148);

    // A flatness map of three zones in area 2, with the cursor values the grid's fill left.
    for (int z = 0; z < 5; ++z) addTestCurve(2, numberCurve({1}));
    const float atCursor[] = {30, 60, 90, -400, 20};
    for (int slot = 1; slot <= 5; ++slot) CursorY1Values[2][slot] = atCursor[slot - 1];
    AreaSettings[2].MapView = 1;
    AreaSettings[2].FlatnessMax = 120;
    ShowX1X2 = 1;
    RefreshFlatnessBar(0);
    EXPECT_EQ(window->Profile().Bars.size(), 3u);
    EXPECT_EQ(window->Label(4)->text(), QStringLiteral("120 I-unit"));
    EXPECT_EQ(window->Label(2)->text(), QStringLiteral("-500"));

    // Cursors hidden: the window stays as it was.
    ShowX1X2 = 0;
    AreaSettings[2].FlatnessMax = 60;
    RefreshFlatnessBar(0);
    EXPECT_EQ(window->Label(4)->text(), QStringLiteral("120 I-unit"));

    window->move(120, 140);
    CloseProfileBarWindows();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ClientSettings.FlatnessBarPos, (TWindowPos{window->x(), window->y()}));
    EXPECT_EQ(ExistingFlatnessBarWindow(), window);  // kept for the next show
}

}  // namespace
}  // namespace qor
