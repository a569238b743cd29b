// The SPC window drawn for real: a normal sample between the cursors, its report and its charts; the
// picture is kept as a test artifact.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <random>

#include "../CurveModelFixture.h"
#include "analysis/SpcWindow.h"
#include "curves/NumberEdits.h"
#include "curves/PanelState.h"
#include "main/TestSupport.h"
#include "model/CurveModel.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

constexpr QRgb kDarkGreen = 0xFF008000;
constexpr QRgb kSpcBlue = 0xFF0000FF;

std::vector<float> normalSample(int count) {
    std::mt19937 random(3);
    std::normal_distribution<float> normal(50, 2);
    std::vector<float> values(count);
    for (float& v : values) v = normal(random);
    return values;
}

int countColour(const QImage& image, QRect area, QRgb colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) == colour) ++count;
    return count;
}

class SpcWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCurveModel(); }
    void TearDown() override { ResetCurveModel(); }

    TSpcCursorFeed feedOf(const std::vector<float>& values, int from, int to) {
        qortest::putCurve(1, 1, values, 0, static_cast<int>(values.size()) - 1, "Thickness");
        TSpcCursorFeed feed;
        feed.CurveBuffer = CurveSlots[1][1].BufferIndex;
        feed.Sample1 = to;  // the cursors in either order
        feed.Sample2 = from;
        double sum = 0, max = -1e30, min = 1e30;
        for (int i = from; i <= to; ++i) {
            sum += values[i];
            max = std::max<double>(max, values[i]);
            min = std::min<double>(min, values[i]);
        }
        feed.Mean = sum / (to - from + 1);
        feed.Max = max;
        feed.Min = min;
        feed.Name = "Thickness";
        feed.Unit = "mm";
        return feed;
    }
};

TEST_F(SpcWindowTest, FollowsTheCursorsAndDrawsTheCharts) {
    TfrmSPC window;
    EXPECT_EQ(window.Geometry().ChartLeft, 326);
    EXPECT_EQ(window.Geometry().ChartWidth, 405);
    EXPECT_EQ(window.Inputs.ChartWidth, 405);
    window.show();

    const std::vector<float> values = normalSample(3000);
    window.FollowCursors(feedOf(values, 500, 2499));  // 2000 samples: n 5, k 400, 18 bins
    EXPECT_EQ(window.Inputs.StartIndex, 500);
    EXPECT_EQ(window.Inputs.EndIndex, 2499);
    // The target 100 is far from the mean near 50: all three limits follow the curve.
    EXPECT_EQ(window.Edit1->text().toStdString().substr(0, 3), "50.");
    EXPECT_EQ(window.L5->text(), "Thickness[mm]");
    EXPECT_EQ(window.Results().SubgroupCount, 400);
    EXPECT_EQ(window.Results().HistBinCount, 18);
    EXPECT_EQ(window.Memo1->document()->blockCount(), 27);
    EXPECT_EQ(window.Memo2->document()->firstBlock().text(), "2000");

    const QImage picture = window.grab().toImage();
    picture.save(QString::fromStdString((qortest::artifactDir() / "spc-window.png").string()));
    const TSpcGeometry& g = window.Geometry();
    // Histogram bars within the 100 pixels left of the charts, and no wider.
    EXPECT_GT(countColour(picture, QRect(g.ChartLeft - 100, 0, 100, g.XChartBottomY + 1), kDarkGreen), 200);
    EXPECT_EQ(countColour(picture, QRect(0, 0, g.ChartLeft - 101, window.height()), kDarkGreen), 0);
    // The subgroup means and ranges in blue over both charts.
    EXPECT_GT(countColour(picture, QRect(g.ChartLeft + 1, 0, g.ChartWidth - 8, g.XChartBottomY), kSpcBlue),
              400);
    EXPECT_GT(
        countColour(picture, QRect(g.ChartLeft + 1, g.RChartBottomY - 100, g.ChartWidth - 8, 101), kSpcBlue),
        400);

    // A range whose mean is within a tenth of the target keeps the typed limits.
    window.Edit1->setText("51");
    window.Edit2->setText("60");
    window.Edit3->setText("40");
    window.FollowCursors(feedOf(values, 0, 999));
    EXPECT_EQ(window.Edit2->text(), "60");
    EXPECT_EQ(window.Results().SubgroupCount, 200);
    EXPECT_EQ(window.Results().USL, 60.0f);

    // A limit the field cannot hold is told at its edit, by its caption; the report keeps the last limits.
    InitLanguageTexts();
    for (const char* typed : {"abc", "1e40", "0,5", ""}) {
        window.Edit2->setText(typed);
        window.Button2->click();
        EXPECT_EQ(window.Results().USL, 60.0f) << typed;
        EXPECT_TRUE(window.Edit2->property(kNumberRefusalProperty).toString().contains(NumberEditLabel(window.Edit2)))
            << typed;
    }
    window.Edit2->setText("70");
    window.Button2->click();
    EXPECT_EQ(window.Results().USL, 70.0f);
    EXPECT_TRUE(window.Edit2->property(kNumberRefusalProperty).toString().isEmpty());
}

TEST_F(SpcWindowTest, CalculatingWithoutARangeReportsTheRawDataError) {
    qortest::putCurve(1, 1, normalSample(10), 0, 9);
    TfrmSPC window;
    window.show();
    window.Button2->click();
    EXPECT_EQ(window.Memo1->toPlainText(), "The raw data is error!");
    EXPECT_TRUE(window.Memo2->toPlainText().isEmpty());
    // Nothing but the background where the charts would be.
    const QImage picture = window.grab().toImage();
    const TSpcGeometry& g = window.Geometry();
    EXPECT_EQ(countColour(picture, QRect(g.ChartLeft, 20, g.ChartWidth - 8, 200), 0xFFC0C0C0),
              (g.ChartWidth - 8) * 200);
}

TEST_F(SpcWindowTest, SubgroupPositionsAndLimitLinesEndAtTheLastSubgroup) {
    const TSpcGeometry g = SpcGeometry(725, 375, 731, 326);
    int xs[5];
    for (int i = 0; i < 5; ++i) xs[i] = SpcChartX(i, 5, g);
    EXPECT_EQ(std::vector<int>(xs, xs + 5), (std::vector<int>{326, 407, 488, 569, 650}));
}

TEST_F(SpcWindowTest, PanelFeedRunsOnlyWhileACursorIsDragged) {
    const std::vector<float> values = normalSample(100);
    qortest::putCurve(2, 1, values, 0, 99, "Width");
    CurveSlots[2][1].CursorSample1 = 10;
    CurveSlots[2][1].CursorSample2 = 60;
    CurveSlots[2][1].StatMean = 50;
    CurveSlots[2][1].StatMax = 55;
    CurveSlots[2][1].StatMin = 45;
    SelectedArea = 2;
    ShowX1X2 = 1;
    TfrmSPC* window = SpcWindow();
    window->show();
    X1Grabbed = 0;
    X2Grabbed = 0;
    RefreshSpcWindowFromPanel();
    EXPECT_EQ(window->Results().SubgroupCount, 0);
    X2Grabbed = -1;
    RefreshSpcWindowFromPanel();
    EXPECT_EQ(window->Results().SubgroupCount, 10);
    EXPECT_EQ(window->Inputs.StartIndex, 10);
    EXPECT_EQ(window->L5->text(), "Width");
    // Closing hides the window; it stays for the next use.
    window->close();
    EXPECT_EQ(SpcWindow(), window);
    EXPECT_FALSE(window->isVisible());
    X2Grabbed = 0;
    ShowX1X2 = 0;
    SelectedArea = 1;
}

}  // namespace
}  // namespace qor
