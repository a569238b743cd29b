// The oil-film pictures as the windows draw them, rendered offscreen (a framebuffer object on an offscreen
// surface) and kept in test-artifacts: the surface view's calculated surface and point trace, and the
// oil-film fit window's wire drawing of a stand file; then the two windows themselves on screen.
#include <filesystem>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QOpenGLFramebufferObject>
#include <QTest>

#include <GL/gl.h>

#include "analysis/View3DRenderer.h"
#include "analysis/View3DWindow.h"
#include "main/CutTexts.h"
#include "main/GlTestSupport.h"
#include "main/LiveNumberEdits.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "mill/oilfilm/OilFilmDrawing.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "mill/oilfilm/OilFilmWindow.h"
#include "mill/oilfilm/SurfaceView.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"

using namespace qor;

namespace {

constexpr QRgb kPaper = 0xFFFFFF;

int colouredPixelsOf(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) ++count;
        }
    return count;
}

TSurfaceData sweepData() {
    TSurfaceData d;
    for (int k = 0; k < 400; ++k) {
        const float x = 5000 + 35000.0f * static_cast<float>(k % 40) / 39;
        const float z = 4.5f + 35.5f * static_cast<float>(k / 40) / 9;
        d.XData.push_back(x);
        d.ZData.push_back(z);
        d.YData.push_back(0.3f - 4e-6f * x + 0.004f * z - 1e-9f * x * z * z);
    }
    d.LastIndex = 399;
    d.MinX = 5000, d.MaxX = 40000, d.MinZ = 4.5, d.MaxZ = 40;
    d.MinY = *std::min_element(d.YData.begin(), d.YData.end());
    d.MaxY = *std::max_element(d.YData.begin(), d.YData.end());
    return d;
}

class OilFilmPictures : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qortest::HaveOpenGL()) GTEST_SKIP() << "no OpenGL context on this platform";
        context_.setFormat(qortest::CompatibilityFormat());
        ASSERT_TRUE(context_.create());
        surface_.setFormat(context_.format());
        surface_.create();
        ASSERT_TRUE(context_.makeCurrent(&surface_));
        InitLanguageTexts();
        CurrentLang = 0;
    }
    void TearDown() override {
        if (context_.isValid()) context_.doneCurrent();
        ExeDir.clear();
    }
    QImage render(const view3d::TFrame3D& frame, const view3d::TCamera3D& camera, const char* artifact) {
        QOpenGLFramebufferObject target(990, 572, QOpenGLFramebufferObject::CombinedDepthStencil);
        EXPECT_TRUE(target.bind());
        glViewport(0, 0, target.width(), target.height());
        view3d::RenderFrame3D(frame, camera);
        const QImage picture = target.toImage();
        target.release();
        picture.save(QString::fromStdString((qortest::artifactDir() / artifact).string()));
        return picture;
    }

    QOpenGLContext context_;
    QOffscreenSurface surface_;
};

TEST_F(OilFilmPictures, SurfaceViewRendersTheCalculatedSurfaceAndTheTrace) {
    const TSurfaceData data = sweepData();
    TSurfaceSettings s;
    s.CurveType = 2;
    std::vector<double> c;
    std::string formula;
    ASSERT_TRUE(FitSurface(data, s, c, formula));
    const TSurfaceGrid grid = CalculateSurfaceGrid(c, s);
    const QImage surface =
        render(PrepareSurfaceFrame(data, s, c, grid), {}, "oilfilm-surface-calculated.png");
    EXPECT_GT(colouredPixelsOf(surface), 3000);
    s.CurveType = 0;
    const QImage trace = render(PrepareSurfaceFrame(data, s, c, grid), {}, "oilfilm-surface-trace.png");
    EXPECT_GT(colouredPixelsOf(trace), 1000);
    EXPECT_GT(qortest::PixelsOtherThan(trace, kPaper), colouredPixelsOf(trace));  // the grey box too
}

TEST_F(OilFilmPictures, OilFilmWindowDrawsTheStandTable) {
    qortest::ScratchDir dir;
    ExeDir = dir.path().string();
    std::string theory =
        "[Theory]\r\nDbr=,1.5\r\nNf=,6\r\nNw=,11\r\nf=,5000,10000,15000,20000,25000,30000,kN\r\n"
        "w=,0,10,20,30,40,50,60,70,80,90,100,rpm\r\n";
    for (int i = 0; i < 6; ++i) {
        theory += "o" + std::to_string(i) + "=";
        for (int j = 0; j <= 10; ++j) theory += "," + OilFilmNumber(0.05 + 0.002 * j * j - 0.01 * i, 3);
        theory += ",mm\r\n";
    }
    theory +=
        "[Actual]\r\nNpos=,4\r\nStr_frOs[kN]=,4000,9000,16000,24000\r\nStr_frDs[kN]=,4000,9000,16000,"
        "24000\r\n"
        "w[rpm]=,10,30,50,70\r\nposOs[mm]=,1,2,3,4\r\nposDs[mm]=,1,2,3,4\r\n";
    qortest::writeText(OilFilmFilePath(ExeDir, 2), theory);
    TFormStr window;
    // The window made its stand 1 file when it was created.
    EXPECT_TRUE(std::filesystem::exists(OilFilmFilePath(ExeDir, 1)));
    window.StandClick(2);
    const TOilFilmPicture& picture = window.LastPicture();
    EXPECT_TRUE(picture.SurfaceDrawn);
    EXPECT_EQ(picture.ForceLabels.size(), 6u);
    EXPECT_EQ(window.Label1->text(), "0.25000");
    view3d::TCamera3D camera;
    camera.ShiftX = -0.3, camera.ShiftY = 0;
    const QImage drawn = render(picture.Frame, camera, "oilfilm-fit-window-theory.png");
    EXPECT_GT(colouredPixelsOf(drawn), 1500);
    // "Fit film curve" fits the surface and names it in the formula line.
    window.CurveType->button(1)->click();
    EXPECT_TRUE(window.Edit8->text().startsWith("o = ")) << window.Edit8->text().toStdString();
    EXPECT_EQ(OilFilmTable.FitO.size(), 6u);
    render(window.LastPicture().Frame, camera, "oilfilm-fit-window-fitted.png");
    // The stand file was written back in normalised form.
    EXPECT_NE(qortest::readText(OilFilmFilePath(ExeDir, 2)).find("[Calculated result according to theory]"),
              std::string::npos);
    window.resize(TFormStr::kClientWidth, TFormStr::kClientHeight);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, qortest::kWaitBoundMs));
    EXPECT_TRUE(qortest::WaitFor([&] { return colouredPixelsOf(window.Canvas->grabFramebuffer()) > 1000; }));
    window.grab().save(QString::fromStdString((qortest::artifactDir() / "oilfilm-fit-window.png").string()));
}

// The force transform's exponent refuses at its edit what it cannot hold, naming the field, and the picture
// stays as it was.
TEST_F(OilFilmPictures, TheExponentRefusesAtTheEditAndKeepsThePicture) {
    qortest::ScratchDir dir;
    ExeDir = dir.path().string();
    TFormStr window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qortest::kWaitBoundMs));
    const std::string faults = qortest::LiveNumberEditFaults(window, [&] {
        const TOilFilmPicture& picture = window.LastPicture();
        return std::to_string(picture.Frame.Primitives.size()) + " " + picture.MaxText + " " + picture.MinText +
               " " + window.Edit8->text().toStdString();
    });
    EXPECT_TRUE(faults.empty()) << faults;
}

// Every text of the window whole in English, Simplified and Traditional Chinese, in the tree font: the
// force transform keeps its "f," and ")" beside the exponent's field, and the note shows all three lines.
TEST_F(OilFilmPictures, OilFilmWindowShowsItsTextsWholeInEveryLanguage) {
    qortest::ScratchDir dir;
    ExeDir = dir.path().string();
    std::string faults;
    for (const int16_t language : {0, 1, 2}) {
        CurrentLang = language;
        TFormStr window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qortest::kWaitBoundMs));
        faults += qortest::CutTexts(window);
        // The exponent's field lies in the blanks between the head and the ")".
        const QString formula = window.Edit5->text();
        const QFontMetrics bold(window.Edit5->font());
        const int textLeft = window.Edit5->x() + 2;
        const int head = textLeft + bold.horizontalAdvance(formula.left(formula.indexOf(',') + 1));
        const int tail = textLeft + bold.horizontalAdvance(formula.left(formula.lastIndexOf(')')));
        EXPECT_LE(head, window.Edit6->x()) << formula.toStdString();
        EXPECT_LE(window.Edit6->x() + window.Edit6->width(), tail) << formula.toStdString();
        if (language == 1)
            window.grab().save(
                QString::fromStdString((qortest::artifactDir() / "oilfilm-fit-window-zh.png").string()));
    }
    CurrentLang = 0;
    EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
