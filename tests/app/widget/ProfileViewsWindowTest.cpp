// The rolling-mill profile views in the running program: an area of a simulated 61-zone flatness and crown
// measurement is switched into each view from the area pop-up's commands (their dialogs confirmed as a user
// would), and each picture is kept as a test artifact; moving the cursor then fills the flatness bar window
// that the tool button opened.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/widget/MainWindowShow.h"
#include "curves/PanelExtensions.h"
#include "curves/PanelTestModel.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/Cursors.h"
#include "main/TestSupport.h"
#include "mill/profile/ProfileBarWindow.h"
#include "mill/profile/ProfileViewDialogs.h"

namespace qortest::app {
namespace {

using qortest::addTestCurve;
using qortest::numberCurve;

constexpr int kZones = 61;
constexpr int kSamples = 600;  // one minute at 100 ms

class ProfileViewsWindow : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        startMainWindow();
        fillMeasurement();
    }

    // Slot 1 a length, slots 2..62 the zones (a profile that moves over the minute), then a crown target,
    // the width start and the width interval.
    static void fillMeasurement() {
        qor::DataBeginTime = qor::EncodeDateTime(2024, 3, 1, 10, 0, 0);
        qor::DataEndTime = qor::DataBeginTime + 60000.0 / qor::kMsPerDay;
        qor::ViewBeginTime = qor::DataBeginTime;
        qor::ViewEndTime = qor::DataEndTime;
        std::vector<float> length(kSamples);
        for (int i = 0; i < kSamples; ++i) length[static_cast<size_t>(i)] = 2.5f * static_cast<float>(i);
        addTestCurve(1, numberCurve(length).named("Length"));
        for (int z = 0; z < kZones; ++z) {
            std::vector<float> zone(kSamples);
            for (int i = 0; i < kSamples; ++i)
                zone[static_cast<size_t>(i)] = static_cast<float>(40 + 30 * std::sin(i / 90.0 + z / 9.0) +
                                                                  20 * std::cos((z - 30) / 12.0));
            addTestCurve(1, numberCurve(zone).named("Zone " + std::to_string(z + 1)));
        }
        addTestCurve(1, numberCurve(std::vector<float>(kSamples, 40)).named("Target"));
        addTestCurve(1, numberCurve(std::vector<float>(kSamples, -400)).named("Width start"));
        addTestCurve(1, numberCurve(std::vector<float>(kSamples, 20)).named("Width interval"));
        qor::SelectedArea = 1;
        qor::AreaRescaleRequests[1] = 1;
    }

    // Triggers the pop-up command and confirms the dialog it opens.
    void chooseView(const char* command) {
        QAction* action = window_->findChild<QAction*>(QString::fromLatin1(command));
        ASSERT_NE(action, nullptr) << command;
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<qor::TfrmProfileView*>(QApplication::activeModalWidget()))
                dialog->BitBtn1Click();
        });
        action->trigger();
        qor::AreaSettings[1].RescaleOnce = 1;
        window_->Panel1()->AllRefresh();
    }
    // Opens the command's dialog, types the text into the field and presses OK, as a user does. Empty when
    // OK kept the dialog open with a message; otherwise what the field shows when the dialog opens again.
    std::optional<QString> typeAndOk(const char* command, const char* field, const char* text) {
        const TTypedAtOk typed = typeAtOk<qor::TfrmProfileView>(command, field, text);
        if (!typed.Stayed) return typed.ShownAgain;
        EXPECT_FALSE(typed.Told.isEmpty())
            << command << " " << field << " \"" << text << "\": stayed without a word";
        return std::nullopt;
    }
    void keep(const std::string& name) {
        ASSERT_TRUE(qor::PanelBackBuffer.save(QString::fromStdString((artifactDir() / name).string())));
    }
};

TEST_F(ProfileViewsWindow, EachViewDrawsTheAreaAndTheCursorFillsTheBarWindow) {
    const struct {
        const char* Command;
        const char* Picture;
        uint8_t qor::TAreaSettings::*Flag;
        uint8_t Code;
    } views[] = {{"Crown1", "view_crown.png", &qor::TAreaSettings::MapView, 2},
                 {"CrownXY1", "view_crown_xy.png", &qor::TAreaSettings::XYMapView, 2},
                 {"FlatnessXY1", "view_flatness_xy.png", &qor::TAreaSettings::XYMapView, 1},
                 {"Flatness1", "view_flatness.png", &qor::TAreaSettings::MapView, 1}};
    for (const auto& view : views) {
        chooseView(view.Command);
        EXPECT_EQ(qor::AreaSettings[1].*view.Flag, view.Code) << view.Command;
        keep(view.Picture);
    }
    EXPECT_TRUE(boxes_.boxes.empty());

    // The tool button opens the bar window; a cursor in the middle of the plot fills it after the grid's
    // fill.
    QAction* barButton = window_->findChild<QAction*>(QStringLiteral("ToolButton60"));
    ASSERT_NE(barButton, nullptr);
    barButton->trigger();
    qor::TfrmProfileBar* bar = qor::ExistingFlatnessBarWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    qor::ShowX1X2 = 1;
    qor::CursorX1Pos = qor::AreaPlotLefts[1] + qor::PlotWidth / 2;
    qor::CursorX1PlotX = qor::PanelXToPlotX(qor::CursorX1Pos);
    qor::PanelExtensions.FillStatGrid();
    // The map over time reads every slot before the last two as a zone: the length and the target too.
    EXPECT_EQ(bar->Profile().Bars.size(), static_cast<size_t>(kZones + 2));
    EXPECT_EQ(bar->Label(2)->text(), QStringLiteral("-1000"));
    EXPECT_EQ(bar->Label(3)->text(), QStringLiteral("+1000"));
    ASSERT_TRUE(
        bar->grab().save(QString::fromStdString((artifactDir() / "flatness_bar_window.png").string())));
    qor::ShowX1X2 = 0;

    // The mold width view of the same area, from its pop-up command.
    QAction* mold = window_->findChild<QAction*>(QStringLiteral("Moldwidthadjust1"));
    ASSERT_NE(mold, nullptr);
    mold->trigger();
    window_->Panel1()->AllRefresh();
    EXPECT_EQ(qor::AreaSettings[1].MultiPositionWidth, 1);
    keep("view_mold_width.png");
    qor::CloseProfileBarWindows();
}

struct TTypedLimit {
    const char* Command;
    const char* Field;
    const char* Typed;
};

// A value OK takes is the value the dialog shows when it opens again; one the views would draw as another is
// refused at OK with a message, and nothing is stored.
void ExpectTakenAsTyped(const TTypedLimit& c, const std::optional<QString>& shown) {
    if (!shown) return;  // refused with a message
    bool read = false;
    const double value = shown->trimmed().toDouble(&read);
    EXPECT_TRUE(read && static_cast<float>(value) == static_cast<float>(std::strtod(c.Typed, nullptr)))
        << c.Command << " " << c.Field << " \"" << c.Typed << "\": shown again as \"" << shown->toStdString()
        << "\"";
}

// The flatness scale's maximum: below 0.01 the views draw it, and show it again, as 150.
TEST_F(ProfileViewsWindow, AFlatnessMaximumIsTakenAsTypedOrRefused) {
    const TTypedLimit cases[] = {
        {"Flatness1", "MaskEdit1", "0.001"},  {"FlatnessXY1", "MaskEdit2", "0.005"},
        {"Flatness1", "MaskEdit1", "-0"},     {"FlatnessXY1", "MaskEdit2", "0.0099"},
        {"Flatness1", "MaskEdit1", "0.01"},   {"FlatnessXY1", "MaskEdit2", "0.0123456"},
        {"Flatness1", "MaskEdit1", "99999"},
    };
    for (const TTypedLimit& c : cases) {
        qor::AreaSettings[1].FlatnessMin = -5;
        const std::optional<QString> shown = typeAndOk(c.Command, c.Field, c.Typed);
        EXPECT_EQ(shown.has_value(), std::strtod(c.Typed, nullptr) >= 0.01) << c.Command << " " << c.Typed;
        ExpectTakenAsTyped(c, shown);
    }
    // A maximum inside the range is taken.
    EXPECT_FLOAT_EQ(qor::AreaSettings[1].FlatnessMax, 99999.0f);
}

// A crown limit in percent of the target of 0.01 or less means none, shown as 1 or -1: OK took it without a
// word, and the next showing put the stand-in in its place (in the area's record too, also when the window
// was then cancelled), which the following OK stored. It is refused with its field named.
TEST_F(ProfileViewsWindow, ACrownLimitInPercentIsTakenAsTypedOrRefused) {
    const TTypedLimit cases[] = {
        {"Crown1", "Edit3", "-0"},
        {"CrownXY1", "MaskEdit1", "0.005"},
        {"Crown1", "Edit2", "0.01"},
        {"Crown1", "Edit2", "2.5"},
    };
    // An area without limits: the window shows the stand-ins, and a window left without OK changes nothing.
    qor::AreaSettings[1].CrownUpperLimit = 0;
    qor::AreaSettings[1].CrownLowerLimit = 0;
    for (const TTypedLimit& c : cases) {
        qor::AreaSettings[1].CrownLimitByValue = 0;
        const std::optional<QString> shown = typeAndOk(c.Command, c.Field, c.Typed);
        EXPECT_EQ(shown.has_value(), std::fabs(std::strtod(c.Typed, nullptr)) > 0.01) << c.Command << " " << c.Typed;
        ExpectTakenAsTyped(c, shown);
        if (!shown.has_value()) {
            EXPECT_EQ(qor::AreaSettings[1].CrownUpperLimit, 0.0f) << c.Command << " " << c.Typed;
            EXPECT_EQ(qor::AreaSettings[1].CrownLowerLimit, 0.0f) << c.Command << " " << c.Typed;
        }
    }
}

}  // namespace
}  // namespace qortest::app
