// The oil-film surface view in the running program: the demonstration's first area (three signals) opened
// with the area pop-up's "3D Surface", drawn as the raw trace and as the calculated surface, whose grid
// goes into the stand's oil-film file; the window is kept as a picture in test-artifacts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "analysis/View3DWindow.h"
#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/SimulationDataFile.h"
#include "app/widget/MainWindowShow.h"
#include "curves/PanelState.h"
#include "curves/templates/AnalysisFile.h"
#include "datasources/CurveLoading.h"
#include "datasources/DataFileOpen.h"
#include "main/CutTexts.h"
#include "main/GlTestSupport.h"
#include "main/LiveNumberEdits.h"
#include "main/WaitFor.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "mill/oilfilm/SurfaceWindow.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "platform/IniFile.h"

namespace qortest::app {
namespace {

class SurfaceViewWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (!HaveOpenGL()) GTEST_SKIP() << "no OpenGL context on this platform";
        qor::WireApplicationHooks();
    }
    void TearDown() override {
        window_.reset();
        AppTest::TearDown();
    }

    // The demonstration's first area of three signals, selected in the main window started with it.
    void startWithDemoArea() {
        const std::string file =
            writeSimulation(qor::EncodeDateTime(2024, 3, 5, 10, 0, 0), qor::kSimulationSampleCount);
        EXPECT_TRUE(qor::OpenDataFiles(0, file, false));
        for (int16_t channel : {2, 3, 4}) {
            qor::AreaSettings[1].TimeView = 1;
            qor::AreaSettings[1].StandardTimeView = 1;
            EXPECT_TRUE(qor::AddCurveToArea(0, qor::SimulationChannelCurve(channel, 1), 1));
        }
        qor::CountAreaCurves();
        qor::AreaCount = qor::CountUsedAreas();
        EXPECT_TRUE(qor::WriteAnalysisFile(scratch_.file("config.qor"), 0));
        ResetApplicationState();
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        startup.Arguments = {QString::fromStdString(file)};
        window_ = std::make_unique<qor::TForm1>(startup);
        showMainWindowAndWait(*window_);
        qor::SelectedArea = 1;
    }

    std::unique_ptr<qor::TForm1> window_;
};

TEST_F(SurfaceViewWindow, DemoAreaOpensFromThePopupAndWritesTheStandFile) {
    startWithDemoArea();
    QAction* command = window_->CommandMenus()->Action("N3DSurface1");
    ASSERT_NE(command, nullptr);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        qor::TfrmSurface* view = qor::SurfaceWindow(window_.get());
        EXPECT_TRUE(WaitFor([&] { return view->isVisible(); }));
        EXPECT_EQ(view->windowTitle(), "3D Surface view and surface fit");
        EXPECT_GT(view->Data.LastIndex, 10);
        // The first drawing comes from the window's timer, late on a busy machine.
        EXPECT_TRUE(
            WaitFor([&] { return view->LastFrame().Primitives.size() > view->LastFrame().GridPrimitives; }));
        view->txtStandNo->setText("4");
        view->CurveType->button(2)->click();
        EXPECT_EQ(view->LastFrame().Primitives.size() - view->LastFrame().GridPrimitives, 10u * 19 + 20u * 9);
        EXPECT_TRUE(view->Edit4->text().startsWith("Y = ")) << view->Edit4->text().toStdString();
        EXPECT_TRUE(
            WaitFor([&] { return PixelsOtherThan(view->Canvas->grabFramebuffer(), 0xFFFFFF) > 3000; }));
        view->grab().save(QString::fromStdString((artifactDir() / "oilfilm-surface-window.png").string()));
        ran = true;
        view->close();
    });
    command->trigger();
    EXPECT_TRUE(ran);
    const qor::IniFile ini(qor::OilFilmFilePath(scratch_.path().string(), 4));
    EXPECT_EQ(ini.readString("Theory", "Nf", ""), ",10");
    EXPECT_EQ(ini.readString("Theory", "f", "").rfind(",5000.000,8888.889,", 0), 0u);
}

// Every number edit of the view refuses at the edit what it cannot hold, naming its field, and leaves the
// picture and the stand's file as they were (the view follows every key: no message box).
TEST_F(SurfaceViewWindow, EveryNumberEditRefusesAtTheEditAndKeepsThePicture) {
    startWithDemoArea();
    QAction* command = window_->CommandMenus()->Action("N3DSurface1");
    ASSERT_NE(command, nullptr);
    std::string faults;
    QTimer::singleShot(0, [&] {
        qor::TfrmSurface* view = qor::SurfaceWindow(window_.get());
        EXPECT_TRUE(WaitFor([&] { return view->isVisible(); }));
        view->CurveType->button(2)->click();  // the calculated surface, written to the stand's file
        const std::string stand = qor::OilFilmFilePath(scratch_.path().string(), view->txtStandNo->text().toInt());
        faults = LiveNumberEditFaults(*view, [&] {
            std::error_code error;
            return std::to_string(view->LastFrame().Primitives.size()) + "\n" +
                   (std::filesystem::exists(stand, error) ? readText(stand) : std::string());
        });
        view->close();
    });
    command->trigger();
    EXPECT_TRUE(faults.empty()) << faults;
}

// The captions on the right of the picture whole in English, Simplified and Traditional Chinese: the
// panel and the window grow to the widest of them.
TEST_F(SurfaceViewWindow, ShowsItsTextsWholeInEveryLanguage) {
    startWithDemoArea();
    QAction* command = window_->CommandMenus()->Action("N3DSurface1");
    ASSERT_NE(command, nullptr);
    std::string faults;
    for (const int16_t language : {0, 1, 2}) {
        qor::CurrentLang = language;
        bool ran = false;
        QTimer::singleShot(0, [&] {
            qor::TfrmSurface* view = qor::SurfaceWindow(window_.get());
            EXPECT_TRUE(WaitFor([&] { return view->isVisible(); }));
            const std::string cut = CutTexts(*view);
            if (!cut.empty()) faults += "language " + std::to_string(language) + ":\n" + cut;
            view->grab().save(QString::fromStdString(
                (artifactDir() / ("oilfilm-surface-window-" + std::to_string(language) + ".png")).string()));
            ran = true;
            view->close();
        });
        command->trigger();
        EXPECT_TRUE(ran);
    }
    qor::CurrentLang = 0;
    EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
}  // namespace qortest::app
