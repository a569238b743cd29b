// The 3D view in the running program: the main window opens the demonstration data, View > "3D view"
// shows its first area, and the picture is rendered offscreen in each of the nine styles (kept as
// pictures in test-artifacts); the window's controls, timer and template button as a user works them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QOpenGLFramebufferObject>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <GL/gl.h>

#include <cstring>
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
#include "curves/templates/AnalysisSaveDialog.h"
#include "curves/templates/TemplateViewSettings.h"
#include "datasources/CurveLoading.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OnlineState.h"
#include "main/CutTexts.h"
#include "main/GlTestSupport.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"

namespace qortest::app {
namespace {

const double kStart = qor::EncodeDateTime(2024, 3, 5, 10, 0, 0);
constexpr QRgb kWhite = 0xFFFFFF;

// Pixels that are neither white nor a shade of grey: the curves, not the grid box.
int colouredPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) ++count;
        }
    return count;
}

class View3DWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (!HaveOpenGL()) GTEST_SKIP() << "no OpenGL context on this platform";
        qor::WireApplicationHooks();
        qor::View3DMode = 8;
        qor::view3d::ApplyStandView();
        qor::View3DAxisMode = 0;
    }
    void TearDown() override {
        window_.reset();
        qor::SetAnalysisSaveFileChooser({});
        AppTest::TearDown();
    }

    // The demonstration's first area (three sine-like signals on one scale) and a second area, loaded
    // from the simulation data file by the main window as the program starts with it.
    qor::TForm1& startWithDemoArea() {
        const std::string file = writeSimulation(kStart, qor::kSimulationSampleCount);
        EXPECT_TRUE(qor::OpenDataFiles(0, file, false));
        const std::pair<int, int16_t> curves[] = {{1, 2}, {1, 3}, {1, 4}, {2, 1}};
        for (const auto& [area, channel] : curves) {
            qor::AreaSettings[area].TimeView = 1;
            qor::AreaSettings[area].StandardTimeView = 1;
            EXPECT_TRUE(qor::AddCurveToArea(0, qor::SimulationChannelCurve(channel, 1), area));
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
        EXPECT_EQ(qor::AreaCurveCounts[1], 3);
        return *window_;
    }

    // Opens View > "3D view" and runs `work` inside its modal loop, then closes it.
    void inView3D(qor::TForm1& main, const std::function<void(qor::Tfrm3D&)>& work) {
        QAction* command = main.CommandMenus()->Action("N3D1");
        ASSERT_NE(command, nullptr);
        bool ran = false;
        QTimer::singleShot(0, [&] {
            qor::Tfrm3D* view = qor::View3DWindow(&main);
            EXPECT_TRUE(WaitFor([&] { return view->isVisible(); }));
            work(*view);
            ran = true;
            view->close();
        });
        command->trigger();
        EXPECT_TRUE(ran);
    }

    std::unique_ptr<qor::TForm1> window_;
};

// Each style of the demonstration area rendered offscreen (a framebuffer object on an offscreen surface)
// as the window renders it: the grid box and coloured curves, kept as pictures.
TEST_F(View3DWindow, DemoAreaInEveryStyleOffscreen) {
    startWithDemoArea();
    QOpenGLContext context;
    context.setFormat(CompatibilityFormat());
    ASSERT_TRUE(context.create());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));
    QOpenGLFramebufferObject target(qor::Tfrm3D::kClientWidth, qor::Tfrm3D::kClientHeight,
                                    QOpenGLFramebufferObject::CombinedDepthStencil);
    ASSERT_TRUE(target.bind());
    glViewport(0, 0, target.width(), target.height());
    for (int style = 0; style < qor::view3d::kStyleCount; ++style) {
        qor::View3DMode = static_cast<int16_t>(style);
        const qor::view3d::TFrame3D frame = qor::view3d::Draw3D(1);
        ASSERT_TRUE(frame.Drawn && frame.Presented);
        EXPECT_EQ(frame.Surface, style >= 5) << style;
        qor::view3d::RenderFrame3D(frame, qor::view3d::CurrentCamera());
        const QImage picture = target.toImage();
        picture.save(QString::fromStdString(
            (artifactDir() / ("view3d-demo-style-" + std::to_string(style) + ".png")).string()));
        EXPECT_GT(PixelsOtherThan(picture, kWhite), 5000) << style;
        EXPECT_GT(colouredPixels(picture), 2000) << style;
    }
    target.release();
    context.doneCurrent();
}

// View > "3D view" shows the selected area with the settings, draws it, follows the style group, the
// track bars (slanted rotation for one drawing only), the stand view, the area choice and the panel's
// scrolling, and keeps the legend of the area's curves.
TEST_F(View3DWindow, OpenedFromTheViewMenuFollowsItsControlsAndThePanel) {
    qor::TForm1& main = startWithDemoArea();
    qor::SelectedArea = 7;  // beyond the areas in use: the last one is shown
    inView3D(main, [&](qor::Tfrm3D& view) {
        EXPECT_EQ(view.Area(), 2);
        EXPECT_EQ(qor::SelectedArea, 2);
        EXPECT_EQ(view.ComboBox1->count(), 2);
        EXPECT_EQ(view.ComboBox1->currentIndex(), 1);
        EXPECT_EQ(view.windowTitle(), "3D Analysis");
        EXPECT_EQ(view.TrackCaptions[1]->text(), "y Rotate -30");
        EXPECT_EQ(view.TrackBars[3]->value(), 45);
        EXPECT_FALSE(view.Set3Dcolor1->isEnabled());

        // The area choice: entry 0 is area 1; the legend lists its three curves.
        QTest::keyClick(view.ComboBox1, Qt::Key_Up);
        EXPECT_EQ(view.Area(), 1);
        EXPECT_EQ(qor::SelectedArea, 1);
        ASSERT_NE(view.CurveLabels[3], nullptr);
        EXPECT_TRUE(view.CurveLabels[3]->isVisible());
        EXPECT_EQ(view.CurveLabels[3]->y(), 38);
        EXPECT_TRUE(view.CurveLabels[1]->text().startsWith("- "))
            << view.CurveLabels[1]->text().toStdString();
        EXPECT_FALSE(view.CurveLabels[4] != nullptr && view.CurveLabels[4]->isVisible());

        QImage picture = view.Canvas->grabFramebuffer();
        EXPECT_GT(colouredPixels(picture), 2000);
        view.grab().save(QString::fromStdString((artifactDir() / "view3d-window.png").string()));

        const int shown = view.Canvas->Frames();
        view.Styles->button(3)->click();
        EXPECT_EQ(qor::View3DMode, 3);
        EXPECT_TRUE(WaitFor([&] { return view.Canvas->Frames() > shown; }));
        EXPECT_FALSE(view.LastFrame().Surface);

        // The slanted track bar turns about the slanted axis for its own drawing only.
        const int frames = view.Canvas->Frames();
        view.TrackBars[3]->setValue(90);
        EXPECT_EQ(qor::View3DRotXYZ, 90);
        EXPECT_EQ(view.TrackCaptions[3]->text(), "xyz Rotate 90");
        EXPECT_TRUE(WaitFor([&] { return view.Canvas->Frames() > frames; }));
        EXPECT_EQ(qor::View3DAxisMode, 0);

        view.ReDrawtostandview1->trigger();
        EXPECT_EQ(view.TrackBars[3]->value(), 45);
        EXPECT_EQ(view.TrackBars[0]->value(), 30);
        EXPECT_EQ(qor::View3DPanX, -0.5);

        // Scrolling the panel redraws the picture (on the window's timer).
        const int before = view.Canvas->Frames();
        {
            const qor::TCurveDataLock lock = qor::LockCurveData();
            qor::ViewBeginTime += 1.0 / 86400;
            qor::ViewEndTime += 1.0 / 86400;
        }
        EXPECT_TRUE(WaitFor([&] { return view.Canvas->Frames() > before; }));
    });
    EXPECT_EQ(qor::View3DReady, 0);
}

// The template button saves the analysis template with the 3D flag and the view's settings; loading it
// brings them back.
TEST_F(View3DWindow, TemplateButtonSavesTheViewSettings) {
    qor::TForm1& main = startWithDemoArea();
    const std::string file = scratch_.file("view3d.qor");
    qor::CloseAnalysisFile();  // a new name is asked for, not the start template's
    qor::SetAnalysisSaveFileChooser([&](QWidget*, const std::string&) { return file; });
    inView3D(main, [&](qor::Tfrm3D& view) {
        view.Styles->button(6)->click();
        view.TrackBars[0]->setValue(12);
        view.TrackBars[1]->setValue(-34);
        view.TrackBars[2]->setValue(56);
        QTest::mouseClick(view.BitBtn1, Qt::LeftButton);
    });
    const std::vector<uint8_t> bytes = readBytes(file);
    ASSERT_GT(bytes.size(), 2'672'800u);
    const auto i32 = [&](size_t at) {
        int32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(i32(2'672'700), 1);  // saved from the 3D view
    int16_t style = 0;
    std::memcpy(&style, bytes.data() + 2'672'712, 2);
    EXPECT_EQ(style, 6);
    EXPECT_EQ(i32(2'672'714), 12);
    EXPECT_EQ(i32(2'672'718), -34);
    EXPECT_EQ(i32(2'672'722), 56);

    qor::View3DMode = 0;
    qor::view3d::ApplyStandView();
    ASSERT_TRUE(qor::LoadAnalysisFile(file, kOwner, "test"));
    EXPECT_EQ(qor::View3DMode, 6);
    EXPECT_EQ(qor::View3DRotX, 12);
    EXPECT_EQ(qor::View3DRotY, -34);
    EXPECT_EQ(qor::View3DRotZ, 56);
    EXPECT_EQ(qor::TemplateIs3D, 1);
}

// The window's captions and the legend of the area's curves ("- CH1_Sawtooth[V]") whole in English,
// Simplified and Traditional Chinese.
TEST_F(View3DWindow, ShowsItsTextsAndLegendWholeInEveryLanguage) {
    qor::TForm1& main = startWithDemoArea();
    std::string faults;
    for (const int16_t language : {0, 1, 2}) {
        qor::CurrentLang = language;
        inView3D(main, [&](qor::Tfrm3D& view) {
            int legends = 0;
            for (QLineEdit* label : view.CurveLabels)
                if (label != nullptr && label->isVisible()) {
                    ++legends;
                    EXPECT_TRUE(label->text().endsWith(']')) << label->text().toStdString();
                }
            EXPECT_EQ(legends, 3);
            const std::string cut = CutTexts(view);
            if (!cut.empty()) faults += "language " + std::to_string(language) + ":\n" + cut;
        });
    }
    qor::CurrentLang = 0;
    EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
}  // namespace qortest::app
