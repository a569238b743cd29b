// The statistics window over a panel model with two cursors: the cells it shows, their colours, the
// clipboard and CSV commands; and the settings dialog's OK.
#include <array>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include "curves/PanelExtensions.h"
#include "curves/PanelTestModel.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/StatGridRows.h"
#include "curves/statistics/StatisticsSettingsDialog.h"
#include "curves/statistics/StatisticsWindow.h"
#include "curves/statistics/ValueReadouts.h"
#include "datasources/MessageBoxHook.h"
#include "main/TestSupport.h"
#include "platform/FileWriter.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::numberCurve;

constexpr int kLeft = 1 + 16 + 60;

class StatisticsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        ResetCursorState();
        ResetReadoutState();
        ResetStatGridState();
        MonitoringOn = false;
        ShowX1X2 = 1;
        StatGridDirty = 1;
        PlotWidth = 100;
        AreaColumnWidth = 16 + 60 + 100;
        AreaSettings[1].AreaViewBegin = DataBeginTime;
        AreaSettings[1].AreaViewEnd = DataBeginTime + 1000.0 / kMsPerDay;
        // Two curves of ten samples (100 ms) drawn over 100 pixels: a constant and a ramp 0..9.
        addCurve(std::vector<float>(10, 2.5f), "level", 0x0000FF);
        addCurve({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "ramp", 0x00FF00);
    }
    void TearDown() override { PanelExtensions = TPanelExtensions{}; }

    void addCurve(std::vector<float> values, const std::string& name, int32_t color) {
        const int slot = addTestCurve(1, numberCurve(std::move(values)).named(name).coloured(color));
        TCurveBufferInfo& b = qortest::bufferOf(1, slot);
        b.FirstDrawnIndex = 0;
        b.LastDrawnIndex = 9;
        b.DrawnMsPerPixel = 10;
        CurveSlots[1][slot].Unit.assign("bar");
    }

    // x1 at plot x 20, x2 at plot x 70: the values at the cursors are looked up two pixels to the left
    // (samples 1 and 6), and the statistics take those two samples and every one between them (1..6). The
    // limits are all 0, so every sample is at or above HH.
    void measure() {
        CursorX1Pos = kLeft + 20;
        CursorX2Pos = kLeft + 70;
        CursorStatistics();
        FillStatGrid();
    }

    static QString shown(const TfrmSingalGrid& w, int row, int col) {
        return w.GridModel()->index(row - 1, col - 1).data().toString();
    }
};

TEST_F(StatisticsWindowTest, ShowsTheRowsOfTwoCursorsOverKnownCurves) {
    TfrmSingalGrid window;
    window.resize(900, 200);
    window.show();
    measure();
    ASSERT_EQ(window.GridModel()->rowCount(), 2);
    EXPECT_EQ(window.GridModel()->headerData(11, Qt::Horizontal, Qt::DisplayRole).toString(), "Num");
    struct TCell {
        int Row;
        int Col;
        const char* Text;
    };
    const TCell cells[] = {
        {1, 1, "[1:1]level"}, {1, 5, "2.500"}, {1, 6, "2.500"}, {1, 7, "0"},     {1, 12, "6"},
        {1, 13, "2.500"},     {1, 14, "0"},    {1, 16, ""},     {1, 17, ""},      {1, 30, "bar"},
        {2, 1, "[1:2]ramp"},  {2, 5, "1"},     {2, 6, "6"},     {2, 7, "5"},      {2, 8, "6"},
        {2, 9, "1"},          {2, 10, "5"},    {2, 11, "21"},   {2, 12, "6"},     {2, 13, "3.500"},
        {2, 14, "2.917"},     {2, 17, "0"},    {2, 18, "2"},    {2, 19, "3"},     {2, 20, "4"},
        {2, 21, "100%"},      {2, 23, "0%"},   {2, 28, "1"},    {2, 29, "6"}};
    for (const TCell& c : cells) EXPECT_EQ(shown(window, c.Row, c.Col), c.Text) << c.Row << ":" << c.Col;
    // Kurtosis of 1..6 (population): 1.73.
    EXPECT_EQ(shown(window, 2, 16).left(3), "1.7");
    EXPECT_EQ(shown(window, 2, 2), QString::fromStdString(CursorX1Texts[1]));

    // Text in the colour of the curve; the curve picked on the panel in yellow.
    const QModelIndex ramp = window.GridModel()->index(1, 0);
    EXPECT_EQ(ramp.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));
    window.GridModel()->PickedCurve = [] { return TStatRowEntry{1, 2}; };
    EXPECT_EQ(ramp.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    EXPECT_FALSE(window.GridModel()->index(0, 0).data(Qt::BackgroundRole).isValid());
}

TEST_F(StatisticsWindowTest, CopiesAndExportsTheGrid) {
    TfrmSingalGrid window;
    measure();
    window.CopyGridToClipboard();
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("\tSignalName\tX1\tX2\t"));
    EXPECT_EQ(lines[2].split('\t').size(), kStatGridColumns);

    // The selected cells: "Num" and "Average" of the ramp.
    QItemSelectionModel* selection = window.StringGrid1()->selectionModel();
    selection->select(window.GridModel()->index(1, 11), QItemSelectionModel::Select);
    selection->select(window.GridModel()->index(1, 12), QItemSelectionModel::Select);
    window.CopySelectedToClipboard(false);
    EXPECT_EQ(QApplication::clipboard()->text(), "6\t3.500");
    FillStatGrid();  // a refill with the same rows keeps the selection
    window.CopySelectedToClipboard(false);
    EXPECT_EQ(QApplication::clipboard()->text(), "6\t3.500");

    const qortest::ScratchDir scratch;
    std::string error;
    ASSERT_TRUE(window.ExportGridCsv(scratch.file("grid.csv"), error));
    const std::string csv = qortest::readText(scratch.file("grid.csv"));
    EXPECT_EQ(csv.substr(0, 15), ",SignalName,X1,");
    EXPECT_NE(csv.find("\r\n2,[1:2]ramp,"), std::string::npos);
    EXPECT_EQ(csv.substr(csv.size() - 6), "bar,\r\n");
    // A failed export names the file and the reason, and keeps the file it would have replaced.
    EXPECT_FALSE(window.ExportGridCsv(scratch.file("missing/grid.csv"), error));
    EXPECT_NE(error.find(scratch.file("missing/grid.csv")), std::string::npos) << error;
    qor::InjectWriteFault({qor::TWriteStep::Flush, 1, ENOSPC});
    EXPECT_FALSE(window.ExportGridCsv(scratch.file("grid.csv"), error));
    EXPECT_EQ(qortest::readText(scratch.file("grid.csv")), csv);
}

TEST_F(StatisticsWindowTest, HeadersTabsAndPopupFollowTheLanguage) {
    InitLanguageTexts();
    TfrmSingalGrid window;
    CurrentLang = 1;
    window.ApplyLanguage();
    const std::string num = LangText(1, LangSection::Label, 554);
    ASSERT_FALSE(num.empty());
    EXPECT_NE(num, "Num");
    EXPECT_EQ(StatGrid.Cell(12, 0), num);
    EXPECT_EQ(window.GridModel()->headerData(11, Qt::Horizontal, Qt::DisplayRole).toString(),
              toQString(num, 1));
    EXPECT_EQ(window.PageControl1()->tabText(1), toQString(LangText(1, LangSection::Label, 6), 1));
    CurrentLang = 0;
    window.ApplyLanguage();
    EXPECT_EQ(StatGrid.Cell(12, 0), "Num");
    EXPECT_EQ(StatGrid.Cell(17, 0), "Skewness");  // the header names what the column holds
    EXPECT_EQ(window.PageControl1()->tabText(2), "Chart");
}

TEST_F(StatisticsWindowTest, SettingsDialogOkAppliesTheEditsAndReloadsOnlyWithoutMonitoring) {
    TfrmSetStat dialog;
    int reloads = 0;
    dialog.ResetView = [&] { ++reloads; };
    InitLanguageTexts();
    dialog.FormShow();
    EXPECT_EQ(dialog.Edit(0)->text(), "600");
    // A time below its range or a text that is no number is refused: nothing is stored or reloaded.
    for (const char* refused : {"30", "abc"}) {
        dialog.Edit(0)->setText(refused);
        dialog.BitBtn1Click();
        EXPECT_EQ(StatTimeLimit, 600000) << refused;
        EXPECT_EQ(reloads, 0) << refused;
        EXPECT_EQ(dialog.result(), 0) << refused;
    }
    dialog.Edit(0)->setText("120");
    dialog.BitBtn1Click();
    EXPECT_EQ(StatTimeLimit, 120000);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(dialog.result(), 1);

    MonitoringOn = true;
    dialog.FormShow();
    dialog.Edit(0)->setText("900");
    dialog.BitBtn1Click();
    MonitoringOn = false;
    EXPECT_EQ(StatTimeLimit, 900000);
    EXPECT_EQ(reloads, 1);
    StatTimeLimit = 600000;
    OnlineTimeSpan = 600000;
}

// Each spin's up button at the most its edit's rule takes stays there, and Ok takes what the buttons wrote.
TEST_F(StatisticsWindowTest, SettingsDialogSpinsStopAtTheMostOkTakes) {
    TfrmSetStat dialog;
    dialog.ResetView = [] {};
    InitLanguageTexts();
    dialog.FormShow();
    const std::array<const char*, 4> most{"86400", "3600", "3600", "65535"};
    for (int i = 0; i < 4; ++i) {
        dialog.Edit(i)->setText(most[static_cast<size_t>(i)]);
        auto* up = dialog.findChild<QToolButton*>(QString("SpinButton%1Up").arg(i + 1));
        ASSERT_NE(up, nullptr) << i;
        up->click();
        EXPECT_EQ(dialog.Edit(i)->text(), most[static_cast<size_t>(i)]) << i;
    }
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(StatTimeLimit, 86400000);
    EXPECT_EQ(ExportStep, 65535);
    StatTimeLimit = 600000;
    AutoScaleTimeLimit = 600000;
    OnlineTimeSpan = 600000;
    ExportStep = 1;
}

// A refused text is quoted in the box as it was typed: full-width digits are no "??", in English (whose
// code page lacks them) as in Chinese.
TEST_F(StatisticsWindowTest, SettingsDialogQuotesARefusedTextAsTyped) {
    struct TShownBoxes : MessageBoxSink {
        std::vector<QString> Shown;
        void showMessageBox(TOwnerWindow, const std::string&, const std::string& text, TMessageIcon) override {
            Shown.push_back(toQString(text, CurrentLang));
        }
    } boxes;
    SetMessageBoxSink(&boxes);
    InitLanguageTexts();
    TfrmSetStat dialog;
    const QString typed = QString::fromUtf8("\uFF16\uFF10");  // full-width "60"
    for (const int16_t language : {int16_t{0}, int16_t{2}}) {
        CurrentLang = language;
        boxes.Shown.clear();
        dialog.FormShow();
        dialog.Edit(0)->setText(typed);
        dialog.BitBtn1Click();
        ASSERT_EQ(boxes.Shown.size(), 1u) << language;
        EXPECT_TRUE(boxes.Shown[0].contains(u'"' + typed + u'"')) << boxes.Shown[0].toStdString();
        EXPECT_FALSE(boxes.Shown[0].contains(QStringLiteral("??"))) << boxes.Shown[0].toStdString();
        EXPECT_EQ(dialog.result(), 0);
    }
    SetMessageBoxSink(nullptr);
    CurrentLang = 0;
}

}  // namespace
}  // namespace qor
