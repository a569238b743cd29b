// The FIR design window shown offscreen: the first showing finds the 63-tap Blackman low pass and draws
// its response (kept as an artifact), the band scheme follows the mouse, and an unrealizable scheme empties
// the plots and charts.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QApplication>

#include <gtest/gtest.h>

#include "analysis/FirDesignWindow.h"
#include "main/TestSupport.h"
#include "model/UnitLang.h"

namespace {

using namespace qor;

class FirDesignWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFirDesign();
        InitLanguageTexts();
        CurrentLang = 0;
    }
    void TearDown() override { ResetFirDesign(); }

    static int bluePixels(const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == 0x0000FF;
        return count;
    }
};

TEST_F(FirDesignWindowTest, FirstShowingDesignsTheDefaultLowPass) {
    TFormFilter window;
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(FirOrder, 63);
    EXPECT_EQ(window.windowTitle(), "Filter design");
    EXPECT_EQ(window.ChartPointCount(3), 63);
    EXPECT_GT(bluePixels(window.AmplitudePicture()), 300) << "the response curve is drawn";
    window.grab().save(QString::fromStdString((qortest::artifactDir() / "fir_design_window.png").string()));
    const int labels = static_cast<int>(window.findChildren<QLabel*>().size());
    window.hide();
    window.show();  // a second showing keeps the design and creates no further labels
    EXPECT_EQ(static_cast<int>(window.findChildren<QLabel*>().size()), labels);
    EXPECT_EQ(FirOrder, 63);

    // IIR hides the window list and shows the approximations; the design stays the FIR one.
    window.RadioIirFirType->button(0)->click();
    EXPECT_FALSE(window.WindowGroup->isVisible());
    EXPECT_TRUE(window.ApproximationGroup->isVisible());
    EXPECT_EQ(FirOrder, 63);
}

TEST_F(FirDesignWindowTest, DraggingABandSchemeRecomputesOnRelease) {
    TFormFilter window;
    window.show();
    window.RadioFilterType->button(2)->click();  // band pass
    EXPECT_EQ(SchemePoints[1].f, 100);
    const TSchemePoint p1 = SchemePoints[1], p2 = SchemePoints[2];
    window.Image1MouseDown(Qt::LeftButton, p1.x, p1.y);
    window.Image1MouseMove(p1.x - 10, p1.y);
    EXPECT_EQ(SchemePoints[3].x, 2 * p2.x - (p1.x - 10));
    window.Image1MouseUp(Qt::LeftButton, p1.x - 10, p1.y);

    // A stop band 120 dB down right next to the pass band cannot be realized: nothing is drawn.
    window.RadioFilterType->button(0)->click();
    PlaceSchemePoint(4, 52, -120);
    window.RecomputeAndDraw();
    EXPECT_EQ(FirOrder, 0);
    EXPECT_EQ(window.ChartPointCount(3), 0);
    EXPECT_EQ(bluePixels(window.AmplitudePicture()), 0);
}

}  // namespace
